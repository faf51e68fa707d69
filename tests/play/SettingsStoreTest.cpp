/*
 * Checks how the settings record gets into and out of its INI file, and where that file lies. A
 * load case writes text into a temporary folder, loads it over a record of other values and
 * compares the outcome, field by field in one line of text, with the defaults plus that case's
 * change. Save cases look at the bytes of the file and at the names in its folder, so that lost
 * lines and left-over files show. The last groups cover the working copy that is written only on
 * request, the resolving of sound file names, and the choice of the settings folder from a made-up
 * environment.
 */
#include "play/SettingsStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"


// Whether a file's permission bits fail to stop this process: as root, and on Windows,
// where a folder's bits are not what decides.
static bool PermissionBitsDoNotCount() {
#ifdef _WIN32
  // Cases that rely on removed permissions skip themselves when this is true.
  return true;
#else
  // The effective user decides what the system lets a process open, so it is asked for rather than
  // the real one.
  return ::geteuid() == 0;
#endif
}
namespace zelbo {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempFolder;
using test::WriteText;

// All ten fields in one line, so that a mismatch shows which field differs.
std::string Describe(const Settings& s) {
  std::ostringstream out;
  // The brackets round the sound file make an empty name and blanks at its ends visible in a
  // failure message.
  out << "playSpeed=" << s.playSpeed << " alwaysHint=" << s.alwaysHint << " minimizeToTray=" << s.minimizeToTray
      << " alwaysOnTop=" << s.alwaysOnTop << " alwaysPlayAgain=" << s.alwaysPlayAgain << " playTime=" << s.playTime
      << " betValue=" << s.betValue << " betMax=" << s.betMax << " playSoundOnStart=" << s.playSoundOnStart
      << " soundFile=[" << s.soundFile << "]";
  return out.str();
}

// A record whose every field differs from the defaults, to see that a load sets them.
Settings Scrambled() {
  // Play time 6 has to go with alwaysPlayAgain off: a load turns playing again on for a limit such
  // as 3, and the record would then not come back from a save as it went in.
  return {.playSpeed = 9, .alwaysHint = false, .minimizeToTray = true, .alwaysOnTop = false,
          .alwaysPlayAgain = false, .playTime = 6, .betValue = 5, .betMax = false, .playSoundOnStart = true,
          .soundFile = "scrambled"};
}

// Bytes of every value, NUL and invalid UTF-8 among them; the same for the same length.
std::string Noise(std::size_t length) {
  // The fixed seed makes a failure repeatable. The bytes are drawn in order, so a shorter call
  // gives the beginning of a longer one. Another standard library may turn the same seed into
  // other bytes, as the distribution's method is left to it.
  std::mt19937 generator(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(length, '\0');
  for (char& c : bytes) c = char(byte(generator));
  return bytes;
}

// Starts from the scrambled record, not from the defaults, so that a field the load forgets to set
// shows up. The load's status is dropped here; cases that care about it call LoadSettings
// themselves.
Settings Loaded(const fs::path& file) {
  Settings settings = Scrambled();
  LoadSettings(settings, file);
  return settings;
}

// Spreads the record over the separate parameters of SaveSettings. Four bools follow one another
// and convert freely to and from the numbers, so a swapped pair would still compile; keep the
// order in step with the declaration.
SaveResult Save(const Settings& s, const fs::path& file) {
  return SaveSettings(s.playSpeed, s.alwaysHint, s.minimizeToTray, s.alwaysOnTop, s.alwaysPlayAgain, s.playTime,
                      s.betValue, s.betMax, s.playSoundOnStart, s.soundFile, file);
}

// What a new file holds on this system: Windows ends its lines in CR LF.
std::string Native(std::string_view text) {
#ifdef _WIN32
  // Expects text with bare LF line ends: a CR LF passed in would come out as CR CR LF.
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
#else
  return std::string(text);
#endif
}

// Four sections and ten keys, in the order a save adds them to a new file. The colon belongs to
// the key's name and the equals sign alone separates it from the value, so "PlaySpeed:" and
// "PlaySpeed" are two different keys.
constexpr char DefaultFile[] =
    "[SPEED]\n"
    "PlaySpeed:=4\n"
    "[GENERAL]\n"
    "AlwaysHint:=1\n"
    "MinimizeToTray:=0\n"
    "AlwaysOnTop:=1\n"
    "[AUTO-PLAY]\n"
    "AlwaysPlayAgain:=1\n"
    "PlayTime:=6\n"
    "EditValue:=0\n"
    "BetMax:=1\n"
    "[SOUND]\n"
    "PlaySoundOnStart2:=0\n"
    "SoundFile:=Tarnwick.wav\n";

// The file text is a C string and so ends at its first NUL; the damaged files further down need a
// case type with std::string.
struct LoadCase {
  const char* what;
  const char* file;
  std::function<void(Settings&)> change;  // what differs from the defaults
};

TEST(LoadSettings, NoFileGivesTheDefaults) {
  TempFolder folder;
  // The load has to set the defaults itself when there is no file, and the check below holds that
  // it does not create one.
  EXPECT_EQ(Describe(Loaded(folder / "Tarnwick.ini")), Describe(Settings{}));
  EXPECT_TRUE(folder.Names().empty());
}

TEST(LoadSettings, ReadsAndCorrectsEachField) {
  // A case with an empty change expects plain defaults. A number out of range goes back to the
  // default, not to the nearest bound: speed 11 gives 4 rather than 10, and bet value 7 gives 0
  // rather than 6. Text without digits counts as 0, so speed "fast" becomes 0, is out of range and
  // ends at 4, while AlwaysHint "yes" turns the hint off.
  const LoadCase cases[] = {
      {"empty file", "", [](Settings&) {}},
      {"the file a save of the defaults writes", DefaultFile, [](Settings&) {}},
      {"every field set",
       "[SPEED]\nPlaySpeed:=10\n[GENERAL]\nAlwaysHint:=0\nMinimizeToTray:=1\nAlwaysOnTop:=0\n"
       "[AUTO-PLAY]\nAlwaysPlayAgain:=0\nPlayTime:=6\nEditValue:=6\nBetMax:=0\n"
       "[SOUND]\nPlaySoundOnStart2:=1\nSoundFile:=/usr/share/sounds/ding.wav\n",
       [](Settings& s) {
         s = {.playSpeed = 10, .alwaysHint = false, .minimizeToTray = true, .alwaysOnTop = false,
              .alwaysPlayAgain = false, .playTime = 6, .betValue = 6, .betMax = false, .playSoundOnStart = true,
              .soundFile = "/usr/share/sounds/ding.wav"};
       }},
      {"speed 0", "[SPEED]\nPlaySpeed:=0\n", [](Settings&) {}},
      {"speed 11", "[SPEED]\nPlaySpeed:=11\n", [](Settings&) {}},
      {"speed -3", "[SPEED]\nPlaySpeed:=-3\n", [](Settings&) {}},
      {"speed 10", "[SPEED]\nPlaySpeed:=10\n", [](Settings& s) { s.playSpeed = 10; }},
      {"speed 1", "[SPEED]\nPlaySpeed:=1\n", [](Settings& s) { s.playSpeed = 1; }},
      {"bet value 7", "[AUTO-PLAY]\nEditValue:=7\n", [](Settings&) {}},
      {"bet value -1", "[AUTO-PLAY]\nEditValue:=-1\n", [](Settings&) {}},
      {"bet value 6", "[AUTO-PLAY]\nEditValue:=6\n", [](Settings& s) { s.betValue = 6; }},
      {"a play-time limit turns playing again on", "[AUTO-PLAY]\nAlwaysPlayAgain:=0\nPlayTime:=3\n",
       [](Settings& s) { s.playTime = 3; }},
      {"a negative play time counts as a limit", "[AUTO-PLAY]\nAlwaysPlayAgain:=0\nPlayTime:=-1\n",
       [](Settings& s) { s.playTime = -1; }},
      {"never stop leaves playing again off", "[AUTO-PLAY]\nAlwaysPlayAgain:=0\nPlayTime:=6\n",
       [](Settings& s) { s.alwaysPlayAgain = false; }},
      {"play time 9 is not corrected", "[AUTO-PLAY]\nAlwaysPlayAgain:=0\nPlayTime:=9\n",
       [](Settings& s) {
         // 9 is kept though it is neither 6 nor treated as a limit: playing again stays off,
         // unlike with 3 or -1.
         s.playTime = 9;
         s.alwaysPlayAgain = false;
       }},
      {"any non-zero number is true", "[GENERAL]\nMinimizeToTray:=2\n[SOUND]\nPlaySoundOnStart2:=-1\n",
       [](Settings& s) { s.minimizeToTray = s.playSoundOnStart = true; }},
      {"no digits read as 0", "[SPEED]\nPlaySpeed:=fast\n[GENERAL]\nAlwaysHint:=yes\n",
       [](Settings& s) { s.alwaysHint = false; }},
      {"leading digits count", "[SPEED]\nPlaySpeed:=7abc\n[AUTO-PLAY]\nEditValue:=3x\n",
       [](Settings& s) {
         s.playSpeed = 7;
         s.betValue = 3;
       }},
      {"a key without its colon is another key", "[SPEED]\nPlaySpeed=7\n[SOUND]\nSoundFile=x.wav\n",
       [](Settings&) {}},
      {"quotes", "[SPEED]\nPlaySpeed:='7'\n[SOUND]\nSoundFile:=\" my sound.wav \"\n",
       [](Settings& s) {
         // One pair of quotes, single or double, is taken off the value, and the blanks inside it
         // survive.
         s.playSpeed = 7;
         s.soundFile = " my sound.wav ";
       }},
      {"blanks", "  [ SPEED ]\n  PlaySpeed:  =  7  \n[SOUND]\nSoundFile: =  a b.wav \t\n",
       [](Settings& s) {
         // Blanks round the section name, the key and the value are dropped, a tab at the end
         // included; the one inside "a b.wav" stays.
         s.playSpeed = 7;
         s.soundFile = "a b.wav";
       }},
      {"case of names", "[speed]\nplayspeed:=7\n[Sound]\nSOUNDFILE:=x.wav\n",
       [](Settings& s) {
         s.playSpeed = 7;
         s.soundFile = "x.wav";
       }},
      {"the first of duplicates", "[SPEED]\nPlaySpeed:=7\nPlaySpeed:=8\n[SPEED]\nPlaySpeed:=9\n",
       [](Settings& s) { s.playSpeed = 7; }},
      {"an empty sound file is kept", "[SOUND]\nSoundFile:=\n", [](Settings& s) { s.soundFile = ""; }},
      {"CRLF line ends", "[SPEED]\r\nPlaySpeed:=7\r\n[SOUND]\r\nSoundFile:=x.wav\r\n",
       [](Settings& s) {
         // Were the CR taken for part of the line, the sound file would be read as "x.wav" with a
         // CR at its end.
         s.playSpeed = 7;
         s.soundFile = "x.wav";
       }},
  };
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  for (const LoadCase& c : cases) {
    WriteText(path, c.file);
    // Begins with the defaults, so each case states just its differences.
    Settings expected;
    c.change(expected);
    EXPECT_EQ(Describe(Loaded(path)), Describe(expected)) << c.what;
  }
}

TEST(SaveSettings, IntoAnEmptyFolderWritesTheFourteenLines) {
  TempFolder folder;
  const SaveResult result = Save(Settings{}, folder / "Tarnwick.ini");
  ASSERT_TRUE(result) << result.reason;
  EXPECT_EQ(ReadText(folder / "Tarnwick.ini"), Native(DefaultFile));
  // A helper file left over from the saving would be a second name here.
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Tarnwick.ini"}));
}

TEST(SaveSettings, WritesValuesUncorrectedAndLoadCorrectsThem) {
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  // The fields not named keep their defaults. Speed 0 and bet value -1 are out of range, yet the
  // save must write them as given, since correcting is the load's task.
  ASSERT_TRUE(Save({.playSpeed = 0, .alwaysPlayAgain = false, .playTime = -1, .betValue = -1}, path));
  const std::string text = ReadText(path);
  // The line end is part of the search, so that "-1" does not match the beginning of a longer
  // number.
  for (const char* line : {"PlaySpeed:=0\n", "AlwaysPlayAgain:=0\n", "PlayTime:=-1\n", "EditValue:=-1\n"})
    EXPECT_NE(text.find(Native(line)), std::string::npos) << line << " in\n" << text;
  // Speed 0 comes back as 4 and bet value -1 as 0, both defaults. Play time -1 is kept and counts
  // as a limit, which turns playing again back on, so the play time is the one difference left.
  EXPECT_EQ(Describe(Loaded(path)), Describe(Settings{.playTime = -1}));
}

TEST(SaveSettings, WhatIsSavedLoadsBack) {
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  // Records a load leaves uncorrected: speeds and bet values are in range, and playing again is on
  // wherever the play time is a limit. The odd sound names hold blanks at the ends, quotes, a
  // semicolon and an equals sign; 'x' would lose its own quotes on loading unless the save
  // protects them.
  const Settings values[] = {
      Settings{},
      Scrambled(),
      {.playSpeed = 1, .minimizeToTray = true, .alwaysPlayAgain = true, .playTime = 0, .betValue = 1,
       .soundFile = " \"odd\" name;=.wav "},
      {.playSpeed = 10, .alwaysHint = false, .alwaysOnTop = false, .playTime = 5, .betValue = 6, .betMax = false,
       .soundFile = "'x'"},
  };
  // The same path serves each record, so from the second on a save meets the lines of the one
  // before.
  for (const Settings& saved : values) {
    const SaveResult result = Save(saved, path);
    ASSERT_TRUE(result) << result.reason;
    EXPECT_EQ(Describe(Loaded(path)), Describe(saved));
  }
  // Saving over an earlier save changes values, never the shape of the file.
  const std::string text = ReadText(path);
  // Four section lines and ten key lines; a CR LF line end holds one LF too, so the count is the
  // same on Windows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14);
}

TEST(SaveSettings, KeepsEverythingElseInTheFile) {
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  // The section is spelt [Speed], the keys of [GENERAL] stand in another order than a save uses,
  // and "PlaySpeed=99" lacks the colon, so it is a foreign key that must survive.
  WriteText(path,
            "; my options\r\n"
            "[Speed]\r\n"
            "PlaySpeed:=3\r\n"
            "PlaySpeed=99\r\n"
            "\r\n"
            "[WINDOW]\r\n"
            "Left=10\r\n"
            "[GENERAL]\r\n"
            "AlwaysHint:=0\r\n"
            "AlwaysOnTop:=0\r\n"
            "MinimizeToTray:=1\r\n"
            "; the end\r\n");
  ASSERT_TRUE(Save({.playSpeed = 8, .alwaysHint = true, .minimizeToTray = false, .alwaysOnTop = false}, path));
  // Values change in place: 3 to 8, 0 to 1 and 1 to 0. The missing sections follow the last line,
  // the closing comment included. New lines take the CR LF the file already uses, whatever the
  // system, so the expected text does not go through Native.
  EXPECT_EQ(ReadText(path),
            "; my options\r\n"
            "[Speed]\r\n"
            "PlaySpeed:=8\r\n"
            "PlaySpeed=99\r\n"
            "\r\n"
            "[WINDOW]\r\n"
            "Left=10\r\n"
            "[GENERAL]\r\n"
            "AlwaysHint:=1\r\n"
            "AlwaysOnTop:=0\r\n"
            "MinimizeToTray:=0\r\n"
            "; the end\r\n"
            "[AUTO-PLAY]\r\n"
            "AlwaysPlayAgain:=1\r\n"
            "PlayTime:=6\r\n"
            "EditValue:=0\r\n"
            "BetMax:=1\r\n"
            "[SOUND]\r\n"
            "PlaySoundOnStart2:=0\r\n"
            "SoundFile:=Tarnwick.wav\r\n");
}

TEST(SaveSettings, AddsMissingKeysToTheirSections) {
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  WriteText(path, "[SOUND]\nSoundFile:=old.wav\n\n[AUTO-PLAY]\nBetMax:=0\n");
  ASSERT_TRUE(Save(Settings{}, path));
  // A missing key goes after the last key of its section and before the blank line that sets off
  // the next one; missing sections go to the end. The file's LF line ends are kept on Windows as
  // well.
  EXPECT_EQ(ReadText(path),
            "[SOUND]\nSoundFile:=Tarnwick.wav\nPlaySoundOnStart2:=0\n\n"
            "[AUTO-PLAY]\nBetMax:=1\nAlwaysPlayAgain:=1\nPlayTime:=6\nEditValue:=0\n"
            "[SPEED]\nPlaySpeed:=4\n"
            "[GENERAL]\nAlwaysHint:=1\nMinimizeToTray:=0\nAlwaysOnTop:=1\n");
}

TEST(SaveSettings, CreatesTheFoldersOfTheFile) {
  TempFolder folder;
  // Neither "config" nor the settings folder below it exists yet, so the save has to make two
  // levels.
  const fs::path path = folder / "config" / SettingsFolderName / SettingsFileName;
  const SaveResult result = Save(Scrambled(), path);
  ASSERT_TRUE(result) << result.reason;
  EXPECT_EQ(Describe(Loaded(path)), Describe(Scrambled()));
}

TEST(SaveSettings, FailuresAreReportedAndChangeNothing) {
  TempFolder folder;
  WriteText(folder / "plain-file", "x");
  // A plain file stands where a folder is needed, so the folder cannot be made, whatever rights
  // the process has.
  const SaveResult underAFile = Save(Settings{}, folder / "plain-file" / "Tarnwick.ini");
  EXPECT_FALSE(underAFile);
  EXPECT_FALSE(underAFile.reason.empty());
  EXPECT_EQ(ReadText(folder / "plain-file"), "x");

  // A settings file that cannot be read is not replaced by one without its lines.
  fs::create_directories(folder / "Tarnwick.ini" / "inside");
  const SaveResult unreadable = Save(Settings{}, folder / "Tarnwick.ini");
  EXPECT_FALSE(unreadable);
  EXPECT_NE(unreadable.reason.find("cannot read"), std::string::npos) << unreadable.reason;
  EXPECT_TRUE(fs::is_directory(folder / "Tarnwick.ini" / "inside"));
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"plain-file", "Tarnwick.ini"}));
}

