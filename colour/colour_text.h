#pragma once
// What the window derives from a sampled colour: its hex text, its lightness and the caption
// colour that stays readable on it.
#include <cstdint>

#include "platform/screen.h"
#include "platform/text.h"

// "#RRGGBB", uppercase.
Text ColourHexText(platform::Colour colour);

// HSL lightness from 0 to 1, computed in single precision step by step, so that its rounding
// to 0..255 matches the platform's HSL conversion for every colour.
float Lightness(platform::Colour colour);
// lum on the scale 0..255, ties to even.
std::int32_t LightnessInt(float lum);
// "L:" and the lightness 0..255.
Text LightnessText(std::int32_t iLum);

enum class Sample { k1x1, k5x5, k20x20 };

// White or black: the 1x1 panel follows the lightness, the larger ones the channel sum.
platform::Colour CaptionColour(Sample sample, platform::Colour colour, std::int32_t iLum);
