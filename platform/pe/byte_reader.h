#pragma once
// Little-endian fields read out of a byte range. Every access is checked against the end of
// the range, and offsets are 64-bit so that sums of file fields cannot wrap on 32-bit builds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::pe {

// True when [offset, offset + length) lies inside [0, size); never overflows.
constexpr bool FitsIn(std::uint64_t offset, std::uint64_t length, std::uint64_t size) noexcept {
  return offset <= size && length <= size - offset;
}

class ByteReader {
public:
  ByteReader() noexcept = default;
  explicit ByteReader(std::span<const std::byte> bytes) noexcept : bytes_(bytes) {}

  std::size_t Size() const noexcept { return bytes_.size(); }
  std::span<const std::byte> Bytes() const noexcept { return bytes_; }

  // Nothing when the field does not lie wholly inside the range.
  std::optional<std::uint16_t> U16(std::uint64_t offset) const noexcept;
  std::optional<std::uint32_t> U32(std::uint64_t offset) const noexcept;

  // The bytes [offset, offset + length), or nothing when they are not all inside.
  std::optional<ByteReader> Sub(std::uint64_t offset, std::uint64_t length) const noexcept;

private:
  // [offset, offset + length) when that is inside.
  std::optional<std::span<const std::byte>> Range(std::uint64_t offset,
                                                  std::uint64_t length) const noexcept;

  std::span<const std::byte> bytes_;
};

} // namespace platform::pe
