#pragma once
// The _NET_WM_ICON property value: for each image its width, its height, then its pixels as
// ARGB, row by row. Format-32 values travel as longs on the client side.
#include <vector>

#include "platform/x11/icon/ico_reader.h"

namespace platform::x11 {

std::vector<long> NetWmIcon(const std::vector<IconImage> &images);

} // namespace platform::x11
