/*
 * Runs the program under test and a browser showing the game on a real X desktop, and lets a test
 * drive both and compare their accounts. A reader thread gathers the program's standard output
 * line by line, and the waits and counters search those lines; the page's own figures are parsed
 * from the browser window's title. Windows of the test's own catch clicks that miss their target.
 * QuietMoment joins the two accounts by pairing them inside one spin. A game has to be opened
 * before its figures can be read, and StartWindow must come before any call that uses the
 * program's output.
 */
#include "tests/e2e/GameSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/BitmapResources.h"
#include "screen/Capture.h"

// Xlib last: its macros would clash with the headers above.
#include "tests/platform/x11/XClient.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace zelbo::e2e {

using namespace std::chrono_literals;

// ---- The window's process ------------------------------------------------------------

WindowProcess::WindowProcess(const std::vector<std::string>& arguments, const std::filesystem::path& runtimeFolder,
                             const std::filesystem::path& errorFile) {
  int pipeEnds[2];
  // Close-on-exec keeps both ends out of the child, apart from the copy that dup2 makes below as
  // its standard output. After a failure here there is no reader thread to join.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  // argv takes pointers to writable characters, so they point into this copy, which must stay
  // unchanged until the spawn.
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its own lock and socket folder, so that no other window of this user is involved.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.emplace_back(*e);
  // The inherited entry was left out above, so the child finds this one and no second value of the
  // same name.
  env.push_back("XDG_RUNTIME_DIR=" + runtimeFolder.string());
  // Pointers are taken only once env is complete: a later push_back could move the strings and
  // leave them dangling.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  // Errors go to a file, so they never mix with the lines the tests wait for. Each start empties
  // it.
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  // The parent's write end is closed by now; were it open, the reader would never see the end of
  // the output. The thread starts even if the spawn failed: the pipe then has no writer, so it
  // ends at once and waits return without using up their limit.
  reader_ = std::thread([this, fd = pipeEnds[0]] { Read(fd); });
}

WindowProcess::~WindowProcess() {
  if (pid_ > 0 && Running()) {
    ::kill(pid_, SIGTERM);
    // The result can't tell a timeout from a death by the signal, as both give nothing; hence the
    // test of reaped_ before killing.
    WaitForExit(5s);
    if (!reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Joined last, since the reader returns only at the end of the output, and it uses this object's
  // members until then.
  if (reader_.joinable()) reader_.join();
}

// Polls without blocking. The system hands out an exit status only once, so it is stored on the
// first success and the process is not waited for again.
bool WindowProcess::Running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    status_ = status;
    return false;
  }
  return true;
}

// Gives the exit code only for a normal exit. A process still running at the limit and one ended
// by a signal both give nothing. Even a limit of zero checks once.
std::optional<int> WindowProcess::WaitForExit(milliseconds limit) {
  for (const auto deadline = Clock::now() + limit; Running() && Clock::now() < deadline;)
    std::this_thread::sleep_for(50ms);
  if (!reaped_) return std::nullopt;
  if (!WIFEXITED(status_)) return std::nullopt;
  return WEXITSTATUS(status_);
}

// Taken before an action and passed on as `from`, this makes a later search skip what was printed
// earlier.
std::size_t WindowProcess::LineCount() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

std::vector<std::string> WindowProcess::LinesFrom(std::size_t from) const {
  std::lock_guard lock(mutex_);
  return from < lines_.size() ? std::vector<std::string>(lines_.begin() + std::ptrdiff_t(from), lines_.end())
                              : std::vector<std::string>{};
}

// Matches whole lines from index `from` on, including those already there, so a line printed
// between the action and this call is not missed. A limit that is zero or negative just tests
// once. After the output has ended the result is false, whatever lines were read.
bool WindowProcess::WaitForLine(const std::string& line, milliseconds limit, std::size_t from) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    for (std::size_t i = from; i < lines_.size(); ++i)
      if (lines_[i] == line) return true;
    return ended_;
  }) && !ended_;
}

std::optional<std::size_t> WindowProcess::LastIndexOf(const std::string& line) const {
  std::lock_guard lock(mutex_);
  // Testing before decrementing keeps the unsigned index from wrapping, also when there are no
  // lines.
  for (std::size_t i = lines_.size(); i-- > 0;)
    if (lines_[i] == line) return i;
  return std::nullopt;
}

std::optional<std::string> WindowProcess::Last(const std::string& prefix) const {
  std::lock_guard lock(mutex_);
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
  return std::nullopt;
}

