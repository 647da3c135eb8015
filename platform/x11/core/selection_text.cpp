/*
 * Turns UTF-16 text into Latin-1 bytes and tells whether that would lose characters; units up to
 * 0xFF have the same value in both encodings, so they are copied unchanged.
 */
#include "platform/x11/core/selection_text.h"

namespace platform::x11 {

namespace {

bool IsLeadSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsTrailSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string ToLatin1(const Text &text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c <= 0xFF) {
      out += static_cast<char>(c);
      continue;
    }
    // One replacement per character, not per UTF-16 unit.
    if (IsLeadSurrogate(c) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1]))
      ++i;
    // A surrogate without its partner also becomes a single '?'.
    out += '?';
  }
  return out;
}

bool FitsLatin1(const Text &text) {
  for (const char16_t c : text)
    if (c > 0xFF)
      return false;
  return true;
}

} // namespace platform::x11
