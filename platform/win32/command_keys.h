#pragma once
// Which key-down messages are command keys, and whether they wait for their character.
#include <optional>

#include "platform/gui.h"

namespace platform::win32 {

struct CommandKeyDown {
  KeyStroke stroke;
  // Ctrl+C makes a character (U+0003) too: the command then waits behind it in the queue, so
  // the character is typed first, as with every other key.
  bool afterCharacter = false;
};

// virtualKey as WM_KEYDOWN gives it; the modifiers as held at that moment. Alt held: none,
// since AltGr is Ctrl+Alt and types characters on many layouts. F2 and Escape only bare: with
// a modifier or the logo key they are the system's or another program's.
std::optional<CommandKeyDown> CommandKeyFor(unsigned virtualKey, bool shift, bool control, bool alt,
                                            bool logo = false);

} // namespace platform::win32
