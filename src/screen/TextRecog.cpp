/*
 * Turns a rectangle of a window's snapshot into characters. ReadText captures the rectangle,
 * reduces it to two colours and walks it from left to right, NextLetterStart and LetterEnd marking
 * off one glyph at a time. RecogniseGlyph encodes each crop as runs and scores it through a pair
 * of InkReaders against the records of the current section. With learning on, unmatched crops go
 * to LearnGlyph, whose memory of signatures lasts as long as the object, across readings and
 * targets.
 */
#include "screen/TextRecog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <sstream>
#include <utility>

#include "screen/CxImage.h"
#include "screen/Saturating.h"

namespace zelbo {
namespace {

// Each entry is its index after eight shift steps, so the checksum takes a whole byte at a time.
// Index 128 is shifted seven times to 1, and the eighth step leaves 0xEDB88320.
constexpr std::array<std::uint32_t, 256> CrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

// Steps through the ink intervals of a run stream one row at a time.
class InkReader {
 public:
  explicit InkReader(std::span<const std::int32_t> runs) : runs_(runs) {}

  // Whether another row starts here; the stream ends at its first negative value.
  [[nodiscard]] bool HasRow() const { return at_ < runs_.size() && runs_[at_] >= 0; }

  // The row's next ink interval [from, to), its width added to Ink(). False at the end
  // of the row, and the reader then stands at the start of the next one.
  bool Next(std::int64_t& from, std::int64_t& to) {
    // Background runs only move the column on; an ink run ends the call. A row stored as 2, 3, 1,
    // 0 gives [2, 5), and the next call passes the 1, steps over the 0 and returns false.
    while (at_ < runs_.size() && runs_[at_] > 0) {
      const std::int64_t length = runs_[at_++];
      const bool ink = inkNext_;
      inkNext_ = !inkNext_;
      from = column_;
      column_ += length;
      if (ink) {
        to = column_;
        ink_ += length;
        return true;
      }
    }
    if (at_ < runs_.size() && runs_[at_] == 0) ++at_;
    column_ = 0;
    inkNext_ = false;
    return false;
  }

  [[nodiscard]] std::int64_t Ink() const { return ink_; }

