#pragma once
// What one screen-cast buffer holds, judged from its fields alone: a frame that can be read in
// place, a pointer position, or why neither. No PipeWire here, so every check can be tried on
// made-up buffers.
#include <cstdint>
#include <optional>

#include "platform/screencast/frame_store.h"

namespace platform::screencast {

// The negotiated format of a stream: every buffer's picture has this size and layout.
struct StreamFormat {
  int width = 0, height = 0;
  PixelLayout layout;
};

// The fields of a buffer's first plane and of its cursor metadata, as the stream gives them.
struct BufferFields {
  const void *data = nullptr; // mapped memory, maxsize bytes
  std::uint32_t maxsize = 0;
  bool hasChunk = true;
  std::uint32_t offset = 0, size = 0; // the chunk: where the valid bytes lie
  std::int32_t stride = 0;            // 0: rows packed
  bool corrupted = false;
  struct Cursor {
    std::uint32_t id = 0; // 0: the pointer is not over this stream's monitor
    std::int32_t x = 0, y = 0;
  };
  std::optional<Cursor> cursor;
};

enum class BufferContent {
  Frame,       // a full frame: `frame` shows it
  PointerOnly, // no picture (empty or corrupted chunk): the last frame stays
  Odd,         // a picture that does not fit its memory: skipped, the next may be fine
  NoMemory,    // a picture without memory to read it from: no frame of this stream can be read
};

struct BufferReading {
  BufferContent content = BufferContent::PointerOnly;
  FrameView frame; // valid for as long as the buffer's memory, when content is Frame
  // The pointer in stream pixels, only when the cursor metadata puts it on this stream's frame.
  std::optional<StreamPixel> pointer;
};

BufferReading ReadBuffer(const BufferFields &buffer, const StreamFormat &format);

} // namespace platform::screencast
