#pragma once
// A picture of colours (a magnifier's) drawn into a drawable at (0, 0), pixel for pixel.
#include <X11/Xft/Xft.h>

#include <vector>

#include "platform/magnified_picture.h"
#include "platform/x11/core/connection.h"

namespace platform::x11 {

// `width` x `height` colours, row after row, put into `drawable` at (0, 0) through the visual's
// channel masks, in one image whose memory is `scratch` (kept between calls). Masked visuals
// only.
void PutByMasks(const Connection &connection, Drawable drawable, GC gc, const Colour *colours,
                int width, int height, std::vector<char> &scratch);

// Through the visual's channel masks in one image; on a colour-mapped visual, in runs of one
// colour, each colour allocated once. `scratch`: the image's memory, kept between pictures.
void DrawPicture(const Connection &connection, XftDraw *canvas, GC gc, const Picture &picture,
                 std::vector<char> &scratch);

} // namespace platform::x11
