/*
 * Exercises an in-memory bitmap that keeps a 40-byte header, a colour table and padded pixel rows
 * in one block. Images are made with Create or CreateFromPlatformBitmap, changed through
 * WritePixel, then checked by raw block bytes, by conversion back to a PlatformBitmap, or by the
 * bytes of a saved file. Saved files are also read by a separate Python decoder and compared as
 * text with the source bitmap. The stream wrapper that encoding writes to is tested last, for
 * owned and borrowed streams. Rows are stored bottom-up here, while PlatformBitmap counts y from
 * the top, so many expectations depend on which side is asked.
 */
#include "screen/CxImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace zelbo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line-end bytes untranslated. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Puts the little-endian value together byte by byte, so neither alignment nor the host's byte
// order matters. The index is not checked: the caller must have at + 3 inside the vector.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

using test::TempFolder;

TEST(CxImageCreate, ZeroSizeFailsAndTheObjectStaysUsable) {
  CxImage image;
  EXPECT_EQ(image.Create(0, 5, 24, 0), nullptr);
  EXPECT_EQ(image.LastError(), "CxImage::Create : width and height must be greater than zero");
  EXPECT_FALSE(image.IsValid());
  // Reuses the object that just failed: a refused Create must not block a later one.
  EXPECT_NE(image.Create(3, 2, 24, 0), nullptr);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
}

TEST(CxImageCreate, RoundsDepthAndSizesTheColourTable) {
  struct Case { std::uint32_t asked, depth, colours; };
  // Depths go up to the next of 1, 4 and 8, and anything above 8 becomes 24: 2 gives 4, 5 gives 8,
  // and both 16 and 32 give 24. The table has 2^depth entries up to 8 bits and none at 24.
  for (Case c : {Case{0, 1, 2}, {1, 1, 2}, {2, 4, 16}, {4, 4, 16}, {5, 8, 256}, {8, 8, 256}, {16, 24, 0},
                 {24, 24, 0}, {32, 24, 0}}) {
    CxImage image;
    ASSERT_NE(image.Create(4, 4, c.asked, 0), nullptr) << c.asked;
    EXPECT_EQ(image.BitsPerPixel(), c.depth) << c.asked;
    EXPECT_EQ(image.Header().coloursUsed, c.colours) << c.asked;
    EXPECT_EQ(image.IsPaletted(), c.colours != 0);
    for (RgbQuad q : image.ColourTable()) EXPECT_EQ(q, RgbQuad{}) << "colour table is zeroed";
  }
}

TEST(CxImageCreate, RowStrideIsPaddedToFourBytes) {
  struct Case { std::int32_t width; std::uint32_t depth, stride; };
  // Bits are rounded up to whole bytes, then to a multiple of four: 5 pixels at 24 bits are 15
  // bytes, so 16; 9 pixels at 4 bits are 36 bits, 5 bytes, so 8; 33 pixels at 1 bit are 5 bytes,
  // so 8.
  for (Case c : {Case{5, 24, 16}, {7, 24, 24}, {90, 24, 272}, {7, 8, 8}, {9, 1, 4}, {33, 1, 8}, {9, 4, 8}}) {
    CxImage image;
    ASSERT_NE(image.Create(c.width, 3, c.depth, 0), nullptr);
    EXPECT_EQ(image.RowStride(), c.stride) << c.width << "x" << c.depth;
    EXPECT_EQ(image.Header().imageSize, c.stride * 3);
  }
}

