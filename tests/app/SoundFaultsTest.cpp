// Sound files that cannot be a start sound (missing, noise named .wav, a folder, a
// wave file of gigabytes, a pipe): the window's start and the options dialog's play
// button stay quiet, and both go on answering the user; wave files of a start sound's
// size still go to the player.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/BaseTemplateDlg.h"
#include "app/ProgramOptions.h"
#include "app/SoundFile.h"
#include "platform/sim/SimDesktop.h"
#include "play/SettingsStore.h"
#include "tests/app/TestWindowOptions.h"
#include "tests/support/TempFolder.h"
#include "ui/UiResources.h"

namespace zelbo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Resident memory of this process in bytes.
std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// A canonical 44-byte header of 16-bit stereo at 44.1 kHz whose data fill `bytes`.
std::string WaveHeader(std::uint32_t bytes) {
  auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  return "RIFF" + le32(bytes - 8) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(2) + le32(44100) +
         le32(44100 * 4) + le16(4) + le16(16) + "data" + le32(bytes - 44);
}

struct BadSound {
  const char* what;
  fs::path path;
  // Given time, the player would read gigabytes from it or wait on it for ever.
  bool trap = false;
};

class SoundFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 generator(7);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise) c = char(generator());
    test::WriteText(temp / "noise.wav", noise);
    fs::create_directory(temp / "folder.wav");
    // Sparse: three gigabytes of silence that take no room on the disk.
    constexpr std::uint32_t hugeBytes = 3u << 30;
    test::WriteText(temp / "huge.wav", WaveHeader(hugeBytes));
    fs::resize_file(temp / "huge.wav", hugeBytes);
    ASSERT_EQ(::mkfifo((temp / "pipe.wav").c_str(), 0600), 0);
    sounds = {{"missing", temp / "missing.wav"},
              {"noise", temp / "noise.wav"},
              {"folder", temp / "folder.wav"},
              {"pipe", temp / "pipe.wav", true},
              {"huge wave", temp / "huge.wav", true}};
  }

  // After a while: memory has not grown by the file, and nothing opened the pipe to
  // read it. Opening it to write lets a reader that did go, so no test hangs.
  void ExpectNothingTaken(const BadSound& sound, std::int64_t residentBefore) {
    if (!sound.trap) return;
    QTest::qWait(1000);
    EXPECT_LT(ResidentBytes() - residentBefore, std::int64_t(128) << 20) << "the file is being read into memory";
    if (sound.path.filename() == "pipe.wav") {
      const int writer = ::open(sound.path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) {
        ::close(writer);
        ADD_FAILURE() << "someone opened the pipe to read it";
      } else {
        EXPECT_EQ(errno, ENXIO) << "no reader is what keeps a writer out";
      }
    }
  }

  // The event loop still runs timers.
  static bool LoopAnswers() {
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, 5000);
  }

  test::TempFolder temp;
  std::vector<BadSound> sounds;
};

// The other side: what is a start sound still goes to the player.
TEST_F(SoundFaultsTest, WaveFilesUpToTheLimitArePlayable) {
  const auto wave = [&](const char* name, std::uint32_t bytes, const char* magic = "RIFF") {
    std::string head = WaveHeader(bytes);
    head.replace(0, 4, magic);
    test::WriteText(temp / name, head);
    fs::resize_file(temp / name, bytes);
    return temp / name;
  };
  const fs::path small = wave("small.wav", 4044);
  fs::create_symlink(small, temp / "link.wav");
  const struct {
    fs::path path;
    bool playable;
  } cases[] = {
      {small, true},
      {temp / "link.wav", true},
      {wave("big-endian.wav", 4044, "RIFX"), true},
      {wave("at-limit.wav", std::uint32_t(MaxSoundFileSize)), true},
      {wave("over-limit.wav", std::uint32_t(MaxSoundFileSize) + 1), false},
      {wave("no-wave.wav", 4044, "RIFZ"), false},
      {temp / "huge.wav", false},
      {temp / "noise.wav", false},
      {temp / "folder.wav", false},
      {temp / "pipe.wav", false},
      {temp / "missing.wav", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPlayableSoundFile(QString::fromStdString(c.path.string())), c.playable) << c.path;
}

TEST_F(SoundFaultsTest, TheWindowStartsQuietlyAndAnswers) {
  const fs::path config = temp / "Tarnwick.ini";
  for (const BadSound& sound : sounds) {
    SCOPED_TRACE(sound.what);
    ASSERT_TRUE(SaveSettings(4, true, false, false, true, 6, 0, true, true, sound.path.string(), config));
    const std::int64_t before = ResidentBytes();
    SimDesktop desktop;
    CBaseTemplateDlg window(desktop, test::TestWindowOptions(config));
    window.OnInitDialog();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.StartSound(), QUrl::fromLocalFile(QString::fromStdString(sound.path.string())).toString());

    ExpectNothingTaken(sound, before);
    EXPECT_TRUE(LoopAnswers());
    QTest::mouseClick(&window.CollapseButton(), Qt::LeftButton);
    EXPECT_FALSE(window.IsExpanded());
    QTest::mouseClick(&window.CollapseButton(), Qt::LeftButton);
    EXPECT_TRUE(window.IsExpanded());
  }
}

TEST_F(SoundFaultsTest, ThePlayButtonStaysQuietAndTheDialogAnswers) {
  Settings settings;
  settings.playSoundOnStart = true;
  for (const BadSound& sound : sounds) {
    SCOPED_TRACE(sound.what);
    CProgramOptions dialog(settings, temp / "Tarnwick.ini", ui::LoadIconResource(134), ui::LoadIconResource(133));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.SoundFile()->setText(QString::fromStdString(sound.path.string()));
    const std::int64_t before = ResidentBytes();
    QTest::mouseClick(dialog.PlaySoundButton(), Qt::LeftButton);

    ExpectNothingTaken(sound, before);
    EXPECT_TRUE(LoopAnswers());
    QTest::mouseClick(dialog.DefaultButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.SoundFile()->text(), "Tarnwick.wav");
  }
}

}  // namespace
}  // namespace zelbo
