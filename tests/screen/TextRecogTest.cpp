/*
 * Tests the reading of text from a window's pixels: the letter table, the run streams made from
 * glyphs, their scoring, number parsing, image signatures, the debug log and the reader that joins
 * them. The plain functions get small hand-made inputs first; the fixture then draws table records
 * into a simulated window, takes a snapshot and reads the text back. A run stream lists background
 * and ink lengths by turns, with 0 ending a row and a negative value ending the stream. Since the
 * pictures come largely from the table's own records, an unchanged record must score 100, and a
 * cut or altered one gives a known lower score.
 */
#include "screen/TextRecog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


#include "platform/BitmapResources.h"
#include "platform/sim/SimDesktop.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempFolder.h"

namespace zelbo {
namespace {

namespace fs = std::filesystem;
using test::Picture;

constexpr Colour Ink = Rgb(255, 255, 255);
constexpr Colour Paper = Rgb(0, 0, 0);

// Looked up on first use and kept for the whole run, so references into its records stay valid in
// the tests that hold them.
const LetterSection& Section() {
  static const LetterSection section = FindLetterSection(LetterTable(), DefaultLetterSection);
  return section;
}

// Table rows carry no end mark, while an encoded glyph ends with -1; adding it makes the two
// comparable.
std::vector<std::int32_t> Stream(std::span<const std::int32_t> rows) {
  std::vector<std::int32_t> stream(rows.begin(), rows.end());
  stream.push_back(-1);
  return stream;
}

// Draws a run stream as it reads: in every row the runs alternate, background first.
Picture Render(std::span<const std::int32_t> runs, Colour ink = Ink, Colour paper = Paper) {
  // The width is taken from the first row alone, so the rows must be equally wide, which the table
  // test checks. For {1, 1, 1, 0, 3, 0, -1} this gives 3 by 2.
  int width = 0, height = 0;
  for (std::size_t i = 0; i < runs.size() && runs[i] >= 0; ++i) {
    if (runs[i] == 0) ++height;
    else if (height == 0) width += runs[i];
  }
  Picture p = Picture::Filled(width, height, paper);
  int x = 0, y = 0, index = 0;
  for (std::size_t i = 0; i < runs.size() && runs[i] >= 0; ++i) {
    if (runs[i] == 0) {
      x = index = 0;
      ++y;
      continue;
    }
    // Odd positions within a row are ink: in 1, 2, 1 only columns 1 and 2 are painted. A 0 resets
    // the position, so the next row starts on background again.
    for (int k = 0; k < runs[i]; ++k, ++x)
      if (index % 2 == 1) p.Set(x, y, ink);
    ++index;
  }
  return p;
}

// Takes record numbers from 1, as GlyphMatch reports them, hence the step down to the index.
Picture Record(int number, Colour ink = Ink, Colour paper = Paper) {
  return Render(Section().records[std::size_t(number - 1)].rows, ink, paper);
}

// Cuts the picture rather than blanking its lower part, so the template has rows that the glyph
// lacks. The rows asked for must not exceed the picture's height.
Picture TopRows(const Picture& p, int rows) {
  Picture top = Picture::Filled(p.width, rows, 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < p.width; ++x) top.Set(x, y, p.At(x, y));
  return top;
}

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Hex(std::uint32_t value) {
  std::ostringstream out;
  out << std::hex << value;
  return out.str();
}

// Pins the table's shape, because later tests name records by number and rely on their order,
// characters and sizes.
TEST(LetterTableTest, HoldsTheFiftyTwoRecordsOfOneSection) {
  const auto table = LetterTable();
  ASSERT_EQ(table.size(), 2688u);
  EXPECT_EQ(table[0], 2001);
  EXPECT_EQ(table[1], 65);
  EXPECT_EQ(table[2], 0);
  EXPECT_EQ(table.back(), 2000);

  const LetterSection& section = Section();
  EXPECT_EQ(section.threshold, 65);
  ASSERT_EQ(section.records.size(), 52u);
  std::string characters;
  for (const LetterRecord& r : section.records) characters += r.Character();
  EXPECT_EQ(characters, "710538624951126357198047591638046427011298943tokensx");

  // Expected sizes in record order. The widths include the blank columns at both sides of the ink.
  const Size sizes[52] = {
      {9, 13}, {6, 12}, {8, 13}, {9, 13}, {8, 13}, {8, 13}, {8, 13}, {9, 13}, {10, 13}, {8, 13}, {9, 13},
      {7, 13}, {7, 13}, {10, 13}, {10, 13}, {10, 13}, {10, 13}, {10, 13}, {7, 13}, {10, 13}, {10, 13}, {10, 13},
      {10, 13}, {7, 9}, {7, 9}, {7, 9}, {6, 9}, {7, 9}, {7, 9}, {7, 9}, {7, 9}, {8, 9}, {7, 9}, {7, 9},
      {7, 9}, {8, 10}, {8, 10}, {6, 10}, {6, 10}, {8, 10}, {8, 10}, {8, 10}, {8, 10}, {8, 10}, {8, 10},
      {8, 9}, {10, 9}, {9, 9}, {8, 9}, {9, 9}, {9, 9}, {4, 9}};
  for (std::size_t i = 0; i < 52; ++i) {
    int rows = 0, width = 0, runs = 0;
    for (std::int32_t v : section.records[i].rows) {
      if (v != 0) {
        width += v;
        ++runs;
        continue;
      }
      // An odd number of runs that starts with background also ends with it. As a run cannot be 0,
      // which would end the row, a record has at least one blank column on either side, so records
      // drawn edge to edge stay separate.
      EXPECT_EQ(runs % 2, 1) << "record " << i + 1 << " row " << rows << " must end on background";
      EXPECT_EQ(width, sizes[i].width) << "record " << i + 1 << " row " << rows;
      ++rows;
      width = runs = 0;
    }
    EXPECT_EQ(rows, sizes[i].height) << "record " << i + 1;
  }
}

TEST(LetterTableTest, CodesStandForDigitsOrTheirCharacter) {
  // Digits 1 to 9 are their negated value and other characters their negated character code, so
  // -116 is 't'. Digit 0 has a code of its own, since negating it gives 0, the mark that ends a
  // row.
  EXPECT_EQ(DecodeLetterCode(-9999), '0');
  EXPECT_EQ(DecodeLetterCode(-1), '1');
  EXPECT_EQ(DecodeLetterCode(-9), '9');
  EXPECT_EQ(DecodeLetterCode(-116), 't');
  EXPECT_TRUE(FindLetterSection(LetterTable(), 1234).records.empty());
}

TEST(GlyphRunStream, EncodesRowsFromTheTopWithExactBackground) {
  Picture p = Picture::Filled(3, 2, Paper);
  p.Set(1, 0, Rgb(1, 0, 0));  // anything but the exact background is ink
  // The top row has one background, one ink and one background pixel; the blank second row is a
  // single run of 3. The 32-bit bitmap must give the same stream, while a colour table or a null
  // bitmap gives none.
  EXPECT_EQ(GlyphRunStream(p.ToBitmap(), Paper), (std::vector<std::int32_t>{1, 1, 1, 0, 3, 0, -1}));
  EXPECT_EQ(GlyphRunStream(p.ToBitmap(32), Paper), (std::vector<std::int32_t>{1, 1, 1, 0, 3, 0, -1}));
  EXPECT_FALSE(GlyphRunStream(p.ToBitmap(8), Paper).has_value());
  EXPECT_FALSE(GlyphRunStream(PlatformBitmap(), Paper).has_value());
}

TEST(ScoreGlyph, SharedInkOverTheLargerInkTruncated) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> glyph, templ;
    int score;
  };
  // The first case depends on floating point: 29 / 100 * 100 comes out just below 29 and is cut to
  // 28, where whole-number arithmetic would give 29. In the case with several intervals the glyph
  // inks columns 1, 2, 4 and 5 and the template 2 to 4; they share columns 2 and 4, so the score
  // is 2 of 4, or 50.
  const Case cases[] = {
      {"29 of 100 truncates to 28", {1, 100, 1, 0, -1}, {1, 29, 72, 0}, 28},
      {"13 of 20", {1, 20, 1, 0, -1}, {1, 13, 8, 0}, 65},
      {"columns past the template's width count to the glyph", {1, 1, 2, 3, 0, -1}, {1, 1, 1, 0}, 25},
      {"rows the template lacks count to the glyph", {1, 1, 1, 0, 1, 1, 1, 0, -1}, {1, 1, 1, 0}, 50},
      {"rows the glyph lacks count to the template", {1, 1, 1, 0, -1}, {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0}, 33},
      {"several intervals per row", {1, 2, 1, 2, 1, 0, -1}, {2, 3, 2, 0}, 50},
      {"no ink on either side", {3, 0, -1}, {3, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreGlyph(c.glyph, c.templ), c.score) << c.what;
}

TEST(ParseNumber, KeepsDigitsAndTheLeadingMinus) {
  struct Case {
    std::string_view text;
    std::int32_t value;
  };
  // A minus counts only as the very first character, so "x-5" is 5, and a decimal point is
  // dropped, so "1.2" is 12. Text without digits gives 0. Values too large stop at INT_MAX, or at
  // -INT_MAX rather than INT_MIN on the negative side.
  for (Case c : {Case{"-120", -120}, {"1.2", 12}, {"1.5", 15}, {"", 0}, {"-", 0}, {"x-5", 5}, {"..", 0},
                 {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"99999999999", INT_MAX},
                 {"-99999999999", -INT_MAX}})
    EXPECT_EQ(TextRecog::ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ImageSignature, InvertedCrcStepsOverTheRowsFromTheTop) {
  std::uint32_t s = 0;
  // The channels are given backwards so that the pixel's bytes, in blue, green, red order, spell
  // "abc".
  Picture abc = Picture::Filled(1, 1, Rgb('c', 'b', 'a'));
  ASSERT_TRUE(TextRecog::ImageSignature(abc.ToBitmap(), s));
  EXPECT_EQ(s, 0xA6FFBCB0u);

  // Two rows of one pixel: the top row first and no row padding.
  Picture tall = Picture::Filled(1, 2, Rgb('c', 'b', 'a'));
  tall.Set(0, 1, Rgb('f', 'e', 'd'));
  ASSERT_TRUE(TextRecog::ImageSignature(tall.ToBitmap(), s));
  EXPECT_EQ(s, 0x3F8DCA71u);
  // The same pixels at 32 bits must give the same signature, so the fourth byte of a pixel does
  // not count.
  ASSERT_TRUE(TextRecog::ImageSignature(tall.ToBitmap(32), s));
  EXPECT_EQ(s, 0x3F8DCA71u);

  // Cleared first to show that the call itself writes the start value. A colour table and a null
  // bitmap both leave 0xFFFFFFFF, so only the returned flag tells them apart.
  s = 0;
  EXPECT_TRUE(TextRecog::ImageSignature(tall.ToBitmap(8), s)) << "a colour table keeps the start value";
  EXPECT_EQ(s, 0xFFFFFFFFu);
  s = 0;
  EXPECT_FALSE(TextRecog::ImageSignature(PlatformBitmap(), s));
  EXPECT_EQ(s, 0xFFFFFFFFu);
}

using test::TempFolder;

TEST(DebugLogTest, FirstWriteStartsTheFileAfreshThenLinesAreAppended) {
  TempFolder folder;
  const fs::path path = folder.Path() / DebugLogFileName;
  // The temporary stream closes at the end of the statement, so the old line is on disk before the
  // log first writes.
  std::ofstream(path) << "left by the last run\n";
  DebugLog log(path);
  log.WriteDebugLog("one");
  log.WriteDebugLog("two");
  EXPECT_EQ(Lines(path), (std::vector<std::string>{"one", "two"}));

  DebugLog nowhere(folder.Path() / "missing" / DebugLogFileName);
  nowhere.WriteDebugLog("lost");  // must not throw or create anything
  EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

// A game window on a simulated desktop, and a recogniser reading its snapshot, with
// the program's folder in a temporary place.
class TextRecogTest : public ::testing::Test {
 protected:
  // Learned glyphs are saved under "unknown", and a missing folder is not created for them, so it
  // has to exist before any test learns.
  TextRecogTest() {
    fs::create_directories(folder.Path() / "unknown");
    window = desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Game", .rect = {200, 100, 900, 600},
                                .fill = Rgb(40, 20, 60)});
    recog.SetTarget(window, 0, 0, DefaultLetterSection);
  }

  // Draws into the game window and takes the snapshot that readings work on.
  void Show(const Picture& p, int x, int y) {
    desktop.Pixels(window).Draw(p.ToBitmap(), x, y);
    reader.TakeSnapshot(window);
  }
  // Reads with a tolerance of 25 around white. The window's own fill is far from white and
  // therefore becomes background, although it is not black.
  std::string Read(int left, int top, int right, int bottom, bool learn = false, int advance = 1) {
    return recog.ReadText(left, top, right, bottom, Ink, Paper, learn, 25, advance, true);
  }
  // The match starts out empty, so record 0 with score 0 means that no template shared any ink
  // with the glyph.
  GlyphMatch Recognise(const Picture& glyph, bool learn, char& read) const {
    GlyphMatch best;
    read = recog.RecogniseGlyph(glyph.ToBitmap(), Paper, learn, &best);
    return best;
  }
  // Scores are indexed from 0, so scores[30] belongs to record 31. The glyph must yield a run
  // stream, as the result is used without a check.
  std::vector<int> Scores(const Picture& glyph) const {
    const auto runs = GlyphRunStream(glyph.ToBitmap(), Paper);
    std::vector<int> scores;
    for (const LetterRecord& r : Section().records) scores.push_back(ScoreGlyph(*runs, r.rows));
    return scores;
  }
  fs::path LogPath() const { return folder.Path() / DebugLogFileName; }

  // Members are built in the order they are declared, and the recogniser is built from the reader,
  // the log and the folder, so it has to come after them.
  TempFolder folder;
  SimDesktop desktop;
  ScreenReader reader{desktop};
  DebugLog log{folder.Path() / DebugLogFileName};
  TextRecog recog{reader, log, folder.Path()};
  WindowHandle window = NoWindow;
};

// Two records with the same rows would give the same answer for both numbers and fail here, so
// this also proves that the shapes in the section are distinct.
TEST_F(TextRecogTest, EveryRecordDrawnReadsBackAsItself) {
  for (int n = 1; n <= 52; ++n) {
    const LetterRecord& record = Section().records[std::size_t(n - 1)];
    const Picture glyph = Record(n);
    EXPECT_EQ(GlyphRunStream(glyph.ToBitmap(), Paper), Stream(record.rows)) << "record " << n;
    char read = 0;
    const GlyphMatch best = Recognise(glyph, false, read);
    EXPECT_EQ(read, record.Character()) << "record " << n;
    EXPECT_EQ(best.record, n);
    EXPECT_EQ(best.score, 100) << "record " << n;
  }
}

TEST_F(TextRecogTest, NearMissesScoreAgainstTheirNeighbours) {
  Picture zero = Record(31);
  zero.Set(3, 0, Paper);  // the middle of the top bar
  std::vector<int> scores = Scores(zero);
  EXPECT_EQ(scores[30], 95);
  EXPECT_EQ(scores[25], 80) << "record 26, a 9";
  // Removing the winner's score leaves the runner-up as the maximum: the damaged 0 keeps a lead of
  // 95 to 80.
  scores[30] = 0;
  EXPECT_EQ(*std::max_element(scores.begin(), scores.end()), 80);
  char read = 0;
  EXPECT_EQ(Recognise(zero, false, read).record, 31);
  EXPECT_EQ(read, '0');

  // Records 2 and 39 are also 1s, with 83 and 93. The best score wins, not the first record to
  // reach the threshold.
  scores = Scores(Record(27));
  EXPECT_EQ(scores[26], 100);
  EXPECT_EQ(scores[38], 93);
  EXPECT_EQ(scores[1], 83);
  EXPECT_EQ(Recognise(Record(27), false, read).record, 27) << "the taller 1s come first but score less";
  EXPECT_EQ(read, '1');
}

TEST_F(TextRecogTest, ThresholdIs65AndLearningDemandsAnExactMatch) {
  Picture eight = Record(21);
  eight.Set(2, 0, Ink);  // 66 of 67 ink pixels: no glyph of this table can score 99
  struct Case {
    const char* what;
    Picture glyph;
    bool learn;
    char read;
    int record, score;
  };
  // The first two cases sit on either side of the threshold: 65 is still accepted and 64 is not.
  // The extra pixel gives 66 / 67, or 98.5, cut to 98, which is enough for reading but not for
  // learning. A rejected glyph reads as a dot yet still reports its nearest record.
  const Case cases[] = {
      {"the top six rows of a 0", TopRows(Record(31), 6), false, '0', 31, 65},
      {"the top four rows of a 7", TopRows(Record(24), 4), false, '.', 24, 64},
      {"an 8 with one pixel more", eight, false, '8', 21, 98},
      {"the same 8 while learning", eight, true, '.', 21, 98},
      {"an exact 0 while learning", Record(31), true, '0', 31, 100},
      {"no ink", Picture::Filled(7, 9, Paper), false, '.', 0, 0},
  };
  for (const Case& c : cases) {
    char read = 0;
    const GlyphMatch best = Recognise(c.glyph, c.learn, read);
    EXPECT_EQ(read, c.read) << c.what;
    EXPECT_EQ(best.record, c.record) << c.what;
    EXPECT_EQ(best.score, c.score) << c.what;
  }
}

TEST_F(TextRecogTest, GlyphsWithoutRunsOrTemplatesReadAsDots) {
  EXPECT_EQ(recog.RecogniseGlyph(Record(31).ToBitmap(), Paper, false), '0');
  EXPECT_EQ(recog.RecogniseGlyph(Record(31).ToBitmap(8), Paper, false), '.') << "a colour table";
  char read = 0;
  // An unknown section number leaves no templates to compare with, so even a perfect 0 finds no
  // match.
  recog.SetTarget(window, 0, 0, 1234);
  EXPECT_EQ(Recognise(Record(31), false, read).record, 0);
  EXPECT_EQ(read, '.') << "a section the table does not have";
}

TEST_F(TextRecogTest, ReadsTheNumberWhereTheGameShowsIt) {
  const int gx = 150, gy = 40;
  // The channels of this ink are 20, 10 and 5 below white, within the tolerance of 25. The grey 0
  // drawn afterwards is 55 below and must vanish from the reading.
  const Colour ink = Rgb(235, 245, 250), paper = Rgb(40, 20, 60);
  int x = gx - 80;
  for (int n : {27, 25, 31, 31}) {
    const Picture glyph = Record(n, ink, paper);
    Show(glyph, x, gy + 105);
    x += glyph.width;
  }
  Show(Record(31, Rgb(200, 200, 200), paper), x + 5, gy + 105);  // too far from white to be ink

  recog.SetTarget(window, gx, gy, DefaultLetterSection);
  const std::string text = recog.ReadText(gx - 89, gy + 102, gx + 13, gy + 117, Ink, Paper, false, 25, 1, true);
  EXPECT_EQ(text, "1500");
  EXPECT_EQ(TextRecog::ParseNumber(text), 1500);
  EXPECT_EQ(recog.GameX(), gx);
  EXPECT_EQ(recog.GameY(), gy);
}

TEST_F(TextRecogTest, AdvanceSetsWhereTheNextGlyphIsLookedFor) {
  Show(Record(27), 20, 10);
  Show(Record(31), 25, 10);  // shares the blank column that ends the 1
  struct Case {
    int advance;
    const char* text;
  };
  // The 1 covers columns 20 to 25 and the 0 covers 25 to 31, so column 25 is the only blank
  // between them. Advances 0 and 1 still find it; 2 passes it, and without a blank column before
  // its ink the 0 is skipped.
  for (Case c : {Case{0, "10"}, {1, "10"}, {2, "1"}})
    EXPECT_EQ(Read(15, 8, 40, 20, false, c.advance), c.text) << "advance " << c.advance;
}

TEST_F(TextRecogTest, GlyphsTouchingTheEdgesAreNotRead) {
  Show(Record(27), 50, 10);  // its ink starts at column 51, the rectangle's first
  Show(Record(31), 60, 10);
  Show(Record(25), 70, 10);  // its ink ends at column 75, the rectangle's last
  // A glyph needs a blank column inside the rectangle on both sides. The 1 lacks the left one and
  // the 5 the right one, so only the 0 is read.
  EXPECT_EQ(Read(51, 8, 75, 20), "0");

  PlatformBitmap capture, picture;
  ASSERT_TRUE(reader.CaptureRegion(window, 51, 8, 75, 20, capture, false));
  BinariseBitmap(capture, Ink, Paper, picture, 25);
  // Results are columns counted from the rectangle's left edge: the 0 drawn at 60 has its blank
  // column at 60 - 51 = 9, its ink from 10 and its closing blank column at 66 - 51 = 15. A result
  // of -1 means that the glyph does not end, or that no further one starts.
  EXPECT_EQ(TextRecog::NextLetterStart(picture, 51, 8, 75, 20, 0, Ink), 9) << "the blank column before the 0";
  EXPECT_EQ(TextRecog::LetterEnd(picture, 51, 8, 75, 20, 10, Ink), 15);
  EXPECT_EQ(TextRecog::NextLetterStart(picture, 51, 8, 75, 20, 15, Ink), 19);
  EXPECT_EQ(TextRecog::LetterEnd(picture, 51, 8, 75, 20, 20, Ink), -1);
  EXPECT_EQ(TextRecog::NextLetterStart(picture, 51, 8, 75, 20, 20, Ink), -1);

  // Ink only in the last row, which trimming does not look at, reads "." unlearned.
  desktop.Pixels(window).SetPixel(68, 20, Ink);
  reader.TakeSnapshot(window);
  // The count is compared around the reading because the stray pixel is read with learning on but
  // must not be stored.
  const int learned = recog.LearnedCount();
  EXPECT_EQ(Read(51, 8, 75, 20, true), "0.");
  EXPECT_EQ(recog.LearnedCount(), learned);
  EXPECT_EQ(Read(51, 0, 75, 8), "") << "no ink at all";
}

TEST_F(TextRecogTest, LearnsEachUnknownGlyphOnceAndLogsItAsATableRecord) {
  Picture zero = Record(31);
  zero.Set(3, 0, Paper);
  Picture eight = Record(21);
  eight.Set(2, 0, Ink);
  Show(zero, 10, 5);
  Show(zero, 20, 5);
  Show(eight, 30, 5);

  const int before = recog.LearnedCount();
  const std::size_t signatures = recog.LearnedSignatures().size();
  // The damaged 0 appears twice but has one signature, so three dots add only two glyphs. Neither
  // shape scores the 99 that learning asks for, yet both pass the ordinary threshold, hence "008"
  // below.
  EXPECT_EQ(Read(8, 3, 45, 20, true), "...");
  EXPECT_EQ(recog.LearnedCount(), before + 2);
  ASSERT_EQ(recog.LearnedSignatures().size(), signatures + 2);
  EXPECT_EQ(Read(8, 3, 45, 20, true), "...") << "read again: nothing new";
  EXPECT_EQ(recog.LearnedCount(), before + 2);
  EXPECT_EQ(Read(8, 3, 45, 20, false), "008");

  // File numbers continue from the count found at the start, so the checks use before + 1 and
  // before + 2 rather than fixed names.
  const auto file = [&](int n) { return fs::path(recog.UnknownGlyphPrefix() + std::to_string(n) + ".bmp"); };
  EXPECT_EQ(file(1), folder.Path() / "unknown" / "new_lett_1.bmp");
  ASSERT_TRUE(fs::exists(file(before + 1)));
  ASSERT_TRUE(fs::exists(file(before + 2)));
  EXPECT_FALSE(fs::exists(file(before + 3)));

  std::ifstream in(file(before + 2), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const PlatformBitmap saved = DecodeBmp(bytes);
  // The saved picture has exactly the size of the drawn one: blank rows above and below are
  // trimmed off, while one blank column stays on each side, as in a table record.
  ASSERT_EQ(BitmapSize(saved), (Size{eight.width, eight.height}));
  for (int y = 0; y < eight.height; ++y)
    for (int x = 0; x < eight.width; ++x) ASSERT_EQ(saved.GetPixel(x, y), eight.At(x, y)) << x << "," << y;

  std::vector<std::string> expected;
  for (const auto& [glyph, n] : {std::pair{zero, before + 1}, std::pair{eight, before + 2}}) {
    std::uint32_t s = 0;
    ASSERT_TRUE(TextRecog::ImageSignature(glyph.ToBitmap(), s));
    EXPECT_EQ(recog.LearnedSignatures()[signatures + std::size_t(n - before - 1)], s);
    const auto runs = GlyphRunStream(glyph.ToBitmap(), Paper);
    ASSERT_TRUE(runs.has_value());
    std::string entry;
    // A comma goes before every value, the first included, so a logged entry starts with one.
    for (std::int32_t v : *runs) entry += "," + std::to_string(v);
    expected.push_back("case 0x" + Hex(s) + ": return 'new lett " + std::to_string(n) + "' ; " + entry);
  }
  EXPECT_EQ(Lines(LogPath()), expected);
}

TEST_F(TextRecogTest, AGlyphThatCannotBeSavedIsStillLogged) {
  Picture dot = Picture::Filled(3, 2, Paper);
  dot.Set(1, 0, Ink);
  std::uint32_t s = 0;
  ASSERT_TRUE(TextRecog::ImageSignature(dot.ToBitmap(), s));
  const int n = recog.LearnedCount() + 1;

  const std::string prefix = (folder.Path() / "missing" / "new_lett_").string();
  // Calls the learning step directly with a folder that does not exist, so saving fails while
  // counting and logging must still happen.
  recog.LearnGlyph(dot.ToBitmap(), Paper, prefix);
  EXPECT_EQ(recog.LearnedCount(), n) << "the number is used even though the file is not written";
  EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
  EXPECT_EQ(Lines(LogPath()),
            (std::vector<std::string>{"case 0x" + Hex(s) + ": return 'new lett " + std::to_string(n) +
                                      "' ; ,1,1,1,0,3,0,-1"}));
}

}  // namespace
}  // namespace zelbo
