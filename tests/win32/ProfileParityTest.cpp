// The settings store beside the Windows profile API, on the same files: what the
// Windows program reads (GetPrivateProfileIntA, GetPrivateProfileStringA) must be what
// the store reads, and after the store saves a value the Windows program must read
// that value, as it does after WritePrivateProfileStringA. Run under Wine, whose profile
// functions mimic Windows'. Every difference left is named below with its reason.

#include "platform/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "play/SettingsStore.h"

namespace zelbo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// The fallback also picks how a key is read: a negative one sends WindowsReads and StoreReads down
// the text path, so an integer key here cannot have a negative default. The colon belongs to the
// key's name, and the file holds lines such as "PlaySpeed:=7".
struct Key {
  const char* section;
  const char* key;
  int fallback;  // -1 marks the one text key
};

// The ten values of the settings file, with their defaults.
constexpr Key Keys[] = {
    {"SPEED", "PlaySpeed:", 4},         {"GENERAL", "AlwaysHint:", 1},  {"GENERAL", "MinimizeToTray:", 0},
    {"GENERAL", "AlwaysOnTop:", 1},     {"AUTO-PLAY", "AlwaysPlayAgain:", 1}, {"AUTO-PLAY", "PlayTime:", 6},
    {"AUTO-PLAY", "EditValue:", 0},     {"AUTO-PLAY", "BetMax:", 1},    {"SOUND", "PlaySoundOnStart2:", 0},
    {"SOUND", "SoundFile:", -1},
};
// Both readers get this as the default of the text key, so a file without that key must give this
// same text on both sides.
constexpr char SoundDefault[] = "Tarnwick.wav";

// FindKnown compares `what` with the names in KnownDifferences, so a case renamed here must be
// renamed there too.
struct FileCase {
  const char* what;
  std::string_view bytes;
};

// The sv suffix keeps each literal's full length; a plain C string would end at the first NUL.
// Some literals are split because a hex escape takes every hex digit that follows: "\x1F" "7" is
// two bytes, while "\x1F7" would be one escape too large for a char. In the UTF-16 case the digit
// 7 is written \x37, since "\07" would be a single octal escape.
const FileCase Files[] = {
    {"well formed", "[SPEED]\r\nPlaySpeed:=7\r\n[GENERAL]\r\nAlwaysHint:=0\r\nMinimizeToTray:=1\r\nAlwaysOnTop:=0\r\n"
                    "[AUTO-PLAY]\r\nAlwaysPlayAgain:=0\r\nPlayTime:=3\r\nEditValue:=5\r\nBetMax:=0\r\n"
                    "[SOUND]\r\nPlaySoundOnStart2:=1\r\nSoundFile:=C:\\x.wav\r\n"sv},
    {"LF line ends", "[SPEED]\nPlaySpeed:=7\n[SOUND]\nSoundFile:=a.wav\n"sv},
    {"lone CR line ends", "[SPEED]\rPlaySpeed:=7\r[GENERAL]\rAlwaysHint:=0\r[SOUND]\rSoundFile:=b.wav\r"sv},
    {"lone CR after LF lines", "[SPEED]\nPlaySpeed:=7\n[GENERAL]\rAlwaysHint:=0\rAlwaysOnTop:=0"sv},
    {"CR before LF inside a line", "[SPEED]\rPlaySpeed:=7\n[GENERAL]\nAlwaysHint:=0\n"sv},
    {"UTF-8 byte-order mark", "\xEF\xBB\xBF[SPEED]\r\nPlaySpeed:=7\r\n"sv},
    {"UTF-16 with its byte-order mark",
     "\xFF\xFE[\0S\0P\0E\0E\0D\0]\0\r\0\n\0P\0l\0a\0y\0S\0p\0e\0e\0d\0:\0=\0\x37\0\r\0\n\0"
     "[\0S\0O\0U\0N\0D\0]\0\r\0\n\0S\0o\0u\0n\0d\0F\0i\0l\0e\0:\0=\0x\0.\0w\0a\0v\0\r\0\n\0"sv},
    {"UTF-16 big-endian", "\xFE\xFF\0[\0S\0P\0E\0E\0D\0]\0\n\0P\0l\0a\0y\0S\0p\0e\0e\0d\0:\0=\0\x38\0\n"sv},
    {"section without its bracket", "[SPEED]\nPlaySpeed:=7\n[GENERAL\nAlwaysHint:=0\nPlaySpeed:=3\n"sv},
    {"section with two brackets", "[SPEED]]\nPlaySpeed:=7\n[SPEED]\nPlaySpeed:=8\n"sv},
    {"section named to the last bracket", "[SPEED]x]\nPlaySpeed:=7\n[SPEED] ; note\nPlaySpeed:=8\n"sv},
    {"bare key before the key", "[SPEED]\nPlaySpeed:\nPlaySpeed:=3\n[GENERAL]\nAlwaysHint:\n"sv},
    {"bare key after the key", "[SPEED]\nPlaySpeed:=3\nPlaySpeed:\n"sv},
    {"vertical tab, form feed and Ctrl-Z as blanks",
     "\v[SPEED]\f\n\x1APlaySpeed:\v=\f7\x1A\n[GENERAL]\nAlwaysHint:\f=\x1A" "0\n"sv},
    {"other control characters are no blanks", "[SPEED]\nPlaySpeed:\x1C=\x1F" "7\n[GENERAL]\n\x01" "AlwaysHint:=0\n"sv},
    {"NUL ends a name", "[SPEED]\nPlaySpeed:\0junk=7\n[GENERAL]\nAlways\0Hint:=0\n"sv},
    {"NUL ends a value", "[SPEED]\nPlaySpeed:=7\0\x39\n[SOUND]\nSoundFile:=ab\0cd\n"sv},
    {"NUL ends a section name", "[SPEED\0x]\nPlaySpeed:=7\n"sv},
    {"quoted value with blanks before its digits", "[SPEED]\nPlaySpeed:=\" 9\"\n[GENERAL]\nAlwaysHint:=' 0'\n"sv},
    {"quoted text", "[SOUND]\nSoundFile:= \" a b \" \n"sv},
    {"lone quote", "[SOUND]\nSoundFile:=\"\n[SPEED]\nPlaySpeed:=\"7\n"sv},
    {"blanks around everything", "  [SPEED]  \n \tPlaySpeed:  =  7 \t\n"sv},
    {"blanks inside the brackets", "[ SPEED ]\nPlaySpeed:=7\n"sv},
    {"names in another case", "[speed]\nPLAYSPEED:=7\n"sv},
    {"duplicate sections", "[SPEED]\nA=1\n[SPEED]\nPlaySpeed:=7\n"sv},
    {"duplicate keys", "[SPEED]\nPlaySpeed:=7\nplayspeed:=8\n"sv},
    {"comments", "[SPEED]\n;PlaySpeed:=7\n# x\nPlaySpeed:=8 ; not a comment\n"sv},
    {"key before any section", "PlaySpeed:=7\n[SPEED]\n"sv},
    {"numbers", "[SPEED]\nPlaySpeed:=+8\n[GENERAL]\nAlwaysHint:=-0\nMinimizeToTray:=007\nAlwaysOnTop:=2x\n"
                "[AUTO-PLAY]\nPlayTime:=- 3\nEditValue:=abc\nBetMax:=\t\n"sv},
    {"number past the integers", "[AUTO-PLAY]\nPlayTime:=99999999999\nEditValue:=-99999999999\n"sv},
    {"number in another base", "[AUTO-PLAY]\nPlayTime:=0x10\n"sv},
    {"empty value", "[AUTO-PLAY]\nPlayTime:=\n[SOUND]\nSoundFile:=\n"sv},
    {"empty quoted value", "[AUTO-PLAY]\nPlayTime:=\"\"\n"sv},
    {"no line end at the end", "[SPEED]\nPlaySpeed:=7"sv},
    {"empty file", ""sv},
    {"blank lines only", "\n\r\n \n"sv},
};

