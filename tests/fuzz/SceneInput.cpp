/*
 * Turns input bytes into a scene, a scene back into bytes, and a scene into a picture. Read takes
 * the fields in a fixed order and folds numbers into their ranges by modulo; Bytes writes the same
 * fields in the same order, so a change to one needs its counterpart in the other, and seeds
 * already written change their meaning. The pixel block carries no length and takes whatever bytes
 * are left, so it has to stay last. Render paints page, game, templates and block in that order,
 * each over the ones before.
 */
#include "tests/fuzz/SceneInput.h"

#include <algorithm>
#include <array>

#include "platform/BitmapResources.h"
#include "play/GameGeometry.h"

namespace zelbo::fuzz {
namespace {

// Blocks store indices into this table, so reordering it changes the picture that an existing
// input draws.
constexpr std::array<Colour, 16> Palette = {
    Rgb(0, 0, 0),       Rgb(255, 255, 255), test::PageColour,        Rgb(53, 54, 58),
    Rgb(32, 33, 36),    Rgb(60, 64, 67),    game::OrangeColour,      game::DarkRunColour,
    Rgb(24, 40, 64),    Rgb(120, 120, 120), Rgb(90, 90, 160),        Rgb(235, 245, 250),
    Rgb(200, 200, 200), Rgb(255, 150, 35),  Rgb(38, 38, 38),         Rgb(0, 128, 128),
};

// Needs a value of zero or more and a positive count. Values below count are only shifted, which
// lets Bytes store a width of 512 as 61: 451 + 61 % 70 is 512 again.
int Wrap(int value, int low, int count) { return low + value % count; }

}  // namespace

std::span<const Colour> BlockPalette() { return Palette; }

SceneSpec SceneSpec::Read(InputReader& in) {
  SceneSpec s;
  s.width = Wrap(in.U8(), MinSceneWidth, MaxSceneWidth - MinSceneWidth + 1);
  s.height = Wrap(in.U8(), MinSceneHeight, MaxSceneHeight - MinSceneHeight + 1);
  s.browserPage = in.Bit(in.U8(), 0);
  // Read into variables first, because the order in which function arguments are evaluated is not
  // fixed and the channels could change places.
  const std::uint8_t red = in.U8(), green = in.U8(), blue = in.U8();
  s.fill = Rgb(red, green, blue);

  const std::uint8_t g1 = in.U8(), g2 = in.U8(), g3 = in.U8();
  s.drawGame = in.Bit(g1, 0);
  // Three bits hold 0 to 7 and the modulo folds 5, 6 and 7 onto 0, 1 and 2.
  s.look.anchor = test::Anchor((g1 >> 1 & 7) % 5);
  s.look.anchorDark = in.Bit(g1, 4);
  s.look.anchorOrange = in.Bit(g1, 5);
  s.look.spin = in.Bit(g1, 6);
  s.look.betOne = in.Bit(g1, 7);
  s.look.betMax = in.Bit(g2, 0);
  s.look.play = in.Bit(g2, 1);
  s.look.button5 = in.Bit(g2, 2);
  s.look.alternateMarkers = in.Bit(g2, 3);
  s.look.banner = in.Bit(g2, 4);
  s.look.textTrigger = in.Bit(g2, 5);
  s.look.stripe = game::AnchorStripes[std::size_t(g3 & 3) % game::AnchorStripes.size()];
  s.origin = {in.U16() % s.width, in.U16() % s.height};
  // Both numbers are taken even when their flags are clear, so that flipping a flag does not shift
  // the bytes after them.
  const int betLevel = in.U16(), winAmount = in.U16();
  s.look.betLevel.reset();
  if (in.Bit(g2, 6)) s.look.betLevel = betLevel;
  if (in.Bit(g2, 7)) s.look.winAmount = winAmount;
  const int textLength = in.U8() % (MaxTextLength + 1);
  // The length byte is always taken, the digits only with the flag set. A set flag with length 0
  // gives an empty text, which is distinct from no text.
  if (in.Bit(g3, 2)) {
    std::string text;
    for (int i = 0; i < textLength; ++i) text += char('0' + in.U8() % 10);
    s.look.text = text;
  }

  const std::span<const int> numbers = BitmapResourceNumbers();
  const int splices = in.U8() % (MaxSplices + 1);
  for (int i = 0; i < splices; ++i) {
    const int resource = numbers[in.U8() % numbers.size()];
    const int x = in.U16() % s.width;
    s.splices.push_back({resource, {x, in.U16() % s.height}});
  }

  const int blockX = in.U16() % s.width;
  s.blockAt = {blockX, in.U16() % s.height};
  s.blockPaletted = in.Bit(in.U8(), 0);
  s.blockWidth = Wrap(in.U16(), 1, MaxBlockWidth);
  const std::span<const std::uint8_t> rest = in.Rest();
  const std::size_t pixelBytes = s.blockPaletted ? 1 : 3;
  // Keeps whole rows only: 1000 bytes left at width 64 make 15 paletted rows, and the last 40
  // bytes are dropped. The width is at least 1, so the divisor is never zero.
  const std::size_t rows = std::min<std::size_t>(MaxBlockHeight, rest.size() / (pixelBytes * s.blockWidth));
  s.block.assign(rest.begin(), rest.begin() + std::ptrdiff_t(rows * pixelBytes * s.blockWidth));
  return s;
}

std::string SceneSpec::Bytes() const {
  InputWriter out;
  out.U8(width - MinSceneWidth);
  out.U8(height - MinSceneHeight);
  out.U8(browserPage);
  out.U8(RedOf(fill));
  out.U8(GreenOf(fill));
  out.U8(BlueOf(fill));
  const auto stripe = std::find(game::AnchorStripes.begin(), game::AnchorStripes.end(), look.stripe);
  out.U8(drawGame | int(look.anchor) << 1 | look.anchorDark << 4 | look.anchorOrange << 5 | look.spin << 6 |
         look.betOne << 7);
  out.U8(look.betMax | look.play << 1 | look.button5 << 2 | look.alternateMarkers << 3 | look.banner << 4 |
         look.textTrigger << 5 | look.betLevel.has_value() << 6 | look.winAmount.has_value() << 7);
  // The stripe is stored as its index, so it must be one of AnchorStripes to come back unchanged.
  out.U8(int(stripe - game::AnchorStripes.begin()) | look.text.has_value() << 2);
  out.U16(origin.x);
  out.U16(origin.y);
  out.U16(look.betLevel.value_or(0));
  out.U16(look.winAmount.value_or(0));
  const std::string text = look.text.value_or("");
  out.U8(int(text.size()));
  // Only digits survive the round trip, since Read rebuilds each character from a value modulo 10.
  for (char c : text) out.U8(c - '0');

  const std::span<const int> numbers = BitmapResourceNumbers();
  out.U8(int(splices.size()));
  for (const Splice& splice : splices) {
    out.U8(int(std::find(numbers.begin(), numbers.end(), splice.resource) - numbers.begin()));
    out.U16(splice.centre.x);
    out.U16(splice.centre.y);
  }
  out.U16(blockAt.x);
  out.U16(blockAt.y);
  out.U8(blockPaletted);
  out.U16(blockWidth - 1);
  out.Bytes(block);
  return out.Text();
}

PlatformBitmap SceneSpec::Render(const Platform& platform) const {
  PlatformBitmap page;
  if (browserPage) {
    page = test::BrowserPage(width, height);
  } else {
    page = PlatformBitmap::Create(width, height, 24);
    page.Fill(fill);
  }
  if (drawGame) test::DrawGame(page, origin, look);
  for (const Splice& splice : splices) {
    const PlatformBitmap t = platform.LoadTemplateBitmap(splice.resource);
    // Turns the centre into a top-left corner: a template 15 wide centred on x = 60 starts at 53
    // and ends at 67.
    page.Draw(t, splice.centre.x - t.Width() / 2, splice.centre.y - t.Height() / 2);
  }
  const std::size_t pixelBytes = blockPaletted ? 1 : 3;
  const int rows = int(block.size() / (pixelBytes * std::size_t(blockWidth)));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < blockWidth; ++x) {
      const std::uint8_t* p = block.data() + (std::size_t(y) * std::size_t(blockWidth) + std::size_t(x)) * pixelBytes;
      // Block bytes are kept raw and folded into the palette only here, so 23 draws entry 7.
      page.SetPixel(blockAt.x + x, blockAt.y + y, blockPaletted ? Palette[p[0] % Palette.size()] : Rgb(p[0], p[1], p[2]));
    }
  return page;
}

}  // namespace zelbo::fuzz
