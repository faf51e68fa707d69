// The Wayland backend against the headless Wayland desktop of scripts/lib/with-wayland
// (skipped without one): the share's dialog answered, refused or missing; keys and the
// user's own pointer moves as the desktop sees them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <systemd/sd-bus.h>

#include "tests/platform/wayland/WaylandHarness.h"

namespace zelbo {
namespace {

using namespace std::chrono_literals;

// What the test portal's "dialog" answers (scripts/lib/wayland/test-portal), for as
// long as the object lives.
class DialogAnswer {
 public:
  // The temporary stream closes at the end of the statement, so the answer is on disk before a
  // desktop created afterwards can ask for it.
  explicit DialogAnswer(const std::string& answer) {
    std::filesystem::create_directories(Folder());
    std::ofstream(Folder() / "answer") << answer << '\n';
  }
  // Removed so that a later test does not inherit this answer.
  ~DialogAnswer() { std::filesystem::remove(Folder() / "answer"); }
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;

  // How often the dialog was opened so far.
  static int Asked() {
    // Counts the lines of the file, and gives 0 when it does not exist. The count runs on across
    // tests, so a caller compares it with an earlier reading.
    std::ifstream in(Folder() / "starts");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }

 private:
  static std::filesystem::path Folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return std::filesystem::path(runtime ? runtime : "/tmp") / "zelbo-test-portal";
  }
};

class WaylandDesktopTest : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the tests can rely on the desktop being
  // there.
  void SetUp() override {
    std::string why;
    if (!wltest::OnWaylandDesktop(why)) GTEST_SKIP() << why;
  }
};

TEST_F(WaylandDesktopTest, TheStateLineAsksForTheShareWhileTheDialogIsOpen) {
  // Declared before the desktop, so the answer is in place when the share is asked for and
  // outlives the desktop. The delay holds the dialog open while the checks on the waiting state
  // run.
  const DialogAnswer answer("delay 1500");
  const int asked = DialogAnswer::Asked();
  WaylandDesktop desktop;
  const DesktopAccess open = desktop.Access();
  EXPECT_EQ(open.state, DesktopAccess::State::Waiting);
  EXPECT_EQ(open.text, ShareAskedText);
  EXPECT_TRUE(desktop.TopLevelWindows().empty()) << "nothing to search before the share";
  PlatformBitmap shot;
  EXPECT_FALSE(desktop.CaptureScreen(0, 0, 10, 10, shot));
  EXPECT_FALSE(desktop.SendMouseMove({10, 10}));

  // From here the same object is expected to go from waiting to ready; the calls that failed above
  // are repeated and must now succeed.
  const DesktopAccess answered = desktop.WaitUntilAnswered(20s);
  ASSERT_TRUE(answered.Ready()) << answered.text << " - " << answered.detail;
  EXPECT_EQ(DialogAnswer::Asked(), asked + 1) << "the dialog is asked once per start";
  EXPECT_EQ(desktop.TopLevelWindows(), std::vector<WindowHandle>{SharedScreenWindow});
  EXPECT_EQ(desktop.ScreenSize(), (Size{1280, 800}));
  EXPECT_TRUE(desktop.CaptureScreen(0, 0, 1280, 800, shot));
}

