#include "platform/title.h"

#include "platform/os.h"

namespace platform {

Text TitleFromModulePath(const Text &path) {
  std::size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1]))
    --start;
  Text name = path.substr(start);
  // Linux marks a replaced or removed executable so; that is not part of its name.
  const Text deleted = u" (deleted)";
  if (name.size() > deleted.size() && name.ends_with(deleted))
    name.erase(name.size() - deleted.size());
  name = name.substr(0, name.find(u'.'));
  if (name.size() > 1)
    name = name.front() + LowerCase(name.substr(1));
  return name;
}

} // namespace platform
