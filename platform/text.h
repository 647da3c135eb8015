#pragma once
// Texts are UTF-16, as on the Windows platform; lengths count UTF-16 code units.
// Everything this program writes is ASCII; UTF-8 appears only at the Linux OS boundary.
#include <string>
#include <string_view>

using Text = std::u16string;

namespace platform {

std::string ToUtf8(std::u16string_view text);
Text FromUtf8(std::string_view utf8);

} // namespace platform
