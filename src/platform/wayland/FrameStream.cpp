#include "platform/wayland/FrameStream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <linux/dma-buf.h>

#include "platform/wayland/FramePixels.h"

// PipeWire's headers after the project's: they are C, written for a C compiler.
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

namespace zelbo::wayland {
namespace {

// DRM's "linear" modifier: rows one after the other, readable once mapped.
constexpr std::int64_t LinearModifier = 0;

constexpr std::array<std::pair<spa_video_format, FrameFormat>, 4> Formats = {{
    {SPA_VIDEO_FORMAT_BGRx, FrameFormat::BGRx},
    {SPA_VIDEO_FORMAT_BGRA, FrameFormat::BGRA},
    {SPA_VIDEO_FORMAT_RGBx, FrameFormat::RGBx},
    {SPA_VIDEO_FORMAT_RGBA, FrameFormat::RGBA},
}};

std::optional<FrameFormat> FormatOf(std::uint32_t format) {
  for (const auto& [spa, ours] : Formats)
    if (spa == format) return ours;
  return std::nullopt;
}

// The cursor metadata the stream asks for: position and hotspot, with room for the
// pointer's bitmap, which is never looked at. Compositors ask for room for bitmaps of
// their own size (mutter for 384 x 384), so any size up to 1024 x 1024 is taken.
constexpr std::uint32_t CursorMetaSize(std::uint32_t side) {
  return std::uint32_t(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + side * side * 4);
}

// The formats offered, with or without the linear modifier of a DMA-BUF (`fixed`: the
// modifier as the only choice, no longer left open).
const spa_pod* EnumFormat(spa_pod_builder& b, bool dmabuf, bool fixed) {
  spa_pod_frame object{}, choice{};
  spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
  spa_pod_builder_add(&b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), 0);
  spa_pod_builder_add(&b, SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
  spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_format, 0);
  spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Enum, 0);
  spa_pod_builder_id(&b, Formats[0].first);
  for (const auto& format : Formats) spa_pod_builder_id(&b, format.first);
  spa_pod_builder_pop(&b, &choice);
  if (dmabuf) {
    const std::uint32_t flags = SPA_POD_PROP_FLAG_MANDATORY | (fixed ? 0 : SPA_POD_PROP_FLAG_DONT_FIXATE);
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_modifier, flags);
    if (fixed) {
      spa_pod_builder_long(&b, LinearModifier);
    } else {
      spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Enum, 0);
      spa_pod_builder_long(&b, LinearModifier);
      spa_pod_builder_long(&b, LinearModifier);
      spa_pod_builder_pop(&b, &choice);
    }
  }
  spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_size, 0);
  spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
  spa_pod_builder_rectangle(&b, 1920, 1080);
  spa_pod_builder_rectangle(&b, 1, 1);
  spa_pod_builder_rectangle(&b, 16384, 16384);
  spa_pod_builder_pop(&b, &choice);
  spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_framerate, 0);
  spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
  spa_pod_builder_fraction(&b, 0, 1);
  spa_pod_builder_fraction(&b, 0, 1);
  spa_pod_builder_fraction(&b, 360, 1);
  spa_pod_builder_pop(&b, &choice);
  // The game is read twice a second at most; thirty frames a second keep the newest
  // frame fresh at a small cost to the compositor and to this process.
  spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_maxFramerate, 0);
  spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
  spa_pod_builder_fraction(&b, 30, 1);
  spa_pod_builder_fraction(&b, 1, 1);
  spa_pod_builder_fraction(&b, 360, 1);
  spa_pod_builder_pop(&b, &choice);
  return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
}

const spa_pod* BuffersParam(spa_pod_builder& b, bool dmabuf) {
  spa_pod_frame object{}, choice{};
  spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
  // One buffer is always held back as the newest frame, and the compositor draws into
  // the others. Where it finds none free it drops the frame, and on a screen that then
  // stays still the last change never comes (measured with three: one frame in five
  // lost); every buffer is a whole frame mapped into this process, so not many more.
  spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_buffers, 0);
  spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
  spa_pod_builder_int(&b, 6);
  spa_pod_builder_int(&b, 4);
  spa_pod_builder_int(&b, 16);
  spa_pod_builder_pop(&b, &choice);
  spa_pod_builder_add(&b, SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), 0);
  const int types = dmabuf ? 1 << SPA_DATA_DmaBuf : (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr);
  spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_dataType, 0);
  spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Flags, 0);
  spa_pod_builder_int(&b, types);
  spa_pod_builder_pop(&b, &choice);
  return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
}

