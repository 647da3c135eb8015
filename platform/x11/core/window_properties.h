#pragma once
// Properties this program writes on its windows, for window managers and for readers from
// outside (xprop, the tests).
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/x11/core/connection.h"

namespace platform::x11 {

// WM_NAME (Latin-1 STRING where the text allows, else compound text) and _NET_WM_NAME (UTF-8).
void SetWindowName(const Connection &connection, Window window, const Text &name);
// _MSW_CONTROL_NAME, a STRING.
void SetControlName(const Connection &connection, Window window, const std::string &name);
// Format-32 properties take longs on the client side, whatever their size on the wire.
void SetLongs(const Connection &connection, Window window, Atom property, Atom type,
              const std::vector<long> &values);
void SetBytes(const Connection &connection, Window window, Atom property, Atom type,
              std::string_view bytes);

} // namespace platform::x11