TEST(CxImageCreate, HeaderIsWrittenIntoTheBlock) {
  CxImage image;
  const std::uint8_t* block = image.Create(5, 4, 8, 0);
  ASSERT_NE(block, nullptr);
  // Copies just the header so that U32 can index it. The offsets are those of the Windows
  // BITMAPINFOHEADER: planes at 12, bit depth at 14, image size at 20, the two resolutions at 24
  // and 28, colours used at 32.
  std::vector<std::uint8_t> header(block, block + 40);
  EXPECT_EQ(U32(header, 0), 40u);
  EXPECT_EQ(U32(header, 4), 5u);
  EXPECT_EQ(U32(header, 8), 4u);
  EXPECT_EQ(header[12] | header[13] << 8, 1);
  EXPECT_EQ(header[14] | header[15] << 8, 8);
  // Five 8-bit pixels pad to a stride of 8, times 4 rows.
  EXPECT_EQ(U32(header, 20), 8u * 4u);
  EXPECT_EQ(U32(header, 24), 3780u);
  EXPECT_EQ(U32(header, 28), 3780u);
  EXPECT_EQ(U32(header, 32), 256u);
  // The rows follow the header and 256 four-byte entries directly, at offset 1064.
  EXPECT_EQ(image.PixelRows(), block + 40 + 4 * 256);
}

TEST(CxImageCreate, RefusesImagesOverTheMemoryCap) {
  CxImage image;
  // The rows alone would take 300000 * 100000 bytes, about 30 GB, which is also more than 32 bits
  // can count.
  EXPECT_EQ(image.Create(100000, 100000, 24, 0), nullptr);
  EXPECT_EQ(image.LastError(), "CXIMAGE_MAX_MEMORY exceeded");
  EXPECT_NE(image.Create(1920, 1080, 24, 0), nullptr) << "a whole-screen capture fits";
}

TEST(CxImagePixels, RowsAreStoredBottomUp) {
  CxImage image;
  ASSERT_NE(image.Create(2, 3, 24, 0), nullptr);
  image.WritePixel(0, 0, Rgb(1, 2, 3));
  image.WritePixel(1, 2, Rgb(9, 8, 7));
  // y = 0 is the first stored row, which is the bottom of the picture.
  const std::uint8_t* bottom = image.PixelRows();
  EXPECT_EQ(bottom[0], 3);
  EXPECT_EQ(bottom[1], 2);
  EXPECT_EQ(bottom[2], 1);
  // RgbQuad lists blue, green, red and a reserved zero, so Rgb(9, 8, 7) reads back in reverse
  // order.
  EXPECT_EQ(image.ReadPixel(1, 2), (RgbQuad{7, 8, 9, 0}));
  EXPECT_EQ(image.ToPlatformBitmap().GetPixel(1, 0), Rgb(9, 8, 7)) << "stored row 2 is the top row";
}

TEST(CxImagePixels, WriteStoresBlueGreenRed) {
  CxImage image;
  ASSERT_NE(image.Create(1, 1, 24, 0), nullptr);
  // A plain 255 is pure red, because Colour keeps red in its lowest byte. It must land in the
  // third stored byte.
  image.WritePixel(0, 0, 255);
  EXPECT_EQ(image.PixelRows()[0], 0);
  EXPECT_EQ(image.PixelRows()[1], 0);
  EXPECT_EQ(image.PixelRows()[2], 255);
}

TEST(CxImagePixels, OutsideReadsGivePixelZeroZeroAndWritesAreIgnored) {
  CxImage empty;
  EXPECT_EQ(empty.ReadPixel(0, 0), RgbQuad{});
  CxImage image;
  ASSERT_NE(image.Create(2, 2, 24, 0), nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) image.WritePixel(x, y, Rgb(10, 20, 30));
  // Gives (0, 0) a colour of its own, so that an outside read returning it cannot be confused with
  // a zero value or with a neighbour.
  image.WritePixel(0, 0, Rgb(40, 50, 60));
  // Coordinates clamped to the edge would put this write on (1, 1) and the next on (0, 0); the two
  // reads below would show either.
  image.WritePixel(5, 5, Rgb(1, 1, 1));
  image.WritePixel(-1, 0, Rgb(1, 1, 1));
  EXPECT_EQ(image.ReadPixel(7, -3), (RgbQuad{60, 50, 40, 0}));
  EXPECT_EQ(image.ReadPixel(1, 1), (RgbQuad{30, 20, 10, 0}));
}

