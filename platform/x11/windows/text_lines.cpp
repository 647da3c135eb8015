/*
 * Walks the caption once, starting a new line at each newline and turning marks on the whole text
 * into marks on their line.
 */
#include "platform/x11/windows/text_lines.h"

namespace platform::x11 {

std::vector<TextLine> SplitLines(const MarkedText &marked) {
  std::vector<TextLine> lines(1);
  std::size_t nextMark = 0;
  for (std::size_t i = 0; i < marked.shown.size(); ++i) {
    const char16_t c = marked.shown[i];
    if (c == u'\n') {
      if (!lines.back().text.empty() && lines.back().text.back() == u'\r')
        lines.back().text.pop_back();
      lines.emplace_back();
      continue;
    }
    while (nextMark < marked.underlined.size() && marked.underlined[nextMark] < i)
      ++nextMark;
    // In "ab\ncd" a mark at 3 falls on the c and becomes index 0 of the second line.
    if (nextMark < marked.underlined.size() && marked.underlined[nextMark] == i)
      lines.back().underlined.push_back(lines.back().text.size());
    lines.back().text += c;
  }
  return lines;
}

} // namespace platform::x11
