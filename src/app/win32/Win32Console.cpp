// The console commands on Windows: `run` on the Win32 backend and its message loop,
// `inspect` and `screenshot` with image files through the Imaging Component.

#include "platform/win32/WindowsApi.h"

#include <atomic>
#include <cstring>
#include <cstdio>
#include <string>

#include "app/ConsoleRun.h"
#include "app/Inspect.h"
#include "app/InspectReport.h"
#include "app/Screenshot.h"
#include "app/win32/WicImages.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32TimerHost.h"
#include "play/GameGeometry.h"

namespace zelbo {
namespace {

// Set on the console's handler thread and read on the loop's thread, hence atomic. Nothing sets it
// back to false.
std::atomic<bool> interrupted{false};

// Windows calls this on a thread of its own, so it only raises the flag and leaves the timer host
// to the loop's thread. Returning TRUE keeps the default handler from ending the process at once.
BOOL WINAPI OnConsoleEvent(DWORD) {
  interrupted = true;
  return TRUE;
}

// Timer ids of the loop's own, clear of the controller's.
constexpr int WatchTimer = 901;
constexpr int EndTimer = 902;

// One Win32TimerHost serves as both timer host and message pump, so play's timers and the loop's
// own two arrive at the same handler in Run and are told apart by id.
class Win32ConsoleLoop final : public ConsoleLoop {
 public:
  std::unique_ptr<Platform> OpenDesktop() override {
    if (!host_.Ready()) {
      std::fprintf(stderr, "zelbo run: cannot make the message window (error %lu)\n", GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32Desktop>();
  }
  TimerHost& Timers() override { return host_; }
  MessagePump& Pump() override { return host_; }
  // The controller is borrowed, not owned; it has to stay alive while Run is dispatching timers.
  void Attach(PlayController& controller) override { controller_ = &controller; }

  void Run(const std::function<void()>& watch, int seconds) override {
    // Ids other than the loop's own two belong to the controller. Until one is attached, such
    // ticks are dropped.
    host_.SetHandler([&](int id) {
      if (id == WatchTimer) {
        // Ctrl+C is noticed here, on the next tick, so stopping can take about half a second.
        // `watch` still runs on that tick.
        if (interrupted) host_.Quit();
        watch();
      } else if (id == EndTimer) {
        host_.Quit();
      } else if (controller_) {
        controller_->OnTimer(id);
      }
    });
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    // Seldom: each wake-up costs the process time it is meant to spend asleep.
    host_.SetTimer(WatchTimer, 500);
    // 90 seconds become 90000 milliseconds. Zero or a negative number sets no end timer, and the
    // loop runs until something else quits it.
    if (seconds > 0) host_.SetTimer(EndTimer, std::uint32_t(seconds) * 1000);
    host_.Run();
    // The host outlives this call, so the loop's own timers are stopped rather than left ticking
    // in it.
    host_.KillTimer(WatchTimer);
    host_.KillTimer(EndTimer);
  }
  void Quit() override { host_.Quit(); }

 private:
  Win32TimerHost host_;
  PlayController* controller_ = nullptr;
};

// The screenshot with what inspect found drawn on it, as the Linux program draws it:
// the searched regions dashed green, the anchor's last match red, the game's areas
// yellow and the click points as magenta crosses.
bool Annotate(const PlatformBitmap& picture, const InspectReport& report, const std::string& path,
              std::string& error) {
  const int width = picture.Width(), height = picture.Height();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom row first, like the picture
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC memory = CreateCompatibleDC(nullptr);
  const HBITMAP canvas = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!memory || !canvas) {
    if (memory) DeleteDC(memory);
    error = "no memory for the picture";
    return false;
  }
  // A plain copy works because both sides are 24-bit, bottom-up and padded alike. The picture must
  // therefore be 24-bit, as ReadImageFile makes it.
  std::memcpy(bits, picture.Pixels().data(), picture.Pixels().size());
  const HGDIOBJ oldBitmap = SelectObject(memory, canvas);
  // Rectangle fills its inside with the current brush; the hollow one leaves the picture visible
  // within the outlines.
  const HGDIOBJ oldBrush = SelectObject(memory, GetStockObject(NULL_BRUSH));
  // Runs `draw` with a temporary pen. The old pen is selected back first, since a pen must not be
  // deleted while a device context holds it.
  const auto outline = [&](int style, int thickness, COLORREF colour, auto draw) {
    const HPEN pen = CreatePen(style, thickness, colour);
    const HGDIOBJ old = SelectObject(memory, pen);
    draw();
    SelectObject(memory, old);
    DeleteObject(pen);
  };
  // Rectangles with both ends inclusive; GDI leaves out the right and bottom edge.
  const auto box = [&](const Rect& r) { Rectangle(memory, r.left, r.top, r.right + 1, r.bottom + 1); };
  // The thickness stays 1 because CreatePen draws dashes only at that width.
  outline(PS_DASH, 1, RGB(0, 200, 0), [&] {
    for (const Rect& r : report.regions) box(r);
  });
  // The point (0, 0) stands for no match. A match at (100, 200) gets a box from (94, 186) to (106,
  // 214), centred on it.
  if (report.lastMatch.x || report.lastMatch.y)
    outline(PS_SOLID, 2, RGB(255, 0, 0), [&] {
      box({report.lastMatch.x - 6, report.lastMatch.y - 14, report.lastMatch.x + 6, report.lastMatch.y + 14});
    });
  // The areas are placed relative to the game's origin, so they are drawn only when the game was
  // located.
  if (report.located) {
    outline(PS_SOLID, 1, RGB(255, 200, 0), [&] {
      for (const game::Area& a : {game::SpinArea, game::BetOneArea, game::BetMaxArea, game::PlayArea,
                                  game::Button5Area, game::AnchorButtonArea, game::BetStrip, game::WinStrip,
                                  game::BannerArea, game::TextTriggerArea, game::TextArea})
        box(a.At(report.origin));
    });
    outline(PS_SOLID, 2, RGB(255, 0, 255), [&] {
      for (std::size_t code = 0; code < report.clickPoints.size(); ++code) {
        if (code == NoClickPointCode) continue;
        // Click points are used as picture coordinates as they are, without adding the origin.
        const Point p = report.clickPoints[code];
        MoveToEx(memory, p.x - 5, p.y, nullptr);
        // LineTo leaves out its end point, so ending at x + 6 paints x - 5 to x + 5, the same
        // reach on both sides of the point.
        LineTo(memory, p.x + 6, p.y);
        MoveToEx(memory, p.x, p.y - 5, nullptr);
        LineTo(memory, p.x, p.y + 6);
      }
    });
  }
  // GDI may still hold drawing calls in a batch. They must be carried out before the pixels are
  // read straight from memory.
  GdiFlush();
  PlatformBitmap annotated = PlatformBitmap::Create(width, height, 24);
  std::memcpy(annotated.Pixels().data(), bits, annotated.Pixels().size());
  // The canvas can be deleted only once it is no longer selected. Its pixels go with it, which is
  // why they were copied out first.
  SelectObject(memory, oldBrush);
  SelectObject(memory, oldBitmap);
  DeleteObject(canvas);
  DeleteDC(memory);
  return WritePngFile(annotated, path, error);
}

}  // namespace

int RunConsole(int argc, char** argv) {
  Win32ConsoleLoop loop;
  return RunConsoleOn(loop, argc, argv);
}

// The arguments start after the command's name, so argv[0] is already the first of them. Status 2
// means wrong usage or an unreadable picture; a report that was printed gives 0, whether or not
// the game was found in it.
int RunInspect(int argc, char** argv) {
  std::string file, annotate;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // `--annotate` as the last argument has no value to take and falls through to the usage text,
    // as does a second file name.
    if (arg == "--annotate" && i + 1 < argc) {
      annotate = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      std::fprintf(stderr, "Usage: zelbo inspect FILE [--annotate OUT.png]\n");
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "Usage: zelbo inspect FILE [--annotate OUT.png]\n");
    return 2;
  }
  std::string error;
  const PlatformBitmap picture = ReadImageFile(file, error);
  if (picture.IsNull()) {
    std::fprintf(stderr, "zelbo inspect: cannot read %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  const InspectReport report = InspectPicture(picture);
  // A failed annotation is only reported on standard error; the JSON still goes to standard output
  // and the status stays 0.
  if (!annotate.empty() && !Annotate(picture, report, annotate, error))
    std::fprintf(stderr, "zelbo inspect: cannot write %s: %s\n", annotate.c_str(), error.c_str());
  std::fwrite(report.json.data(), 1, report.json.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

// Status 2 is for wrong usage, 1 for a capture or write that failed.
int RunScreenshot(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "Usage: zelbo screenshot FILE.png\n");
    return 2;
  }
  Win32Desktop desktop;
  const Size screen = desktop.ScreenSize();
  PlatformBitmap capture;
  // The capture starts at (0, 0) and takes the size the desktop reports. WritePngFile accepts the
  // result only if it is 24-bit.
  if (!desktop.CaptureScreen(0, 0, screen.width, screen.height, capture)) {
    std::fprintf(stderr, "zelbo screenshot: the screen could not be captured\n");
    return 1;
  }
  std::string error;
  if (!WritePngFile(capture, argv[0], error)) {
    std::fprintf(stderr, "zelbo screenshot: cannot write %s: %s\n", argv[0], error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace zelbo
