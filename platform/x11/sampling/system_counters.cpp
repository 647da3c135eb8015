#include "platform/x11/sampling/system_counters.h"

#include <cstring>

namespace platform::x11 {

namespace {

// counter (4), resolution (8), name length (2); the name follows, the entry padded to 4 bytes.
constexpr std::size_t kHead = 14;

} // namespace

std::optional<std::uint32_t> FindSystemCounter(const std::uint8_t *list, std::size_t bytes,
                                               std::uint32_t count, std::string_view name) {
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (bytes - at < kHead)
      return std::nullopt;
    std::uint32_t counter;
    std::uint16_t length;
    std::memcpy(&counter, list + at, sizeof counter);
    std::memcpy(&length, list + at + 12, sizeof length);
    if (bytes - at - kHead < length)
      return std::nullopt;
    if (std::string_view(reinterpret_cast<const char *>(list + at + kHead), length) == name)
      return counter;
    const std::size_t entry = (kHead + length + 3) / 4 * 4;
    if (bytes - at < entry)
      return std::nullopt; // the last entry's padding may be cut; no entry follows it
    at += entry;
  }
  return std::nullopt;
}

} // namespace platform::x11
