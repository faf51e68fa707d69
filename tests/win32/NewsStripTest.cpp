// The news strip on GDI, over the skinned window on Wine's screen: the file comes from
// a web server of the test's own on the loopback address, and what the strip shows is
// read back from the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/Win32Desktop.h"
#include "play/PlayController.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TickerItems.h"
#include "tests/win32/TestWindow.h"
#include "win32ui/CNewsStrip.h"
#include "win32ui/CSkinDialog.h"
#include "window/NewsStrip.h"
#include "window/Skin.h"

namespace zelbo::win32ui {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::Answers;
using test::LoopbackServer;
using win32test::PumpFor;
using win32test::PumpUntil;

std::string Item(const std::string& tag, int lifetime, const std::string& text, int startDays = -1,
                 int endDays = 1) {
  return test::TickerItem(tag, lifetime, text, startDays, endDays);
}

std::wstring Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// The pixels of a rectangle, top row first.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;
  [[nodiscard]] Colour At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
  friend bool operator==(const Frame&, const Frame&) = default;
};

// What a failed comparison shows of a frame.
void PrintTo(const Frame& frame, std::ostream* out) {
  int red = 0;
  int white = 0;
  for (const Colour pixel : frame.pixels) {
    red += pixel == window::NewsBackground;
    white += pixel == Rgb(255, 255, 255);
  }
  *out << frame.width << " x " << frame.height << " pixels, " << red << " red, " << white << " white";
}

Frame FromBitmap(const PlatformBitmap& shot) {
  Frame frame{shot.Width(), shot.Height(), {}};
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) frame.pixels.push_back(shot.GetPixel(x, y));
  return frame;
}

// The strip as it must look, drawn plainly: red, and `text` in white in `font` from the
// left edge, centred in height, cut at the right edge.
Frame Drawn(HFONT font, int width, int height, const std::wstring& text) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
  RECT area{0, 0, width, height};
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &area, red);
  DeleteObject(red);
  const HGDIOBJ previousFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextW(dc, text.c_str(), int(text.size()), &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  GdiFlush();
  Frame frame{width, height, {}};
  const auto* pixel = static_cast<const std::uint8_t*>(bits);
  for (int i = 0; i < width * height; ++i, pixel += 4) frame.pixels.push_back(Rgb(pixel[2], pixel[1], pixel[0]));
  SelectObject(dc, previousFont);
  SelectObject(dc, previousBitmap);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return frame;
}

// A download that never ends by itself, and says whether it still runs.
class EndlessFetch final : public NewsFetch {
 public:
  explicit EndlessFetch(bool& running) : running_(running) {}
  ~EndlessFetch() override { running_ = false; }
  void Start(const FetchRequest& /*request*/, Done /*done*/) override { running_ = true; }
  void Cancel() override { running_ = false; }

 private:
  bool& running_;
};

// A strip and what it told its owner.
struct Watched {
  Watched() {
    strip.onShown = [this] { ++shown; };
    strip.onEnded = [this] { ++ended; };
  }
  CNewsStrip strip;
  int shown = 0;
  int ended = 0;
};

class NewsStripOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog_.Create("News strip test", {Origin.x, Origin.y}));
    // As the window shows them at the start; the elapsed time is under the strip.
    const char* texts[] = {MonitoringGameText, "0:42", "Spins: 0", "Best: 0", "Tokens: 0"};
    for (unsigned slot = 0; slot < 5; ++slot) dialog_.SetStatusText(slot, texts[slot]);
    SetForegroundWindow(dialog_.Handle());
    // The place as the window shows it, the elapsed time's white text in it, once the
    // window has settled.
    std::optional<Frame> before;
    ASSERT_TRUE(PumpUntil(
        [&] {
          const std::optional<Frame> now = Read();
          const bool settled = now && before && *now == *before &&
                               std::count(now->pixels.begin(), now->pixels.end(), Rgb(255, 255, 255)) > 10;
          before = now;
          return settled;
        },
        5s))
        << "the window never shows";
    bare_ = *before;
  }

  static RECT PlaceRect() {
    const Rect place = window::TickerPlace(window::SkinSize);
    return {place.left, place.top, place.right, place.bottom};
  }
  // The strip's place, or `area` of the client area, as the screen shows it.
  std::optional<Frame> Read() { return Read(window::TickerPlace(window::SkinSize)); }
  std::optional<Frame> Read(const Rect& area) {
    POINT corner{0, 0};
    ClientToScreen(dialog_.Handle(), &corner);
    PlatformBitmap shot;
    if (!desktop_.CaptureScreen(corner.x + area.left, corner.y + area.top, area.Width(), area.Height(), shot))
      return std::nullopt;
    return FromBitmap(shot);
  }
  // Pumps until the place shows `expected`; whether it did.
  bool Shows(const Frame& expected, std::chrono::milliseconds limit = 3s) {
    return PumpUntil([&] { return Read() == expected; }, limit);
  }
  [[nodiscard]] static HFONT FontOf(const CNewsStrip& strip) {
    return reinterpret_cast<HFONT>(SendMessageW(strip.Handle(), WM_GETFONT, 0, 0));
  }
  // The plain drawing of `text` at the strip's size in the strip's font.
  [[nodiscard]] static Frame DrawnIn(const CNewsStrip& strip, const std::wstring& text) {
    const Rect place = window::TickerPlace(window::SkinSize);
    return Drawn(FontOf(strip), place.Width(), place.Height(), text);
  }

  // Starts `watched` on the window and runs until its strip shows or the run ends.
  ::testing::AssertionResult Run(Watched& watched, const std::string& url) {
    if (!watched.strip.Start(dialog_.Handle(), PlaceRect(), url))
      return ::testing::AssertionFailure() << "not started: " << watched.strip.LastError();
    if (!PumpUntil([&] { return watched.shown > 0 || watched.ended > 0; }, 20s))
      return ::testing::AssertionFailure() << "neither shown nor ended";
    return ::testing::AssertionSuccess();
  }

  static constexpr Point Origin{80, 60};
  static constexpr Colour Red = window::NewsBackground;
  Win32Desktop desktop_;
  CSkinDialog dialog_{window::SkinBitmap};
  Frame bare_;
};

TEST_F(NewsStripOnScreen, ShowsTheItemWhiteOnRedInItsPlaceAndStaysStillWhenItFits) {
  LoopbackServer server(Answers{{"*", {LoopbackServer::Response(Item("VANTRO", 60, "Typhoon"))}}});
  Watched watched;
  CNewsStrip& strip = watched.strip;
  ASSERT_TRUE(strip.Start(dialog_.Handle(), PlaceRect(), server.Url("/tickertext/ticker.txt")));
  ASSERT_NE(strip.Handle(), nullptr);
  EXPECT_FALSE(IsWindowVisible(strip.Handle())) << "hidden until something is live";
  ASSERT_TRUE(PumpUntil([&] { return watched.shown > 0 || watched.ended > 0; }, 20s));
  ASSERT_EQ(watched.shown, 1) << strip.LastError();
  EXPECT_TRUE(strip.Shown());
  EXPECT_EQ(strip.LastError(), "");

  RECT onParent{};
  GetWindowRect(strip.Handle(), &onParent);
  MapWindowPoints(nullptr, dialog_.Handle(), reinterpret_cast<POINT*>(&onParent), 2);
  const RECT place = PlaceRect();
  EXPECT_EQ((Rect{onParent.left, onParent.top, onParent.right, onParent.bottom}),
            (Rect{place.left, place.top, place.right, place.bottom}));

  const Frame expected = DrawnIn(strip, L"Typhoon");
  ASSERT_TRUE(Shows(expected)) << "the strip does not show the item's text as drawn";
  const Frame shown = *Read();
  int white = 0;
  int other = 0;
  for (const Colour pixel : shown.pixels) {
    // Red, white, or white blended into red at the glyphs' edges.
    other += RedOf(pixel) != 255;
    white += pixel == Rgb(255, 255, 255);
  }
  EXPECT_EQ(other, 0);
  EXPECT_GT(white, 10);
  const Rect slot = window::TickerPlace(window::SkinSize);
  const std::optional<Frame> left = Read({slot.left - 1, slot.top, slot.left, slot.bottom});
  ASSERT_TRUE(left);
  EXPECT_NE(left->At(0, 0), Red) << "only the place is red";

  // A line that fits never moves, paint after paint.
  EXPECT_FALSE(PumpUntil([&] { return Read() != expected; }, 1200ms)) << "the line moved";

  PlatformBitmap window;
  POINT corner{0, 0};
  ClientToScreen(dialog_.Handle(), &corner);
  ASSERT_TRUE(desktop_.CaptureScreen(corner.x, corner.y, window::SkinSize.width, window::SkinSize.height, window));
  EXPECT_TRUE(win32test::SaveBmp(window, ZELBO_SCREENSHOT_DIR "/win32-news-strip.bmp"));

  // Stopped, the strip goes without a word.
  strip.Stop();
  EXPECT_FALSE(strip.Shown());
  EXPECT_EQ(strip.Handle(), nullptr);
  EXPECT_TRUE(Shows(bare_)) << "the skin shows again";
  PumpFor(300ms);
  EXPECT_EQ(watched.ended, 0);
}

