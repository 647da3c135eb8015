#include "platform/screencast/pipewire_streams.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/debug/types.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <unistd.h>

#include "identity.h"
#include "platform/screencast/buffer_check.h"

namespace platform::screencast {

namespace {

constexpr const char *kAllowMlock = "mem.allow-mlock";

// A compositor whose formats we cannot read fails the link in the daemon, and the stream is
// never told: it only waits. Agreeing takes well under a second, so a stream still without a
// format after this long will not get one.
constexpr int kFormatDeadlineSeconds = 15;

// Room for cursor metadata with a bitmap of width x height. The compositor offers one fixed
// size (GNOME: 384 x 384); a client whose range stops below it gets no cursor data at all.
constexpr std::uint32_t CursorMetaSize(std::uint32_t width, std::uint32_t height) {
  return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + width * height * 4;
}

std::optional<PixelLayout> LayoutOf(std::uint32_t format) {
  switch (format) {
  case SPA_VIDEO_FORMAT_BGRx:
  case SPA_VIDEO_FORMAT_BGRA:
    return PixelLayout{2, 1, 0};
  case SPA_VIDEO_FORMAT_RGBx:
  case SPA_VIDEO_FORMAT_RGBA:
    return PixelLayout{0, 1, 2};
  case SPA_VIDEO_FORMAT_xRGB:
  case SPA_VIDEO_FORMAT_ARGB:
    return PixelLayout{1, 2, 3};
  case SPA_VIDEO_FORMAT_xBGR:
  case SPA_VIDEO_FORMAT_ABGR:
    return PixelLayout{3, 2, 1};
  default:
    return std::nullopt;
  }
}

const spa_pod *FormatsWanted(spa_pod_builder &builder) {
  spa_rectangle size{1024, 768}, minSize{1, 1}, maxSize{16384, 16384};
  spa_fraction rate{0, 1}, maxRate{10, 1}, minMaxRate{1, 1};
  // Frames come at most as often as the ticks read them.
  return static_cast<const spa_pod *>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
      SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
      SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                             SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), SPA_FORMAT_VIDEO_maxFramerate,
      SPA_POD_CHOICE_RANGE_Fraction(&maxRate, &minMaxRate, &maxRate)));
}

} // namespace

// A stream's newest full frame, read in place: its buffer stays out of PipeWire's hands until
// a newer frame replaces it.
struct HeldBuffer final : HeldFrame {
  HeldBuffer(pw_buffer *buffer, const FrameView &view) : buffer(buffer), view(view) {}
  FrameView View() const override { return view; }
  pw_buffer *const buffer;
  const FrameView view;
};

struct PipeWireStreams::Stream {
  Stream(PipeWireStreams &owner, std::size_t monitor) : owner(owner), monitor(monitor) {}
  PipeWireStreams &owner;
  std::size_t monitor;
  pw_stream *stream = nullptr;
  spa_hook listener{};
  StreamFormat format;
  bool readable = false; // a format whose pixels we can read
  bool formatAgreed = false;
  bool streaming = false;
  std::shared_ptr<HeldBuffer> held;

  static void OnStateChanged(void *data, pw_stream_state, pw_stream_state state,
                             const char *error) {
    auto &self = *static_cast<Stream *>(data);
    if (state == PW_STREAM_STATE_STREAMING)
      self.streaming = true;
    // Paused after streaming: unlinked (the session manager went) or renegotiating. Its last
    // picture shows no more, so its pointer neither, until frames come again.
    if (state == PW_STREAM_STATE_PAUSED && self.streaming)
      self.Release();
    if (state == PW_STREAM_STATE_ERROR)
      self.owner.Ended(std::string("the PipeWire stream failed: ") +
                       (error && error[0] ? error : "no reason given"));
    // Unconnected after streaming: the compositor or the user ended the cast.
    else if (state == PW_STREAM_STATE_UNCONNECTED && self.streaming)
      self.owner.Ended({});
  }

