// Median time of one 1920x1080 capture of the root window, through MIT-SHM and
// through plain GetImage. Needs a display: scripts/lib/with-display gives one.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/x11/X11Desktop.h"

int main() {
  for (const bool shm : {true, false}) {
    zelbo::X11Options options;
    options.allowShm = shm;
    auto desktop = zelbo::X11Desktop::Open(options);
    if (!desktop) {
      std::fprintf(stderr, "no display\n");
      return 2;
    }
    const zelbo::Size screen = desktop->ScreenSize();
    const int width = std::min(screen.width, 1920), height = std::min(screen.height, 1080);
    zelbo::PlatformBitmap out;
    std::vector<double> times;
    for (int i = 0; i < 105; ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (!desktop->CaptureScreen(0, 0, width, height, out)) {
        std::fprintf(stderr, "capture failed\n");
        return 1;
      }
      // The first few warm the caches and size the buffers.
      if (i >= 5)
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    std::printf("capture %dx%d %-6s median %.2f ms over %zu runs\n", width, height,
                desktop->UsesShm() ? "shm" : "plain", times[times.size() / 2], times.size());
  }
  return 0;
}
