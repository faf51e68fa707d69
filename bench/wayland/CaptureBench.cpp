// Median time of one capture of the whole shared screen (1280 x 800 on the desktop of
// scripts/lib/with-wayland): a copy out of the newest frame PipeWire delivered, never a
// wait for one. Needs a Wayland desktop whose portal allows the share.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/wayland/WaylandDesktop.h"

int main() {
  zelbo::WaylandDesktop desktop;
  const zelbo::DesktopAccess access = desktop.WaitUntilAnswered(std::chrono::seconds(30));
  if (!access.Ready()) {
    std::fprintf(stderr, "no shared screen: %s\n", access.text.c_str());
    return 2;
  }
  const zelbo::Size screen = desktop.ScreenSize();
  zelbo::PlatformBitmap out;
  std::vector<double> times;
  for (int i = 0; i < 105; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!desktop.CaptureScreen(0, 0, screen.width, screen.height, out)) {
      std::fprintf(stderr, "capture failed\n");
      return 1;
    }
    // The first few warm the caches and size the buffer.
    if (i >= 5)
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
  std::printf("capture %dx%d wayland (%s frames) median %.2f ms over %zu runs\n", screen.width, screen.height,
              desktop.UsesDmaBuf() ? "DMA-BUF" : "memory", times[times.size() / 2], times.size());
  return 0;
}
