/*
 * Offers one PipeWire video stream per monitor and fills its buffers with a still picture drawn
 * once per size. A timer on the loop thread triggers the streams; each trigger leads to OnProcess,
 * which takes a free buffer, has Fill write the picture and the pointer, and queues it. Connect,
 * Replace, Resize and End work with the loop locked, because the loop's callbacks use the same
 * outputs. The picture and the pointer have mutexes of their own. A new size runs from Resize
 * through format negotiation to OnParamChanged, which asks for buffers that fit it.
 */
#include "stream_producer.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "pipewire_lock.h"
#include "stream_pattern.h"

namespace test_portal {

namespace {

// Beyond the two headers this leaves 64 x 64 pixels of 4 bytes, 16384 bytes, for a pointer image,
// though Fill sends none.
constexpr std::uint32_t kCursorMetaSize =
    sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + 64 * 64 * 4;
// Where the memory a buffer announces with a maxsize of 0 starts in its file: not on a page
// boundary, so a consumer's mapping of it succeeds and hands over a pointer to nothing.
constexpr std::uint32_t kMaxsizeZeroOffset = 64;

// The names give the byte order in memory, which Picture must write to match. With no default
// case, a compiler can warn when a format is added; until it is handled here it would go out as
// BGRx.
std::uint32_t SpaFormat(PixelFormat f) {
  switch (f) {
  case PixelFormat::RGBx:
    return SPA_VIDEO_FORMAT_RGBx;
  case PixelFormat::BGR:
    return SPA_VIDEO_FORMAT_BGR;
  case PixelFormat::BGRx:
    break;
  }
  return SPA_VIDEO_FORMAT_BGRx;
}

// The clock behind withheldUntil: it does not jump when the wall clock is set, so a wait keeps its
// length.
std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 * 1000 * 1000 + now.tv_nsec;
}

int BytesPerPixel(PixelFormat f) {
  return f == PixelFormat::BGR ? 3 : 4;
}

// A buffer's memory as this process mapped it.
struct Mapping {
  // Stays null when the mapping failed, which tells OnRemoveBuffer that there is nothing to unmap.
  void *base = nullptr;
  std::size_t size = 0;
  int fd = -1;
};

// One picture of a stream at one size, as its buffers carry it.
struct Picture {
  // Rows follow each other without padding: 1366 pixels of BGR give a stride of 4098 bytes, not
  // rounded up to a multiple of 4. The size is computed as size_t so that a large picture does not
  // overflow an int.
  Picture(int index, const MonitorSetup &setup, int width, int height)
      : width(width), height(height), stride(width * BytesPerPixel(setup.format)),
        bytes(static_cast<std::size_t>(stride) * height), pixels(bytes) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // For example, pixel (300, 10) of monitor 0 has red 300 - 256 = 44, green 10 and blue 64,
        // so BGRx holds the bytes 40 0A 2C FF and RGBx 2C 0A 40 FF.
        const PatternColour c = PatternAt(index, x, y);
        std::uint8_t *p = pixels.data() + static_cast<std::size_t>(y) * stride +
                          static_cast<std::size_t>(x) * BytesPerPixel(setup.format);
        if (setup.format == PixelFormat::RGBx)
          p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = 0xFF;
        else
          p[0] = c.blue, p[1] = c.green, p[2] = c.red;
        if (setup.format == PixelFormat::BGRx)
          p[3] = 0xFF;
      }
  }
  // Members are initialised in the order declared here: bytes needs stride, and pixels needs
  // bytes, so keep that order.
  const int width, height, stride;
  const std::size_t bytes;
  std::vector<std::uint8_t> pixels;
};

// Offers exactly one format and size, so a consumer can only take it or fail. The pod is built
// inside the caller's buffer and is valid only as long as that buffer is.
const spa_pod *FormatOf(spa_pod_builder &b, const MonitorSetup &m, const Picture &picture) {
  spa_rectangle size{static_cast<std::uint32_t>(picture.width),
                     static_cast<std::uint32_t>(picture.height)};
  // A rate of 0/1 means a variable frame rate; the maximum is offered as a range from 1 to 30 with
  // 30 preferred.
  spa_fraction rate{0, 1}, maxRate{30, 1}, minRate{1, 1};
  return static_cast<const spa_pod *>(spa_pod_builder_add_object(
      &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
      SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
      SPA_FORMAT_VIDEO_format, SPA_POD_Id(SpaFormat(m.format)), SPA_FORMAT_VIDEO_size,
      SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate),
      SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&maxRate, &minRate, &maxRate)));
}

} // namespace