// Bytes no editor writes: what can be read is read, the rest gives the defaults.
TEST(LoadSettings, DamagedFilesGiveWhatIsReadable) {
  using namespace std::string_literals;
  const std::string noise = Noise(4096);
  std::string junkLines;
  while (junkLines.size() < 10'000'000) junkLines += "#~@ \xC3\x28 not a setting \x01\x7F =\n";
  std::string utf16 = "\xFF\xFE";
  // Little-endian UTF-16, to go with the mark FF FE: each ASCII character is followed by a zero
  // byte, '[' becoming 5B 00. The loop runs over a std::string because a plain literal would add
  // its closing NUL as one more character.
  for (const char c : "[SPEED]\r\nPlaySpeed:=7\r\n"s) utf16 += {c, '\0'};
  // Holds the text as std::string, which keeps its length and so the bytes after a NUL.
  struct Case {
    const char* what;
    std::string file;
    std::function<void(Settings&)> change;
  };
  // The literals with a NUL inside need the s suffix, or they would be cut off there. In "7", NUL,
  // "9" the speed is 7 and not 79. The line break after the noise ends its last line, so that
  // [SPEED] begins a line of its own.
  const Case cases[] = {
      {"random bytes", noise, [](Settings&) {}},
      {"random bytes before the settings", noise + "\n[SPEED]\nPlaySpeed:=7\n", [](Settings& s) { s.playSpeed = 7; }},
      {"a NUL ends a number", "[SPEED]\nPlaySpeed:=7\0" "9\n"s, [](Settings& s) { s.playSpeed = 7; }},
      {"a NUL in a section name hides it", "[SP\0EED]\nPlaySpeed:=7\n"s, [](Settings&) {}},
      {"invalid UTF-8 stays as it is", "[SOUND]\nSoundFile:=\xC3\x28\xFF.wav\n",
       [](Settings& s) { s.soundFile = "\xC3\x28\xFF.wav"; }},
      {"UTF-16 with its byte-order mark, read as Windows does", utf16, [](Settings& s) { s.playSpeed = 7; }},
      {"10 MB of junk before the settings", junkLines + "[SPEED]\nPlaySpeed:=9\n",
       [](Settings& s) { s.playSpeed = 9; }},
      {"10 MB on one line", std::string(10'000'000, 'x'), [](Settings&) {}},
  };
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(path, c.file);
    Settings expected;
    c.change(expected);
    Settings loaded = Scrambled();
    // Damaged content is no failure to read: the status tells whether the file could be taken in,
    // not whether it held any settings.
    EXPECT_EQ(LoadSettings(loaded, path), ProfileFile::LoadStatus::Read);
    EXPECT_EQ(Describe(loaded), Describe(expected));
  }
}

