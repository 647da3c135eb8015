/*
 * Derives a title from a module's path.
 */
#include "platform/win32/title.h"

#include "platform/win32/windows_api.h"

namespace platform::win32 {

Text TitleFromModulePath(const Text &path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  Text title = path.substr(slash == Text::npos ? 0 : slash + 1);
  // The directory is already gone, so its dots don't count: "C:\\a.b\\Foo.Bar.exe" gives "Foo".
  // Without a dot the whole name stays.
  title = title.substr(0, title.find(u'.'));
  if (title.size() > 1)
    CharLowerBuffW(reinterpret_cast<wchar_t *>(title.data() + 1),
                   static_cast<DWORD>(title.size() - 1));
  return title;
}

} // namespace platform::win32
