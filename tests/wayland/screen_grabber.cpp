/*
 * Copies the picture of a PipeWire video node into memory and hands it to a waiting caller. The
 * constructor starts PipeWire's loop thread, connects a stream to the node and offers four 32-bit
 * pixel formats. From then on that thread calls back into Impl: ParamChanged notes the agreed
 * format, then Process turns the newest buffer into a Frame and keeps it as the latest one. Fresh
 * runs on the caller's thread and polls that shared state under the mutex until a frame or a
 * failure shows up. SaveFrame needs none of this and works on a frame already taken.
 */
#include "screen_grabber.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "pipewire_lock.h"

struct ScreenGrabber::Impl {
  pw_thread_loop *loop = nullptr;
  pw_context *context = nullptr;
  pw_core *core = nullptr;
  pw_stream *stream = nullptr;
  spa_hook listener{};
  // Written by ParamChanged and read by Process, both on the loop's thread, so it needs no mutex.
  spa_video_info_raw format{};

  std::mutex mutex;
  Frame latest; // guarded by mutex
  // Counts stored frames and never goes down, which lets Fresh detect a new one by comparison;
  // like failed, it is touched only under the mutex.
  std::uint64_t received = 0;
  bool failed = false;

  // What was made, undone in one place, whether the constructor finished or threw: the loop's
  // thread stops first, so that nothing calls into this object while it goes.
  ~Impl() {
    if (loop)
      pw_thread_loop_stop(loop);
    // Dependents go before what they stand on: stream, core, context, then the loop. Each pointer
    // is null if the constructor threw before making it.
    if (stream)
      pw_stream_destroy(stream);
    if (core)
      pw_core_disconnect(core);
    if (context)
      pw_context_destroy(context);
    if (loop)
      pw_thread_loop_destroy(loop);
  }

  static void ParamChanged(void *data, uint32_t id, const spa_pod *param) {
    auto *self = static_cast<Impl *>(data);
    // Other parameters are reported here too, and a null one comes when the format is cleared;
    // neither holds a format to parse.
    if (!param || id != SPA_PARAM_Format)
      return;
    if (spa_format_video_raw_parse(param, &self->format) < 0)
      return;
    // Plain memory only: no GPU buffers to import.
    uint8_t buffer[256];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[] = {static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))))};
    pw_stream_update_params(self->stream, params, 1);
  }

  static void StateChanged(void *data, pw_stream_state, pw_stream_state state, const char *) {
    if (state == PW_STREAM_STATE_ERROR) {
      auto *self = static_cast<Impl *>(data);
      std::lock_guard lock(self->mutex);
      self->failed = true;
    }
  }

  static void Process(void *data) {
    auto *self = static_cast<Impl *>(data);
    // Only the newest buffer matters; older ones go straight back.
    pw_buffer *newest = nullptr;
    // With three buffers waiting, the first two are requeued unread and the third is kept. Each
    // dequeued buffer must be queued again, or the stream runs out of them.
    while (pw_buffer *b = pw_stream_dequeue_buffer(self->stream)) {
      if (newest)
        pw_stream_queue_buffer(self->stream, newest);
      newest = b;
    }
    if (!newest)
      return;
    const spa_data &d = newest->buffer->datas[0];
    const bool red_first = self->format.format == SPA_VIDEO_FORMAT_RGBx ||
                           self->format.format == SPA_VIDEO_FORMAT_RGBA;
    // Frames that only move a cursor, or that the producer marks broken, carry no picture.
    if (d.data && d.chunk->size > 0 && !(d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
      const int width = static_cast<int>(self->format.size.width);
      const int height = static_cast<int>(self->format.size.height);
      // Rows may be padded, so the step between them is the chunk's stride; without one they are
      // taken as packed, 4 bytes a pixel: 1920 pixels give 7680.
      const int stride = d.chunk->stride ? d.chunk->stride : width * 4;
      const auto *bytes = static_cast<const uint8_t *>(d.data) + d.chunk->offset;
      std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
      for (int y = 0; y < height; ++y) {
        const uint8_t *row = bytes + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
          // In the BGR formats a pure red pixel lies in memory as 00 00 FF, so red is p[2]; the
          // fourth byte is ignored.
          const uint8_t *p = row + x * 4;
          pixels[static_cast<std::size_t>(y) * width + x] =
              red_first ? MakeRgb(p[0], p[1], p[2]) : MakeRgb(p[2], p[1], p[0]);
        }
      }
      // The conversion is done before locking, so Fresh is held up only for a move. The first
      // frame gets sequence 0 and leaves received at 1.
      std::lock_guard lock(self->mutex);
      self->latest = Frame{width, height, self->received++, std::move(pixels)};
    }
    // Queued only after the copy, since PipeWire may refill the buffer from here on; a buffer
    // without a picture goes back the same way.
    pw_stream_queue_buffer(self->stream, newest);
  }
};