// Neither a folder nor something far larger than a settings file is read, and a save
// leaves either as it is.
TEST(LoadSettings, WhatIsNoSettingsFileGivesTheDefaultsAndStays) {
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  for (const bool huge : {false, true}) {
    SCOPED_TRACE(huge ? "huge file" : "folder");
    // A folder cannot be written to as a file, so the place is cleared between the two rounds.
    fs::remove_all(path);
    if (huge) {
      // Valid settings at the start: if the beginning of the huge file were read after all, the
      // speed would be 7 instead of the default 4.
      WriteText(path, "[SPEED]\nPlaySpeed:=7\n");
      // The shift binds before the or: 64 * 1048576 + 1 = 67108865, one byte more than 64 MiB.
      fs::resize_file(path, std::uintmax_t(64) << 20 | 1);  // sparse: no disk space taken
    } else {
      fs::create_directories(path / "inside");
    }
    Settings loaded = Scrambled();
    EXPECT_EQ(LoadSettings(loaded, path), ProfileFile::LoadStatus::Unreadable);
    // An unreadable file still sets the defaults; the scrambled values must not stay.
    EXPECT_EQ(Describe(loaded), Describe(Settings{}));
    const SaveResult result = Save(Scrambled(), path);
    EXPECT_FALSE(result);
    EXPECT_NE(result.reason.find(path.string()), std::string::npos) << result.reason;
    if (huge) {
      EXPECT_EQ(fs::file_size(path), std::uintmax_t(64) << 20 | 1);
      // 21 is the length of the two lines compared below: 8 bytes with [SPEED] and 13 with the
      // speed. With the size checked above, the zeros after them need not be read.
      std::string start(21, '\0');
      std::ifstream(path, std::ios::binary).read(start.data(), std::streamsize(start.size()));
      EXPECT_EQ(start, "[SPEED]\nPlaySpeed:=7\n");
    } else {
      EXPECT_TRUE(fs::is_directory(path / "inside"));
    }
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"Tarnwick.ini"}));
  }
}