 private:
  std::span<const std::int32_t> runs_;
  std::size_t at_ = 0;
  std::int64_t column_ = 0;
  bool inkNext_ = false;
  std::int64_t ink_ = 0;
};

bool ColumnInked(const PlatformBitmap& picture, int x, int lastRow, Colour textColour) {
  for (int y = 0; y <= lastRow; ++y)
    if (picture.GetPixel(x, y) == textColour) return true;
  return false;
}

}  // namespace

std::optional<std::vector<std::int32_t>> GlyphRunStream(const PlatformBitmap& glyph, Colour background) {
  CxImage image;
  if (!image.CreateFromPlatformBitmap(glyph) || image.IsPaletted()) return std::nullopt;
  const std::uint8_t blue = BlueOf(background), green = GreenOf(background), red = RedOf(background);
  const int width = image.Width(), height = image.Height();
  std::vector<std::int32_t> runs;
  for (int row = 0; row < height; ++row) {
    // Rows are stored from the bottom up, so the top row is the last one in memory.
    const std::uint8_t* p = image.PixelRows() + std::size_t(height - 1 - row) * image.RowStride();
    bool runIsBackground = false;
    std::int32_t length = 0;
    for (int x = 0; x < width; ++x, p += 3) {
      const bool isBackground = p[0] == blue && p[1] == green && p[2] == red;
      // The length test keeps the first pixel from closing a run that never began. In a row five
      // wide, ink in columns 1 to 3 gives 1, 3, 1, 0, and a blank row gives 5, 0.
      if (length > 0 && isBackground != runIsBackground) {
        runs.push_back(length);
        length = 0;
      }
      runIsBackground = isBackground;
      ++length;
    }
    runs.push_back(length);
    runs.push_back(0);
  }
  runs.push_back(-1);
  return runs;
}

int ScoreGlyph(std::span<const std::int32_t> glyphRuns, std::span<const std::int32_t> templateRuns) {
  InkReader glyph(glyphRuns), templ(templateRuns);
  std::int64_t both = 0;
  std::int64_t gFrom = 0, gTo = 0, tFrom = 0, tTo = 0;
  while (glyph.HasRow() || templ.HasRow()) {
    // A row the other side lacks still counts to its own side's ink.
    bool gMore = glyph.HasRow() && glyph.Next(gFrom, gTo);
    bool tMore = templ.HasRow() && templ.Next(tFrom, tTo);
    // The interval that ends first can meet nothing further on the other side, so it is the one
    // replaced: [1, 4) and [2, 6) share 2 columns, then the glyph moves on. Both rows must still
    // be read to their ends, or ink would go uncounted and the readers would fall out of step.
    while (gMore && tMore) {
      both += std::max<std::int64_t>(0, std::min(gTo, tTo) - std::max(gFrom, tFrom));
      if (gTo < tTo) gMore = glyph.Next(gFrom, gTo);
      else tMore = templ.Next(tFrom, tTo);
    }
    while (gMore) gMore = glyph.Next(gFrom, gTo);
    while (tMore) tMore = templ.Next(tFrom, tTo);
  }
  // The larger total keeps a small glyph lying wholly inside a bigger template from scoring 100: 8
  // shared of 8 and 10 gives 80.
  const std::int64_t denominator = std::max(glyph.Ink(), templ.Ink());
  if (denominator == 0) return 0;
  // Division first, then truncation, so 29 of 100 is 28.
  return int(double(both) / double(denominator) * 100.0);
}

TextRecog::TextRecog(ScreenReader& reader, DebugLog& log, std::filesystem::path programFolder)
    : reader_(reader), log_(log), programFolder_(std::move(programFolder)) {}

void TextRecog::SetTarget(WindowHandle window, int gameX, int gameY, std::int32_t section) {
  window_ = window;
  gameX_ = gameX;
  gameY_ = gameY;
  section_ = section;
}

std::string TextRecog::UnknownGlyphPrefix() const {
  return (programFolder_ / "unknown" / "new_lett_").string();
}

std::string TextRecog::ReadText(int left, int top, int right, int bottom, Colour textColour,
                                Colour backgroundColour, bool learn, int tolerance, int advance, bool trim) {
  const std::string prefix = UnknownGlyphPrefix();
  PlatformBitmap picture;
  {
    PlatformBitmap capture;
    reader_.CaptureRegion(window_, left, top, right, bottom, capture, false);
    BinariseBitmap(capture, textColour, backgroundColour, picture, tolerance);
  }
  std::string text;
  if (picture.IsNull()) return text;

  const int lastRow = bottom - top;
  int x = 0;
  // With ink in columns 5 to 7, start is 4 and end is 8. An advance of 1 resumes at 8, so one
  // blank column can close a glyph and open the next; an advance of 2 resumes at 9 and passes over
  // a glyph already inked there.
  for (;;) {
    const int start = NextLetterStart(picture, left, top, right, bottom, x, textColour);
    if (start == -1) break;
    const int end = LetterEnd(picture, left, top, right, bottom, start + 1, textColour);
    // Ink that runs to the last column has no closing blank and is not read, so the rectangle
    // needs a blank column after its last glyph.
    if (end == -1) break;

    int firstRow = 0, finalRow = lastRow;
    bool inked = true;
    if (trim) {
      // The picture's last row is left out of the search, so ink only there leaves
      // nothing to crop: such a glyph reads "." and is not learned.
      Point first, last;
      inked = reader_.FindColourPixel(picture, textColour, first, start, 0, end, lastRow, ColourPixelFirst,
                                      ColourPixelForward, false) &&
              reader_.FindColourPixel(picture, textColour, last, start, 0, end, lastRow, ColourPixelFirst,
                                      ColourPixelBackward, false);
      firstRow = first.y;
      finalRow = last.y;
    }
    char c = '.';
    if (inked) {
      PlatformBitmap glyph;
      // Both bounding blank columns go into the crop, which gives each row the leading background
      // run that InkReader counts on.
      CropBitmap(picture, start, firstRow, end, finalRow, glyph);
      c = RecogniseGlyph(glyph, backgroundColour, learn);
      if (c == '.' && learn) LearnGlyph(glyph, backgroundColour, prefix);
    }
    text += c;
    // A negative advance must not bring the search back to where it started.
    x = std::max(end + advance - 1, x + 1);
  }
  return text;
}

int TextRecog::NextLetterStart(const PlatformBitmap& picture, int left, int top, int right, int bottom,
                               int startColumn, Colour textColour) {
  const int lastColumn = right - left, lastRow = bottom - top;
  int x = startColumn;
  while (x <= lastColumn && ColumnInked(picture, x, lastRow, textColour)) ++x;
  // Here x is a blank column or past the end, so a hit lies further right and x - 1 is never below
  // startColumn.
  for (; x <= lastColumn; ++x)
    if (ColumnInked(picture, x, lastRow, textColour)) return x - 1;
  return -1;
}

int TextRecog::LetterEnd(const PlatformBitmap& picture, int left, int top, int right, int bottom, int startColumn,
                         Colour textColour) {
  const int lastColumn = right - left, lastRow = bottom - top;
  for (int x = startColumn; x <= lastColumn; ++x)
    if (!ColumnInked(picture, x, lastRow, textColour)) return x;
  return -1;
}

char TextRecog::RecogniseGlyph(const PlatformBitmap& glyph, Colour background, bool learn, GlyphMatch* best) const {
  GlyphMatch top;
  char result = '.';
  if (const auto runs = GlyphRunStream(glyph, background)) {
    const LetterSection section = FindLetterSection(LetterTable(), section_);
    const int threshold = learn ? 100 : section.threshold;
    int accepted = 0;
    // Two maxima are kept, since the best score may still miss the threshold. With a threshold of
    // 80, scores 75 and 60 leave top at record 1 and the result at "."; a third score of 85 would
    // take both.
    for (std::size_t i = 0; i < section.records.size(); ++i) {
      const int score = ScoreGlyph(*runs, section.records[i].rows);
      if (score > top.score) top = {int(i) + 1, score};
      // Ties keep the earlier record, and a score of 0 never wins.
      if (score >= threshold && score > accepted) {
        accepted = score;
        result = section.records[i].Character();
      }
    }
  }
  if (best) *best = top;
  return result;
}

void TextRecog::LearnGlyph(const PlatformBitmap& glyph, Colour background, const std::string& prefix) {
  LearningState& state = learning_;
  // The number is taken before the duplicate check and given back for a known glyph, so learned
  // glyphs are numbered without gaps.
  ++state.count;
  const std::string name = prefix + std::to_string(state.count) + ".bmp";
  std::uint32_t signature = 0;
  ImageSignature(glyph, signature);
  if (std::find(state.signatures.begin(), state.signatures.end(), signature) != state.signatures.end()) {
    --state.count;
    return;
  }
  state.signatures.push_back(signature);
  SaveBitmapAsBmp(glyph, name);  // a missing folder only loses the picture

  // The runs, comma-separated, are a table record once -1 is replaced by the code.
  // A glyph with a colour table has no runs, so its line ends after the ";".
  std::ostringstream line;
  // Decimal is restored after the signature, or a run of 10 would be logged as "a".
  line << "case 0x" << std::hex << signature << std::dec << ": return 'new lett " << state.count << "' ; ";
  if (const auto runs = GlyphRunStream(glyph, background))
    for (std::int32_t run : *runs) line << ',' << run;
  log_.WriteDebugLog(line.str());
}

// Skipping all but digits makes "-1,250" -1250 and "1.5" 15; a text without digits gives 0. The
// sign is applied last, to a value from 0 to INT_MAX, so negating it cannot overflow.
std::int32_t TextRecog::ParseNumber(std::string_view text) {
  std::int32_t value = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') value = AppendDigit(value, c - '0');
  return !text.empty() && text.front() == '-' ? -value : value;
}

bool TextRecog::ImageSignature(const PlatformBitmap& bitmap, std::uint32_t& signature) {
  signature = 0xFFFFFFFFu;
  CxImage image;
  if (!image.CreateFromPlatformBitmap(bitmap)) return false;
  if (image.IsPaletted()) return true;
  const int width = image.Width(), height = image.Height();
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* p = image.PixelRows() + std::size_t(height - 1 - row) * image.RowStride();
    // Stopping at 3 * width leaves out the padding that may follow a row.
    for (int i = 0; i < 3 * width; ++i) signature = ~(CrcTable[(signature ^ p[i]) & 0xFF] ^ (signature >> 8));
  }
  return true;
}

bool TextRecog::SaveBitmapAsBmp(const PlatformBitmap& bitmap, const std::string& path) {
  CxImage image;
  return image.CreateFromPlatformBitmap(bitmap) && image.SaveToFile(path, CxImage::FormatBmp);
}

int TextRecog::LearnedCount() const { return learning_.count; }

const std::vector<std::uint32_t>& TextRecog::LearnedSignatures() const { return learning_.signatures; }

}  // namespace zelbo
