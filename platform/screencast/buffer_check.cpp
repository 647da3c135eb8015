#include "platform/screencast/buffer_check.h"

#include <algorithm>

namespace platform::screencast {

BufferReading ReadBuffer(const BufferFields &buffer, const StreamFormat &format) {
  BufferReading reading;
  // Off this monitor, KDE sends id 0 at (-1, -1): never a place to sample.
  if (const auto &cursor = buffer.cursor; cursor && cursor->id != 0 && cursor->x >= 0 &&
                                          cursor->y >= 0 && cursor->x < format.width &&
                                          cursor->y < format.height)
    reading.pointer = StreamPixel{cursor->x, cursor->y};

  if (!buffer.hasChunk || buffer.size == 0 || buffer.corrupted) {
    reading.content = BufferContent::PointerOnly;
    return reading;
  }
  if (!buffer.data || buffer.maxsize == 0) {
    reading.content = BufferContent::NoMemory;
    return reading;
  }
  reading.content = BufferContent::Odd;
  if (format.width <= 0 || format.height <= 0 || buffer.stride < 0 ||
      buffer.offset >= buffer.maxsize)
    return reading;
  // 64 bits hold every product below: 2^31 rows of 2^31 bytes at most.
  const std::uint64_t rowBytes = std::uint64_t{static_cast<std::uint32_t>(format.width)} * 4;
  const std::uint64_t stride =
      buffer.stride > 0 ? std::uint64_t{static_cast<std::uint32_t>(buffer.stride)} : rowBytes;
  if (stride < rowBytes)
    return reading;
  // A chunk that claims more than the memory holds is read only as far as the memory goes.
  const std::uint64_t available =
      std::min<std::uint64_t>(buffer.size, std::uint64_t{buffer.maxsize} - buffer.offset);
  const std::uint64_t needed = stride * (static_cast<std::uint64_t>(format.height) - 1) + rowBytes;
  if (needed > available)
    return reading;
  reading.content = BufferContent::Frame;
  reading.frame =
      FrameView{static_cast<const std::uint8_t *>(buffer.data) + buffer.offset,
                static_cast<std::size_t>(stride), format.width, format.height, format.layout};
  return reading;
}

} // namespace platform::screencast
