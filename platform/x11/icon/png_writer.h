#pragma once
// A minimal PNG encoder for the installed icons: 8-bit RGBA, deflate with stored blocks only.
// The icons are small, so compression is not worth a dependency.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/x11/icon/ico_reader.h"

namespace platform::x11 {

std::uint32_t Crc32(std::span<const unsigned char> bytes, std::uint32_t crc = 0);
std::uint32_t Adler32(std::span<const unsigned char> bytes);

std::vector<unsigned char> EncodePng(const IconImage &image);

} // namespace platform::x11