// PipeWire holds a raw pointer to this object and to its listener, so it must stay at one address
// and outlive its stream. It does not destroy the stream itself: Replace and Teardown do that
// before they drop it.
struct StreamProducer::Output {
  Output(StreamProducer &owner, int index, const MonitorSetup &setup)
      : owner(owner), index(index), setup(setup),
        picture(std::make_shared<const Picture>(index, setup, setup.width, setup.height)) {}

  // The picture the buffers carry now; a size of its own is agreed anew first.
  std::shared_ptr<const Picture> Current() const {
    std::lock_guard lock(mutex);
    return picture;
  }

  StreamProducer &owner;
  const int index;
  const MonitorSetup setup;
  mutable std::mutex mutex; // the streams' data thread reads the picture
  // Replaced as a whole and never altered, so a reader that copied the pointer can go on using the
  // old picture after the mutex is released.
  std::shared_ptr<const Picture> picture;
  std::atomic<std::int64_t> withheldUntil{0}; // no frame before this (MonotonicNs)
  pw_stream *stream = nullptr;
  spa_hook listener{};
  // Set by OnStateChanged; Connect waits for it to stop being SPA_ID_INVALID.
  std::uint32_t node = SPA_ID_INVALID;
  bool ended = false;

  // Runs on the loop thread and wakes Connect, which checks again whether the other streams have
  // their nodes too.
  static void OnStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *) {
    auto &self = *static_cast<Output *>(data);
    if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) {
      self.node = pw_stream_get_node_id(self.stream);
      pw_thread_loop_signal(self.owner.loop_, false);
    }
  }

  // Called once a format is agreed, at first and again after Resize. The answer is taken from the
  // current picture, not from the format passed in, so Resize has to swap the picture before it
  // offers the new size. A null param means the format was cleared and needs no answer.
  static void OnParamChanged(void *data, std::uint32_t id, const spa_pod *param) {
    auto &self = *static_cast<Output *>(data);
    if (!param || id != SPA_PARAM_Format)
      return;
    const auto picture = self.Current();
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[2];
    // Memory of our own, as mutter hands out: files the consumer maps.
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_size, SPA_POD_Int(static_cast<int>(picture->bytes)),
        SPA_PARAM_BUFFERS_stride, SPA_POD_Int(picture->stride), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
    // Built in either case but passed on only when the scenario wants cursor metadata; without it,
    // Fill finds no cursor to write.
    params[1] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(kCursorMetaSize)));
    pw_stream_update_params(self.stream, params, self.owner.scenario_.cursorMeta ? 2 : 1);
  }

  // Supplies the memory itself, since the streams connect with PW_STREAM_FLAG_ALLOC_BUFFERS. The
  // file always has 64 bytes to spare, so the picture fits at either offset: 1920 x 1080 BGRx
  // needs 8294400 bytes and gets 8294464, which a start at 64 fills to the end.
  static void OnAddBuffer(void *data, pw_buffer *buffer) {
    auto &self = *static_cast<Output *>(data);
    spa_data &d = buffer->buffer->datas[0];
    const std::size_t bytes = self.Current()->bytes;
    auto *map = new Mapping;
    map->size = bytes + kMaxsizeZeroOffset;
    map->fd = memfd_create("msw-test-portal", MFD_CLOEXEC);
    if (map->fd < 0 || ftruncate(map->fd, static_cast<off_t>(map->size)) != 0 ||
        (map->base = mmap(nullptr, map->size, PROT_READ | PROT_WRITE, MAP_SHARED, map->fd, 0)) ==
            MAP_FAILED) {
      // MAP_FAILED is not null and must not reach munmap. The record is still attached to the
      // buffer, so that OnRemoveBuffer can close the file and free it.
      map->base = nullptr;
      return void(buffer->user_data = map);
    }
    buffer->user_data = map;
    d.type = SPA_DATA_MemFd;
    d.flags = SPA_DATA_FLAG_READWRITE;
#ifdef SPA_DATA_FLAG_MAPPABLE // PipeWire 1.0 and later map only what says so
    d.flags |= SPA_DATA_FLAG_MAPPABLE;
#endif
    d.fd = map->fd;
    d.mapoffset = self.setup.maxsizeZero ? kMaxsizeZeroOffset : 0;
    d.maxsize = self.setup.maxsizeZero ? 0 : static_cast<std::uint32_t>(bytes);
    d.data = static_cast<std::uint8_t *>(map->base) + d.mapoffset;
  }

  // Frees what OnAddBuffer attached, including a half-made mapping, and clears the pointers so
  // nothing can reach the memory afterwards.
  static void OnRemoveBuffer(void *, pw_buffer *buffer) {
    auto *map = static_cast<Mapping *>(buffer->user_data);
    if (!map)
      return;
    if (map->base)
      munmap(map->base, map->size);
    if (map->fd >= 0)
      close(map->fd);
    delete map;
    buffer->user_data = nullptr;
    buffer->buffer->datas[0].data = nullptr;
  }

  static void OnProcess(void *data) {
    auto &self = *static_cast<Output *>(data);
    if (MonotonicNs() < self.withheldUntil)
      return;
    // Null when the consumer still holds the buffers; this frame is then dropped and the next
    // timer tick tries again.
    pw_buffer *buffer = pw_stream_dequeue_buffer(self.stream);
    if (!buffer)
      return;
    // Fill may return early, but the buffer is queued regardless: one that was dequeued and kept
    // would be lost to the pool.
    self.Fill(*buffer->buffer, buffer->user_data);
    pw_stream_queue_buffer(self.stream, buffer);
  }

  void Fill(spa_buffer &buffer, const void *room) {
    const Pointer p = owner.CurrentPointer();
    const Scenario &s = owner.scenario_;
    // Written before any of the early returns below, so the pointer is reported even when the
    // buffer carries no picture. With the pointer at (30, 40) on monitor 1, stream 1 gets id 1 at
    // (30, 40), while stream 0 gets id 0 at (-1, -1) for Kde and at (0, 0) otherwise.
    if (auto *cursor = static_cast<spa_meta_cursor *>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
      const bool here = p.monitor == index;
      const bool kde = s.off == OffMonitor::Kde;
      cursor->id = here ? 1 : 0;
      cursor->flags = 0;
      cursor->position.x = here ? p.x : kde ? -1 : 0;
      cursor->position.y = here ? p.y : kde ? -1 : 0;
      cursor->hotspot.x = cursor->hotspot.y = 0;
      cursor->bitmap_offset = 0; // no picture of the pointer
    }
    spa_data &d = buffer.datas[0];
    // Taken once, so that size, stride and pixels belong to the same picture even if Resize swaps
    // it meanwhile.
    const auto picture = Current();
    const std::size_t frameBytes = picture->bytes;
    const int stride = picture->stride;
    // A buffer of the size before a renegotiation has no room for the picture after it.
    const auto *map = static_cast<const Mapping *>(room);
    if (!d.data || !d.chunk)
      return;
    // A buffer of the size before a renegotiation has no room for the picture after it.
    if (!map || map->size < frameBytes + d.mapoffset) {
      // A buffer made for 800 x 600 BGRx has 1920064 bytes and cannot take 1024 x 768, which needs
      // 3145728; size 0 marks it as empty. After a change to a smaller size, an old buffer still
      // has the room and is filled.
      d.chunk->size = 0;
      return;
    }
    // Write through our own mapping: a buffer that says it holds nothing still has the room.
    const bool whole = s.pointerOnly == PointerOnly::None || !owner.pointerOnly_;
    // Pointer-only buffers need both a scenario that has them and an earlier call of
    // StartPointerOnly.
    if (whole) {
      std::memcpy(d.data, picture->pixels.data(), frameBytes);
      d.chunk->offset = 0;
      d.chunk->size = static_cast<std::uint32_t>(frameBytes);
      d.chunk->stride = stride;
      d.chunk->flags = 0;
      return;
    }
    // What a pointer-only buffer's memory holds is no picture: a consumer that reads it shows
    // magenta.
    for (std::size_t i = 0; i + 3 < frameBytes; i += 4)
      std::memcpy(static_cast<std::uint8_t *>(d.data) + i, "\xFF\x00\xFF\xFF", 4);
    // Size 0 is what marks the missing picture in both pointer-only kinds; only Kde flags the
    // chunk as corrupted as well.
    d.chunk->offset = 0;
    d.chunk->size = 0;
    d.chunk->stride = stride;
    d.chunk->flags = s.pointerOnly == PointerOnly::Kde ? SPA_CHUNK_FLAG_CORRUPTED : 0;
  }
};

