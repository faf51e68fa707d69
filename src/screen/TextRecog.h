#pragma once
// Reads a short line of text, in practice one of the game's numbers, from a rectangle
// of the game window's snapshot: the rectangle becomes a two-colour picture, which is
// cut into glyphs at blank columns; each glyph is run-length encoded and compared
// with the letter templates of LetterTable.h.
//
// A glyph run stream is, for each pixel row from the top, the lengths of the runs of
// equal kind from the left followed by 0, and -1 after the last row. A pixel is
// background when it equals the background colour exactly. Glyphs are cut with a
// blank column on each side, so a row's first, third, ... runs are background and
// the others ink.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"
#include "screen/Capture.h"
#include "screen/DebugLog.h"
#include "screen/LetterTable.h"

namespace zelbo {

// The run stream of a glyph picture; none for a picture with a colour table (or the
// null bitmap), which is not run-encoded.
[[nodiscard]] std::optional<std::vector<std::int32_t>> GlyphRunStream(const PlatformBitmap& glyph,
                                                                      Colour background);

// How much a glyph resembles a template, in whole percent: the ink columns the two
// share row by row (rows from the top, aligned at the left), over the larger of their
// ink totals. Both are run streams that end at their first negative value or at the
// span's end, so a glyph stream and a record's rows both fit.
[[nodiscard]] int ScoreGlyph(std::span<const std::int32_t> glyphRuns, std::span<const std::int32_t> templateRuns);

// The record that resembled a glyph most (the earliest of equals), whether or not it
// was good enough to be accepted: its number from 1 in the section and its score.
// Record 0 when nothing scored above 0.
struct GlyphMatch {
  int record = 0;
  int score = 0;
};

class TextRecog {
 public:
  // Captures and colour searches go through `reader`; learned glyphs are logged to
  // `log` and saved in the folder "unknown" inside `programFolder` (never created
  // here: without it the files are skipped).
  TextRecog(ScreenReader& reader, DebugLog& log, std::filesystem::path programFolder);
  virtual ~TextRecog() = default;

  TextRecog(const TextRecog&) = delete;
  TextRecog& operator=(const TextRecog&) = delete;

  // The window whose snapshot is read, the game origin (kept for the caller) and the
  // letter-table section to compare with; call it before ReadText. The section is
  // DefaultLetterSection until then.
  void SetTarget(WindowHandle window, int gameX, int gameY, std::int32_t section);

  [[nodiscard]] WindowHandle Window() const { return window_; }
  [[nodiscard]] int GameX() const { return gameX_; }
  [[nodiscard]] int GameY() const { return gameY_; }
  [[nodiscard]] std::int32_t Section() const { return section_; }
  [[nodiscard]] const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  // Where learned glyphs go: this followed by the glyph's number and ".bmp".
  [[nodiscard]] std::string UnknownGlyphPrefix() const;

  // The text in the rectangle (inclusive, snapshot coordinates), one character per
  // glyph and "." for a glyph no template matches well enough. Pixels within
  // `tolerance` of the text colour per channel count as ink. After a glyph the next
  // search starts `advance` - 1 columns past the blank column that ended it. With
  // `trim` each glyph is cut down to its inked rows, the bottom row left out of that
  // search (a glyph inked only there reads "."); with `learn` every unmatched glyph
  // is learned (see LearnGlyph).
  std::string ReadText(int left, int top, int right, int bottom, Colour textColour, Colour backgroundColour,
                       bool learn, int tolerance, int advance, bool trim);

  // The blank column just before the next glyph that starts after a blank column at or
  // after `startColumn`, so ink touching the start column is skipped; -1 if none.
  // Columns run to right - left and rows to bottom - top; ink is the exact text colour.
  [[nodiscard]] static int NextLetterStart(const PlatformBitmap& picture, int left, int top, int right, int bottom,
                                           int startColumn, Colour textColour);
  // The first blank column at or after `startColumn`; -1 when ink reaches the last one.
  [[nodiscard]] static int LetterEnd(const PlatformBitmap& picture, int left, int top, int right, int bottom,
                                     int startColumn, Colour textColour);

  // The character of the best template of the section scoring at least its threshold
  // (100 when learning, since then anything less is worth a new record); "." without
  // one. A glyph with a colour table always reads ".": it has no run stream.
  char RecogniseGlyph(const PlatformBitmap& glyph, Colour background, bool learn, GlyphMatch* best = nullptr) const;

  // Saves a glyph that was not recognised as prefix + number + ".bmp" and logs its run
  // stream as a ready-made table record. Each glyph is learned once per run.
  void LearnGlyph(const PlatformBitmap& glyph, Colour background, const std::string& prefix);

  // The digits of the text as a number, negative when the text starts with "-"; every
  // other character is skipped. Saturates at INT_MAX rather than overflowing.
  [[nodiscard]] static std::int32_t ParseNumber(std::string_view text);

  // A checksum of the pixels (the CRC-32 steps with every step inverted and no final
  // inversion, over blue, green, red of each pixel, rows from the top). A picture with
  // a colour table keeps 0xFFFFFFFF; false only for the null bitmap.
  static bool ImageSignature(const PlatformBitmap& bitmap, std::uint32_t& signature);

  static bool SaveBitmapAsBmp(const PlatformBitmap& bitmap, const std::string& path);

  // The learning state of the whole run: glyph files written so far and the
  // signatures of the glyphs learned.
  [[nodiscard]] int LearnedCount() const;
  [[nodiscard]] const std::vector<std::uint32_t>& LearnedSignatures() const;

 private:
  // What was learned in this run, so that a glyph seen again in a later reading is
  // not saved and logged twice. One recogniser serves the whole run.
  struct LearningState {
    int count = 0;
    std::vector<std::uint32_t> signatures;
  };

  ScreenReader& reader_;
  DebugLog& log_;
  std::filesystem::path programFolder_;
  WindowHandle window_ = NoWindow;
  int gameX_ = 0;
  int gameY_ = 0;
  std::int32_t section_ = DefaultLetterSection;
  LearningState learning_;
};

}  // namespace zelbo
