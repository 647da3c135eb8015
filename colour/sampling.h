#pragma once
#include <cstdint>
#include <memory>

#include "platform/screen.h"

// The square GetColor2 averages: side 2 * (size / 2) + 1, centred on (x, y).
platform::Square SampleSquare(std::int32_t x, std::int32_t y, std::int32_t size);

// The channel-wise average, rounded down, of the square of screen pixels centred on (x, y)
// whose side is 2 * (size / 2) + 1. Pixels the capture cannot read count as white.
platform::Colour GetColor2(std::int32_t x, std::int32_t y, std::int32_t size,
                           platform::ScreenContext &lDC);

// As above, and hands over the capture the average was taken from (its side as above, the
// pixels it could not read white): what a view of those very pixels shows, with no second read.
platform::Colour GetColor2(std::int32_t x, std::int32_t y, std::int32_t size,
                           platform::ScreenContext &lDC,
                           std::unique_ptr<platform::CaptureImage> &capture);