namespace {

// PipeWire keeps a pointer to this table, so it has to outlive the streams. Callbacks not set here
// stay null and are not called.
const pw_stream_events kEvents = [] {
  pw_stream_events e{};
  e.version = PW_VERSION_STREAM_EVENTS;
  e.state_changed = StreamProducer::Output::OnStateChanged;
  e.param_changed = StreamProducer::Output::OnParamChanged;
  e.add_buffer = StreamProducer::Output::OnAddBuffer;
  e.remove_buffer = StreamProducer::Output::OnRemoveBuffer;
  e.process = StreamProducer::Output::OnProcess;
  return e;
}();

} // namespace

// A constructor that throws does not run the destructor, so each failure calls Teardown first.
StreamProducer::StreamProducer(const Scenario &scenario)
    : scenario_(scenario), monitors_(scenario.monitors) {
  pw_init(nullptr, nullptr);
  loop_ = pw_thread_loop_new("msw-test-portal", nullptr);
  // Each step is skipped if the one before failed, so checking core_ alone covers them.
  context_ = loop_ ? pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0) : nullptr;
  core_ = context_ ? pw_context_connect(context_, nullptr, 0) : nullptr;
  if (!core_) {
    Teardown();
    throw std::runtime_error("cannot connect to PipeWire");
  }
  pw_thread_loop_start(loop_);
  // Kept outside the locked block because Teardown stops the loop thread, which must not be done
  // while holding the loop's lock.
  bool connected = false;
  {
    LoopLock lock(loop_);
    connected = Connect();
    if (connected) {
      timer_ = pw_loop_add_timer(
          pw_thread_loop_get_loop(loop_),
          [](void *data, std::uint64_t) {
            for (const auto &o : static_cast<StreamProducer *>(data)->outputs_)
              if (!o->ended)
                pw_stream_trigger_process(o->stream);
          },
          this);
      // Ten frames a second give 100000000 ns. The split below matters at one frame a second,
      // where the nanoseconds would otherwise reach a full second; a rate of 0 or less counts as
      // 1.
      const long period = 1000L * 1000 * 1000 / std::max(1, scenario.framesPerSecond);
      timespec value{period / 1000000000, period % 1000000000}, interval = value;
      pw_loop_update_timer(pw_thread_loop_get_loop(loop_), timer_, &value, &interval, false);
    }
  }
  if (!connected) {
    Teardown();
    throw std::runtime_error("the PipeWire streams got no nodes");
  }
}