// -1 means that no such line has been printed yet, which differs from a printed 0.
int WindowProcess::Counter(const std::string& prefix) const {
  const auto text = Last(prefix);
  return text ? std::atoi(text->c_str()) : -1;
}

// Reads one field of the process's status in /proc. The colon must follow the name directly, so a
// field whose name merely begins the same is passed over: "VmRSS:   5120 kB" gives 5120 for
// "VmRSS". 0 means no process or no such field.
long WindowProcess::StatusKb(std::string_view field) const {
  if (pid_ <= 0) return 0;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 && line[field.size()] == ':')
      return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

void WindowProcess::Read(int fd) {
  std::string partial;
  char buffer[4096];
  for (;;) {
    // Blocks outside the lock, so that tests can search the lines while the program is silent.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    partial.append(buffer, std::size_t(n));
    std::lock_guard lock(mutex_);
    // A read may end in mid-line: "AutoPl" and then "ay on\nline" give the line "AutoPlay on" and
    // leave "line" for the next read. Text without a final newline is never stored.
    for (std::size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1))
      lines_.push_back(partial.substr(0, end));
    changed_.notify_all();
  }
  ::close(fd);
  // Set under the lock, so a waiter can't check the flag, miss the change and then sleep through
  // the notification.
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

// ---- The test's own windows ----------------------------------------------------------

namespace {

// Releases are selected too, but Collect only takes them off the queue; presses are what it
// counts.
constexpr long ButtonMasks = ButtonPressMask | ButtonReleaseMask;

}  // namespace

Desk::Desk(std::unique_ptr<x11test::XClient> client) : client_(std::move(client)) {}

std::unique_ptr<Desk> Desk::Open(Size screen) {
  auto client = x11test::XClient::Open();
  if (!client) return nullptr;
  std::unique_ptr<Desk> desk(new Desk(std::move(client)));
  x11test::XClient& x = *desk->client_;

  // Untitled and of the desktop's type, so that the program never takes it for a
  // browser; the window manager keeps it below every other window.
  desk->trap_ = x.Create({.title = "",
                          .rect = {0, 0, screen.width, screen.height},
                          .colour = Rgb(32, 40, 48),
                          .type = "_NET_WM_WINDOW_TYPE_DESKTOP",
                          .eventMask = ButtonMasks});
  // It spans the whole screen, so a click that hits no other window lands here and is recorded as
  // wrong.
  desk->watched_.push_back({desk->trap_, "desktop"});

  // Under the program's window, which opens at the top-left corner; small, so that it
  // is no candidate for the game either.
  desk->padWindow_ = x.Create(
      {.title = "zelbo test pad", .rect = {10, 420, 210, 560}, .colour = Rgb(90, 90, 90), .eventMask = ButtonMasks});
  desk->notes_ = x.Create({.title = "Notes",
                           .rect = {10, 620, 210, 760},
                           .colour = Rgb(240, 240, 220),
                           .eventMask = ButtonMasks | KeyPressMask});
  // The pad is not in this list: the test presses it on purpose, and Collect counts it apart.
  desk->watched_.push_back({desk->notes_, "notes"});

  // Framed where asked before anything else is opened.
  for (const auto deadline = Clock::now() + 5s; Clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
    if (x.FrameExtents(desk->padWindow_) && x.FrameExtents(desk->notes_)) break;
  }
  // Read after the wait, since framing can shift the client area. If no frame came in 5 s the
  // position is taken as it is.
  desk->pad_ = x.ClientArea(desk->padWindow_);
  return desk;
}

Desk::~Desk() = default;

// An ordinary window that the window manager frames. It is returned even if no frame appears
// within 5 s.
WindowHandle Desk::OpenCover(const Rect& rect) {
  const WindowHandle w = client_->Create(
      {.title = "Cover", .rect = rect, .colour = Rgb(70, 100, 140), .eventMask = ButtonMasks});
  watched_.push_back({w, "cover"});
  for (const auto deadline = Clock::now() + 5s; Clock::now() < deadline && !client_->FrameExtents(Window(w));)
    std::this_thread::sleep_for(20ms);
  return w;
}

