/*
 * Feeds key presses, as keysyms and modifier bits, to the two functions that decide whether a
 * press is a command for the form or closes it. Both tests walk a table and print the row's
 * description on failure. No display is needed, since keysyms and masks are plain numbers.
 */
#include <gtest/gtest.h>

#include "platform/x11/input/command_keys.h"

#include <X11/keysym.h>

#include <optional>

namespace {

using platform::Key;
using platform::KeyStroke;
using platform::x11::CommandKeyOf;

struct Case {
  const char *what;
  // The keysyms the key gives without and with Shift. Both are needed because a layout may put a
  // digit on either level.
  KeySym unshifted, shifted;
  unsigned state;
  // Empty where the press is not a command: a character to type, or a combination left to others.
  std::optional<KeyStroke> stroke;
};

// X gives Num Lock no modifier of its own; Mod2 is its customary place.
constexpr unsigned kNumLock = Mod2Mask;

// Lock bits must not change an answer, but Ctrl, Alt, Super and Shift can. Shift is passed on with
// an arrow, yet Shift+F2 is no command. In the French row the digit is found in the shifted keysym
// though Shift is not held, so the stroke still says shift false.
const Case kCases[] = {
    {"Left", XK_Left, XK_Left, 0, KeyStroke{Key::Left, false, false}},
    {"Shift+Right", XK_Right, XK_Right, ShiftMask, KeyStroke{Key::Right, true, false}},
    {"Up with Num Lock on", XK_Up, XK_Up, kNumLock, KeyStroke{Key::Up, false, false}},
    {"the keypad's Down", XK_KP_Down, XK_KP_2, 0, KeyStroke{Key::Down, false, false}},
    {"Ctrl+Left: the desktop's", XK_Left, XK_Left, ControlMask, std::nullopt},
    {"Alt+Left: the desktop's", XK_Left, XK_Left, Mod1Mask, std::nullopt},
    {"Ctrl+C", XK_c, XK_C, ControlMask, KeyStroke{Key::C, false, true}},
    {"Ctrl+C with Caps Lock", XK_c, XK_C, ControlMask | LockMask, KeyStroke{Key::C, false, true}},
    {"Ctrl+1", XK_1, XK_exclam, ControlMask, KeyStroke{Key::Digit1, false, true}},
    {"Ctrl+2", XK_2, XK_at, ControlMask, KeyStroke{Key::Digit2, false, true}},
    {"Ctrl+3", XK_3, XK_numbersign, ControlMask, KeyStroke{Key::Digit3, false, true}},
    {"Ctrl+1 where the digit is shifted (French)", XK_ampersand, XK_1, ControlMask,
     KeyStroke{Key::Digit1, false, true}},
    {"C alone is a character", XK_c, XK_C, 0, std::nullopt},
    {"1 alone is a character", XK_1, XK_exclam, 0, std::nullopt},
    {"Ctrl+4", XK_4, XK_dollar, ControlMask, std::nullopt},
    {"Ctrl+Alt+C", XK_c, XK_C, ControlMask | Mod1Mask, std::nullopt},
    {"Super+Up", XK_Up, XK_Up, Mod4Mask, std::nullopt},
    {"space", XK_space, XK_space, 0, std::nullopt},
    {"F2", XK_F2, XK_F2, kNumLock, KeyStroke{Key::F2, false, false}},
    {"Escape", XK_Escape, XK_Escape, 0, KeyStroke{Key::Escape, false, false}},
    {"Shift+F2", XK_F2, XK_F2, ShiftMask, std::nullopt},
    {"Ctrl+Escape", XK_Escape, XK_Escape, ControlMask, std::nullopt},
    {"Alt+F2: the desktop's", XK_F2, XK_F2, Mod1Mask, std::nullopt},
};

TEST(CommandKeys, WhichPressesCommandTheForm) {
  for (const Case &c : kCases) {
    const auto stroke = CommandKeyOf(c.unshifted, c.shifted, c.state);
    // Fatal on purpose: once both sides agree and the stroke is present, the expected one can be
    // dereferenced below.
    ASSERT_EQ(stroke.has_value(), c.stroke.has_value()) << c.what;
    if (!stroke)
      continue;
    EXPECT_EQ(stroke->key, c.stroke->key) << c.what;
    EXPECT_EQ(stroke->shift, c.stroke->shift) << c.what;
    EXPECT_EQ(stroke->control, c.stroke->control) << c.what;
  }
}

TEST(CommandKeys, CloseKeys) {
  using platform::x11::IsCloseKey;
  struct CloseCase {
    const char *what;
    KeySym unshifted;
    unsigned state;
    bool closes;
  };
  const CloseCase cases[] = {
      {"Ctrl+Q", XK_q, ControlMask, true},
      {"Ctrl+W", XK_w, ControlMask, true},
      {"Ctrl+Q with Num Lock and Caps Lock", XK_q, ControlMask | kNumLock | LockMask, true},
      {"Q alone is a character", XK_q, 0, false},
      {"Ctrl+Shift+Q", XK_q, ControlMask | ShiftMask, false},
      {"Ctrl+Alt+W", XK_w, ControlMask | Mod1Mask, false},
      {"Super+Q", XK_q, Mod4Mask, false},
      {"Ctrl+C copies", XK_c, ControlMask, false},
  };
  // Closing needs Ctrl and no Shift or Alt, while the two lock bits are ignored.
  for (const CloseCase &c : cases)
    EXPECT_EQ(IsCloseKey(c.unshifted, c.state), c.closes) << c.what;
}

} // namespace
