#pragma once
// One run of the program as a user has it, for tests that disturb it: the reference
// game in Chromium, the window (`zelbo --verbose`) beside it, and X windows of the
// test's own that count every button press they receive, so that a click of the
// program that lands anywhere but on the game's buttons is seen. The game's page
// counts its own clicks that hit no button ("stray"); the test's windows cover the
// rest of the screen.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "tests/e2e/PageTruth.h"
#include "tests/support/Browser.h"

namespace zelbo::x11test {
class XClient;
}

namespace zelbo::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// `zelbo --verbose` in a process of its own, its standard output kept line by line.
class WindowProcess {
 public:
  WindowProcess(const std::vector<std::string>& arguments, const std::filesystem::path& runtimeFolder,
                const std::filesystem::path& errorFile);
  ~WindowProcess();
  WindowProcess(const WindowProcess&) = delete;
  WindowProcess& operator=(const WindowProcess&) = delete;

  [[nodiscard]] bool Started() const { return pid_ > 0; }
  [[nodiscard]] int Pid() const { return pid_; }
  // Still running (a crash or an exit ends it).
  [[nodiscard]] bool Running();
  [[nodiscard]] std::size_t LineCount() const;
  // What it printed from line number `from` on.
  [[nodiscard]] std::vector<std::string> LinesFrom(std::size_t from) const;
  // Whether `line` was printed at or after line number `from`, within the time.
  bool WaitForLine(const std::string& line, milliseconds limit, std::size_t from = 0);
  // The number of the last line equal to `line`, or nothing.
  [[nodiscard]] std::optional<std::size_t> LastIndexOf(const std::string& line) const;
  // What the window last printed after a prefix ("line 2: Spins: "), or nothing.
  [[nodiscard]] std::optional<std::string> Last(const std::string& prefix) const;
  [[nodiscard]] int Counter(const std::string& prefix) const;
  // Resident memory in kilobytes, 0 once the process is gone.
  [[nodiscard]] long ResidentKb() const { return StatusKb("VmRSS"); }
  // A field of its /proc status in kB ("RssAnon", "RssFile", "RssShmem"); 0 if none.
  [[nodiscard]] long StatusKb(std::string_view field) const;
  // Waits for the process to end by itself; its exit status, or nothing when it was
  // killed by a signal or did not end in time (then it is killed).
  std::optional<int> WaitForExit(milliseconds limit);

 private:
  void Read(int fd);

  int pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool ended_ = false;
};

struct Counters {
  int spins = 0, tokens = 0, best = 0;
};

// The window's counters and the page's account, read at one moment.
struct Moment {
  Counters window;
  test::Truth page;
  Clock::time_point at = Clock::now();
  // When the spin under way ends at the earliest, for a moment in a spin.
  Clock::time_point spinEnds{};
};

// What one press on a window of the test was.
struct Press {
  std::string window;
  int x = 0, y = 0;
};

// The test's own X windows. A trap fills the screen below every other window, as a
// desktop does; covers and a notes window are put where a user would have them. All
// count the presses they receive. The pad is the one place where the test itself
// presses and holds the mouse button.
class Desk {
 public:
  // Null without a display.
  static std::unique_ptr<Desk> Open(Size screen);
  ~Desk();

  [[nodiscard]] Point PadCentre() const { return {(pad_.left + pad_.right) / 2, (pad_.top + pad_.bottom) / 2}; }
  [[nodiscard]] WindowHandle Notes() const { return notes_; }

  // A window the window manager manages and focuses, as a user's program would be.
  WindowHandle OpenCover(const Rect& rect);
  // A window on top that takes no focus (as a notification or a tool tip does):
  // the game stays the foreground window while it is hidden.
  WindowHandle OpenOverlay(const Rect& rect);
  void CloseWindow(WindowHandle window);

  // Reads the events that came in; presses on the pad are the test's own.
  void Collect();
  [[nodiscard]] const std::vector<Press>& WrongPresses() {
    Collect();
    return wrong_;
  }
  [[nodiscard]] int PadPresses() {
    Collect();
    return padPresses_;
  }
  [[nodiscard]] int NotesKeys() {
    Collect();
    return notesKeys_;
  }
  [[nodiscard]] std::string Describe();