const spa_pod* MetaParam(spa_pod_builder& b, std::uint32_t type, std::uint32_t size, std::uint32_t largest) {
  spa_pod_frame object{}, choice{};
  spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta);
  spa_pod_builder_add(&b, SPA_PARAM_META_type, SPA_POD_Id(type), 0);
  spa_pod_builder_prop(&b, SPA_PARAM_META_size, 0);
  if (largest > size) {
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_int(&b, int(size));
    spa_pod_builder_int(&b, int(size));
    spa_pod_builder_int(&b, int(largest));
    spa_pod_builder_pop(&b, &choice);
  } else {
    spa_pod_builder_int(&b, int(size));
  }
  return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
}

// A DMA-BUF mapped for reading, kept with its buffer.
struct DmaBufMapping {
  int fd = -1;
  void* base = MAP_FAILED;
  std::size_t length = 0;
  std::uint32_t offset = 0;
};

// Tells the kernel a read of the DMA-BUF starts or ends, so that the compositor's
// rendering into it is finished and visible; a buffer that is no DMA-BUF refuses,
// which does no harm.
void SyncDmaBuf(int fd, bool start) {
  dma_buf_sync sync{};
  sync.flags = DMA_BUF_SYNC_READ | (start ? DMA_BUF_SYNC_START : DMA_BUF_SYNC_END);
  while (ioctl(fd, DMA_BUF_IOCTL_SYNC, &sync) == -1 && errno == EINTR) {
  }
}

void InitPipeWireOnce() {
  static const bool initialised = [] {
    pw_init(nullptr, nullptr);
    return true;
  }();
  (void)initialised;
}

}  // namespace

struct FrameStream::State {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook coreListener{};
  spa_hook streamListener{};
  std::uint32_t node = 0;
  std::function<void(Point)> pointer;

  // Written on the stream's thread, read by captures: under `mutex`.
  mutable std::mutex mutex;
  mutable std::condition_variable frameCame;
  pw_buffer* held = nullptr;
  Size size;
  FrameFormat format = FrameFormat::BGRx;
  bool dmabuf = false;
  std::uint64_t frames = 0;
  std::optional<Point> lastPointer;
  std::atomic<bool> ended{false};
  // A disconnect of our own, to connect again: not the stream's end.
  bool restarting = false;

  ~State() {
    if (loop) pw_thread_loop_stop(loop);
    if (stream) pw_stream_destroy(stream);
    if (core) pw_core_disconnect(core);
    if (context) pw_context_destroy(context);
    if (loop) pw_thread_loop_destroy(loop);
  }

  // ---- On the stream's thread ------------------------------------------------------