TEST(SaveSettings, KeepsDamagedLinesByteForByte) {
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  // The line break closes the last line of noise, so that the section after it is recognised.
  const std::string damaged = Noise(2048) + "\n";
  WriteText(path, damaged + "[SPEED]\nPlaySpeed:=2\n");
  const SaveResult result = Save(Scrambled(), path);
  ASSERT_TRUE(result) << result.reason;
  const std::string text = ReadText(path);
  // The save rewrites the speed and adds the other keys behind the noise, which must stay at the
  // start unchanged.
  EXPECT_EQ(text.substr(0, damaged.size()), damaged);
  EXPECT_EQ(Describe(Loaded(path)), Describe(Scrambled()));
}

// The cases below need permission bits to count: as root they skip, and the
// settings.read-only-as-user test runs them again as an unprivileged user.

TEST(SaveSettings, IntoAReadOnlyFolderIsReported) {
  // Skipping returns from the test at once, before any permission is changed.
  if (PermissionBitsDoNotCount()) GTEST_SKIP() << "permission bits do not stop root, nor count on Windows";
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  ASSERT_TRUE(Save(Scrambled(), path));
  const std::string before = ReadText(path);
  // The folder can still be listed and entered, but no file can be created, renamed or removed in
  // it. The file was saved beforehand for that reason.
  fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Describe(Loaded(path)), Describe(Scrambled())) << "a read-only folder is still read";
  const SaveResult result = Save(Settings{}, path);
  // Given back straight after the save, since files in a folder without write permission cannot be
  // deleted when it is cleared away.
  fs::permissions(folder.Path(), fs::perms::owner_all);
  EXPECT_FALSE(result);
  EXPECT_NE(result.reason.find(folder.Path().string()), std::string::npos) << result.reason;
  EXPECT_EQ(ReadText(path), before);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Tarnwick.ini"}));
}