  [[nodiscard]] x11test::XClient& Client() { return *client_; }

 private:
  explicit Desk(std::unique_ptr<x11test::XClient> client);
  struct Watched {
    WindowHandle window;
    std::string name;
  };

  std::unique_ptr<x11test::XClient> client_;
  std::vector<Watched> watched_;
  WindowHandle trap_ = NoWindow, padWindow_ = NoWindow, notes_ = NoWindow;
  Rect pad_;
  std::vector<Press> wrong_;
  int padPresses_ = 0, notesKeys_ = 0;
};

// Runs an xdotool command; false when it failed.
bool Xdotool(const std::string& arguments);

// Asks the window manager to close a window, as its close button does.
void RequestClose(x11test::XClient& client, WindowHandle window);

class GameSession {
 public:
  // `folder` holds the window's settings, runtime files and error output.
  GameSession(Platform& desktop, Desk& desk, std::filesystem::path folder);
  ~GameSession();

  // The game in a Chromium window of the given size, moved to `place`; on a display
  // scaled by `deviceScale`, the size is in the browser's own pixels.
  bool OpenGame(const std::string& query, Point place, Size size = {1280, 800}, double deviceScale = 1.0);
  // The browser closed by the user (its close button) and its process gone.
  bool CloseGame();
  bool StartWindow();
  // Presses the window's AutoPlay button where its picture shows; true once the
  // window says AutoPlay is on.
  bool PressAutoPlay();
  // Ends the window as its close button does; its exit status.
  std::optional<int> CloseWindow();

  [[nodiscard]] std::optional<test::Truth> Read() const;
  [[nodiscard]] Counters WindowCounters() const;
  [[nodiscard]] Moment Now() const { return {WindowCounters(), Read().value_or(test::Truth{})}; }

  // A spin under way that the window has read as under way, with at least
  // `remaining` of it left (`spinMs` is the page's shortest spin): every spin before
  // it is counted, and no click comes before it ends.
  std::optional<Moment> QuietMoment(milliseconds spinMs, milliseconds remaining, milliseconds limit);
  // The page has just shown its buttons again: the window is about to click them.
  std::optional<test::Truth> BusyMoment(milliseconds limit);
  // Waits until the page has received more clicks than `clicks`.
  bool WaitForClicksAbove(int clicks, milliseconds limit);

  // The pointer over the test's pad, off every window of the program and the game.
  void PointerAway();
  void ClickAt(Point at);
  // Where the picture shows in the screen's top-left part, its centre.
  std::optional<Point> FindOnScreen(int bitmap, milliseconds limit);

  // The game window's rectangle as the window manager has it.
  [[nodiscard]] Rect GameRect() const;
  bool MoveGame(Point to);
  bool ResizeGame(Size to);

  void SaveScreenshot(const std::string& name) const;

  [[nodiscard]] WindowHandle Game() const { return game_; }
  [[nodiscard]] WindowProcess& Program() { return *window_; }
  [[nodiscard]] bool HasWindow() const { return window_ != nullptr; }
  [[nodiscard]] Platform& Desktop() { return desktop_; }
  [[nodiscard]] Desk& Windows() { return desk_; }
  [[nodiscard]] std::string ErrorOutput() const;
  [[nodiscard]] const std::string& Query() const { return query_; }
  [[nodiscard]] Point Place() const { return place_; }
  [[nodiscard]] Size BrowserSize() const { return size_; }
  // Where the AutoPlay button was last pressed: the STOP button shows there too.
  [[nodiscard]] std::optional<Point> AutoPlayButton() const { return autoPlayButton_; }

 private:
  Platform& desktop_;
  Desk& desk_;
  std::filesystem::path folder_;
  std::unique_ptr<test::Browser> browser_;
  std::unique_ptr<WindowProcess> window_;
  WindowHandle game_ = NoWindow;
  std::string query_;
  Point place_;
  Size size_;
  std::optional<Point> autoPlayButton_;
};

}  // namespace zelbo::e2e
