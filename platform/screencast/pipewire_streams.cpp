#include "platform/screencast/pipewire_streams.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>

#include <stdexcept>
#include <unistd.h>

#include "identity.h"

namespace platform::screencast {

namespace {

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

struct PipeWireStreams::Stream {
  Stream(PipeWireStreams &owner, std::size_t monitor) : owner(owner), monitor(monitor) {}
  PipeWireStreams &owner;
  std::size_t monitor;
  pw_stream *stream = nullptr;
  spa_hook listener{};
  std::optional<PixelLayout> layout;
  int width = 0, height = 0;
  bool streaming = false;

  static void OnStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *) {
    auto &self = *static_cast<Stream *>(data);
    if (state == PW_STREAM_STATE_STREAMING)
      self.streaming = true;
    // Unconnected after streaming: the compositor or the user ended the cast.
    if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && self.streaming))
      self.owner.Ended();
  }

  static void OnParamChanged(void *data, std::uint32_t id, const spa_pod *param) {
    auto &self = *static_cast<Stream *>(data);
    if (!param || id != SPA_PARAM_Format)
      return;
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    spa_video_info_raw info{};
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &info) < 0)
      return;
    self.layout = LayoutOf(info.format);
    self.width = static_cast<int>(info.size.width);
    self.height = static_cast<int>(info.size.height);

    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[2];
    // Memory the process can map: no GPU buffers to import. Few of them: every buffer read
    // stays resident, a whole frame each, and ten frames a second need no deep queue.
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(2, 1, 4), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64, 64), CursorMetaSize(1, 1),
                                 CursorMetaSize(1024, 1024))));
    pw_stream_update_params(self.stream, params, 2);
  }

  static void OnProcess(void *data) {
    auto &self = *static_cast<Stream *>(data);
    // Every queued buffer in order: a pointer-only buffer may follow the last full frame.
    while (pw_buffer *buffer = pw_stream_dequeue_buffer(self.stream)) {
      self.Take(*buffer->buffer);
      pw_stream_queue_buffer(self.stream, buffer);
    }
  }

  void Take(spa_buffer &buffer) {
    if (const auto *cursor = static_cast<const spa_meta_cursor *>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
      owner.cursorSeen_ = true;
      // Id 0: the pointer is not over this monitor.
      if (spa_meta_cursor_is_valid(cursor))
        owner.store_.StorePointer(monitor, cursor->position.x, cursor->position.y);
    }
    if (buffer.n_datas < 1 || !layout)
      return;
    const spa_data &plane = buffer.datas[0];
    // Pointer-only updates come with an empty or corrupted chunk: the last frame stays.
    if (!plane.data || !plane.chunk || plane.chunk->size == 0 ||
        (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED))
      return;
    const std::size_t stride =
        plane.chunk->stride > 0 ? static_cast<std::size_t>(plane.chunk->stride) : width * 4u;
    const std::size_t offset = plane.chunk->offset % plane.maxsize;
    if (height <= 0 || offset + stride * (height - 1) + width * 4u > plane.maxsize)
      return;
    owner.store_.StoreFrame(monitor,
                            FrameView{static_cast<const std::uint8_t *>(plane.data) + offset,
                                      stride, width, height, *layout});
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
  events.process = PipeWireStreams::Stream::OnProcess;
  return events;
}();

} // namespace

PipeWireStreams::PipeWireStreams(int remoteFd, const std::vector<std::uint32_t> &nodes,
                                 FrameStore &store,
                                 std::function<void(const std::string &failure)> onEnded)
    : store_(store), onEnded_(std::move(onEnded)), nodes_(nodes),
      listeners_(std::make_unique<Listeners>()) {
  pw_init(nullptr, nullptr);
  loop_ = pw_thread_loop_new("msw-screencast", nullptr);
  if (!loop_) {
    close(remoteFd);
    throw std::runtime_error("cannot start PipeWire");
  }
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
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
    events.error = [](void *data, std::uint32_t id, int, int, const char *) {
      if (id == PW_ID_CORE)
        static_cast<PipeWireStreams *>(data)->Ended();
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
          self.Ended();
    };
    return events;
  }();
  registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
  if (registry_)
    pw_registry_add_listener(registry_, &listeners_->registry, &registryEvents, this);

  for (std::size_t i = 0; i < nodes.size(); ++i) {
    auto stream = std::make_unique<Stream>(*this, i);
    stream->stream =
        pw_stream_new(core_, MSW_PRODUCT_NAME,
                      pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                        "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!stream->stream)
      continue;
    pw_stream_add_listener(stream->stream, &stream->listener, &kStreamEvents, stream.get());
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[] = {FormatsWanted(builder)};
    pw_stream_connect(
        stream->stream, PW_DIRECTION_INPUT, nodes[i],
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
        params, 1);
    streams_.push_back(std::move(stream));
  }
  pw_thread_loop_start(loop_);
}

PipeWireStreams::~PipeWireStreams() {
  // With the thread stopped, nothing runs the callbacks while the streams go.
  pw_thread_loop_stop(loop_);
  for (auto &stream : streams_)
    if (stream->stream)
      pw_stream_destroy(stream->stream);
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

void PipeWireStreams::Ended() {
  if (!ended_.exchange(true) && onEnded_)
    onEnded_({});
}

} // namespace platform::screencast