  // Asks for the node's frames in the formats and buffers offered. On the stream's
  // thread, or with it locked.
  bool Connect() {
    std::array<std::uint8_t, 4096> storage{};
    spa_pod_builder b{};
    spa_pod_builder_init(&b, storage.data(), std::uint32_t(storage.size()));
    const spa_pod* formats[2] = {EnumFormat(b, true, false), EnumFormat(b, false, false)};
    return pw_stream_connect(stream, PW_DIRECTION_INPUT, node,
                             pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), formats, 2) == 0;
  }

  void OnStateChanged(pw_stream_state state, const char* error) {
    if (state == PW_STREAM_STATE_UNCONNECTED && restarting) return;
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
      if (error) std::fprintf(stderr, "zelbo: the screen's frames stopped: %s\n", error);
      Stop();
    }
  }

  void Stop() {
    std::lock_guard lock(mutex);
    ended = true;
    frameCame.notify_all();
  }

  void OnParamChanged(std::uint32_t id, const spa_pod* param) {
    if (param == nullptr || id != SPA_PARAM_Format) return;
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
        mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
      return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    const std::optional<FrameFormat> agreed = FormatOf(info.format);
    if (!agreed) return;

    const spa_pod_prop* modifier = spa_pod_find_prop(param, nullptr, SPA_FORMAT_VIDEO_modifier);
    std::array<std::uint8_t, 4096> storage{};
    spa_pod_builder b{};
    spa_pod_builder_init(&b, storage.data(), std::uint32_t(storage.size()));
    if (modifier && (modifier->flags & SPA_POD_PROP_FLAG_DONT_FIXATE)) {
      // The compositor leaves the modifier to us: only the linear one is offered, so it
      // is that one; memory buffers stay offered should the DMA-BUF fail.
      const spa_pod* formats[2] = {EnumFormat(b, true, true), EnumFormat(b, false, false)};
      pw_stream_update_params(stream, formats, 2);
      return;
    }
    {
      std::lock_guard lock(mutex);
      size = {int(info.size.width), int(info.size.height)};
      format = *agreed;
      dmabuf = modifier != nullptr;
    }
    const spa_pod* params[3] = {
        BuffersParam(b, modifier != nullptr),
        MetaParam(b, SPA_META_Header, sizeof(spa_meta_header), 0),
        MetaParam(b, SPA_META_Cursor, CursorMetaSize(64), CursorMetaSize(1024)),
    };
    pw_stream_update_params(stream, params, 3);
  }

  static void OnAddBuffer(void*, pw_buffer* buffer) {
    spa_data& data = buffer->buffer->datas[0];
    if (data.type != SPA_DATA_DmaBuf) return;
    auto* mapping = new DmaBufMapping;
    mapping->fd = int(data.fd);
    mapping->offset = data.mapoffset;
    mapping->length = std::size_t(data.maxsize) + data.mapoffset;
    mapping->base = mmap(nullptr, mapping->length, PROT_READ, MAP_SHARED, mapping->fd, 0);
    if (mapping->base == MAP_FAILED) std::perror("zelbo: mapping a DMA-BUF frame for reading");
    buffer->user_data = mapping;
  }

  void OnRemoveBuffer(pw_buffer* buffer) {
    {
      std::lock_guard lock(mutex);
      if (held == buffer) held = nullptr;
    }
    auto* mapping = static_cast<DmaBufMapping*>(buffer->user_data);
    if (mapping == nullptr) return;
    if (mapping->base != MAP_FAILED) munmap(mapping->base, mapping->length);
    delete mapping;
    buffer->user_data = nullptr;
  }

  static bool HasFrame(const pw_buffer* buffer) {
    const spa_buffer* b = buffer->buffer;
    // A buffer with no picture carries only the pointer's move.
    if (b->n_datas < 1 || b->datas[0].chunk == nullptr || b->datas[0].chunk->size == 0) return false;
    if (b->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) return false;
    const auto* header =
        static_cast<const spa_meta_header*>(spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)));
    return header == nullptr || (header->flags & SPA_META_HEADER_FLAG_CORRUPTED) == 0;
  }

  // The pointer's place a buffer carries, if any.
  static std::optional<Point> PointerIn(const pw_buffer* buffer) {
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(buffer->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (cursor == nullptr || !spa_meta_cursor_is_valid(cursor)) return std::nullopt;
    return Point{cursor->position.x, cursor->position.y};
  }

  void OnProcess() {
    pw_buffer* newest = nullptr;
    std::optional<Point> at;
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream)) {
      if (const std::optional<Point> here = PointerIn(buffer)) at = here;
      if (!HasFrame(buffer)) {
        pw_stream_queue_buffer(stream, buffer);
        continue;
      }
      if (newest) pw_stream_queue_buffer(stream, newest);
      newest = buffer;
    }
    if (newest != nullptr) {
      pw_buffer* previous = nullptr;
      {
        std::lock_guard lock(mutex);
        previous = std::exchange(held, newest);
        ++frames;
        frameCame.notify_all();
      }
      if (previous) pw_stream_queue_buffer(stream, previous);
    }
    // The pointer's new place is told only now: a picture drawn with it is already the
    // one captures read (see SharedScreenDesktopBase::SendMouseMove).
    if (at && at != lastPointer) {
      lastPointer = at;
      if (pointer) pointer(*at);
    }
  }

  // ---- On the caller's thread, under `mutex` ---------------------------------------

  // Where the held frame's pixels are; null when they cannot be read.
  [[nodiscard]] FrameView HeldView() const {
    FrameView view;
    if (held == nullptr) return view;
    const spa_data& data = held->buffer->datas[0];
    const std::uint8_t* base = nullptr;
    if (data.type == SPA_DATA_DmaBuf) {
      const auto* mapping = static_cast<const DmaBufMapping*>(held->user_data);
      if (mapping == nullptr || mapping->base == MAP_FAILED) return view;
      base = static_cast<const std::uint8_t*>(mapping->base) + mapping->offset;
    } else {
      base = static_cast<const std::uint8_t*>(data.data);
    }
    if (base == nullptr) return view;
    view.size = size;
    view.format = format;
    view.stride = data.chunk->stride > 0 ? std::size_t(data.chunk->stride) : std::size_t(size.width) * 4;
    // The picture must lie inside the buffer, whatever the chunk says.
    const std::size_t needed = std::size_t(data.chunk->offset) + view.stride * std::size_t(size.height);
    if (size.width <= 0 || view.stride < std::size_t(size.width) * 4 || needed > data.maxsize) return view;
    view.pixels = base + data.chunk->offset;
    return view;
  }
};

