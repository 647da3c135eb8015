// The icon's committed forms come from one run of resources/make_icon.py: the window's
// _NET_WM_ICON, the PNGs the native build installs and the Windows build's .ico must show the
// same pixels. ImageMagick decodes the files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/x11/windows/main_icon.h"

namespace {

using platform::x11::MainIcon;

const std::string kResources = MSW_RESOURCES;

// The image's pixels as 0xAARRGGBB, rows top first; empty when it cannot be decoded.
std::vector<std::uint32_t> Decode(const std::string &image) {
  const std::string command = "convert '" + image + "' -depth 8 RGBA:- 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return {};
  std::vector<std::uint32_t> argb;
  unsigned char p[4];
  while (std::fread(p, 1, 4, pipe) == 4)
    argb.push_back(std::uint32_t{p[3]} << 24 | p[0] << 16 | p[1] << 8 | p[2]);
  pclose(pipe);
  return argb;
}

std::string Png(int side) {
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  return kResources + "/hicolor/" + size + "/apps/mswatchet.png";
}

TEST(MainIcon, WindowIconPngsAndIcoShowTheSamePixels) {
  const std::vector<long> icon = MainIcon();
  // The .ico's frames, in the order the art script writes them.
  const int sides[] = {256, 48, 32, 24, 16};
  std::size_t at = 0;
  for (int frame = 0; frame < 5; ++frame) {
    const int side = sides[frame];
    const std::vector<std::uint32_t> png = Decode(Png(side));
    ASSERT_EQ(png.size(), static_cast<std::size_t>(side * side)) << Png(side);
    EXPECT_EQ(Decode(kResources + "/mainicon.ico[" + std::to_string(frame) + "]"), png)
        << "the .ico's " << side << " px image";
    if (side == 256)
      continue; // too big for a window property; window managers scale down
    ASSERT_LE(at + 2 + png.size(), icon.size());
    EXPECT_EQ(icon[at], side);
    EXPECT_EQ(icon[at + 1], side);
    const std::vector<std::uint32_t> record(icon.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                            icon.begin() +
                                                static_cast<std::ptrdiff_t>(at + 2 + png.size()));
    EXPECT_EQ(record, png) << "the window's " << side << " px image";
    at += 2 + png.size();
  }
  EXPECT_EQ(at, icon.size());
}

} // namespace
