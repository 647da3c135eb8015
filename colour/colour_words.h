#pragma once
// A colour in words ("dark orange", "light grey"), for people who cannot see the panels: what
// a screen reader says beside the hex text. One rule, on the 8-bit channels:
//
//   max, min of R, G, B; chroma = max - min; L = (max + min) / 2 / 255 (HSL lightness);
//   s = chroma / max (HSV saturation); v = max / 255; w = min / 255.
//
//   Greys, chroma < 26 (about 10 %), by L:
//     [0, 0.08) "black", [0.08, 0.2) "near black", [0.2, 0.4) "dark grey", [0.4, 0.6) "grey",
//     [0.6, 0.8) "light grey", [0.8, 0.95) "very light grey", [0.95, 1] "white".
//   Colours otherwise: the hue word from twelve 30-degree sectors centred on 0, 30, ..., 330
//     (red, orange, yellow, yellow green, green, spring green, cyan, azure, blue, violet,
//     magenta, rose; an edge belongs to the sector above it, 345 and up is red). Before it:
//     v < 0.2: "near black" alone; else v < 0.45 "very dark", v < 0.8 "dark", else
//     w >= 0.75 "pale", w >= 0.4 "light", else nothing; then "greyish" when s < 0.3, except
//     after "pale": a pale colour has s <= 0.25 by its definition, so every pastel (pink
//     #FFC0CB) would be called greyish.
//
// Every comparison is made exactly, in integers, so a colour on a band edge gets the same
// words on every build.
#include "platform/screen.h"
#include "platform/text.h"

// The words, joined by single spaces: #C86432 "dark orange", #FF8080 "light red",
// #C0A0A0 "dark greyish red", #808080 "grey".
Text ColourWords(platform::Colour colour);