// The timer keeps running and finds the new streams in outputs_ at its next tick. The pointer's
// place is kept. If Connect fails, nodes_ stays empty.
void StreamProducer::Replace(const std::vector<MonitorSetup> &monitors) {
  LoopLock lock(loop_);
  for (auto &o : outputs_)
    if (o->stream)
      pw_stream_destroy(o->stream); // its node goes, its buffers with it
  outputs_.clear();
  nodes_.clear();
  monitors_ = monitors;
  if (!Connect())
    throw std::runtime_error("the new PipeWire streams got no nodes");
}

// Fills nodes_ only on success and expects outputs_ and nodes_ to be empty when called.
bool StreamProducer::Connect() {
  for (std::size_t i = 0; i < monitors_.size(); ++i) {
    const MonitorSetup &m = monitors_[i];
    auto out = std::make_unique<Output>(*this, static_cast<int>(i), m);
    const std::string name = "msw-test-monitor-" + std::to_string(i);
    out->stream = pw_stream_new(core_, name.c_str(),
                                pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source",
                                                  PW_KEY_NODE_NAME, name.c_str(), nullptr));
    // A stream that could not be made leaves outputs_ shorter than monitors_, so allNodes stays
    // false and the call fails after the wait. On success, a monitor's number is therefore also
    // its index in outputs_.
    if (!out->stream)
      continue;
    pw_stream_add_listener(out->stream, &out->listener, &kEvents, out.get());
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[] = {FormatOf(b, m, *out->Current())};
    pw_stream_connect(
        out->stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_ALLOC_BUFFERS), params,
        1);
    outputs_.push_back(std::move(out));
  }
  // Each stream has its node once it is paused; a few seconds are plenty on a loaded machine.
  timespec deadline{};
  // A fixed point in time, so being woken for one stream does not extend the wait for the rest.
  pw_thread_loop_get_time(loop_, &deadline, 20 * SPA_NSEC_PER_SEC);
  const auto allNodes = [&] {
    for (const auto &o : outputs_)
      if (o->node == SPA_ID_INVALID)
        return false;
    return outputs_.size() == monitors_.size();
  };
  // Waiting releases the loop's lock, which lets OnStateChanged run; a result other than 0 ends
  // the wait.
  while (!allNodes())
    if (pw_thread_loop_timed_wait_full(loop_, &deadline) != 0)
      break;
  if (!allNodes())
    return false;
  for (const auto &o : outputs_)
    nodes_.push_back(o->node);
  return true;
}