  static void OnParamChanged(void *data, std::uint32_t id, const spa_pod *param) {
    auto &self = *static_cast<Stream *>(data);
    // The old buffers, the held one too, went before this (remove_buffer).
    if (!param || id != SPA_PARAM_Format)
      return;
    self.formatAgreed = true;
    self.readable = false;
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    spa_video_info_raw info{};
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &info) < 0) {
      self.owner.Ended("unsupported video format");
      return;
    }
    self.format.width = static_cast<int>(std::min<std::uint32_t>(info.size.width, INT32_MAX));
    self.format.height = static_cast<int>(std::min<std::uint32_t>(info.size.height, INT32_MAX));
    const std::optional<PixelLayout> layout = LayoutOf(info.format);
    if (!layout) {
      // No frame of this stream could ever be read: say so instead of staying white.
      const char *name = spa_debug_type_find_short_name(spa_type_video_format, info.format);
      self.owner.Ended(std::string("unsupported pixel format ") +
                       (name ? name : std::to_string(info.format)));
      return;
    }
    self.format.layout = *layout;
    self.readable = true;

    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[2];
    // Memory the process can map: no GPU buffers to import. One buffer stays with us (the
    // newest frame) and one more until PipeWire recycles it, so the compositor needs more
    // than two to never wait for us.
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 3, 8), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64, 64), CursorMetaSize(1, 1),
                                 CursorMetaSize(1024, 1024))));
    pw_stream_update_params(self.stream, params, 2);
  }

  static void OnRemoveBuffer(void *data, pw_buffer *buffer) {
    auto &self = *static_cast<Stream *>(data);
    // Its memory goes after this returns: no read may touch it any more.
    if (self.held && self.held->buffer == buffer)
      self.Forget();
  }

  static void OnProcess(void *data) {
    auto &self = *static_cast<Stream *>(data);
    // Every queued buffer in order: a pointer-only buffer may follow the last full frame.
    while (pw_buffer *buffer = pw_stream_dequeue_buffer(self.stream))
      self.Take(buffer);
  }

  void Take(pw_buffer *buffer) {
    const BufferFields fields = FieldsOf(*buffer->buffer);
    if (fields.cursor)
      owner.cursorSeen_ = true;
    const BufferReading reading = ReadBuffer(fields, format);
    if (reading.pointer)
      owner.store_.StorePointer(monitor, reading.pointer->x, reading.pointer->y);
    if (readable && reading.content == BufferContent::Frame) {
      Hold(buffer, reading.frame);
      return;
    }
    if (reading.content == BufferContent::NoMemory)
      owner.Ended("a buffer with no usable memory");
    pw_stream_queue_buffer(stream, buffer);
  }

  // Shows `frame` from now on and gives the frame it replaces back to PipeWire.
  void Hold(pw_buffer *buffer, const FrameView &frame) {
    auto newest = std::make_shared<HeldBuffer>(buffer, frame);
    if (!owner.store_.StoreFrame(monitor, newest)) {
      pw_stream_queue_buffer(stream, buffer);
      return;
    }
    owner.frameSeen_ = true;
    // The store no longer shows the old frame: no tick reads it after the swap.
    if (held)
      pw_stream_queue_buffer(stream, held->buffer);
    held = std::move(newest);
  }

  // Takes the held frame out of the store without giving it back: its buffer is going.
  void Forget() {
    if (!held)
      return;
    owner.store_.Withdraw(monitor, held.get());
    held.reset();
    if (!owner.ended_ && owner.onGap_)
      owner.onGap_();
  }

  // Takes the held frame out of the store and gives its buffer back.
  void Release() {
    if (!held)
      return;
    pw_buffer *buffer = held->buffer;
    Forget();
    pw_stream_queue_buffer(stream, buffer);
  }

  static BufferFields FieldsOf(const spa_buffer &buffer) {
    BufferFields fields;
    if (const auto *cursor = static_cast<const spa_meta_cursor *>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor))))
      fields.cursor = BufferFields::Cursor{cursor->id, cursor->position.x, cursor->position.y};
    if (buffer.n_datas < 1) {
      fields.hasChunk = false;
      return fields;
    }
    const spa_data &plane = buffer.datas[0];
    fields.data = plane.data;
    fields.maxsize = plane.maxsize;
    fields.hasChunk = plane.chunk != nullptr;
    if (plane.chunk) {
      fields.offset = plane.chunk->offset;
      fields.size = plane.chunk->size;
      fields.stride = plane.chunk->stride;
      fields.corrupted = plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED;
    }
    return fields;
  }
};

struct PipeWireStreams::Listeners {
  spa_hook core{}, registry{};
};

namespace {

const pw_stream_events kStreamEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = PipeWireStreams::Stream::OnStateChanged;
  events.param_changed = PipeWireStreams::Stream::OnParamChanged;
  events.remove_buffer = PipeWireStreams::Stream::OnRemoveBuffer;
  events.process = PipeWireStreams::Stream::OnProcess;
  return events;
}();

} // namespace