// Each paint starts one character further, and once the tail is shorter than the
// strip, the separator and the line follow it: the strip shows, step by step, what the
// whole line drawn from each place shows.
TEST_F(NewsStripOnScreen, LongLineScrollsOneCharacterAtATimeAndComesRound) {
  const std::string news = "Big jackpot weekend: every reel pays double";
  LoopbackServer server(Answers{{"*", {LoopbackServer::Response(Item("ALL", 60, "Old news", -3, -2) +
                                                                Item("ALL", 60, news))}}});
  Watched watched;
  ASSERT_TRUE(Run(watched, server.Url("/news.txt")));
  ASSERT_EQ(watched.shown, 1) << watched.strip.LastError();

  const std::wstring line = Wide(news);
  const int length = int(line.size());
  int fit = 0;
  {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, FontOf(watched.strip));
    SIZE extent{};
    GetTextExtentExPointW(dc, line.c_str(), length, window::TickerPlace(window::SkinSize).Width(), &fit, nullptr,
                          &extent);
    SelectObject(dc, previous);
    DeleteDC(dc);
  }
  ASSERT_GT(fit, 5);
  ASSERT_LT(fit, length) << "the line must not fit the strip";
  std::vector<Frame> from;
  for (int i = 0; i < length; ++i) {
    std::wstring shown = line.substr(std::size_t(i));
    if (length - i < fit) shown += L" ... " + line;
    from.push_back(DrawnIn(watched.strip, shown));
  }

  // Where the line is when first read, then every step one character on, round the
  // whole line and back to where it was.
  int at = -1;
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::optional<Frame> now = Read();
        for (int i = 0; now && i < length; ++i)
          if (*now == from[std::size_t(i)]) at = i;
        return at >= 0;
      },
      3s))
      << "the strip shows no place of the line";
  Frame last = from[std::size_t(at)];
  for (int step = 1; step <= length; ++step) {
    const int next = (at + step) % length;
    std::optional<Frame> now;
    ASSERT_TRUE(PumpUntil(
        [&] {
          now = Read();
          return now && *now != last;
        },
        2s))
        << "the line stopped at step " << step;
    ASSERT_TRUE(*now == from[std::size_t(next)]) << "step " << step << " does not show the line from " << next;
    last = *now;
  }
  EXPECT_EQ(watched.ended, 0);
}

TEST_F(NewsStripOnScreen, GoesWhenItsLastItemExpires) {
  LoopbackServer server(
      Answers{{"*", {LoopbackServer::Response(Item("ALL", 1, "Hi") + Item("MURKWELL", 2, "Yo"))}}});
  Watched watched;
  ASSERT_TRUE(Run(watched, server.Url("/news.txt")));
  ASSERT_EQ(watched.shown, 1) << watched.strip.LastError();
  // The rebuilds at ticks 0 and 1 keep a line; the one at tick 2 finds nothing live.
  EXPECT_TRUE(Shows(DrawnIn(watched.strip, L"Hi ... Yo")));
  EXPECT_TRUE(Shows(DrawnIn(watched.strip, L"Yo"), 4s)) << "the first item outlived its second";
  ASSERT_TRUE(PumpUntil([&] { return watched.ended > 0; }, 4s));
  EXPECT_EQ(watched.strip.Handle(), nullptr);
  EXPECT_FALSE(watched.strip.Shown());
  EXPECT_EQ(watched.strip.LastError(), "");
  EXPECT_TRUE(Shows(bare_)) << "the skin shows again";
  PumpFor(1500ms);
  EXPECT_EQ(Read(), bare_) << "the strip came back";
  EXPECT_EQ(watched.shown, 1);
  EXPECT_EQ(watched.ended, 1);
}

