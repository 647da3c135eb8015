#include "platform/x11/title.h"

namespace platform::x11 {

char16_t LowerCase(char16_t c) {
  const auto plus = [c](int offset) { return static_cast<char16_t>(c + offset); };
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    return plus(0x20);
  if (c == 0x130) // capital I with dot: plain i
    return u'i';
  if (c == 0x178)
    return 0xFF;
  // Latin Extended-A pairs capital and small letters, the capital first.
  if (c >= 0x100 && c <= 0x137 && c % 2 == 0)
    return plus(1);
  if (c >= 0x139 && c <= 0x148 && c % 2 == 1)
    return plus(1);
  if (c >= 0x14A && c <= 0x177 && c % 2 == 0)
    return plus(1);
  if (c >= 0x179 && c <= 0x17E && c % 2 == 1)
    return plus(1);
  if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return plus(0x20);
  if (c >= 0x400 && c <= 0x40F)
    return plus(0x50);
  return c;
}

Text TitleFromExecutablePath(const Text &path) {
  Text name = path.substr(path.find_last_of(u'/') + 1);
  // The kernel marks a replaced or removed executable; that is not part of its name.
  const Text deleted = u" (deleted)";
  if (name.size() > deleted.size() && name.ends_with(deleted))
    name.resize(name.size() - deleted.size());
  name = name.substr(0, name.find(u'.'));
  for (std::size_t i = 1; i < name.size(); ++i)
    name[i] = LowerCase(name[i]);
  return name;
}

} // namespace platform::x11