TEST(CxImagePalette, PixelsPackAsTheLayoutSays) {
  // 4 bits: the even x in the high nibble; 1 bit: the leftmost in the top bit.
  PlatformBitmap source = PlatformBitmap::Create(3, 1, 4);
  source.ColourTable()[0] = ToRgbQuad(Rgb(0, 0, 0));
  source.ColourTable()[1] = ToRgbQuad(Rgb(255, 0, 0));
  source.ColourTable()[2] = ToRgbQuad(Rgb(0, 0, 255));
  CxImage image;
  ASSERT_TRUE(image.CreateFromPlatformBitmap(source));
  image.WritePixel(0, 0, Rgb(250, 0, 0));
  image.WritePixel(1, 0, Rgb(0, 0, 200));
  // Writing stores the index of the nearest entry: 250 red goes to entry 1 in the high nibble, 200
  // blue to entry 2 in the low one. Reading therefore gives the entry's colour, not the one
  // written.
  EXPECT_EQ(image.PixelRows()[0], 0x12);
  EXPECT_EQ(image.ReadPixel(1, 0), ToRgbQuad(Rgb(0, 0, 255)));

  PlatformBitmap mono = PlatformBitmap::Create(10, 1, 1);
  mono.ColourTable()[1] = ToRgbQuad(Rgb(255, 255, 255));
  CxImage one;
  ASSERT_TRUE(one.CreateFromPlatformBitmap(mono));
  one.WritePixel(0, 0, Rgb(255, 255, 255));
  one.WritePixel(9, 0, Rgb(250, 250, 250));
  // Ten 1-bit pixels span two bytes: x = 0 is the top bit of the first, 0x80, and x = 9 the second
  // bit from the top of the next, 0x40.
  EXPECT_EQ(one.PixelRows()[0], 0x80);
  EXPECT_EQ(one.PixelRows()[1], 0x40);
}

TEST(CxImagePalette, NearestIndexPrefersTheFirstOfEqualEntriesAndIsCached) {
  PlatformBitmap source = PlatformBitmap::Create(1, 1, 8);
  source.ColourTable()[3] = ToRgbQuad(Rgb(100, 100, 100));
  source.ColourTable()[4] = ToRgbQuad(Rgb(100, 100, 100));
  source.ColourTable()[7] = ToRgbQuad(Rgb(200, 10, 10));
  CxImage image;
  ASSERT_TRUE(image.CreateFromPlatformBitmap(source));
  // Entries 3 and 4 are both at squared distance 1 + 1 + 0 = 2, so the lower index wins. The next
  // colour is 100 + 100 + 100 = 300 away from entry 7.
  EXPECT_EQ(image.NearestPaletteIndex(Rgb(101, 99, 100)), 3);
  EXPECT_EQ(image.NearestPaletteIndex(Rgb(190, 0, 0)), 7);
  EXPECT_EQ(image.NearestPaletteIndex(Rgb(0, 0, 0)), 0) << "an exact entry ends the walk";

  // The cache answers a repeated colour without looking at the table again.
  EXPECT_EQ(image.NearestPaletteIndex(Rgb(100, 100, 100)), 3);
  // Editing the table does not clear the cache, so the next lookup still answers 3 although entry
  // 3 is now nearly black. Looking up another colour displaces the remembered one, and only then
  // is entry 4 found.
  image.ColourTable()[3] = ToRgbQuad(Rgb(0, 0, 1));
  EXPECT_EQ(image.NearestPaletteIndex(Rgb(100, 100, 100)), 3);
  EXPECT_EQ(image.NearestPaletteIndex(Rgb(200, 10, 10)), 7);
  EXPECT_EQ(image.NearestPaletteIndex(Rgb(100, 100, 100)), 4) << "a new colour walks the table again";

  CxImage truecolour;
  ASSERT_NE(truecolour.Create(1, 1, 24, 0), nullptr);
  // Without a colour table the answer is 0, the same as a real match on entry 0; callers must
  // check the depth to tell them apart.
  EXPECT_EQ(truecolour.NearestPaletteIndex(Rgb(1, 2, 3)), 0);
}

