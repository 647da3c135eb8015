/*
 * Reads little-endian fields from a byte range. U16, U32 and Sub all go through Range, the one
 * place that checks bounds, and pass its empty result on to the caller.
 */
#include "platform/pe/byte_reader.h"

namespace platform::pe {

std::optional<std::span<const std::byte>> ByteReader::Range(std::uint64_t offset,
                                                            std::uint64_t length) const noexcept {
  if (!FitsIn(offset, length, bytes_.size()))
    return std::nullopt;
  // Both are at most size(), a size_t, so the conversions keep their values.
  return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// The lower address holds the low byte: bytes 4D 5A give 0x5A4D.
std::optional<std::uint16_t> ByteReader::U16(std::uint64_t offset) const noexcept {
  const auto p = Range(offset, 2);
  if (!p)
    return std::nullopt;
  return static_cast<std::uint16_t>(std::to_integer<unsigned>((*p)[0]) |
                                    std::to_integer<unsigned>((*p)[1]) << 8);
}

std::optional<std::uint32_t> ByteReader::U32(std::uint64_t offset) const noexcept {
  const auto p = Range(offset, 4);
  if (!p)
    return std::nullopt;
  return std::to_integer<std::uint32_t>((*p)[0]) | std::to_integer<std::uint32_t>((*p)[1]) << 8 |
         std::to_integer<std::uint32_t>((*p)[2]) << 16 |
         std::to_integer<std::uint32_t>((*p)[3]) << 24;
}

// The new reader counts offsets from its own start and cannot see past its length. It shares the
// bytes without copying, so they must outlive it.
std::optional<ByteReader> ByteReader::Sub(std::uint64_t offset,
                                          std::uint64_t length) const noexcept {
  const auto p = Range(offset, length);
  if (!p)
    return std::nullopt;
  return ByteReader(*p);
}

} // namespace platform::pe
