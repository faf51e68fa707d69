// Writes the seed corpora that are drawn rather than copied: game windows for the
// locator, their screenshots for `zelbo inspect`, text for the letter recogniser and
// BMP files of every depth and row order. Run it again only to change the set:
//   build-fuzz/bin/zelbo_fuzz_make_seeds tests/fuzz/corpus

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/QtImages.h"
#include "platform/BitmapResources.h"
#include "platform/sim/SimDesktop.h"
#include "play/GameGeometry.h"
#include "tests/fuzz/SceneInput.h"

namespace {

using namespace zelbo;
using namespace zelbo::fuzz;
namespace fs = std::filesystem;

// Creates the folder first, since an ofstream cannot make one. The stream is a temporary, so the
// file is flushed and closed when the statement ends, and truncation replaces a seed from an
// earlier run.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The name becomes a file name in two corpus folders, so it must be unique: a second scene of the
// same name would overwrite the first.
struct NamedScene {
  const char* name;
  SceneSpec scene;
};

std::vector<NamedScene> Scenes() {
  std::vector<NamedScene> scenes;
  // Starts from the default 512 by 440 window with a game in it and lets the caller alter the
  // rest. The origin must lie inside the window, because Read takes it modulo the window's size.
  auto game = [](Point origin, auto change) {
    SceneSpec s;
    s.drawGame = true;
    s.origin = origin;
    change(s);
    return s;
  };
  scenes.push_back({"waiting", game({210, 130}, [](SceneSpec&) {})});
  scenes.push_back({"spinning-with-text", game({230, 140}, [](SceneSpec& s) {
                      s.look.spin = s.look.betOne = s.look.betMax = false;
                      s.look.betLevel = 3;
                      s.look.winAmount = 129;
                      s.look.textTrigger = true;
                      s.look.text = "1500";
                    })});
  scenes.push_back({"banner-alternate", game({200, 150}, [](SceneSpec& s) {
                      s.look.banner = true;
                      s.look.alternateMarkers = true;
                      s.look.play = s.look.button5 = true;
                      s.look.stripe = game::AnchorStripe2;
                    })});
  scenes.push_back({"start-screen-patch", game({220, 140}, [](SceneSpec& s) {
                      s.look.anchor = test::Anchor::Patch;
                      s.look.spin = s.look.betOne = s.look.betMax = false;
                      s.look.betLevel.reset();
                      s.look.play = true;
                    })});
  scenes.push_back({"shade-anchor", game({250, 160}, [](SceneSpec& s) { s.look.anchor = test::Anchor::Shade; })});
  scenes.push_back({"corner-anchor", game({180, 120}, [](SceneSpec& s) {
                      s.look.anchor = test::Anchor::Corner;
                      s.look.text = "907";
                      s.look.stripe = game::AnchorStripe3;
                    })});
  scenes.push_back({"stripe-without-dark-run", game({210, 130}, [](SceneSpec& s) { s.look.anchorDark = false; })});
  scenes.push_back({"stripe-without-orange", game({210, 130}, [](SceneSpec& s) { s.look.anchorOrange = false; })});
  // Templates alone on a flat page, and a block of raw pixels over a game.
  SceneSpec loose;
  loose.browserPage = false;
  loose.fill = Rgb(24, 40, 64);
  // Eight is the largest count that survives the round trip, as Read takes it modulo nine. The
  // centres run from (60, 100) to (480, 310), inside the window.
  for (int i = 0; i < MaxSplices; ++i)
    loose.splices.push_back({BitmapResourceNumbers()[std::size_t(i * 3) % BitmapResourceNumbers().size()],
                             {60 + 60 * i, 100 + 30 * i}});
  scenes.push_back({"loose-templates", loose});
  SceneSpec covered = game({210, 130}, [](SceneSpec&) {});
  covered.blockAt = {60, 300};
  covered.blockWidth = 64;
  // The block is paletted by default, one byte a pixel, so 1024 bytes make 16 rows of 64. The
  // indices go 0, 1, 2, 4, 5, 7 and so on, wrapped at 16.
  for (int i = 0; i < 64 * 16; ++i) covered.block.push_back(std::uint8_t(i * 7 / 5 % 16));
  scenes.push_back({"covered", covered});
  return scenes;
}

// The letter recogniser's input: the picture's size and the reading's flags, then one
// bit per pixel.
std::string TextSeed(const std::string& text, int advanceFlags, bool learn) {
  // Both sizes are within the fuzz target's limits of 120 by 24, so its modulo leaves them alone:
  // 102 % 120 + 1 is 103 again.
  constexpr int Width = 103, Height = 16;
  PlatformBitmap page = PlatformBitmap::Create(Width, Height, 24);
  test::DrawLetters(page, {2, 1}, text);
  InputWriter out;
  out.U8(Width - 1);
  out.U8(Height - 1);
  // Bit 0 turns trimming on. The target subtracts 2 from the advance bits, so advanceFlags 3 gives
  // an advance of 1 and 2 gives 0.
  out.U8(1 | learn << 1 | advanceFlags << 2);
  // The target splits 12 into 12 % 5 and 12 / 5, both 2, and subtracts 2 from each, so no edge
  // moves.
  out.U8(2 + 5 * 2);  // the rectangle as the picture
  out.U8(2 + 5 * 2);
  std::vector<std::uint8_t> bits((Width * Height + 7) / 8);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if (page.GetPixel(x, y) == Rgb(255, 255, 255)) {
        // Rows follow each other without padding, highest bit first, as the target unpacks them:
        // pixel (0, 1) is bit 103, the lowest bit of byte 12.
        const int bit = y * Width + x;
        bits[std::size_t(bit / 8)] |= std::uint8_t(0x80 >> (bit % 8));
      }
  out.Bytes(bits);
  return out.Text();
}

// A small BMP file of any depth the reader takes, with a picture that uses the table.
std::string Bmp(int depth, bool topDown, bool bitfields) {
  // Thirteen pixels need padded rows at every depth used here below 32, for example 39 bytes in a
  // stride of 40 at 24 bits.
  constexpr int Width = 13, Height = 5;
  const int colours = depth <= 8 ? 1 << depth : 0;
  const std::uint32_t stride = DibRowStride(Width, std::uint32_t(depth));
  const std::uint32_t masks = bitfields ? 12 : 0;
  // The pixels come after the 14-byte file header, the 40-byte info header, the masks and the
  // colour table: at 1078 for 8 bits, at 66 for 32 bits with masks.
  const std::uint32_t offset = 54 + masks + 4 * std::uint32_t(colours);
  std::string b(offset + stride * Height, '\0');
  // Stores the low bytes of v, least significant first, as BMP requires whatever the host's byte
  // order.
  auto put = [&b](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + std::size_t(i)] = char(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, std::uint32_t(b.size()), 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, Width, 4);
  // A negative height marks rows stored from the top down; -5 is written as 0xFFFFFFFB.
  put(22, std::uint32_t(topDown ? -Height : Height), 4);
  put(26, 1, 2);
  put(28, std::uint32_t(depth), 2);
  put(30, bitfields ? 3 : 0, 4);
  put(46, std::uint32_t(colours), 4);
  if (bitfields) {
    put(54, 0x00FF0000, 4);
    put(58, 0x0000FF00, 4);
    put(62, 0x000000FF, 4);
  }
  // The mask keeps the fourth byte of an entry zero; the product would reach it from entry 24 on.
  for (int i = 0; i < colours; ++i) put(54 + masks + 4 * std::size_t(i), std::uint32_t(i * 0x0B1D07) & 0xFFFFFF, 4);
  for (std::size_t i = offset; i < b.size(); ++i) b[i] = char(i * 37 + 11);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path corpus = argv[1];
  SimDesktop desktop;

  for (const NamedScene& s : Scenes()) {
    // The locator's input starts with the page's move between the two reads.
    InputWriter move;
    // The target takes each byte modulo 41 and subtracts 20, so 23 and 18 move the page 3 pixels
    // right and 2 up.
    move.U8(20 + 3);
    move.U8(20 - 2);
    Write(corpus / "game_screen" / s.name, move.Text() + s.scene.Bytes());
    const QImage shot = ToQImage(s.scene.Render(desktop));
    const fs::path png = corpus / "inspect" / (std::string(s.name) + ".png");
    // QImage::save creates no folders; it picks the PNG format from the file's suffix.
    fs::create_directories(png.parent_path());
    if (!shot.save(QString::fromStdString(png.string()))) {
      std::fprintf(stderr, "cannot write %s\n", png.c_str());
      return 1;
    }
  }
  // A BMP the command reads, too small for a game window.
  Write(corpus / "inspect" / "small.bmp", Bmp(24, false, false));

  Write(corpus / "text_recog" / "number", TextSeed("1500", 3, false));
  Write(corpus / "text_recog" / "digits-learning", TextSeed("0123456789", 3, true));
  Write(corpus / "text_recog" / "close-advance-0", TextSeed("8080", 2, false));

  for (int depth : {1, 4, 8, 24, 32})
    for (bool topDown : {false, true})
      Write(corpus / "bmp" / ("depth" + std::to_string(depth) + (topDown ? "-top-down" : "") + ".bmp"),
            Bmp(depth, topDown, false));
  Write(corpus / "bmp" / "depth32-bitfields.bmp", Bmp(32, false, true));
  return 0;
}