TEST_F(WaylandDesktopTest, ARefusedShareAndAMissingPortalSayWhatToDo) {
  // One way for the share to fail: the portal's answer, the bus name to ask, the state line
  // expected, and a word its detail must contain.
  struct Case {
    const char* what;
    const char* answer;
    const char* service;
    const char* text;
    const char* detailNames;
  };
  // The last two cases answer "allow", so their denial can come only from the service asked, not
  // from the dialog.
  const Case cases[] = {
      {"the user pressed Cancel", "refuse", "org.freedesktop.portal.Desktop", ShareRefusedText, "Share"},
      {"no portal at all", "allow", "org.example.NoSuchPortal", ShareMissingText, "xdg-desktop-portal"},
      {"a service without the screen cast", "allow", "org.example.MurkwellZelbo.TestPortal", ShareMissingText,
       "xdg-desktop-portal-gnome"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DialogAnswer answer(c.answer);
    WaylandOptions options;
    options.portal.service = c.service;
    WaylandDesktop desktop(options);
    const DesktopAccess access = desktop.WaitUntilAnswered(20s);
    EXPECT_EQ(access.state, DesktopAccess::State::Denied);
    EXPECT_EQ(access.text, c.text);
    EXPECT_NE(access.detail.find(c.detailNames), std::string::npos) << access.detail;
    // Nothing works, and nothing is asked again.
    EXPECT_TRUE(desktop.TopLevelWindows().empty());
    EXPECT_FALSE(desktop.SendMouseButton(MouseButton::Left, true));
    // Gives a repeated request, if there were one, time to change the state before it is read
    // again.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(desktop.Access().state, DesktopAccess::State::Denied);
  }
}

TEST_F(WaylandDesktopTest, TheZoomResetKeysArriveAsSent) {
  const auto desktop = wltest::SharedDesktop();
  ASSERT_TRUE(desktop);
  const auto client = wltest::WaylandClient::Open(Rgb(20, 40, 60));
  ASSERT_TRUE(client);
  // The compositor sends keys to the focused window only, so sending them any earlier would lose
  // them.
  ASSERT_TRUE(client->WaitForKeyboard(2s)) << "the window never got the keyboard";
  wltest::Settle(*client, *desktop);
  // Clears keys noted before the sequence, since the comparison below starts at the oldest one in
  // the queue.
  client->Drain();
  for (const auto& [key, down] : {std::pair{Key::Control, true}, {Key::Digit0, true}, {Key::Digit0, false},
                                  {Key::Control, false}})
    ASSERT_TRUE(desktop->SendKey(key, down));
  // The Linux input codes the window should see: Control is 29 and Digit0 is 11, released in the
  // reverse order of pressing.
  const std::pair<std::uint32_t, bool> expected[] = {{29, true}, {11, true}, {11, false}, {29, false}};
  for (const auto& [code, pressed] : expected) {
    const auto event = client->NextKey(2s);
    ASSERT_TRUE(event) << "key " << code << " never came";
    EXPECT_EQ(event->key, code);
    EXPECT_EQ(event->pressed, pressed);
  }
}

// The user's hand on the mouse: a remote desktop session of the test's own on the
// compositor, beside the assistant's, moving the pointer as a mouse would.
class UserMouse {
 public:
  // Any failure leaves started_ false, which Ready() reports, so the test has to check that before
  // moving.
  UserMouse() {
    if (sd_bus_open_user(&bus_) < 0) return;
    sd_bus_message* reply = nullptr;
    const char* path = nullptr;
    if (sd_bus_call_method(bus_, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                           "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr, &reply, "") < 0 ||
        sd_bus_message_read(reply, "o", &path) < 0) {
      sd_bus_message_unref(reply);
      return;
    }
    // The path points into the reply's memory, so it is copied before the reply is released.
    session_ = path;
    sd_bus_message_unref(reply);
    started_ = Call("Start", "") >= 0;
  }
  // Stop is sent only for a session that started; the bus release accepts null, which covers a
  // connection that never opened.
  ~UserMouse() {
    if (started_) Call("Stop", "");
    sd_bus_flush_close_unref(bus_);
  }
  UserMouse(const UserMouse&) = delete;
  UserMouse& operator=(const UserMouse&) = delete;

  [[nodiscard]] bool Ready() const { return started_; }
  bool Move(double dx, double dy) { return Call("NotifyPointerMotionRelative", "dd", dx, dy) >= 0; }

 private:
  // `types` is the D-Bus signature of `args`, such as "dd" for two doubles. The arguments go
  // through a C variadic call that converts nothing, so the two must match exactly. A negative
  // result is an error.
  template <typename... Args>
  int Call(const char* method, const char* types, Args... args) {
    return sd_bus_call_method(bus_, "org.gnome.Mutter.RemoteDesktop", session_.c_str(),
                              "org.gnome.Mutter.RemoteDesktop.Session", method, nullptr, nullptr, types, args...);
  }

  sd_bus* bus_ = nullptr;
  std::string session_;
  bool started_ = false;
};

TEST_F(WaylandDesktopTest, TheUsersPointerIsSeenInTheFramesAndTheProgramsOwnMovesAreNotTheUsers) {
  const auto desktop = wltest::SharedDesktop();
  ASSERT_TRUE(desktop);
  const auto client = wltest::WaylandClient::Open(Rgb(90, 90, 90));
  ASSERT_TRUE(client);
  wltest::Settle(*client, *desktop);
  // Puts the pointer at a known place, so that the user's move can be told by the pointer having
  // left it.
  ASSERT_TRUE(desktop->SendMouseMove({400, 300}));
  wltest::Settle(*client, *desktop);
  ASSERT_EQ(client->Pointer(), (Point{400, 300}));
  std::this_thread::sleep_for(1100ms);
  EXPECT_FALSE(desktop->UserMovedPointerWithin(1000)) << "the program's own move taken for the user's";

  UserMouse mouse;
  ASSERT_TRUE(mouse.Ready());
  ASSERT_TRUE(mouse.Move(37, -21));
  client->Pump(100ms);
  // The window's own report is the reference rather than the sum 437, 279, because the desktop may
  // scale a relative motion.
  const std::optional<Point> there = client->Pointer();
  ASSERT_TRUE(there);
  ASSERT_NE(*there, (Point{400, 300})) << "the user's mouse did not move the pointer";
  // The pointer's place comes with the frames, as metadata.
  for (int i = 0; i < 50 && desktop->CursorPos() != *there; ++i) std::this_thread::sleep_for(20ms);
  // The loop above gives up after 50 waits of 20 ms, about a second; this check is what fails if
  // the position never came.
  EXPECT_EQ(desktop->CursorPos(), *there);
  EXPECT_TRUE(desktop->UserMovedPointerWithin(1000));
  // Longer than the 1000 ms asked about below, so the move has dropped out of that span.
  std::this_thread::sleep_for(1100ms);
  EXPECT_FALSE(desktop->UserMovedPointerWithin(1000)) << "the user stopped a second ago";
}

TEST_F(WaylandDesktopTest, CapturesFollowTheNewestFrame) {
  const auto desktop = wltest::SharedDesktop();
  ASSERT_TRUE(desktop);
  const auto client = wltest::WaylandClient::Open(Rgb(0, 0, 0));
  ASSERT_TRUE(client);
  wltest::Settle(*client, *desktop);
  PlatformBitmap shot;
  // Each rectangle starts 10 pixels further right than the one before, leaving a strip of the
  // previous colour at its left. That makes an outdated capture visible. The largest components,
  // 200 and 225, fit in a byte.
  for (int i = 1; i <= 5; ++i) {
    const Colour colour = Rgb(std::uint8_t(40 * i), std::uint8_t(255 - 30 * i), std::uint8_t(7 * i));
    client->Fill({100 + 10 * i, 200, 300, 260}, colour);
    wltest::Settle(*client, *desktop);
    ASSERT_TRUE(desktop->CaptureScreen(100, 200, 300, 60, shot));
    // The capture starts at screen column 100, so for i = 2 its column 20 is screen column 120,
    // the first one just painted.
    EXPECT_EQ(shot.GetPixel(10 * i, 0), colour) << "frame " << i;
    // One column to the left, on the rectangle's last row, the previous picture must remain: for i
    // = 2 that is Rgb(40, 225, 7) from the first round, and for i = 1 the black the window opened
    // with.
    EXPECT_EQ(shot.GetPixel(10 * i - 1, 59), i == 1 ? Rgb(0, 0, 0) : Rgb(std::uint8_t(40 * (i - 1)),
                                                                         std::uint8_t(255 - 30 * (i - 1)),
                                                                         std::uint8_t(7 * (i - 1))));
  }
  // Five pictures were painted and captured one after another, so at least that many frames must
  // have been counted.
  EXPECT_GE(desktop->Frames(), 5u);
  std::printf("[ wayland  ] %llu frames, %s buffers\n", static_cast<unsigned long long>(desktop->Frames()),
              desktop->UsesDmaBuf() ? "DMA-BUF" : "memory");
}

}  // namespace
}  // namespace zelbo