StreamProducer::~StreamProducer() {
  Teardown();
}

// Copes with a half-built object and does nothing the second time. The thread stops first so that
// no callback runs during the rest; then each object goes before the one it was made from:
// streams, core, context, loop.
void StreamProducer::Teardown() noexcept {
  if (loop_)
    pw_thread_loop_stop(loop_);
  if (timer_)
    pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), timer_);
  for (auto &o : outputs_)
    if (o->stream)
      pw_stream_destroy(o->stream);
  outputs_.clear();
  if (core_)
    pw_core_disconnect(core_);
  if (context_)
    pw_context_destroy(context_);
  if (loop_)
    pw_thread_loop_destroy(loop_);
  loop_ = nullptr;
  context_ = nullptr;
  core_ = nullptr;
  timer_ = nullptr;
}

StreamProducer::Pointer StreamProducer::CurrentPointer() const {
  std::lock_guard lock(mutex_);
  return pointer_;
}

// Seen from the next filled buffer on. The monitor is not checked here: Fill compares it with each
// stream's index, so -1 matches none.
void StreamProducer::Point(int monitor, int x, int y) {
  std::lock_guard lock(mutex_);
  pointer_ = {monitor, x, y};
}

// Does nothing for an unknown or ended monitor or an empty size. Monitors() goes on giving the
// size the stream started with.
void StreamProducer::Resize(int monitor, int width, int height, int lateMs) {
  LoopLock lock(loop_);
  if (monitor < 0 || monitor >= static_cast<int>(outputs_.size()) || outputs_[monitor]->ended ||
      width <= 0 || height <= 0)
    return;
  Output &out = *outputs_[monitor];
  auto picture = std::make_shared<const Picture>(out.index, out.setup, width, height);
  {
    std::lock_guard picked(out.mutex);
    out.picture = picture;
  }
  // Set before the new format is offered, so the pause is in place when buffers of the new size
  // arrive. A lateMs of 500 adds 500000000 ns; a later call replaces the time rather than adding
  // to it.
  out.withheldUntil = MonotonicNs() + std::int64_t{lateMs} * 1000 * 1000;
  std::uint8_t buffer[1024];
  spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
  const spa_pod *params[] = {FormatOf(b, out.setup, *picture)};
  pw_stream_update_params(out.stream, params, 1);
}

void StreamProducer::End(int monitor) {
  LoopLock lock(loop_);
  if (monitor < 0 || monitor >= static_cast<int>(outputs_.size()) || outputs_[monitor]->ended)
    return;
  // The entry stays in outputs_ so that the other monitors keep their numbers; the flag makes the
  // timer and Resize pass over it.
  outputs_[monitor]->ended = true;
  pw_stream_disconnect(outputs_[monitor]->stream);
}

} // namespace test_portal
