#pragma once
// The program's icon as the _NET_WM_ICON value: for each image its width, its height, then
// its pixels as ARGB, row by row (format-32 values travel as longs on the client side).
#include <vector>

namespace platform::x11 {

std::vector<long> MainIcon();

} // namespace platform::x11