TEST(CxImagePalette, NothingCloserThanTheStartingDistanceGivesZero) {
  PlatformBitmap source = PlatformBitmap::Create(1, 1, 1);
  source.ColourTable()[0] = ToRgbQuad(Rgb(0, 0, 0));
  source.ColourTable()[1] = ToRgbQuad(Rgb(0, 0, 0));
  CxImage image;
  ASSERT_TRUE(image.CreateFromPlatformBitmap(source));
  // 255^2 * 3 = 195075 < 200000, so white still finds the first black entry.
  EXPECT_EQ(image.NearestPaletteIndex(Rgb(255, 255, 255)), 0);
}

TEST(CxImagePlatform, RoundTripsEveryDepthAndTurns32BitInto24) {
  for (int depth : {1, 4, 8, 24}) {
    PlatformBitmap source = PlatformBitmap::Create(7, 3, depth);
    if (depth <= 8) {
      source.ColourTable()[0] = ToRgbQuad(Rgb(5, 6, 7));
      source.ColourTable()[1] = ToRgbQuad(Rgb(200, 100, 50));
    }
    // At palette depths the pixel takes the exact colour of entry 1, so the comparison does not
    // depend on nearest-colour rounding.
    source.SetPixel(2, 1, depth <= 8 ? Rgb(200, 100, 50) : Rgb(9, 99, 199));
    CxImage image;
    ASSERT_TRUE(image.CreateFromPlatformBitmap(source)) << depth;
    PlatformBitmap back = image.ToPlatformBitmap();
    ASSERT_EQ(back.BitsPerPixel(), depth);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(back.GetPixel(x, y), source.GetPixel(x, y)) << depth;
  }
  PlatformBitmap wide = PlatformBitmap::Create(3, 2, 32);
  wide.SetPixel(2, 0, Rgb(1, 2, 3));
  CxImage image;
  ASSERT_TRUE(image.CreateFromPlatformBitmap(wide));
  EXPECT_EQ(image.BitsPerPixel(), 24u);
  EXPECT_EQ(image.ToPlatformBitmap().GetPixel(2, 0), Rgb(1, 2, 3));
  // Emptiness is handled in both directions: a null bitmap is refused, and an image without a
  // block converts to a null bitmap.
  EXPECT_FALSE(image.CreateFromPlatformBitmap(PlatformBitmap()));
  EXPECT_TRUE(CxImage().ToPlatformBitmap().IsNull());
}

TEST(CxImageView, ViewsShareTheBlockAndNeverFreeIt) {
  CxImage source;
  ASSERT_NE(source.Create(2, 2, 24, 0), nullptr);
  source.WritePixel(1, 1, Rgb(7, 7, 7));
  {
    // The inner scope makes the view's destructor run before the source is read again below. A
    // view that freed the shared block would leave the source pointing at released memory.
    CxImage view;
    view.MakeView(source);
    EXPECT_EQ(view.PixelRows(), source.PixelRows());
    EXPECT_EQ(view.ReadPixel(1, 1), (RgbQuad{7, 7, 7, 0}));
    // A view does not own its block, so it refuses to release it and also refuses the two calls
    // that would replace it.
    EXPECT_FALSE(view.Release());
    EXPECT_EQ(view.Create(1, 1, 24, 0), nullptr);
    EXPECT_FALSE(view.CreateFromPlatformBitmap(PlatformBitmap::Create(1, 1, 24)));
  }
  EXPECT_EQ(source.ReadPixel(1, 1), (RgbQuad{7, 7, 7, 0})) << "the source outlives its view intact";
  EXPECT_TRUE(source.Release());
  EXPECT_FALSE(source.IsValid());
}

