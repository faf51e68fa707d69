/*
 * Feeds small INI texts to a ProfileFile and compares what Get, GetInt, Text and Save give back
 * with exact bytes. Reading is checked through tables of text, section, key and result. Changes go
 * through Set and are compared as whole texts, so a byte altered outside the edited entry fails
 * the test. The file tests work in a TempFolder and also look at the names left in it, which shows
 * up a stray temporary file. A profile is filled by Parse or Load, changed by Set, then taken out
 * by Text or Save.
 */
#include "play/ProfileFile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <climits>
#include <csignal>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/TempFolder.h"


#ifdef _WIN32
// Only texts built from an empty profile are compared with this; a text that already has line ends
// sets its own.
constexpr char NewLine[] = "\r\n";
#else
constexpr char NewLine[] = "\n";
#endif
namespace zelbo {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using test::ReadText;
using test::TempFolder;
using test::WriteText;

ProfileFile Parsed(std::string_view text) {
  ProfileFile profile;
  profile.Parse(text);
  return profile;
}

// One lookup: text is parsed, then section and key are asked for. An empty value means the key is
// there with nothing after its equals sign, while nullopt means that no entry was found.
struct ReadCase {
  const char* what;
  // A view carries its own length, so rows with NUL bytes use the sv suffix; a plain literal would
  // be cut at its first NUL.
  std::string_view text;
  const char* section;
  const char* key;
  std::optional<std::string> value;
};

TEST(ProfileFileRead, FindsValuesAsTheProfileRulesSay) {
  // Results are UTF-8 whatever the encoding of the text: E9 00 in the little-endian row comes back
  // as C3 A9. In the header rows, "[S]]" names the section "S]", so a lookup of S passes over it
  // and finds K=2 further down. The literal "1\0" "2\n" is in two pieces because "\02" would be a
  // single octal escape.
  const ReadCase cases[] = {
      {"plain", "[SPEED]\nPlaySpeed:=7\n", "SPEED", "PlaySpeed:", "7"},
      {"names in another case", "[speed]\nPLAYSPEED:=7\n", "Speed", "playSpeed:", "7"},
      {"blanks around names and value", "  [ SPEED ]  \n \tPlaySpeed:  =  7 \t\n", "SPEED", "PlaySpeed:", "7"},
      {"blanks inside the value stay", "[S]\nK=a  b\n", "S", "K", "a  b"},
      {"double quotes", "[S]\nK= \" a b \" \n", "S", "K", " a b "},
      {"single quotes", "[S]\nK='x.wav'\n", "S", "K", "x.wav"},
      {"quotes that do not match stay", "[S]\nK=\"x.wav'\n", "S", "K", "\"x.wav'"},
      {"a lone quote stays", "[S]\nK=\"\n", "S", "K", "\""},
      {"an equals sign in the value", "[S]\nK=a=b\n", "S", "K", "a=b"},
      {"empty value", "[S]\nK=\n", "S", "K", ""},
      {"first of two keys", "[S]\nK=1\nk=2\n", "S", "K", "1"},
      {"first of two sections", "[S]\nK=1\n[s]\nK=2\n", "S", "K", "1"},
      {"only the first of two sections counts", "[S]\nA=1\n[S]\nK=2\n", "S", "K", std::nullopt},
      {"the colon is part of the key", "[SPEED]\nPlaySpeed=7\n", "SPEED", "PlaySpeed:", std::nullopt},
      {"a key in another section", "[GENERAL]\nPlaySpeed:=7\n[SPEED]\n", "SPEED", "PlaySpeed:", std::nullopt},
      {"a key before every section", "PlaySpeed:=7\n[SPEED]\n", "SPEED", "PlaySpeed:", std::nullopt},
      {"a comment", "[SPEED]\n;PlaySpeed:=7\n  ; PlaySpeed:=8\n", "SPEED", "PlaySpeed:", std::nullopt},
      {"a line without equals sign", "[S]\nK\n", "S", "K", std::nullopt},
      {"a key alone hides a later one", "[S]\nK\nK=1\n", "S", "K", std::nullopt},
      {"a key alone after the key", "[S]\nK=1\nK\n", "S", "K", "1"},
      {"a header without its bracket is no section", "[S]\n[T\nK=1\n", "S", "K", "1"},
      {"so nothing is under its name", "[S]\n[T\nK=1\n", "T", "K", std::nullopt},
      {"a header is named to its last bracket", "[S]]\nK=1\n[S]\nK=2\n", "S", "K", "2"},
      {"even with more after it", "[S] ; x]\nK=1\n[S] ; note\nK=2\n", "S", "K", "2"},
      {"lone CR line ends", "[S]\rA=0\rK=1\r", "S", "K", "1"},
      {"lone CR before LF line ends", "[S]\rK=1\nL=2\n", "S", "K", "1"},
      {"vertical tab, form feed and Ctrl-Z are blanks", "\v[S]\f\n\x1AK\v=\f1\x1A\n", "S", "K", "1"},
      {"other control characters are not", "[S]\nK\x1C=1\n", "S", "K", std::nullopt},
      {"a NUL ends a key", "[S]\nK\0junk=1\n"sv, "S", "K", "1"},
      {"a NUL ends a value", "[S]\nK=1\0" "2\n"sv, "S", "K", "1"},
      {"a NUL ends a section name", "[S\0x]\nK=1\n"sv, "S", "K", "1"},
      {"UTF-16 with its byte-order mark", "\xFF\xFE[\0S\0]\0\n\0K\0=\0\xE9\0\n\0"sv, "S",
       "K", "\xC3\xA9"},
      {"big-endian UTF-16", "\xFE\xFF\0[\0S\0]\0\n\0K\0=\0\x31"sv, "S", "K", "1"},
      {"CRLF line ends", "[S]\r\nK=1\r\nL=2\r\n", "S", "K", "1"},
      {"no line end at the end", "[S]\nK=1", "S", "K", "1"},
      {"byte-order mark", "\xEF\xBB\xBF[S]\nK=1\n", "S", "K", "1"},
      {"no section", "[S]\nK=1\n", "T", "K", std::nullopt},
      {"empty file", "", "S", "K", std::nullopt},
  };
  // EXPECT lets the remaining rows run after a failure, and c.what tells which row failed.
  for (const ReadCase& c : cases) EXPECT_EQ(Parsed(c.text).Get(c.section, c.key), c.value) << c.what;
}

// Quotes and outer blanks go first, then blanks, one sign and digits are read up to the first
// other character. So "0x10" gives 0, stopping at x, and "- 5" gives 0 because no digit follows
// the sign. Text without a number is 0, not nullopt, and numbers out of range stop at INT_MAX or
// INT_MIN.
TEST(ProfileFileRead, IntegersAreTheLeadingSignAndDecimalDigits) {
  const std::pair<const char*, int> cases[] = {
      {"12", 12},   {"12abc", 12},          {"abc", 0},           {"\" 9\"", 9},   {"-1", -1},
      {"+5", 5},    {"0x10", 0},            {"- 5", 0},           {" 7 ", 7},     {"'9'", 9},
      {"007", 7},   {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(Parsed(std::string("[S]\nK=") + value + "\n").GetInt("S", "K"), expected) << value;
  // Absent, alone, empty or emptied by its quotes: the caller's default.
  for (const char* text : {"[S]\n", "[S]\nK\n", "[S]\nK=\n", "[S]\nK=\t\n", "[S]\nK=\"\"\n"})
    EXPECT_EQ(Parsed(text).GetInt("S", "K"), std::nullopt) << text;
}

// The entry changed is the one a lookup would find: first matching section, first matching key,
// case ignored. Later duplicates, mixed line ends and the unfinished last line stay as they are.
TEST(ProfileFileWrite, ChangingAKeyTouchesOnlyItsValue) {
  const std::string before =
      "; written by hand\r\n"
      "[speed]\r\n"
      "  playspeed: = 9   \r\n"
      "PlaySpeed:=8\r\n"
      "Unknown=stays\n"
      "\n"
      "[SPEED]\n"
      "PlaySpeed:=1\n"
      "[OTHER]\n"
      "junk line without equals\n"
      "PlaySpeed:=2";
  ProfileFile profile = Parsed(before);
  profile.Set("SPEED", "PlaySpeed:", "4");
  std::string expected = before;
  // The blanks on both sides of the old value go with it, but the key's spelling, its indent and
  // the blank before the equals sign remain.
  expected.replace(expected.find("= 9   "), 6, "=4");
  EXPECT_EQ(profile.Text(), expected);
}

// Inserting after the last entry, not right before the next header, keeps "; about B" and the
// blank line next to [B]. A section with no entries takes the new key directly under its header.
TEST(ProfileFileWrite, AMissingKeyGoesAfterTheLastEntryOfItsSection) {
  ProfileFile profile = Parsed("[A]\nx=1\n; about B\n\n[B]\ny=2\n\n");
  profile.Set("a", "New", "3");
  profile.Set("B", "Other", "4");
  EXPECT_EQ(profile.Text(), "[A]\nx=1\nNew=3\n; about B\n\n[B]\ny=2\nOther=4\n\n");

  ProfileFile empty = Parsed("[A]\n[B]\n");
  empty.Set("A", "k", "v");
  EXPECT_EQ(empty.Text(), "[A]\nk=v\n[B]\n");
}

TEST(ProfileFileWrite, AMissingSectionGoesAtTheEndInTheFilesLineEnds) {
  // The last line has no end, so it must get one first, or the new header would join x=1.
  ProfileFile unix = Parsed("[A]\nx=1");
  unix.Set("B", "k", "v");
  EXPECT_EQ(unix.Text(), "[A]\nx=1\n[B]\nk=v\n");

  ProfileFile dos = Parsed("\xEF\xBB\xBF; notes\r\n[A]\r\nx=1\r\n");
  dos.Set("B", "k", "v");
  // Set after [B] was appended, so this also shows that y still lands inside [A] and not at the
  // end of the text.
  dos.Set("A", "y", "2");
  EXPECT_EQ(dos.Text(), "\xEF\xBB\xBF; notes\r\n[A]\r\nx=1\r\ny=2\r\n[B]\r\nk=v\r\n");

  // A new file takes the system's line ends.
  ProfileFile none;
  none.Set("B", "k", "v");
  EXPECT_EQ(none.Text(), std::string("[B]") + NewLine + "k=v" + NewLine);
}

// A lone CR ends a line like any other line end: what is added after it keeps it, and
// the line before stays a line of its own.
TEST(ProfileFileWrite, ALoneCarriageReturnStaysALineEnd) {
  // In the first row "[S" lacks its bracket and is no section, so a new [S] is appended. The first
  // two texts begin with LF lines and their new lines end in LF, although the line just before
  // ends in CR; the third has only CR and goes on with it.
  const std::pair<const char*, const char*> cases[] = {
      {"[A]\nx=1\n[S\r", "[A]\nx=1\n[S\r[S]\nk=v\n"},
      {"[S]\nx=1\r", "[S]\nx=1\rk=v\n"},
      {"[S]\rx=1", "[S]\rx=1\rk=v\r"},
  };
  for (const auto& [before, after] : cases) {
    ProfileFile profile = Parsed(before);
    profile.Set("S", "k", "v");
    EXPECT_EQ(profile.Text(), after);
    EXPECT_EQ(Parsed(profile.Text()).Get("S", "k"), std::string("v")) << after;
    // x is under [A] in the first row and under [S] in the others, so the lookup falls back from
    // one to the other.
    EXPECT_EQ(Parsed(profile.Text()).Get("A", "x").value_or(Parsed(profile.Text()).Get("S", "x").value_or("")), "1");
  }
}

// The key the profile functions read is the one a change writes: a key alone on its
// line before the real one gets the value.
TEST(ProfileFileWrite, AKeyAloneTakesTheValue) {
  ProfileFile profile = Parsed("[S]\nK  \nK=3\n");
  profile.Set("S", "K", "5");
  // The equals sign goes after the trailing blanks, which reading drops from the key again.
  EXPECT_EQ(profile.Text(), "[S]\nK  =5\nK=3\n");
  EXPECT_EQ(profile.GetInt("S", "K"), 5);
}

TEST(ProfileFileWrite, AUtf16FileStaysUtf16) {
  const std::string before("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\x31\0\r\0\n\0"sv);
  ProfileFile profile = Parsed(before);
  // The value is passed as UTF-8 and stored in the file's encoding, so C3 A9 becomes E9 00.
  profile.Set("S", "K", "\xC3\xA9");  // U+00E9
  EXPECT_EQ(profile.Text(), "\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xE9\0\r\0\n\0"sv);
}

// Reading strips outer blanks and one matching pair of quotes, so " padded " or 'x' written bare
// would come back changed. Only the value read back is checked, not how it is written.
TEST(ProfileFileWrite, EveryOneLineValueReadsBackAsWritten) {
  for (const std::string value : {"plain", "", " padded ", "\tx", "\"quoted\"", "'x'", "\"half", "a=b", ";x", "[x]"}) {
    ProfileFile profile = Parsed("[S]\nK=old\n");
    profile.Set("S", "K", value);
    EXPECT_EQ(profile.Get("S", "K"), value) << profile.Text();
    // The text is parsed afresh, so that the stored form itself has to give the value, not just
    // the profile in memory.
    EXPECT_EQ(Parsed(profile.Text()).Get("S", "K"), value) << profile.Text();
  }
  ProfileFile profile;
  // A value is cut at its first line break; otherwise its rest would become an entry of its own.
  profile.Set("S", "K", "first\nK=second");
  EXPECT_EQ(profile.Text(), std::string("[S]") + NewLine + "K=first" + NewLine);
}

TEST(ProfileFileFile, LoadTellsMissingFromUnreadable) {
  TempFolder folder;
  // Starts with content so that the empty text after a failed Load shows that the old entries were
  // dropped.
  ProfileFile profile = Parsed("[S]\nK=1\n");
  EXPECT_EQ(profile.Load(folder / "none.ini"), ProfileFile::LoadStatus::Missing);
  EXPECT_EQ(profile.Text(), "");
  profile.Parse("[S]\nK=1\n");
  // A folder exists but cannot be read as a file, which sets it apart from a missing path.
  EXPECT_EQ(profile.Load(folder.Path()), ProfileFile::LoadStatus::Unreadable);
  EXPECT_EQ(profile.Text(), "");
  WriteText(folder / "a.ini", "[S]\r\nK=2");
  EXPECT_EQ(profile.Load(folder / "a.ini"), ProfileFile::LoadStatus::Read);
  EXPECT_EQ(profile.Text(), "[S]\r\nK=2");
}

TEST(ProfileFileFile, SaveReplacesTheFileAndKeepsItsPermissions) {
  TempFolder folder;
  const fs::path path = folder / "a.ini";
  WriteText(path, "[S]\nK=1\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  // Windows shows only whether a file is read-only.
  const fs::perms before = fs::status(path).permissions() & fs::perms::all;
  ProfileFile profile;
  ASSERT_EQ(profile.Load(path), ProfileFile::LoadStatus::Read);
  profile.Set("S", "K", "2");
  const SaveResult result = profile.Save(path);
  ASSERT_TRUE(result) << result.reason;
  EXPECT_EQ(ReadText(path), "[S]\nK=2\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, before);
  // Nothing but the target may remain after a successful save.
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.ini"}));
}

TEST(ProfileFileFile, SaveThroughALinkChangesTheLinkedFile) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need privileges on Windows";
#endif
  TempFolder folder;
  fs::create_directory(folder / "real");
  WriteText(folder / "real" / "a.ini", "[S]\nK=1\n");
  // A relative link target counts from the link's own folder, not from the working directory.
  fs::create_symlink(fs::path("real") / "a.ini", folder / "link.ini");
  ProfileFile profile = Parsed("[S]\nK=2\n");
  ASSERT_TRUE(profile.Save(folder / "link.ini"));
  // Renaming a new file onto the link's path would replace the link itself and leave the real file
  // old.
  EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
  EXPECT_EQ(ReadText(folder / "real" / "a.ini"), "[S]\nK=2\n");
}

TEST(ProfileFileFile, ASaveThatCannotBeginIsReported) {
  TempFolder folder;
  // Save does not create the parent folder, and its reason has to mention the path.
  const SaveResult result = Parsed("[S]\nK=1\n").Save(folder / "missing" / "a.ini");
  EXPECT_FALSE(result);
  EXPECT_NE(result.reason.find("missing"), std::string::npos) << result.reason;
  EXPECT_TRUE(folder.Names().empty());
}

TEST(ProfileFileFile, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  TempFolder folder;
  const fs::path target = folder / "a.ini";
  // A file cannot be renamed over a folder that has something in it, so the save gets past writing
  // and fails at its last step.
  fs::create_directory(target);
  WriteText(target / "inside", "x");
  const SaveResult result = Parsed("[S]\nK=1\n").Save(target);
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.ini"}));
  EXPECT_EQ(ReadText(target / "inside"), "x");
}

// Windows has no file size limit to make a write fail part way.
#ifndef _WIN32
TEST(ProfileFileFile, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  TempFolder folder;
  const fs::path path = folder / "a.ini";
  const std::string old = "[S]\nK=old\n";
  WriteText(path, old);
  ProfileFile profile = Parsed(old);
  profile.Set("S", "K", std::string(64 * 1024, 'x'));

  // The file size limit makes the system refuse the write after its first kilobyte.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The soft limit may not exceed the hard one, so a hard limit under 1024 would make the
  // setrlimit call below fail.
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 1024) GTEST_SKIP() << "file size limit already below 1 KiB";
  // By default SIGXFSZ ends the process; once ignored, the write returns an error that Save can
  // report.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  // Copying keeps the hard limit, which an ordinary process could not raise again after lowering
  // it.
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const SaveResult result = profile.Save(path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Limit and handler belong to the whole process, so both are put back before the checks, whose
  // output may itself go to a file. The limit goes first, while the signal is still ignored.
  std::signal(SIGXFSZ, handler);

  EXPECT_FALSE(result);
  EXPECT_NE(result.reason.find("cannot write"), std::string::npos) << result.reason;
  // The old text survives only if the new one is not written straight into the target.
  EXPECT_EQ(ReadText(path), old);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.ini"}));
}
#endif

}  // namespace
}  // namespace zelbo
