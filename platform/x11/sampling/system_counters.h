#pragma once
// The SYNC extension's list of system counters, read from its reply's bytes. libxcb's own
// iterator assumes a 16-byte entry head where the wire has 14 (xcb-proto pads the 64-bit
// resolution), and so reads every name two bytes late.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::x11 {

// The counter called `name` among `count` entries in `list` (the bytes after the reply's
// 32-byte head, in this machine's byte order, as the server sends them); nullopt when it is
// not there or the list ends early.
std::optional<std::uint32_t> FindSystemCounter(const std::uint8_t *list, std::size_t bytes,
                                               std::uint32_t count, std::string_view name);

} // namespace platform::x11
