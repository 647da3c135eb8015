#pragma once
// Whether an accessibility bus is there to join, found without a wait or a word when none is:
// without a session bus nothing is asked at all (libdbus would otherwise start one).
#include <string>

namespace platform::accessibility {

// The session bus's address as libdbus would find it, or empty: none to ask.
std::string SessionBusAddress();
// Asks the session bus whether the accessibility bus runs or can be started.
bool AccessibilityBusOffered(const std::string &sessionBus);

} // namespace platform::accessibility
