#include "platform/pe/byte_reader.h"

namespace platform::pe {

const std::byte *ByteReader::At(std::uint64_t offset, std::uint64_t length) const noexcept {
  if (!FitsIn(offset, length, bytes_.size()))
    return nullptr;
  // offset <= size(), which is a size_t, so the conversion keeps the value.
  return bytes_.data() + static_cast<std::size_t>(offset);
}

std::optional<std::uint16_t> ByteReader::U16(std::uint64_t offset) const noexcept {
  const std::byte *p = At(offset, 2);
  if (!p)
    return std::nullopt;
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) |
                                    std::to_integer<unsigned>(p[1]) << 8);
}

std::optional<std::uint32_t> ByteReader::U32(std::uint64_t offset) const noexcept {
  const std::byte *p = At(offset, 4);
  if (!p)
    return std::nullopt;
  return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
         std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}

std::optional<ByteReader> ByteReader::Sub(std::uint64_t offset,
                                          std::uint64_t length) const noexcept {
  const std::byte *p = At(offset, length);
  if (!p)
    return std::nullopt;
  return ByteReader(std::span<const std::byte>(p, static_cast<std::size_t>(length)));
}

} // namespace platform::pe
