#pragma once
// Numbers as decimal text and texts right-aligned in a fixed width.
#include <cstdint>

#include "platform/text.h"

// S right-aligned in exactly l characters, padded on the left with c. A longer S keeps its
// first l characters; a width of 0 or less gives the empty text.
Text FixCStrR(const Text &S, std::int32_t l, char16_t c);
Text FixStrR(const Text &S, std::int32_t l);

Text StrdB(std::uint8_t B);
Text StrdW(std::uint16_t W);
// With addsign, values of 0 and above get a leading "+".
Text StrdI(std::int32_t I, bool addsign);
// 64-bit decimal text, for counters that outgrow 32 bits.
Text StrdI64(std::int64_t I);