namespace {

const pw_stream_events StreamEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
    static_cast<FrameStream::State*>(data)->OnStateChanged(state, error);
  };
  events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
    static_cast<FrameStream::State*>(data)->OnParamChanged(id, param);
  };
  events.add_buffer = &FrameStream::State::OnAddBuffer;
  events.remove_buffer = [](void* data, pw_buffer* buffer) {
    static_cast<FrameStream::State*>(data)->OnRemoveBuffer(buffer);
  };
  events.process = [](void* data) { static_cast<FrameStream::State*>(data)->OnProcess(); };
  return events;
}();

const pw_core_events CoreEvents = [] {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.error = [](void* data, std::uint32_t id, int, int res, const char* message) {
    // The connection itself failing ends the stream; errors about other objects do not.
    if (id != PW_ID_CORE) return;
    std::fprintf(stderr, "zelbo: PipeWire: %s (%d)\n", message ? message : "error", res);
    static_cast<FrameStream::State*>(data)->Stop();
  };
  return events;
}();

}  // namespace

FrameStream::FrameStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
FrameStream::~FrameStream() = default;

std::unique_ptr<FrameStream> FrameStream::Open(int fd, std::uint32_t node, std::function<void(Point)> pointer) {
  InitPipeWireOnce();
  auto state = std::make_unique<State>();
  state->node = node;
  state->pointer = std::move(pointer);
  state->loop = pw_thread_loop_new("zelbo-frames", nullptr);
  if (state->loop == nullptr) {
    close(fd);
    return nullptr;
  }
  state->context = pw_context_new(pw_thread_loop_get_loop(state->loop), nullptr, 0);
  if (state->context == nullptr) {
    close(fd);
    return nullptr;
  }
  pw_thread_loop_lock(state->loop);
  // The core owns the descriptor from here, or closed it on failure.
  state->core = pw_context_connect_fd(state->context, fcntl(fd, F_DUPFD_CLOEXEC, 3), nullptr, 0);
  close(fd);
  bool connected = state->core != nullptr;
  if (connected) {
    pw_core_add_listener(state->core, &state->coreListener, &CoreEvents, state.get());
    state->stream = pw_stream_new(state->core, "zelbo",
                                  pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                    PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    connected = state->stream != nullptr;
  }
  if (connected) {
    pw_stream_add_listener(state->stream, &state->streamListener, &StreamEvents, state.get());
    connected = state->Connect();
  }
  pw_thread_loop_unlock(state->loop);
  if (!connected || pw_thread_loop_start(state->loop) != 0) return nullptr;
  return std::unique_ptr<FrameStream>(new FrameStream(std::move(state)));
}

bool FrameStream::Copy(int left, int top, int width, int height, PlatformBitmap& out) const {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  const FrameView view = s.HeldView();
  if (view.pixels == nullptr) return false;
  const int fd = s.held->buffer->datas[0].type == SPA_DATA_DmaBuf ? int(s.held->buffer->datas[0].fd) : -1;
  if (fd >= 0) SyncDmaBuf(fd, true);
  const bool copied = CopyFramePart(view, left, top, width, height, out);
  if (fd >= 0) SyncDmaBuf(fd, false);
  return copied;
}

bool FrameStream::Reconnect() {
  State& s = *state_;
  pw_thread_loop_lock(s.loop);
  s.restarting = true;
  pw_stream_disconnect(s.stream);
  const bool connected = s.Connect();
  s.restarting = false;
  pw_thread_loop_unlock(s.loop);
  return connected;
}

Size FrameStream::FrameSize() const {
  std::lock_guard lock(state_->mutex);
  return state_->size;
}

std::uint64_t FrameStream::Frames() const {
  std::lock_guard lock(state_->mutex);
  return state_->frames;
}

bool FrameStream::UsesDmaBuf() const {
  std::lock_guard lock(state_->mutex);
  return state_->dmabuf;
}

bool FrameStream::Ended() const { return state_->ended; }

bool FrameStream::WaitForFrame(std::uint64_t after, std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  return state_->frameCame.wait_for(lock, limit, [&] { return state_->frames > after || state_->ended; }) &&
         state_->frames > after;
}

}  // namespace zelbo::wayland