// Renaming over it would work, as the folder is writable; the file says otherwise.
TEST(SaveSettings, OverAReadOnlyFileIsReported) {
  if (PermissionBitsDoNotCount()) GTEST_SKIP() << "permission bits do not stop root, nor count on Windows";
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  ASSERT_TRUE(Save(Scrambled(), path));
  const std::string before = ReadText(path);
  // The file alone loses its write permission; its folder keeps it.
  fs::permissions(path, fs::perms::owner_read);
  EXPECT_EQ(Describe(Loaded(path)), Describe(Scrambled()));
  const SaveResult result = Save(Settings{}, path);
  EXPECT_FALSE(result);
  EXPECT_NE(result.reason.find(path.string()), std::string::npos) << result.reason;
  EXPECT_EQ(ReadText(path), before);
  // A new file put in place of the old one would likely show other permission bits, even with the
  // same text.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Tarnwick.ini"}));
}

TEST(SaveSettings, AnUnreadableFileIsNotReplaced) {
  if (PermissionBitsDoNotCount()) GTEST_SKIP() << "permission bits do not stop root, nor count on Windows";
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  WriteText(path, "[SPEED]\nPlaySpeed:=7\n");
  fs::permissions(path, fs::perms::none);
  Settings loaded = Scrambled();
  // A file that exists but cannot be opened is told apart from one that holds no settings. A save
  // needs the difference, or it would write over lines it has not seen.
  EXPECT_EQ(LoadSettings(loaded, path), ProfileFile::LoadStatus::Unreadable);
  EXPECT_EQ(Describe(loaded), Describe(Settings{}));
  const SaveResult result = Save(Scrambled(), path);
  // The test itself has to read the file again below.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(result);
  EXPECT_NE(result.reason.find("cannot read"), std::string::npos) << result.reason;
  EXPECT_EQ(ReadText(path), "[SPEED]\nPlaySpeed:=7\n");
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Tarnwick.ini"}));
}

