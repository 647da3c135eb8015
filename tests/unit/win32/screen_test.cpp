// The desktop as a tick reads it when the system gives no device context for it.
#include <gtest/gtest.h>

#include "colour/sampling.h"
#include "platform/win32/screen_win32.h"

namespace {

TEST(DesktopContext, WithoutADeviceContextEverySampleIsWhite) {
  // What GetWindowDC answers when it fails: the copies fail and the captures stay white.
  platform::win32::DesktopContext desktop(nullptr);
  for (const int size : {1, 5, 20})
    EXPECT_EQ(GetColor2(500, 300, size, desktop), platform::kWhite) << "size " << size;
  const auto capture = desktop.NewCapture(3);
  EXPECT_FALSE(desktop.Copy(*capture, 0, 0));
  EXPECT_EQ(capture->Pixel(1, 1), platform::kWhite);
}

} // namespace
