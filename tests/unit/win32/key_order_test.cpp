// Key messages through a real form and the thread's own queue; needs a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/form_win32.h"
#include "platform/win32/windows_api.h"

namespace {

using platform::Key;

// A key that also types a character (Ctrl+C, Escape) delivers the character first, then the
// command; an arrow or F2 only the command.
TEST(CommandKeys, TheCharacterComesBeforeTheCommand) {
  std::vector<std::string> seen;
  platform::FormEvents events;
  events.onKeyPress = [&](char16_t &key) { seen.push_back("char " + std::to_string(key)); };
  events.onCommandKey = [&](const platform::KeyStroke &k) {
    seen.push_back("command " + std::to_string(static_cast<int>(k.key)) +
                   (k.shift ? " shift" : "") + (k.control ? " control" : ""));
  };
  platform::FormDef def;
  def.name = "KeyOrder";
  def.clientWidth = def.clientHeight = 50;
  platform::win32::FormWindow form(def, std::move(events));

  const auto press = [&](BYTE modifier, UINT vk, LPARAM scan) {
    BYTE state[256] = {};
    if (modifier) {
      state[modifier] = 0x80;
      state[modifier == VK_CONTROL ? VK_LCONTROL : VK_LSHIFT] = 0x80;
    }
    SetKeyboardState(state);
    PostMessageW(form.Handle(), WM_KEYDOWN, vk, 1 | scan << 16);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const BYTE none[256] = {};
    SetKeyboardState(const_cast<BYTE *>(none));
  };
  press(VK_CONTROL, 'C', 0x2E);
  press(VK_SHIFT, VK_LEFT, 0x4B);
  press(0, VK_ESCAPE, 0x01);
  press(0, VK_F2, 0x3C);
  const std::vector<std::string> expected = {
      "char 3",
      "command " + std::to_string(static_cast<int>(Key::C)) + " control",
      "command " + std::to_string(static_cast<int>(Key::Left)) + " shift",
      "char 27",
      "command " + std::to_string(static_cast<int>(Key::Escape)),
      "command " + std::to_string(static_cast<int>(Key::F2))};
  EXPECT_EQ(seen, expected);
}

} // namespace