// Files with nothing live: the strip never shows, and the run ends at the first
// rebuild without an error.
TEST_F(NewsStripOnScreen, NothingLiveNeverShows) {
  const struct {
    const char* name;
    std::string file;
  } files[] = {
      {"another product's tag", Item("OTHER", 60, "not for us")},
      {"a tag in other case", Item("all", 60, "not for us")},
      {"ended yesterday", Item("ALL", 60, "earlier", -3, -1)},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    LoopbackServer server(Answers{{"*", {LoopbackServer::Response(file)}}});
    Watched watched;
    ASSERT_TRUE(Run(watched, server.Url("/news.txt")));
    bool red = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
          const std::optional<Frame> now = Read();
          red |= now && now->At(0, 0) == Red;
          return watched.ended > 0;
        },
        5s));
    EXPECT_FALSE(red) << "the strip showed";
    EXPECT_EQ(watched.shown, 0);
    EXPECT_EQ(watched.strip.LastError(), "");
    EXPECT_EQ(watched.strip.Handle(), nullptr);
  }
}

TEST_F(NewsStripOnScreen, FailuresAreRecordedAndNeverShow) {
  const std::string good = LoopbackServer::Response(Item("ALL", 60, "news"));
  const struct {
    const char* name;
    Answers answers;
    std::string path;  // on the server, or a whole address
    const char* error;
  } cases[] = {
      {"not found", {{"*", {LoopbackServer::Response("gone", "404 Not Found")}}}, "/news.txt",
       window::TickerDownloadFailed},
      // 0.0.0.0 reaches this machine's server: only the address rule stops it.
      {"plain http off this machine", {{"*", {good}}}, "http://0.0.0.0:{port}/news.txt",
       window::TickerDownloadFailed},
      {"cut off in the body", {{"*", {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + Item("ALL", 60, "cut")}}},
       "/news.txt", window::TickerDownloadFailed},
      {"no whole item", {{"*", {LoopbackServer::Response("7/1/2019 9:00\r\n7/31/2099 9:00\r\n60\r\nALL\r\n")}}},
       "/news.txt", window::TickerFileEmpty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.answers);
    std::string url = c.path.front() == '/' ? server.Url(c.path) : c.path;
    if (const auto port = url.find("{port}"); port != std::string::npos)
      url.replace(port, 6, std::to_string(server.Port()));
    Watched watched;
    ASSERT_TRUE(Run(watched, url));
    EXPECT_EQ(watched.strip.LastError(), c.error);
    EXPECT_EQ(watched.shown, 0);
    PumpFor(100ms);
    EXPECT_EQ(watched.ended, 1);
    EXPECT_EQ(watched.strip.Handle(), nullptr);
    EXPECT_EQ(Read(), bare_);
  }
}