WindowHandle Desk::OpenOverlay(const Rect& rect) {
  Display* d = client_->Dpy();
  XSetWindowAttributes attributes{};
  // The window manager leaves such a window alone: it gets no frame and no focus, so the game
  // stays in front while hidden.
  attributes.override_redirect = True;
  attributes.background_pixel = 0x8c6446;
  attributes.event_mask = ButtonMasks;
  const Window w = XCreateWindow(d, client_->Root(), rect.left, rect.top, unsigned(rect.Width()),
                                 unsigned(rect.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XMapRaised(d, w);
  client_->Sync();
  watched_.push_back({w, "overlay"});
  return w;
}

void Desk::CloseWindow(WindowHandle window) {
  // Presses still queued must be counted before the window leaves watched_, because Collect asks
  // only for events of the windows listed there.
  Collect();
  client_->Destroy(Window(window));
  watched_.erase(std::remove_if(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.window == window; }),
                 watched_.end());
}

void Desk::Collect() {
  Display* d = client_->Dpy();
  XEvent event;
  auto take = [&](WindowHandle window, const std::string& name) {
    // Takes matching events off the queue without blocking, so each press or key counts once
    // however often Collect runs.
    while (XCheckWindowEvent(d, Window(window), ButtonMasks | KeyPressMask, &event)) {
      if (event.type == KeyPress && window == notes_) ++notesKeys_;
      if (event.type != ButtonPress) continue;
      if (window == padWindow_)
        ++padPresses_;
      else
        wrong_.push_back({name, event.xbutton.x_root, event.xbutton.y_root});
    }
  };
  take(padWindow_, "pad");
  for (const Watched& w : watched_) take(w.window, w.name);
}

std::string Desk::Describe() {
  Collect();
  std::ostringstream out;
  for (const Press& p : wrong_) out << p.window << " at (" << p.x << ", " << p.y << ") ";
  return out.str();
}

bool Xdotool(const std::string& arguments) {
  // Bounded: with --sync it waits for the window manager, which may never answer.
  const std::string command = "timeout 20 xdotool " + arguments + " >/dev/null 2>&1";
  // The shell reads the arguments, so callers quote text with spaces, as the typing fault does. On
  // expiry timeout exits with 124, which counts as a failure like xdotool's own.
  return std::system(command.c_str()) == 0;
}

// Asks the window manager, which listens on the root window, to close the window as a user would.
// It is only a request: callers wait for the window or the process to go.
void RequestClose(x11test::XClient& client, WindowHandle window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(window);
  event.xclient.message_type = client.AtomOf("_NET_CLOSE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // a user's request, not an application's
  XSendEvent(client.Dpy(), client.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  client.Sync();
}

// ---- The session -----------------------------------------------------------------------

namespace {

// CloseWindow compares the whole title, so this must equal the program's exactly.
constexpr char WindowTitle[] = "Murkwell Zelbo 2.4 - Vantro version";
constexpr int AutoPlayPicture = 150;

// A file that can't be opened gives no bytes instead of an error; the caller checks the picture it
// gets.
PlatformBitmap LoadBmpFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return DecodeBmp(bytes);
}

}  // namespace

GameSession::GameSession(Platform& desktop, Desk& desk, std::filesystem::path folder)
    : desktop_(desktop), desk_(desk), folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  // The window's runtime folder must be private to its user.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

GameSession::~GameSession() {
  // The program goes first, so that it does not see its game vanish while it is still running.
  window_.reset();
  browser_.reset();
}

bool GameSession::OpenGame(const std::string& query, Point place, Size size, double deviceScale) {
  query_ = query;
  place_ = place;
  size_ = size;
  game_ = NoWindow;
  browser_ = std::make_unique<test::Browser>(test::BrowserKind::Chromium, ZELBO_CHROMIUM, test::GameUrl(query),
                                             size.width, size.height, deviceScale);
  if (!browser_->Started()) return false;
  // The newest window showing the game: a closed one may linger a moment.
  const auto before = desktop_.TopLevelWindows();
  // Finding the title is not enough: the loop also waits until the page's figures can be parsed
  // from it.
  for (const auto deadline = Clock::now() + 40s; Clock::now() < deadline && (game_ == NoWindow || !Read());
       std::this_thread::sleep_for(50ms)) {
    for (WindowHandle w : desktop_.TopLevelWindows())
      if (std::find(before.begin(), before.end(), w) == before.end() &&
          desktop_.WindowTitle(w).find("Reference Game") != std::string::npos)
        game_ = w;
  }
  if (game_ == NoWindow || !Read()) return false;
  return MoveGame(place);
}

bool GameSession::CloseGame() {
  if (game_ == NoWindow) return false;
  RequestClose(desk_.Client(), game_);
  bool gone = false;
  for (const auto deadline = Clock::now() + 15s; Clock::now() < deadline && !gone; std::this_thread::sleep_for(50ms))
    gone = !desktop_.IsWindow(game_);
  // Only after the wait, so that the result tells whether the window closed on request.
  browser_.reset();
  game_ = NoWindow;
  return gone;
}

bool GameSession::StartWindow() {
  // Settings, runtime folder and error output share the session's folder, so a second start in the
  // same session uses the same settings file.
  window_ = std::make_unique<WindowProcess>(
      std::vector<std::string>{ZELBO_PROGRAM, "--verbose", "--config", (folder_ / "zelbo.ini").string(),
                               "--ticker-url", "http://127.0.0.1:9/ticker.txt"},
      folder_, folder_ / "window.err");
  return window_->Started();
}

// Gives nothing if the window isn't found, the process outlasts 30 s or a signal ended it;
// otherwise the exit code.
std::optional<int> GameSession::CloseWindow() {
  WindowHandle own = NoWindow;
  for (WindowHandle w : desktop_.TopLevelWindows())
    if (desktop_.WindowTitle(w) == WindowTitle) own = w;
  if (own == NoWindow) return std::nullopt;
  RequestClose(desk_.Client(), own);
  return window_->WaitForExit(30s);
}

std::optional<test::Truth> GameSession::Read() const {
  return game_ == NoWindow ? std::nullopt : test::ParseTitle(desktop_.WindowTitle(game_));
}

Counters GameSession::WindowCounters() const {
  return {window_->Counter("line 2: Spins: "), window_->Counter("line 4: Tokens: "),
          window_->Counter("line 3: Best: ")};
}

// Finds a point where both accounts can be compared: a spin is under way, the window has read it,
// its latest click has reached the page and at least `remaining` is left. A spin that fails any of
// these is dropped and the next one awaited, until the limit.
std::optional<Moment> GameSession::QuietMoment(milliseconds spinMs, milliseconds remaining, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::optional<test::Truth> before = Read();
  while (Clock::now() < deadline) {
    const auto now = Read();
    // A change from X to a dot, not the dot alone, so a call in mid-spin waits for the next start
    // and knows its time.
    const bool started = before && now && before->state[1] == 'X' && now->state[1] == '.';
    before = now;
    if (!started) {
      std::this_thread::sleep_for(20ms);
      continue;
    }
    const auto spinStart = Clock::now();
    // The window says "Playing..." when it clicks and "Waiting..." once it reads the
    // spin under way.
    const std::size_t from = window_->LastIndexOf("line 0: Playing...").value_or(0);
    // The latest moment that still leaves `remaining`: for a spin of 8000 ms and 5000 ms needed,
    // 3000 ms after its start.
    const auto leftAt = [&] { return spinStart + spinMs - remaining; };
    // Searching from the last "Playing..." keeps an earlier spin's "Waiting..." from matching.
    if (!window_->WaitForLine("line 0: Waiting...", std::chrono::duration_cast<milliseconds>(leftAt() - Clock::now()),
                              from))
      continue;
    // In that turn it clicks the anchor button, which the page shows throughout the
    // spin; right after that click the next is a whole turn away.
    if (const auto reading = Read(); reading && reading->state[6] == 'X') {
      bool clicked = false;
      for (const auto until = Clock::now() + 1500ms; Clock::now() < until && !clicked;
           std::this_thread::sleep_for(10ms)) {
        const auto t = Read();
        clicked = t && t->clicks > reading->clicks;
      }
      if (!clicked) continue;
    }
    std::this_thread::sleep_for(50ms);  // its counter lines, printed in the same turn
    const auto page = Read();
    // The same spin must still be running with enough time left, or the two counts could fall on
    // either side of its end.
    if (!page || page->state[1] != '.' || page->spins != now->spins || Clock::now() > leftAt()) continue;
    Moment moment{WindowCounters(), *page};
    // Counted from the shortest spin, so it is the earliest end. PlayThrough uses it to decide
    // whether the next fault still fits.
    moment.spinEnds = spinStart + spinMs;
    return moment;
  }
  return std::nullopt;
}

std::optional<test::Truth> GameSession::BusyMoment(milliseconds limit) {
  std::optional<test::Truth> before = Read();
  for (const auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    const auto now = Read();
    // Both readings must parse, so a change across an unreadable title is not reported.
    if (before && now && before->state[0] == '.' && now->state[0] == 'X') return now;
    before = now;
  }
  return std::nullopt;
}

// The count must be strictly higher; moments when the title can't be read are skipped.
bool GameSession::WaitForClicksAbove(int clicks, milliseconds limit) {
  for (const auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(50ms))
    if (const auto t = Read(); t && t->clicks > clicks) return true;
  return false;
}

void GameSession::PointerAway() {
  desktop_.SendMouseMove(desk_.PadCentre());
  std::this_thread::sleep_for(300ms);
}

void GameSession::ClickAt(Point at) {
  desktop_.SendMouseMove(at);
  std::this_thread::sleep_for(200ms);
  desktop_.SendMouseButton(MouseButton::Left, true);
  std::this_thread::sleep_for(60ms);
  // Without the release the button would stay down for whatever the test does next.
  desktop_.SendMouseButton(MouseButton::Left, false);
}

std::optional<Point> GameSession::FindOnScreen(int bitmap, milliseconds limit) {
  const PlatformBitmap picture = LoadBmpFile(std::filesystem::path(ZELBO_BITMAPS) / (std::to_string(bitmap) + ".bmp"));
  if (!picture) return std::nullopt;
  const Size screen = desktop_.ScreenSize();
  // Only the top-left corner is searched, where the program's window opens. As the capture starts
  // at 0, 0, a match is already in screen coordinates.
  const int width = std::min(screen.width, 640), height = std::min(screen.height, 640);
  ScreenReader reader(desktop_);
  for (const auto deadline = Clock::now() + limit;; std::this_thread::sleep_for(100ms)) {
    PlatformBitmap shot;
    Point centre;
    if (desktop_.CaptureScreen(0, 0, width, height, shot) && reader.MatchTemplate(shot, picture, centre)) return centre;
    // Checked after the attempt, so even a limit of zero searches once.
    if (Clock::now() >= deadline) return std::nullopt;
  }
}

bool GameSession::PressAutoPlay() {
  // The pointer must not lie over the button while its picture is searched for.
  PointerAway();
  const auto button = FindOnScreen(AutoPlayPicture, 10s);
  if (!button) return false;
  autoPlayButton_ = button;
  // Counted before the click, so an "AutoPlay on" from an earlier press can't pass for this one.
  const std::size_t from = window_->LineCount();
  ClickAt(*button);
  const bool on = window_->WaitForLine("AutoPlay on", 10s, from);
  PointerAway();
  return on;
}

Rect GameSession::GameRect() const {
  Rect rect;
  desktop_.GetWindowRect(game_, rect);
  return rect;
}

bool GameSession::MoveGame(Point to) {
  if (!Xdotool("windowmove " + std::to_string(game_) + " " + std::to_string(to.x) + " " + std::to_string(to.y)))
    return false;
  // The window manager places the frame there; the rectangle may differ by its border.
  for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
    const Rect rect = GameRect();
    // Asked for 600, 120, a window at 601, 145 passes: 1 off across and 25 down. place_ changes
    // only on success.
    if (std::abs(rect.left - to.x) <= 20 && std::abs(rect.top - to.y) <= 40) {
      place_ = to;
      return true;
    }
  }
  return false;
}

bool GameSession::ResizeGame(Size to) {
  if (!Xdotool("windowsize " + std::to_string(game_) + " " + std::to_string(to.width) + " " +
               std::to_string(to.height)))
    return false;
  for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
    const Rect rect = GameRect();
    // The height may differ more than the width: for 1100 by 700 asked, 1100 by 680 is accepted.
    if (std::abs(rect.Width() - to.width) <= 4 && std::abs(rect.Height() - to.height) <= 30) {
      size_ = to;
      return true;
    }
  }
  return false;
}

void GameSession::SaveScreenshot(const std::string& name) const {
  const auto file = std::filesystem::path(ZELBO_SCREENSHOT_DIR) / (name + ".png");
  // The name may itself contain folders, so the file's parent is created first. A failed
  // screenshot is merely not reported and fails no test.
  std::filesystem::create_directories(file.parent_path());
  const std::string save = std::string(ZELBO_PROGRAM) + " screenshot '" + file.string() + "' >/dev/null 2>&1";
  if (std::system(save.c_str()) == 0) std::printf("[ e2e      ] screenshot %s\n", file.c_str());
}

// Gives what has been written so far, or an empty string when the file can't be opened.
std::string GameSession::ErrorOutput() const {
  std::ifstream in(folder_ / "window.err");
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace zelbo::e2e
