// Prints how long the Win32 backend takes to capture the whole screen (BitBlt into
// its DIB section and the copy out), and a quarter of it. Not a test: run it under
// Wine or Windows to see the figures.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/win32/Win32Desktop.h"

int main() {
  using Clock = std::chrono::steady_clock;
  zelbo::Win32Desktop desktop;
  const zelbo::Size screen = desktop.ScreenSize();
  for (const auto& [w, h] : {std::pair{screen.width, screen.height}, std::pair{screen.width / 2, screen.height / 2}}) {
    zelbo::PlatformBitmap shot;
    desktop.CaptureScreen(0, 0, w, h, shot);  // the DIB section is made once
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
      const auto start = Clock::now();
      if (!desktop.CaptureScreen(0, 0, w, h, shot)) return 1;
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("capture %d x %d: median %.2f ms, best %.2f ms, worst %.2f ms (50 captures)\n", w, h,
                times[times.size() / 2], times.front(), times.back());
  }
  return 0;
}
