/*
 * Feeds single key presses, as a virtual key plus modifier flags, to CommandKeyFor and checks
 * which become commands and which are left as typing. No window or message queue takes part, so
 * each modifier is a plain argument.
 */
#include <gtest/gtest.h>

#include "platform/win32/command_keys.h"
#include "platform/win32/windows_api.h"

namespace {

using platform::Key;
using platform::win32::CommandKeyFor;

TEST(CommandKeys, WhichKeyDownsCommand) {
  const struct {
    unsigned vk;
    bool shift, control, alt;
    bool command;
    // Compared only in rows that expect a command; the others carry Key::C as a filler.
    Key key;
    bool afterCharacter;
  } cases[] = {
      {VK_LEFT, false, false, false, true, Key::Left, false},
      {VK_RIGHT, true, false, false, true, Key::Right, false},
      {VK_UP, false, false, false, true, Key::Up, false},
      {VK_DOWN, true, false, false, true, Key::Down, false},
      {'C', false, true, false, true, Key::C, true},
      {'1', false, true, false, true, Key::Digit1, true},
      {'2', false, true, false, true, Key::Digit2, true},
      {'3', false, true, false, true, Key::Digit3, true},
      // Typing, not commands: the letters and digits alone, AltGr (Ctrl+Alt), Ctrl+arrows.
      {'C', false, false, false, false, Key::C, false},
      {'1', true, false, false, false, Key::C, false},
      {'C', false, true, true, false, Key::C, false},
      {VK_LEFT, false, false, true, false, Key::C, false},
      {VK_LEFT, false, true, false, false, Key::C, false},
      {'4', false, true, false, false, Key::C, false},
      {VK_SPACE, false, false, false, false, Key::C, false},
      // F2 and Escape bare only; Escape's character (U+001B) comes first.
      {VK_F2, false, false, false, true, Key::F2, false},
      {VK_ESCAPE, false, false, false, true, Key::Escape, true},
      {VK_F2, true, false, false, false, Key::C, false},
      {VK_F2, false, true, false, false, Key::C, false},
      {VK_ESCAPE, false, true, false, false, Key::C, false},
      {VK_ESCAPE, false, false, true, false, Key::C, false},
      {VK_F3, false, false, false, false, Key::C, false},
  };
  for (const auto &c : cases) {
    const auto got = CommandKeyFor(c.vk, c.shift, c.control, c.alt);
    // Must end the test on a mismatch, because got is dereferenced below. An empty answer that was
    // expected just ends the row.
    ASSERT_EQ(got.has_value(), c.command) << "vk " << c.vk;
    if (!got)
      continue;
    EXPECT_EQ(got->stroke.key, c.key) << "vk " << c.vk;
    // The stroke carries the modifiers on, so Shift+Right can be told from Right. Alt is not
    // compared, since no command row holds it.
    EXPECT_EQ(got->stroke.shift, c.shift) << "vk " << c.vk;
    EXPECT_EQ(got->stroke.control, c.control) << "vk " << c.vk;
    EXPECT_EQ(got->afterCharacter, c.afterCharacter) << "vk " << c.vk;
  }
  // The logo key held: Windows' own shortcuts.
  EXPECT_FALSE(CommandKeyFor(VK_F2, false, false, false, true));
  // The table has both keys as commands when bare, so only the fifth argument, left to its default
  // there, can turn them away here.
  EXPECT_FALSE(CommandKeyFor(VK_ESCAPE, false, false, false, true));
}

} // namespace