TEST(CxImageEncode, FailuresLeaveTheirText) {
  CxImage image;
  CxIOFile nothing;
  // The stream was never opened either, yet the missing image is what gets reported.
  EXPECT_FALSE(image.Encode(&nothing, CxImage::FormatBmp));
  EXPECT_EQ(image.LastError(), "null image!!!");
  ASSERT_NE(image.Create(2, 2, 24, 0), nullptr);
  EXPECT_FALSE(image.Encode(nullptr, CxImage::FormatBmp));
  EXPECT_EQ(image.LastError(), "null file handler");
  // The stream is still unopened, so the text shows that an unknown format is reported ahead of
  // any write failure.
  EXPECT_FALSE(image.Encode(&nothing, 2));
  EXPECT_EQ(image.LastError(), "Encode: Unknown format");
  EXPECT_FALSE(image.SaveToFile("/nonexistent-folder/x.bmp", CxImage::FormatBmp));
}

TEST(CxImageEncode, AFullDiskIsReportedNotClaimedAsSuccess) {
  // This handle only probes for the device. Opening /dev/full succeeds on Linux, but writes to it
  // fail for lack of space. With buffered output that failure may appear only at a flush or close,
  // so a save has to heed those results too.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "wb"), &std::fclose);
  if (!full) GTEST_SKIP() << "no /dev/full here";
  CxImage image;
  ASSERT_NE(image.Create(64, 64, 24, 0), nullptr);
  EXPECT_FALSE(image.SaveToFile("/dev/full", CxImage::FormatBmp));
}

TEST(CxImageEncode, WritesTheFileLayout) {
  TempFolder dir;
  CxImage image;
  ASSERT_NE(image.Create(5, 5, 24, 0), nullptr);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) image.WritePixel(x, y, Rgb(std::uint8_t(x * 50), std::uint8_t(y * 50), 7));
  const fs::path path = dir.Path() / "five.bmp";
  ASSERT_TRUE(image.SaveToFile(path.string(), CxImage::FormatBmp));
  const auto bytes = ReadFile(path);
  // 14 bytes of file header, 40 of image header and 5 rows of 15 bytes padded to 16: 54 + 80 =
  // 134.
  ASSERT_EQ(bytes.size(), 134u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(U32(bytes, 2), 134u);
  EXPECT_EQ(U32(bytes, 6), 0u);
  EXPECT_EQ(U32(bytes, 10), 54u);
  EXPECT_EQ(U32(bytes, 14 + 20), 80u);
  // The first stored row is the bottom one (y = 0): pixel (1, 0) sits at 54 + 3.
  EXPECT_EQ(bytes[57], 7);
  EXPECT_EQ(bytes[58], 0);
  EXPECT_EQ(bytes[59], 50);

  CxImage palette;
  ASSERT_NE(palette.Create(3, 2, 8, 0), nullptr);
  const fs::path palettePath = dir.Path() / "palette.bmp";
  ASSERT_TRUE(palette.SaveToFile(palettePath.string(), CxImage::FormatBmp));
  const auto paletteBytes = ReadFile(palettePath);
  // An 8-bit file puts 256 four-byte entries between the headers and the pixels. The two 3-byte
  // rows are each padded to 4, adding 8 bytes.
  EXPECT_EQ(U32(paletteBytes, 10), 54u + 1024u);
  EXPECT_EQ(paletteBytes.size(), 54u + 1024u + 8u);
}

// What an independent decoder makes of a file: the size line and one line per row.
std::string DecodeWithPil(const fs::path& path) {
  const std::string command = std::string(ZELBO_SYSTEM_PYTHON) + " " + ZELBO_BMP_READER + " " + path.string();
  // If the pipe cannot be opened the text stays empty, which never equals Describe's output
  // because that has at least a size line. Lines longer than the chunk are joined across reads.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string text;
  char chunk[4096];
  while (pipe && std::fgets(chunk, sizeof chunk, pipe.get())) text += chunk;
  return text;
}