PipeWireStreams::PipeWireStreams(int remoteFd, const std::vector<std::uint32_t> &nodes,
                                 FrameStore &store, EndCallback onEnded, GapCallback onGap)
    : store_(store), onEnded_(std::move(onEnded)), onGap_(std::move(onGap)), nodes_(nodes),
      listeners_(std::make_unique<Listeners>()) {
  pw_init(nullptr, nullptr);
  loop_ = pw_thread_loop_new("msw-screencast", nullptr);
  if (!loop_) {
    close(remoteFd);
    throw std::runtime_error("cannot start PipeWire");
  }
  // Locked memory would make every byte of every buffer resident (four whole frames at 4K) for
  // the few pixels a tick reads: let only the pages read come in.
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_),
                            pw_properties_new(kAllowMlock, "false", nullptr), 0);
  core_ = context_ ? pw_context_connect_fd(context_, remoteFd, nullptr, 0) : nullptr;
  if (!core_) {
    if (!context_)
      close(remoteFd);
    if (context_)
      pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
    throw std::runtime_error("cannot connect to PipeWire");
  }
  static const pw_core_events coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = [](void *data, std::uint32_t id, int, int res, const char *message) {
      if (id == PW_ID_CORE)
        static_cast<PipeWireStreams *>(data)->Ended(
            std::string("the PipeWire connection failed: ") +
            (message && message[0] ? message : spa_strerror(res)));
    };
    return events;
  }();
  pw_core_add_listener(core_, &listeners_->core, &coreEvents, this);
  // A stream whose node goes (the compositor ended the cast, the portal's back end went away)
  // only stops sending: the node's removal is what tells.
  static const pw_registry_events registryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global_remove = [](void *data, std::uint32_t id) {
      auto &self = *static_cast<PipeWireStreams *>(data);
      for (const std::uint32_t node : self.nodes_)
        if (node == id)
          self.Ended({});
    };
    return events;
  }();
  registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
  if (registry_)
    pw_registry_add_listener(registry_, &listeners_->registry, &registryEvents, this);

  for (std::size_t i = 0; i < nodes.size(); ++i) {
    auto stream = std::make_unique<Stream>(*this, i);
    stream->stream = pw_stream_new(
        core_, MSW_PRODUCT_NAME,
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                          PW_KEY_MEDIA_ROLE, "Screen", kAllowMlock, "false", nullptr));
    if (!stream->stream) {
      startFailure_ = "cannot create a PipeWire stream";
      break;
    }
    pw_stream_add_listener(stream->stream, &stream->listener, &kStreamEvents, stream.get());
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[] = {FormatsWanted(builder)};
    const int connected = pw_stream_connect(
        stream->stream, PW_DIRECTION_INPUT, nodes[i],
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
        params, 1);
    streams_.push_back(std::move(stream));
    if (connected < 0) {
      startFailure_ = std::string("the PipeWire stream failed: ") + spa_strerror(connected);
      break;
    }
  }
  pw_thread_loop_start(loop_);
  pw_thread_loop_lock(loop_);
  formatDeadline_ = pw_loop_add_timer(
      pw_thread_loop_get_loop(loop_),
      [](void *data, std::uint64_t) {
        auto &self = *static_cast<PipeWireStreams *>(data);
        for (const auto &stream : self.streams_)
          if (!stream->formatAgreed)
            self.Ended("no picture format agreed with the compositor");
      },
      this);
  if (formatDeadline_) {
    timespec deadline{kFormatDeadlineSeconds, 0};
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), formatDeadline_, &deadline, nullptr,
                         false);
  }
  pw_thread_loop_unlock(loop_);
  if (!startFailure_.empty()) {
    // Said like every other failure: once, on PipeWire's thread, after this returned.
    pw_thread_loop_lock(loop_);
    pw_loop_invoke(
        pw_thread_loop_get_loop(loop_),
        [](spa_loop *, bool, std::uint32_t, const void *, std::size_t, void *data) {
          auto &self = *static_cast<PipeWireStreams *>(data);
          self.Ended(self.startFailure_);
          return 0;
        },
        0, nullptr, 0, false, this);
    pw_thread_loop_unlock(loop_);
  }
}

PipeWireStreams::~PipeWireStreams() {
  // A stream that is not real-time has `process` run on the main loop at the data thread's
  // request; on a stopped loop that request runs on the data thread itself. So the streams are
  // taken off the data loop first, under the lock: disconnecting removes their nodes there and
  // takes their buffers (remove_buffer), after which no callback can hold or read a frame.
  pw_thread_loop_lock(loop_);
  ended_ = true; // the streams' own last events are no news for the owner
  if (formatDeadline_)
    pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), formatDeadline_);
  for (auto &stream : streams_)
    if (stream->stream)
      pw_stream_disconnect(stream->stream);
  pw_thread_loop_unlock(loop_);
  pw_thread_loop_stop(loop_);
  for (auto &stream : streams_) {
    stream->Forget(); // only if no remove_buffer came for it
    if (stream->stream) {
      spa_hook_remove(&stream->listener);
      pw_stream_destroy(stream->stream);
    }
  }
  streams_.clear();
  if (registry_) {
    spa_hook_remove(&listeners_->registry);
    pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry_));
  }
  spa_hook_remove(&listeners_->core);
  pw_core_disconnect(core_);
  pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_);
}

void PipeWireStreams::Ended(const std::string &failure) {
  if (!ended_.exchange(true) && onEnded_)
    onEnded_(failure);
}

} // namespace platform::screencast
