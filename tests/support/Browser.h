#pragma once
// Starts a browser showing a page in an app window of its own, and stops it again.
// The process and its profile folder belong to the object.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zelbo::test {

enum class BrowserKind { Chromium, Firefox };

class Browser {
 public:
  // Chromium opens an app window at (0, 0) with the given size (in its own pixels,
  // `deviceScale` screen pixels each, as on a display scaled that much); Firefox a
  // kiosk window filling the screen (a normal one has bars that come and go above the
  // page).
  Browser(BrowserKind kind, const std::string& program, const std::string& url, int width, int height,
          double deviceScale = 1.0) {
    profile_ = std::filesystem::temp_directory_path() /
               ("zelbo-browser-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(profile_);
    std::vector<std::string> args = kind == BrowserKind::Chromium
                                        ? ChromiumArguments(program, url, width, height, deviceScale)
                                        : FirefoxArguments(program, url);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its chatter would bury the test's own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  ~Browser() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      for (int i = 0; i < 50 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  [[nodiscard]] bool Started() const { return pid_ > 0; }

 private:
  std::vector<std::string> ChromiumArguments(const std::string& chromium, const std::string& url, int width,
                                             int height, double deviceScale) const {
    std::string scale = std::to_string(deviceScale);
    scale.erase(scale.find_last_not_of('0') + 1);
    if (scale.back() == '.') scale.pop_back();
    return {
        chromium,
        "--no-sandbox",  // as root it refuses to start otherwise; the page is our own file
        "--test-type",   // no warning bar shifting the page
        "--force-device-scale-factor=" + scale,
        "--force-color-profile=srgb",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-features=Translate,MediaRouter",
        "--password-store=basic",
        "--noerrdialogs",
        "--hide-scrollbars",
        "--allow-file-access-from-files",
        "--user-data-dir=" + profile_.string(),
        "--window-position=0,0",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
        "--app=" + url,
    };
  }

  std::vector<std::string> FirefoxArguments(const std::string& firefox, const std::string& url) const {
    // Pixels as the page draws them (no scaling, no colour management), our own files
    // readable by the page, and no first-run pages or update checks.
    std::ofstream prefs(profile_ / "user.js");
    for (const char* pref : {
             R"(user_pref("layout.css.devPixelsPerPx", "1.0");)",
             R"(user_pref("gfx.color_management.mode", 0);)",
             R"(user_pref("security.fileuri.strict_origin_policy", false);)",
             R"(user_pref("browser.shell.checkDefaultBrowser", false);)",
             R"(user_pref("datareporting.policy.dataSubmissionEnabled", false);)",
             R"(user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);)",
             R"(user_pref("browser.startup.homepage_override.mstone", "ignore");)",
             R"(user_pref("browser.aboutwelcome.enabled", false);)",
             R"(user_pref("app.update.auto", false);)",
             R"(user_pref("extensions.update.enabled", false);)",
             R"(user_pref("browser.sessionstore.resume_from_crash", false);)",
             R"(user_pref("network.captive-portal-service.enabled", false);)",
             R"(user_pref("browser.safebrowsing.malware.enabled", false);)",
             R"(user_pref("browser.safebrowsing.phishing.enabled", false);)",
         })
      prefs << pref << '\n';
    return {firefox, "--no-remote", "--profile", profile_.string(), "--kiosk", url};
  }

  static inline int counter_ = 0;
  pid_t pid_ = -1;
  std::filesystem::path profile_;
};

}  // namespace zelbo::test
