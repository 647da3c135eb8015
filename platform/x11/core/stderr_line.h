#pragma once
// The program's own lines on stderr ("mSwatchet: ..."). Several threads speak (the window's,
// the portal's, PipeWire's): each line is built first and written whole, never mixed with
// another.
#include <string>

namespace platform::x11 {

// `message` as one line to `fd`: line breaks within it become spaces.
void WriteLineTo(int fd, const std::string &message) noexcept;
// The same to stderr.
void WriteLine(const std::string &message) noexcept;

} // namespace platform::x11
