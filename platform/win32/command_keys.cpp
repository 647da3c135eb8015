/*
 * Sorts a pressed key and its modifiers into a command or nothing, in narrowing steps: Alt rules
 * everything out, F2 and Escape must be bare, arrows need Ctrl up, and C, 1, 2 and 3 need it down.
 */
#include "platform/win32/command_keys.h"

#include "platform/win32/windows_api.h"

namespace platform::win32 {

std::optional<CommandKeyDown> CommandKeyFor(unsigned virtualKey, bool shift, bool control, bool alt,
                                            bool logo) {
  if (alt)
    return std::nullopt;
  const bool bare = !shift && !control && !logo;
  if (virtualKey == VK_F2)
    return bare ? std::optional(CommandKeyDown{{Key::F2}}) : std::nullopt;
  // Escape types U+001B as well, which goes first.
  if (virtualKey == VK_ESCAPE)
    return bare ? std::optional(CommandKeyDown{{Key::Escape}, true}) : std::nullopt;
  if (!control) {
    // Shift travels along in the stroke: Shift+Left gives Left with shift set, while Ctrl+Left
    // reaches the switch below and gives nothing.
    switch (virtualKey) {
    case VK_LEFT:
      return CommandKeyDown{{Key::Left, shift, false}};
    case VK_RIGHT:
      return CommandKeyDown{{Key::Right, shift, false}};
    case VK_UP:
      return CommandKeyDown{{Key::Up, shift, false}};
    case VK_DOWN:
      return CommandKeyDown{{Key::Down, shift, false}};
    default:
      return std::nullopt;
    }
  }
  // Virtual key codes of letters and digits equal their ASCII capitals and digits whatever Shift
  // does; the numeric pad's digits have other codes and do not match.
  switch (virtualKey) {
  case 'C':
    return CommandKeyDown{{Key::C, shift, true}, true};
  case '1':
    return CommandKeyDown{{Key::Digit1, shift, true}, true};
  case '2':
    return CommandKeyDown{{Key::Digit2, shift, true}, true};
  case '3':
    return CommandKeyDown{{Key::Digit3, shift, true}, true};
  default:
    return std::nullopt;
  }
}

} // namespace platform::win32
