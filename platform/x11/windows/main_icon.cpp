#include "platform/x11/windows/main_icon.h"

#include <iterator>

namespace platform::x11 {

namespace {

// Drawn by resources/make_icon.py with the art of the Windows build's icon.
const unsigned long kIcon[] = {
#include "resources/net_wm_icon.inc"
};

} // namespace

std::vector<long> MainIcon() {
  return {std::begin(kIcon), std::end(kIcon)};
}

} // namespace platform::x11
