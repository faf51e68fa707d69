// The letter recogniser on two-colour pictures from the input, read the way the state
// reader reads the game's text value.
//
// Input: width and height (1 to 120 by 1 to 24), a flags byte (trimming, learning and
// the advance after a glyph), two bytes moving the read rectangle's edges by -2 to 2
// pixels, then the pixels, one bit each from the top-left, ink where set.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sim/SimDesktop.h"
#include "play/GameGeometry.h"
#include "screen/TextRecog.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelbo;
  using namespace zelbo::fuzz;
  constexpr Colour Ink = Rgb(255, 255, 255), Paper = Rgb(0, 0, 0);
  constexpr int Border = 4;

  InputReader in({data, size});
  const int width = 1 + in.U8() % 120, height = 1 + in.U8() % 24;
  const std::uint8_t flags = in.U8();
  const bool trim = in.Bit(flags, 0), learn = in.Bit(flags, 1);
  const int advance = (flags >> 2 & 7) - 2;
  const std::uint8_t edges1 = in.U8(), edges2 = in.U8();
  const int left = Border + edges1 % 5 - 2, top = Border + edges1 / 5 % 5 - 2;
  const int right = Border + width - 1 + edges2 % 5 - 2, bottom = Border + height - 1 + edges2 / 5 % 5 - 2;

  PlatformBitmap picture = PlatformBitmap::Create(width, height, 24);
  const std::span<const std::uint8_t> bits = in.Rest();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t bit = std::size_t(y) * std::size_t(width) + std::size_t(x);
      const bool ink = bit / 8 < bits.size() && (bits[bit / 8] >> (7 - bit % 8) & 1);
      picture.SetPixel(x, y, ink ? Ink : Paper);
    }

  SimDesktop desktop({width + 2 * Border, height + 2 * Border});
  const WindowHandle window = desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Game",
                                                 .rect = {0, 0, width + 2 * Border, height + 2 * Border},
                                                 .fill = Paper});
  desktop.Pixels(window).Draw(picture, Border, Border);
  ScreenReader reader(desktop);
  reader.TakeSnapshot(window);
  // No "unknown" folder inside: learned glyphs are counted and logged, never saved.
  const std::filesystem::path folder = ScratchFolder("text-recog") / "program";
  DebugLog log(ScratchFolder("text-recog") / "debug.log");
  TextRecog recog(reader, log, folder);
  recog.SetTarget(window, 0, 0, game::TextSection);

  const std::string text =
      recog.ReadText(left, top, right, bottom, Ink, Paper, learn, game::TextTolerance, advance, trim);
  const LetterSection section = FindLetterSection(LetterTable(), game::TextSection);
  for (char c : text)
    ZELBO_FUZZ_CHECK(c == '.' || std::any_of(section.records.begin(), section.records.end(),
                                             [c](const LetterRecord& r) { return r.Character() == c; }));
  ZELBO_FUZZ_CHECK(recog.LearnedCount() <= std::count(text.begin(), text.end(), '.'));
  ZELBO_FUZZ_CHECK(!learn || recog.LearnedCount() == int(recog.LearnedSignatures().size()));

  // A picture resembles itself entirely, unless it holds no ink at all.
  const auto runs = GlyphRunStream(picture, Paper);
  ZELBO_FUZZ_CHECK(runs.has_value());
  const int self = ScoreGlyph(*runs, *runs);
  ZELBO_FUZZ_CHECK(self == 100 || self == 0);
  return 0;
}
