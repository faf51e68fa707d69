#pragma once
// The shared screen's frames from PipeWire: a stream to the node the portal gave,
// offered memory buffers (memfd, shared memory) and linear DMA-BUFs in the frame formats
// of FramePixels.h. The newest frame is kept (its buffer held back from the compositor
// until a newer one comes), so that a capture is a copy of the part asked for from
// what the screen last showed, never a wait. The pointer's position comes with the
// frames as metadata. PipeWire's headers stay inside the .cpp file.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"

namespace zelbo::wayland {

class FrameStream {
 public:
  // Follows node `node` over the PipeWire connection `fd` (taken over, closed in any
  // case). `pointer` is called, on the stream's own thread, whenever the frames show
  // the pointer somewhere new. Null when PipeWire cannot be reached through `fd`.
  static std::unique_ptr<FrameStream> Open(int fd, std::uint32_t node, std::function<void(Point)> pointer = {});
  ~FrameStream();
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  // Copies width x height pixels from (left, top) of the newest frame into `out`, as
  // FramePixels' CopyFramePart does. False before the first frame.
  bool Copy(int left, int top, int width, int height, PlatformBitmap& out) const;
  // The frames' size; empty before the format is agreed.
  [[nodiscard]] Size FrameSize() const;
  // Frames received so far.
  [[nodiscard]] std::uint64_t Frames() const;
  // Whether the frames come as DMA-BUFs.
  [[nodiscard]] bool UsesDmaBuf() const;
  // Whether the stream has ended (the compositor stopped the share, PipeWire went).
  [[nodiscard]] bool Ended() const;
  // Leaves the node and follows it again. A compositor sends a frame when the screen
  // changes and once as a stream starts, and now and then that first one never comes:
  // on a still screen no frame would come at all, which a new start of the stream mends.
  bool Reconnect();
  // Waits for a frame later than the `after`th; for start-up and tests only.
  bool WaitForFrame(std::uint64_t after, std::chrono::milliseconds limit) const;

  struct State;

 private:
  explicit FrameStream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zelbo::wayland