TEST(CConfig, WritesStayInTheCopyUntilSaved) {
  TempFolder folder;
  const fs::path path = folder / "Tarnwick.ini";
  WriteText(path, "[S]\nN:=5\n");
  // The file is read into the object here; what follows works on that copy until Save.
  CConfig config(path);
  EXPECT_EQ(config.ReadInt("S", "N:", 1), 5);
  EXPECT_EQ(config.ReadInt("S", "M:", -7), -7);
  EXPECT_EQ(config.ReadString("T", "M:", "none"), "none");
  config.WriteInt("S", "N:", -12);
  config.WriteString("T", "M:", "text");
  EXPECT_EQ(config.ReadInt("S", "N:", 1), -12);
  EXPECT_EQ(config.ReadString("T", "M:", "none"), "text");
  // The reads above already give the new values while the file still holds the old ones.
  EXPECT_EQ(ReadText(path), "[S]\nN:=5\n");
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(ReadText(path), "[S]\nN:=-12\n[T]\nM:=text\n");
}

struct ResolveCase {
  const char* base;
  const char* file;
  const char* expected;
};

TEST(ResolvePath, RelativeNamesGoUnderTheBase) {
  // Names with a drive letter are kept as they are on every system, although std::filesystem sees
  // a relative path in them outside Windows. An empty name stays empty instead of turning into the
  // base folder, which would look like a sound to play.
  const ResolveCase cases[] = {
      {"/opt/zelbo", "Tarnwick.wav", "/opt/zelbo/Tarnwick.wav"},
      {"/opt/zelbo", "sounds/start.wav", "/opt/zelbo/sounds/start.wav"},
      {"/opt/zelbo/", "x.wav", "/opt/zelbo/x.wav"},
      {"/opt//zelbo//", "x.wav", "/opt/zelbo/x.wav"},
      {"/", "x.wav", "/x.wav"},
      {"/opt/zelbo", "/usr/share/x.wav", "/usr/share/x.wav"},
      {"/opt/zelbo", "C:\\x.wav", "C:\\x.wav"},
      {"/opt/zelbo", "d:sounds\\x.wav", "d:sounds\\x.wav"},
      {"", "x.wav", "x.wav"},
      {"/opt/zelbo", "", ""},
  };
  // Paths compare element by element, so repeated slashes make no difference to the result; the
  // cases with them do not show that the slashes are removed.
  for (const ResolveCase& c : cases)
    EXPECT_EQ(ResolvePath(c.base, c.file), fs::path(c.expected)) << c.base << " + " << c.file;
}

