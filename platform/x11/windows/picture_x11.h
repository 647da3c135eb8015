#pragma once
// A picture of colours (a magnifier's) drawn into a drawable at (0, 0), pixel for pixel.
#include <X11/Xft/Xft.h>

#include <vector>

#include "platform/magnified_picture.h"
#include "platform/x11/core/connection.h"

namespace platform::x11 {

// Through the visual's channel masks in one image; on a colour-mapped visual, in runs of one
// colour, each colour allocated once. `scratch`: the image's memory, kept between pictures.
void DrawPicture(const Connection &connection, XftDraw *canvas, GC gc, const Picture &picture,
                 std::vector<char> &scratch);

} // namespace platform::x11