// Differences that remain, each decided by the rules this store keeps on purpose.
struct Known {
  // Must equal the `what` of a case in Files, letter for letter.
  const char* file;
  const char* key;
  // Printed when the two sides agree after all, to show which reason no longer holds.
  const char* why;
};
// An entry is a claim that the two sides differ, and the first test fails when they do not. For
// scale, the low 32 bits of 99999999999 are 1215752191.
const Known KnownDifferences[] = {
    {"number past the integers", "PlayTime:",
     "numbers saturate instead of wrapping around (Wine gives the low 32 bits)"},
    {"number past the integers", "EditValue:", "numbers saturate instead of wrapping around"},
    {"number in another base", "PlayTime:",
     "numbers are decimal: \"0x10\" does not start with a decimal number and reads 0; Wine reads hex"},
};

// Null means the two sides must agree. The section is not compared, which is enough while no key
// name appears twice in Keys.
const Known* FindKnown(const char* file, const char* key) {
  for (const Known& k : KnownDifferences)
    if (std::string_view(k.file) == file && std::string_view(k.key) == key) return &k;
  return nullptr;
}

class ProfileParity : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    // The process id keeps two runs at the same time out of each other's folder.
    folder = fs::path(temp) / ("zelbo-profile-parity-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    // With an error code, remove_all reports a file it cannot delete here instead of throwing out
    // of TearDown; the folder then simply stays behind.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // A file of its own for each use: the profile functions keep files they read.
  fs::path Write(std::string_view bytes) {
    // The number goes up before it is used, so the files of one test are f1.ini, f2.ini and so on,
    // and no name comes twice.
    const fs::path path = folder / ("f" + std::to_string(++serial) + ".ini");
    // Binary mode keeps the CR and LF bytes as the case gives them, and the explicit length keeps
    // its NULs. The stream is a temporary, closed at the end of this statement, so the bytes are
    // in the file before the path is handed out.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }
  // Returns the raw bytes, line ends and NULs included; a file that cannot be opened gives an
  // empty string.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // What the Windows program reads for a key, as text.
  static std::string WindowsReads(const fs::path& path, const Key& k) {
    // The path is a full one, built on the temporary folder. The profile functions look for a bare
    // file name in the Windows folder instead.
    const std::string file = path.string();
    if (k.fallback < 0) {
      std::vector<char> buffer(32767);
      const DWORD length = GetPrivateProfileStringA(k.section, k.key, SoundDefault, buffer.data(),
                                                    DWORD(buffer.size()), file.c_str());
      // The returned length does not count the closing NUL, so the string holds the value alone.
      return std::string(buffer.data(), length);
    }
    // The API returns an unsigned number. Cast to int, a stored -3 prints as -3 and not as
    // 4294967293, and can be compared with the store's text.
    return std::to_string(int(GetPrivateProfileIntA(k.section, k.key, k.fallback, file.c_str())));
  }
  static std::string StoreReads(const fs::path& path, const Key& k) {
    // A new object for each read, so the second test sees what Save left on the disk and not what
    // the saving object still holds in memory.
    const CConfig config(path);
    if (k.fallback < 0) return config.ReadString(k.section, k.key, SoundDefault);
    return std::to_string(config.ReadInt(k.section, k.key, k.fallback));
  }

  fs::path folder;
  int serial = 0;
};

TEST_F(ProfileParity, TheStoreReadsWhatTheWindowsProgramReads) {
  std::vector<std::string> used;
  for (const FileCase& file : Files) {
    for (const Key& k : Keys) {
      // Each side gets its own copy of the same bytes, so neither reads a file the other has
      // opened.
      const std::string windows = WindowsReads(Write(file.bytes), k);
      const std::string store = StoreReads(Write(file.bytes), k);
      if (const Known* known = FindKnown(file.what, k.key)) {
        // A named difference has to differ. If the store or Wine changes so that both agree, this
        // fails until the entry is taken out of the list.
        EXPECT_NE(windows, store) << file.what << ", " << k.key << ": named as a difference, yet both read "
                                  << store << " (" << known->why << ")";
        used.push_back(std::string(file.what) + "/" + k.key);
        continue;
      }
      EXPECT_EQ(windows, store) << file.what << ": [" << k.section << "] " << k.key;
    }
  }
  // Catches an entry whose file or key name matches nothing: it would never be found above, and
  // the count would fall short of the list.
  EXPECT_EQ(used.size(), std::size(KnownDifferences)) << "a named difference matches no case";
}

// After one value is written, the Windows program reads the same ten values from the
// store's file as from the file the profile API wrote.
TEST_F(ProfileParity, WhatTheStoreSavesTheWindowsProgramReads) {
  struct Change {
    const char* section;
    const char* key;
    const char* value;
  };
  // The last change names a section that no case contains, so it has to be added to every file.
  // The others replace a value or add one, depending on the case.
  const Change changes[] = {
      {"SPEED", "PlaySpeed:", "5"},
      {"GENERAL", "AlwaysHint:", "0"},
      {"AUTO-PLAY", "EditValue:", "3"},
      {"SOUND", "SoundFile:", "new sound.wav"},
      {"NEW", "Key:", "1"},
  };
  for (const FileCase& file : Files) {
    for (const Change& change : changes) {
      const fs::path byWindows = Write(file.bytes);
      ASSERT_TRUE(WritePrivateProfileStringA(change.section, change.key, change.value, byWindows.string().c_str()));
      // With three nulls the call flushes the profile API's cached copy, so the file is complete
      // on the disk before Read copies it.
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, byWindows.string().c_str());

      const fs::path byStore = Write(file.bytes);
      CConfig config(byStore);
      config.WriteString(change.section, change.key, change.value);
      const SaveResult saved = config.Save();
      // Stops the whole test, since the comparisons below mean nothing for a file that was not
      // saved.
      ASSERT_TRUE(saved) << saved.reason;

      for (const Key& k : Keys) {
        // The bytes are copied to a new name first, so the API reads what is on the disk and not
        // what it may remember of a file it wrote.
        const std::string windows = WindowsReads(Write(Read(byWindows)), k);
        // The Windows API reads both files here, so the named differences give no excuse: those
        // keys must match as well.
        EXPECT_EQ(WindowsReads(Write(Read(byStore)), k), windows)
            << file.what << ", after setting " << change.key << ": [" << k.section << "] " << k.key
            << "\nthe store wrote:\n" << Read(byStore);
        if (!FindKnown(file.what, k.key)) {
          EXPECT_EQ(StoreReads(byStore, k), windows) << file.what << ", after setting " << change.key << ": "
                                                      << k.key;
        }
      }
      // Reads the changed key as text, whatever its type, through the -1 fallback. The loop above
      // cannot see the key of the new section, which is not in Keys. A lost value would read as
      // SoundDefault, which none of the changes writes.
      EXPECT_EQ(WindowsReads(Write(Read(byStore)), {change.section, change.key, -1}), change.value) << file.what;
    }
  }
}

}  // namespace
}  // namespace zelbo