TEST(ResolvePath, SoundFilesAreUnderTheProgramsFolder) {
  const fs::path program = GetProgramDirectory();
  ASSERT_TRUE(program.is_absolute()) << program;
#ifdef _WIN32
  // The test program looks for itself, so its name here must follow the name it is built under.
  EXPECT_TRUE(fs::is_regular_file(program / "zelbo_play_test.exe")) << program;
#else
  EXPECT_TRUE(fs::is_regular_file(program / "zelbo_play_test")) << program;
#endif
  EXPECT_EQ(ResolveSoundPath("x.wav"), program / "x.wav");
  // Kept as it is on Windows too, where std::filesystem does not call a path without a drive
  // absolute.
  EXPECT_EQ(ResolveSoundPath("/tmp/x.wav"), fs::path("/tmp/x.wav"));
}

// Names in the settings are UTF-8; on Windows a narrow path is the code page's, in which
// these letters are other letters or none at all.
TEST(ResolvePath, NamesAreUtf8OnEverySystem) {
  const fs::path base = fs::temp_directory_path() / u8"Zelbo \u00e9t\u00e9";
  // The name is a narrow literal, which holds UTF-8 only if the compiler's execution character set
  // is UTF-8.
  const fs::path resolved = ResolvePath(base, "d\u00e9part \u03a9\u00df.wav");
  EXPECT_EQ(resolved, base / u8"d\u00e9part \u03a9\u00df.wav");
  EXPECT_EQ(Utf8OfPath(resolved.filename()), "d\u00e9part \u03a9\u00df.wav");
  // The separator is a forward slash on Windows as well.
  EXPECT_EQ(Utf8OfPath(resolved), Utf8OfPath(base) + "/d\u00e9part \u03a9\u00df.wav");
  // A file made under that name is found by it.
  fs::create_directories(base);
  { std::ofstream(resolved) << "RIFF"; }
  EXPECT_TRUE(fs::exists(resolved));
  // This folder is made outside a TempFolder, so the test removes it itself.
  fs::remove_all(base);
}

// Replaces the process's environment with a map, so that a test can set or drop variables without
// touching the real ones.
class SettingsLocation : public ::testing::Test {
 protected:
  // The function looks into the map at each call, so later changes count, but it must not outlive
  // the fixture. A missing variable gives nullopt, which is different from one set to an empty
  // text.
  EnvironmentLookup Environment() const {
    return [this](const char* name) -> std::optional<std::string> {
      const auto it = environment.find(name);
      if (it == environment.end()) return std::nullopt;
      return it->second;
    };
  }
  fs::path Located(const fs::path& programDir) const { return SettingsFilePath(programDir, Environment()); }