// Must match the decoder script's output byte for byte: width and height, then one line per row
// from the top, pixels as rrggbb with single spaces between.
std::string Describe(const PlatformBitmap& bitmap) {
  std::ostringstream out;
  out << bitmap.Width() << ' ' << bitmap.Height() << '\n';
  char pixel[8];
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Colour c = bitmap.GetPixel(x, y);
      std::snprintf(pixel, sizeof pixel, "%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
      out << (x ? " " : "") << pixel;
    }
    out << '\n';
  }
  return out.str();
}

TEST(CxImageEncode, AnIndependentDecoderReadsTheSamePixels) {
  if (std::system((std::string(ZELBO_SYSTEM_PYTHON) + " -c 'import PIL' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "Python's imaging library is not installed (scripts/setup installs it)";
  TempFolder dir;
  // Odd widths exercise the row padding; palette depths the colour table.
  for (auto [width, depth] : {std::pair{5, 24}, {13, 24}, {6, 8}, {7, 4}, {11, 1}}) {
    PlatformBitmap bitmap = PlatformBitmap::Create(width, 4, depth);
    if (depth <= 8) {
      const int entries = 1 << depth;
      for (int i = 0; i < entries; ++i)
        bitmap.ColourTable()[std::size_t(i)] =
            ToRgbQuad(Rgb(std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * 5)));
    }
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < width; ++x) {
        // Uses at most the first 16 entries, whose colours all differ, so a wrong index shows up
        // as a wrong colour. At 4 bits, x = 6, y = 3 gives 33 % 16 = 1.
        const int i = (x * 3 + y * 5) % (depth <= 8 ? 1 << std::min(depth, 4) : 256);
        bitmap.SetPixel(x, y, depth <= 8 ? ToColour(bitmap.ColourTable()[std::size_t(i)])
                                         : Rgb(std::uint8_t(x * 19), std::uint8_t(y * 60), std::uint8_t(i)));
      }
    CxImage image;
    ASSERT_TRUE(image.CreateFromPlatformBitmap(bitmap));
    const fs::path path = dir.Path() / ("d" + std::to_string(depth) + "w" + std::to_string(width) + ".bmp");
    ASSERT_TRUE(image.SaveToFile(path.string(), CxImage::FormatBmp));
    // The expected text comes from the original bitmap, so an error in importing, encoding or the
    // file layout makes the two differ.
    EXPECT_EQ(DecodeWithPil(path), Describe(bitmap)) << width << "x4 at " << depth << " bits";
  }
}

TEST(CxIOFile, OwnsOrBorrowsItsStream) {
  TempFolder dir;
  const std::string path = (dir.Path() / "bytes").string();
  {
    CxIOFile file;
    // Without a stream each call gives its failure value instead of touching a null handle.
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Write("x", 1, 1), 0u);
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.GetByte(), -1);
    ASSERT_TRUE(file.Open(path.c_str(), "w+b"));
    EXPECT_TRUE(file.PutByte(0x41));
    EXPECT_EQ(file.Write("BC", 1, 2), 2u);
    EXPECT_EQ(file.Size(), 3);
    EXPECT_EQ(file.Tell(), 3) << "Size puts the position back";
    // A C stream opened for update needs a reposition between writing and reading, so this seek
    // does more than choose the byte.
    ASSERT_TRUE(file.Seek(1, SEEK_SET));
    EXPECT_EQ(file.GetByte(), 'B');
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close()) << "nothing left to close";
  }
  std::FILE* borrowed = std::fopen(path.c_str(), "rb");
  ASSERT_NE(borrowed, nullptr);
  {
    // Built from an existing stream, the wrapper must leave it open when destroyed. Both share one
    // position, so after 'A' is read here the caller continues at 'B'.
    CxIOFile file(borrowed);
    EXPECT_EQ(file.GetByte(), 'A');
  }
  EXPECT_EQ(std::fgetc(borrowed), 'B') << "a borrowed stream stays open";
  std::fclose(borrowed);
}

}  // namespace
}  // namespace zelbo