TEST_F(NewsStripOnScreen, StartRefusesAPlaceItCannotTake) {
  const HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  const struct {
    const char* name;
    HWND parent;
    RECT place;
    const char* error;
  } cases[] = {
      {"no parent", nullptr, PlaceRect(), window::TickerNoPlaceholder},
      {"a parent that has gone", gone, PlaceRect(), window::TickerNoPlaceholder},
      {"no width", dialog_.Handle(), {150, 311, 150, 325}, window::TickerNoSize},
  };
  LoopbackServer server(Answers{{"*", {LoopbackServer::Response(Item("ALL", 60, "news"))}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watched watched;
    EXPECT_FALSE(watched.strip.Start(c.parent, c.place, server.Url("/news.txt")));
    EXPECT_EQ(watched.strip.LastError(), c.error);
    EXPECT_EQ(watched.strip.Handle(), nullptr);
    PumpFor(300ms);
    EXPECT_EQ(watched.shown + watched.ended, 0);
  }
  EXPECT_EQ(server.Connections(), 0) << "nothing is fetched for a strip that cannot show";
}

// Stopping during a download, as the window does at exit, neither waits for the site
// nor lets the file show later, and ends the download.
TEST_F(NewsStripOnScreen, StopDuringADownloadReturnsAtOnce) {
  const struct {
    const char* name;
    Answer answer;
  } sites[] = {
      {"answers late", {LoopbackServer::Response(Item("ALL", 60, "late news")), false, 0, 1000}},
      {"stalls part-way", {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart", true}},
  };
  for (const auto& site : sites) {
    SCOPED_TRACE(site.name);
    LoopbackServer server(Answers{{"*", site.answer}});
    Watched watched;
    ASSERT_TRUE(watched.strip.Start(dialog_.Handle(), PlaceRect(), server.Url("/news.txt")));
    ASSERT_TRUE(PumpUntil([&] { return server.Connections() > 0; }, 10s));
    const auto before = std::chrono::steady_clock::now();
    watched.strip.Stop();
    // Far below the time the download may take.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_EQ(watched.strip.Handle(), nullptr);
    bool red = false;
    PumpUntil(
        [&] {
          const std::optional<Frame> now = Read();
          red |= now && now->At(0, 0) == Red;
          return false;
        },
        1500ms);
    EXPECT_FALSE(red) << "the strip showed after the stop";
    EXPECT_EQ(watched.shown + watched.ended, 0);
  }

  // The download itself ends, however the strip goes: stopped, destroyed, or with its
  // parent window.
  const struct {
    const char* name;
    void (*end)(std::unique_ptr<Watched>& watched, HWND parent);
  } endings[] = {
      {"stopped", [](std::unique_ptr<Watched>& watched, HWND) { watched->strip.Stop(); }},
      {"destroyed", [](std::unique_ptr<Watched>& watched, HWND) { watched.reset(); }},
      {"its parent closed", [](std::unique_ptr<Watched>&, HWND parent) { DestroyWindow(parent); }},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    const HWND parent =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    auto watched = std::make_unique<Watched>();
    bool running = false;
    ASSERT_TRUE(watched->strip.Start(parent, PlaceRect(), "https://example.com/news.txt",
                                     std::make_unique<EndlessFetch>(running)));
    ASSERT_TRUE(running);
    ending.end(watched, parent);
    EXPECT_FALSE(running) << "the download still runs";
    if (watched) {
      EXPECT_EQ(watched->strip.Handle(), nullptr);
      PumpFor(200ms);
      EXPECT_EQ(watched->shown + watched->ended, 0);
    }
    DestroyWindow(parent);
  }
}

// A paint measures and draws the line where the strip shows it, never all of it: a
// 60 KB line costs a paint what a short one does.
TEST_F(NewsStripOnScreen, PaintWorkDoesNotGrowWithTheLine) {
  const std::string text = "Tonight: every reel pays double, jackpots all weekend! ";
  // The most any paint of `line` lays out, over `paints` paints.
  const auto work = [&](const std::string& line, int paints) {
    LoopbackServer server(Answers{{"*", {LoopbackServer::Response(Item("ALL", 60, line))}}});
    Watched watched;
    std::size_t most = 0;
    if (!Run(watched, server.Url("/news.txt")) || !watched.shown) return most;
    for (int paint = 0; paint < paints; ++paint) {
      InvalidateRect(watched.strip.Handle(), nullptr, FALSE);
      UpdateWindow(watched.strip.Handle());
      most = std::max(most, watched.strip.LaidOutUnits());
    }
    return most;
  };
  // Round the short line once, the wrap included.
  const std::size_t shortWork = work(text, int(text.size()) + 1);
  ASSERT_GT(shortWork, 0u);
  std::string longLine;
  while (longLine.size() + text.size() < 60000) longLine += text;
  const std::size_t longWork = work(longLine, 200);
  ASSERT_GT(longWork, 0u);
  EXPECT_LE(longWork, shortWork) << "a paint of a line of " << longLine.size() << " characters";
}

}  // namespace
}  // namespace zelbo::win32ui