namespace {

// PipeWire keeps the pointer to this table, so it must outlive each stream; callbacks not set here
// stay null.
const pw_stream_events kEvents = [] {
  pw_stream_events e{};
  e.version = PW_VERSION_STREAM_EVENTS;
  e.state_changed = ScreenGrabber::Impl::StateChanged;
  e.param_changed = ScreenGrabber::Impl::ParamChanged;
  e.process = ScreenGrabber::Impl::Process;
  return e;
}();

} // namespace

ScreenGrabber::ScreenGrabber(std::uint32_t node) : impl_(std::make_unique<Impl>()) {
  pw_init(nullptr, nullptr);
  Impl &s = *impl_;
  // A throw from here on leaves impl_ to ~Impl.
  s.loop = pw_thread_loop_new("msw-grabber", nullptr);
  if (!s.loop)
    throw std::runtime_error("cannot make the PipeWire loop");
  s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
  if (!s.context || pw_thread_loop_start(s.loop) < 0)
    throw std::runtime_error("cannot start the PipeWire loop");
  // The loop's thread already runs, so the objects below are made under its lock. As a local, the
  // lock goes before impl_ on a throw, and ~Impl can stop the thread.
  LoopLock lock(s.loop);
  s.core = pw_context_connect(s.context, nullptr, 0); // the session's, by XDG_RUNTIME_DIR
  if (!s.core)
    throw std::runtime_error("cannot connect to PipeWire");
  s.stream = pw_stream_new(s.core, "msw-test-grabber",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                             "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  if (!s.stream)
    throw std::runtime_error("cannot make a PipeWire stream");
  pw_stream_add_listener(s.stream, &s.listener, &kEvents, &s);

  uint8_t buffer[1024];
  spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
  spa_rectangle defaultSize{1024, 768}, minSize{1, 1}, maxSize{16384, 16384};
  spa_fraction defaultRate{0, 1}, minRate{0, 1}, maxRate{1000, 1};
  // In the format choice the first value is the default and is repeated among the alternatives,
  // hence 5 entries for four formats. A rate of 0/1 means variable, which suits frames sent on
  // damage only.
  const spa_pod *params[] = {static_cast<const spa_pod *>(spa_pod_builder_add_object(
      &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
      SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
      SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
      SPA_FORMAT_VIDEO_framerate,
      SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)))};
  // MAP_BUFFERS makes PipeWire map shared memory, so that Process can read through d.data.
  const int connected = pw_stream_connect(
      s.stream, PW_DIRECTION_INPUT, node,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params,
      1);
  if (connected < 0)
    throw std::runtime_error("cannot connect to PipeWire node " + std::to_string(node));
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ScreenGrabber::~ScreenGrabber() = default;

Frame ScreenGrabber::Fresh(double seconds) {
  Impl &s = *impl_;
  const auto now = [] { return std::chrono::steady_clock::now(); };
  const auto end = now() + std::chrono::duration<double>(seconds);
  std::unique_lock lock(s.mutex);
  const std::uint64_t before = s.received;
  for (;;) {
    if (s.failed)
      throw std::runtime_error("the screen-cast stream failed");
    // With 0.5 seconds, an unchanged screen yields the old frame after half a second, while a
    // stream without a first frame is given 10.5 seconds before the empty result.
    if (s.received > before || (s.received > 0 && now() >= end))
      return s.latest;
    // Before the first frame there is nothing to show: that one is waited for longer.
    if (now() >= end + std::chrono::seconds(10))
      return {};
    // Process needs the mutex to store a frame, so it is released while sleeping.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lock.lock();
  }
}

bool SaveFrame(const Frame &frame, const std::string &path) {
  FILE *out = std::fopen(path.c_str(), "wb");
  if (!out)
    return false;
  std::fprintf(out, "P6\n%d %d\n255\n", frame.width, frame.height);
  for (const Rgb c : frame.pixels) {
    // Rgb holds red in its low byte: 0x0000FF is written as FF 00 00, the order PPM wants.
    const unsigned char rgb[3] = {static_cast<unsigned char>(c & 0xFF),
                                  static_cast<unsigned char>(c >> 8 & 0xFF),
                                  static_cast<unsigned char>(c >> 16 & 0xFF)};
    std::fwrite(rgb, 1, 3, out);
  }
  // Closing flushes what stdio still buffers, so a failure to write that part also gives false.
  return std::fclose(out) == 0;
}
