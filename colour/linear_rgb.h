#pragma once
// An 8-bit sRGB channel as linear light, the one step the colour formats and the contrast
// share: c = channel / 255, then c / 12.92 when c <= 0.04045, else ((c + 0.055) / 1.055)^2.4.

// 0 for 0, exactly 1 for 255.
double LinearChannel(int channel);