  // Must stay ahead of the unwritable path, which is built from it: members are initialised in the
  // order they are declared.
  TempFolder folder;
  std::map<std::string, std::string> environment{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/xdg"}};
  // A program folder that cannot take a file, whoever runs the test.
  fs::path unwritable = folder / "gone";
};

TEST_F(SettingsLocation, BesideTheProgramWhenItsFolderIsWritable) {
  // The environment names a configuration folder too; a writable program folder comes before it.
  EXPECT_EQ(Located(folder.Path()), folder / "Tarnwick.ini");
}

#ifdef _WIN32
TEST_F(SettingsLocation, ElseInTheUsersApplicationDataFolder) {
  environment["APPDATA"] = "C:\\Users\\ann\\AppData\\Roaming";
  EXPECT_EQ(Located(unwritable), fs::path("C:\\Users\\ann\\AppData\\Roaming\\murkwell-zelbo\\Tarnwick.ini"));
  EXPECT_EQ(Located(""), fs::path("C:\\Users\\ann\\AppData\\Roaming\\murkwell-zelbo\\Tarnwick.ini"));
  // The variables of other systems do not count here.
  environment["APPDATA"] = "relative";
  // A relative value is passed over, and with nothing else to go by the path beside the program is
  // the answer, writable or not.
  EXPECT_EQ(Located(unwritable), unwritable / "Tarnwick.ini");
  environment.clear();
  EXPECT_EQ(Located(unwritable), unwritable / "Tarnwick.ini");
  EXPECT_EQ(Located(""), fs::path("Tarnwick.ini"));
}

TEST_F(SettingsLocation, TheApplicationDataFolderIsMadeOnTheFirstSave) {
  environment["APPDATA"] = (folder / "roaming").string();
  const fs::path path = Located(unwritable);
  ASSERT_EQ(path, folder / "roaming" / "murkwell-zelbo" / "Tarnwick.ini");
  ASSERT_TRUE(Save(Settings{}, path));
  EXPECT_EQ(ReadText(path), Native(DefaultFile));
  EXPECT_FALSE(fs::exists(unwritable));
}
#else
TEST_F(SettingsLocation, ElseInTheUsersConfigurationFolder) {
  EXPECT_EQ(Located(unwritable), fs::path("/xdg/murkwell-zelbo/Tarnwick.ini"));
  // An empty program folder counts as no folder to write to.
  EXPECT_EQ(Located(""), fs::path("/xdg/murkwell-zelbo/Tarnwick.ini"));
  environment.erase("XDG_CONFIG_HOME");
  EXPECT_EQ(Located(unwritable), fs::path("/home/ann/.config/murkwell-zelbo/Tarnwick.ini"));
  for (const char* ignored : {"", "relative/config"}) {
    // An empty or relative value is treated like a missing one, so the choice falls to .config
    // under HOME.
    environment["XDG_CONFIG_HOME"] = ignored;
    EXPECT_EQ(Located(unwritable), fs::path("/home/ann/.config/murkwell-zelbo/Tarnwick.ini")) << ignored;
  }
  environment.clear();
  EXPECT_EQ(Located(unwritable), unwritable / "Tarnwick.ini");
  // With neither a program folder nor a variable, the bare file name is left, which is relative to
  // the current folder.
  EXPECT_EQ(Located(""), fs::path("Tarnwick.ini"));
}

TEST_F(SettingsLocation, AnExistingFileBesideAReadOnlyProgramWins) {
  if (PermissionBitsDoNotCount()) GTEST_SKIP() << "permission bits do not stop root, nor count on Windows";
  fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Located(folder.Path()), fs::path("/xdg/murkwell-zelbo/Tarnwick.ini"));
  // Write permission is needed for a moment to put the file there.
  fs::permissions(folder.Path(), fs::perms::owner_all);
  WriteText(folder / "Tarnwick.ini", "");
  fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  // Even an empty file decides for this folder, though a save into it would fail; without the file
  // the same folder was passed over.
  EXPECT_EQ(Located(folder.Path()), folder / "Tarnwick.ini");
  fs::permissions(folder.Path(), fs::perms::owner_all);
}

TEST_F(SettingsLocation, TheConfigurationFolderIsMadeOnTheFirstSave) {
  environment["XDG_CONFIG_HOME"] = (folder / "config").string();
  // Locating gives a path and makes no folder; the save below creates both levels.
  const fs::path path = Located(unwritable);
  ASSERT_EQ(path, folder / "config" / "murkwell-zelbo" / "Tarnwick.ini");
  ASSERT_TRUE(Save(Settings{}, path));
  EXPECT_EQ(ReadText(path), Native(DefaultFile));
  EXPECT_FALSE(fs::exists(unwritable));
}
#endif

}  // namespace
}  // namespace zelbo
