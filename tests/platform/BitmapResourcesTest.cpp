/*
 * Checks the small bitmaps built into the program and the BMP decoder that reads them. The
 * template tests fetch a file by number, decode it through Load and compare size, pixels and
 * colours with the tables below; one of them replays the digit reader's first-match search. The
 * decoder tests start from a BmpLayout: Encode writes a file from it, PixelOf tells which colour
 * each pixel must come back as, and spoilt or shortened copies must be refused. A last test
 * follows how PlatformBitmap keeps and gives back storage over a run of Reshape calls.
 */
#include "platform/BitmapResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zelbo {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);

// The rows of one glyph must be equally long, because the tests take its width from rows[0] and
// index the other rows with it.
struct Glyph {
  int resource;
  char digit;
  std::vector<std::string> rows;  // '#' white, '.' black, top row first
};

// The digits as the game draws them, in the order the reader tries their templates.
const std::vector<Glyph>& Digits() {
  // The order carries meaning: the reading test below stops at the first template it finds, so
  // moving an entry can change which digit wins. Built once on first use, so the returned
  // reference stays valid for the whole run.
  static const std::vector<Glyph> digits = {
      {196, '0', {"..###..", ".#####.", "###.###", "##...##", "##...##",
                  "##...##", "##...##", "###.###", ".#####.", "..###.."}},
      {169, '1', {"..##", ".###", "####", "#.##", "..##", "..##", "..##", "..##", "..##", "..##"}},
      {170, '2', {"..####.", ".######", "##...##", "##...##", "....##.",
                  "...##..", "..##...", ".##....", "#######", "#######"}},
      {171, '3', {"..####.", ".######", "##...##", ".....##", "...###.",
                  ".....##", "##...##", "###..##", ".#####.", "..###.."}},
      {172, '4', {"....##.", "...###.", "..####.", "..#.##.", ".##.##.",
                  "##..##.", "#######", "#######", "....##.", "....##."}},
      {168, '5', {".######", ".######", ".##....", "######.", "######.",
                  "##...##", ".....##", "##...##", "######.", ".####.."}},
      {197, '6', {"..####.", ".######", "###..##", "##.....", "######.",
                  "#######", "##...##", "##...##", ".######", "..####."}},
      {204, '7', {"#######", "#######", "....##.", "....##.", "...##..",
                  "...##..", "...#...", "..##...", "..##...", "..##..."}},
      {198, '8', {".#####.", "#######", "##...##", "##...##", ".#####.",
                  ".#####.", "##...##", "##...##", "#######", ".#####."}},
      {194, '9', {".####..", "######.", "##...##", "##...##", "#######",
                  ".######", ".....##", "##..###", "######.", ".####.."}},
  };
  return digits;
}

struct Resource {
  int number;
  int width;
  int height;
};

// Kept in ascending order of number, since the first test compares this list with
// BitmapResourceNumbers() element by element and not as a set.
constexpr Resource kResources[] = {
    {157, 11, 11}, {165, 5, 5},  {166, 5, 5},  {167, 5, 5},  {168, 7, 10}, {169, 4, 10},
    {170, 7, 10},  {171, 7, 10}, {172, 7, 10}, {190, 5, 5},  {191, 5, 5},  {192, 5, 5},
    {193, 5, 5},   {194, 7, 10}, {196, 7, 10}, {197, 7, 10}, {198, 7, 10}, {199, 5, 5},
    {200, 3, 3},   {203, 3, 3},  {204, 7, 10}, {205, 54, 17}, {206, 11, 11}, {996, 7, 25},
    {997, 6, 25},  {998, 7, 23},
};

// An unknown number passes through as an empty span, which the decoder answers with a null bitmap;
// UnknownNumbersGiveNothing relies on this.
PlatformBitmap Load(int number) { return DecodeBmp(FindBitmapResource(number)); }

// Reads four bytes, lowest first, so 36 00 00 00 gives 54. The range is not checked: the caller
// must know that at + 3 lies inside. Each byte is widened before its shift so that the top one
// cannot run into the sign bit of an int.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
// Stores only the low 16 bits of v, which lets Put32 pass its whole value for the lower half.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}

// Sizes are compared first, so the loops never ask b for a pixel it does not have. Depth is
// ignored: only the colours read back count.
bool SamePicture(const PlatformBitmap& a, const PlatformBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// The tolerance is inclusive and applies to each channel alone. With a wanted green of 150 and a
// tolerance of 24, greens from 126 to 174 pass.
bool Near(Colour got, Colour want, int tolerance) {
  return std::abs(RedOf(got) - RedOf(want)) <= tolerance &&
         std::abs(GreenOf(got) - GreenOf(want)) <= tolerance &&
         std::abs(BlueOf(got) - BlueOf(want)) <= tolerance;
}

// ---- The carried templates -----------------------------------------------------------

TEST(BitmapResources, CarriesEveryTemplateAsA24BitBottomUpBmpOfItsSize) {
  std::vector<int> expected;
  for (const Resource& r : kResources) expected.push_back(r.number);
  const auto numbers = BitmapResourceNumbers();
  EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), expected);

  for (const Resource& r : kResources) {
    SCOPED_TRACE(r.number);
    const auto file = FindBitmapResource(r.number);
    // 54 is the 14-byte file header plus the 40-byte info header, and rows are padded to four
    // bytes. For resource 157, 11 pixels take 33 bytes, padded to 36, so the file has 54 + 36 * 11
    // = 450 bytes. This is an ASSERT because the reads below need the header to be there.
    ASSERT_EQ(file.size(), 54 + std::size_t(DibRowStride(std::uint32_t(r.width), 24)) * std::size_t(r.height));
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(std::int32_t(Le32(file, 22)), r.height);  // positive: rows stored bottom-up
    // Zero in the compression field means plain, uncompressed pixels.
    EXPECT_EQ(Le32(file, 30), 0u);
    EXPECT_EQ(Le32(file, 38), 3780u);
    EXPECT_EQ(Le32(file, 42), 3780u);

    const PlatformBitmap b = DecodeBmp(file);
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(b.Width(), r.width);
    EXPECT_EQ(b.Height(), r.height);
    EXPECT_EQ(b.BitsPerPixel(), 24);
  }
}

TEST(BitmapResources, UnknownNumbersGiveNothing) {
  // Several of these sit right beside carried numbers: 156 is just below the first, 195 and 201
  // fall in gaps of the list, 999 is just past the last. -157 would be found if the sign were
  // dropped.
  for (int number : {0, -1, -157, 1, 156, 195, 201, 999, 1157, 100000}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(FindBitmapResource(number).empty());
    EXPECT_TRUE(Load(number).IsNull());
  }
}

TEST(BitmapResources, DigitTemplatesAreExactlyTheGlyphs) {
  for (const Glyph& g : Digits()) {
    SCOPED_TRACE(testing::Message() << "digit " << g.digit << ", resource " << g.resource);
    const PlatformBitmap b = Load(g.resource);
    // Both sizes are asserted before the loops, as the bitmap's own width and height are used to
    // index the glyph's rows.
    ASSERT_EQ(b.Width(), int(g.rows[0].size()));
    ASSERT_EQ(b.Height(), int(g.rows.size()));
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        EXPECT_EQ(b.GetPixel(x, y), g.rows[std::size_t(y)][std::size_t(x)] == '#' ? kWhite : kBlack)
            << "at " << x << "," << y;
  }
}

TEST(BitmapResources, TemplatesAreAllDifferentAndNoneIsFlat) {
  std::vector<PlatformBitmap> all;
  for (const Resource& r : kResources) all.push_back(Load(r.number));
  // Entry i was loaded from kResources[i], so the same index names the template in the messages.
  // Starting j at i + 1 compares each pair once.
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::set<Colour> colours;
    for (int y = 0; y < all[i].Height(); ++y)
      for (int x = 0; x < all[i].Width(); ++x) colours.insert(all[i].GetPixel(x, y));
    EXPECT_GE(colours.size(), 2u) << kResources[i].number << " is one flat colour";
    for (std::size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(SamePicture(all[i], all[j])) << kResources[i].number << " equals " << kResources[j].number;
  }
}

TEST(BitmapResources, TemplatesHaveTheirColours) {
  // The rectangles are half-open: right and bottom are the first column and row outside.
  struct Area {
    int number;
    Rect area;
    Colour nominal;
    int tolerance;
  };
  constexpr Colour orange = Rgb(255, 150, 0), yellow = Rgb(255, 215, 40);
  // Templates 996 to 998 are each split into their two left columns and the rest, so together the
  // two areas cover the whole picture. For 998, which is 7 wide, that is columns 0 to 1 and 2 to
  // 6.
  const Area areas[] = {
      {998, {0, 0, 2, 23}, orange, 24},  {998, {2, 0, 7, 23}, yellow, 24},
      {997, {0, 0, 2, 25}, orange, 24},  {997, {2, 0, 6, 25}, Rgb(255, 240, 160), 24},
      {996, {0, 0, 2, 25}, orange, 24},  {996, {2, 0, 7, 25}, yellow, 24},
      {157, {0, 0, 11, 11}, Rgb(0, 70, 75), 16},
      {205, {0, 0, 54, 17}, Rgb(12, 12, 16), 10},
  };
  for (const Area& a : areas) {
    const PlatformBitmap b = Load(a.number);
    for (int y = a.area.top; y < a.area.bottom; ++y)
      for (int x = a.area.left; x < a.area.right; ++x)
        EXPECT_TRUE(Near(b.GetPixel(x, y), a.nominal, a.tolerance))
            << a.number << " at " << x << "," << y << " is " << std::hex << b.GetPixel(x, y);
  }

  // The screen reader tells the banner from pure black and from (33,33,33) panels.
  const PlatformBitmap banner = Load(205);
  for (int y = 0; y < banner.Height(); ++y)
    for (int x = 0; x < banner.Width(); ++x) {
      // The area check above already confines the banner to 2..22 in red and green and 6..26 in
      // blue, which leaves out both colours. Stated again on its own, the rule still guards the
      // banner if that tolerance is ever widened.
      EXPECT_NE(banner.GetPixel(x, y), Rgb(0, 0, 0));
      EXPECT_NE(banner.GetPixel(x, y), Rgb(33, 33, 33));
    }

  // Only the leading channels are compared, at the middle of the top and bottom rows of this 5 by
  // 5 template, so its exact shades may change.
  const PlatformBitmap shade = Load(193);
  const Colour top = shade.GetPixel(2, 0), bottom = shade.GetPixel(2, 4);
  EXPECT_TRUE(GreenOf(top) > RedOf(top) && GreenOf(top) > BlueOf(top)) << std::hex << top;
  EXPECT_TRUE(RedOf(bottom) > GreenOf(bottom) && BlueOf(bottom) > GreenOf(bottom)) << std::hex << bottom;
}

// Whether `needle` equals `hay` exactly at some position.
bool MatchesAnywhere(const PlatformBitmap& hay, const PlatformBitmap& needle) {
  // Tries each position where the needle fits whole, including flush with the right and bottom
  // edges. A 7 by 10 template in a 9 by 11 box has 3 * 2 = 6 positions. A needle larger than the
  // hay never enters the loops and gives false.
  for (int top = 0; top + needle.Height() <= hay.Height(); ++top)
    for (int left = 0; left + needle.Width() <= hay.Width(); ++left) {
      bool all = true;
      for (int y = 0; all && y < needle.Height(); ++y)
        for (int x = 0; all && x < needle.Width(); ++x)
          all = hay.GetPixel(left + x, top + y) == needle.GetPixel(x, y);
      if (all) return true;
    }
  return false;
}

TEST(BitmapResources, EachDigitIsReadAsItselfInTheReadersOrder) {
  // Parallel to Digits(): templates[t] belongs to Digits()[t], which the search below uses to name
  // the match.
  std::vector<PlatformBitmap> templates;
  for (const Glyph& g : Digits()) templates.push_back(Load(g.resource));

  for (const Glyph& g : Digits()) {
    // A digit as it sits in its cell on screen: one black column, then the glyph.
    PlatformBitmap box = PlatformBitmap::Create(9, 11, 24);
    box.Fill(kBlack);
    // The widest glyphs, 7 by 10, fill columns 1 to 7 and rows 0 to 9, leaving one black column
    // and one black row over.
    for (int y = 0; y < int(g.rows.size()); ++y)
      for (int x = 0; x < int(g.rows[0].size()); ++x)
        if (g.rows[std::size_t(y)][std::size_t(x)] == '#') box.SetPixel(1 + x, y, kWhite);

    // Stays -1 until a template matches, and the loop condition then ends the search, so the
    // earliest match wins. The 4-column '1' comes second and could slip into many wider digits;
    // this shows that it does not.
    int readAs = -1;
    for (std::size_t t = 0; t < templates.size() && readAs < 0; ++t)
      if (MatchesAnywhere(box, templates[t])) readAs = Digits()[t].resource;
    EXPECT_EQ(readAs, g.resource) << "digit " << g.digit << " is read by template " << readAs;
  }
}

// ---- The decoder ---------------------------------------------------------------------

struct BmpLayout {
  // The defaults make a 5 by 3 picture of 24 bits, whose 15-byte rows need one byte of padding.
  // Layouts are written with designated initialisers, so the members must keep this order.
  int width = 5;
  int height = 3;
  int bitsPerPixel = 24;
  bool topDown = false;
  std::uint32_t headerSize = 40;
  bool masks = false;  // 32 bits described by blue-green-red masks
  std::vector<Colour> palette = {};
  std::uint8_t padding = 0;  // what fills the unused end of each row
};

// The picture every decoder case carries; palette pictures cycle through the palette.
Colour PixelOf(const BmpLayout& s, int x, int y) {
  // Each row starts two entries further on: with three colours, pixel (4, 1) takes entry 6 % 3 =
  // 0, while (4, 0) takes entry 1.
  if (!s.palette.empty()) return s.palette[std::size_t(x + 2 * y) % s.palette.size()];
  // Red depends on x alone and green on y alone, so mixed-up axes, rows or channels show. At 5 by
  // 3 the largest red is 161 and the largest green 142, so nothing wraps.
  return Rgb(std::uint8_t(40 * x + 1), std::uint8_t(70 * y + 2), std::uint8_t(x * 16 + y * 5 + 3));
}

// Writes a BMP file the way other programs do, independently of the decoder.
Bytes Encode(const BmpLayout& s) {
  const std::size_t rowBits = std::size_t(s.width) * std::size_t(s.bitsPerPixel);
  // Rounds the row up to whole 32-bit units: 120 bits give 16 bytes, and 11 bits give 4.
  const std::size_t stride = (rowBits + 31) / 32 * 4;
  // After a 40-byte header the masks are 12 extra bytes before the palette. A longer header holds
  // them inside itself, at the same file offset of 54, so no room is added.
  const std::size_t maskBytes = s.masks && s.headerSize == 40 ? 12 : 0;
  const std::size_t offset = 14 + s.headerSize + maskBytes + s.palette.size() * 4;
  // Starts out zeroed, so the fields not written below, such as the reserved fourth byte of a
  // palette entry, stay zero.
  Bytes f(offset + stride * std::size_t(s.height), 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, std::uint32_t(f.size()));
  Put32(f, 10, std::uint32_t(offset));
  Put32(f, 14, s.headerSize);
  Put32(f, 18, std::uint32_t(s.width));
  // A negative height marks rows stored from the top; -3 goes into the file as 0xFFFFFFFD.
  Put32(f, 22, std::uint32_t(s.topDown ? -s.height : s.height));
  Put16(f, 26, 1);
  Put16(f, 28, std::uint32_t(s.bitsPerPixel));
  // Compression 3 says that channel masks describe the pixels.
  Put32(f, 30, s.masks ? 3 : 0);
  Put32(f, 34, std::uint32_t(stride * std::size_t(s.height)));
  Put32(f, 46, std::uint32_t(s.palette.size()));
  if (s.masks) {
    Put32(f, 54, 0x00FF0000);
    Put32(f, 58, 0x0000FF00);
    Put32(f, 62, 0x000000FF);
  }
  for (std::size_t i = 0; i < s.palette.size(); ++i) {
    const std::size_t at = 14 + s.headerSize + maskBytes + 4 * i;
    f[at] = BlueOf(s.palette[i]);
    f[at + 1] = GreenOf(s.palette[i]);
    f[at + 2] = RedOf(s.palette[i]);
  }
  for (int y = 0; y < s.height; ++y) {
    // Bottom-up files hold the last row first: in a picture 3 high, row 0 is stored as row 2.
    const int stored = s.topDown ? y : s.height - 1 - y;
    std::uint8_t* row = f.data() + offset + std::size_t(stored) * stride;
    std::fill(row + rowBits / 8, row + stride, s.padding);
    // Pads only the bits after the last pixel. With 11 one-bit pixels, byte 1 holds three of them,
    // so the mask is 0xFF >> 3 = 0x1F; the top three bits stay zero for the OR below.
    if (rowBits % 8) row[rowBits / 8] = std::uint8_t(s.padding & (0xFF >> rowBits % 8));  // the unused low bits
    for (int x = 0; x < s.width; ++x) {
      const Colour c = PixelOf(s, x, y);
      if (s.bitsPerPixel >= 24) {
        std::uint8_t* p = row + std::size_t(x) * std::size_t(s.bitsPerPixel / 8);
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
        // The fourth byte is set although no expected colour mentions it, so it must not show in
        // what GetPixel returns.
        if (s.bitsPerPixel == 32) p[3] = 0xFF;
        continue;
      }
      const auto index = unsigned(std::find(s.palette.begin(), s.palette.end(), c) - s.palette.begin());
      const std::size_t bit = std::size_t(x) * std::size_t(s.bitsPerPixel);  // from the row start, high bit first
      // Leftmost pixels go into the high bits. At 4 bits, x = 3 starts at bit 12: byte 1, shifted
      // by 8 - 4 - 4 = 0, the low half. At 1 bit, x = 10 lands in byte 1 with a shift of 5.
      row[bit / 8] = std::uint8_t(row[bit / 8] | index << (8 - s.bitsPerPixel - bit % 8));
    }
  }
  return f;
}

const std::vector<Colour> kTwo = {Rgb(10, 20, 30), Rgb(250, 240, 230)};
const std::vector<Colour> kFive = {Rgb(1, 2, 3), Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200), Rgb(9, 99, 199)};
const std::vector<Colour> kThree = {Rgb(255, 128, 0), Rgb(0, 64, 64), Rgb(17, 17, 17)};

struct Format {
  const char* name;
  BmpLayout layout;
};

// Both the decoding test and the truncation test walk this list, so a layout added here gets both
// checks.
std::vector<Format> Formats() {
  return {
      {"1 bit", {.width = 11, .bitsPerPixel = 1, .palette = kTwo, .padding = 0xFF}},
      {"4 bit, short table", {.bitsPerPixel = 4, .palette = kFive, .padding = 0xFF}},
      {"8 bit, short table", {.bitsPerPixel = 8, .palette = kThree, .padding = 0xAA}},
      {"8 bit, top-down, 124-byte header", {.bitsPerPixel = 8, .topDown = true, .headerSize = 124, .palette = kThree}},
      {"24 bit", {.padding = 0x5A}},
      {"24 bit, top-down", {.topDown = true, .padding = 0x5A}},
      {"24 bit, 108-byte header", {.headerSize = 108}},
      {"32 bit", {.bitsPerPixel = 32}},
      {"32 bit, top-down, masks", {.bitsPerPixel = 32, .topDown = true, .masks = true}},
      {"32 bit, masks in a 124-byte header", {.bitsPerPixel = 32, .headerSize = 124, .masks = true}},
  };
}

TEST(DecodeBmp, DecodesEveryDepthAndRowOrder) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const BmpLayout& s = format.layout;
    const PlatformBitmap b = DecodeBmp(Encode(s));
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(b.Width(), s.width);
    EXPECT_EQ(b.Height(), s.height);
    // The decoder keeps the file's depth and does not convert to 24 bits.
    EXPECT_EQ(b.BitsPerPixel(), s.bitsPerPixel);
    for (std::size_t i = 0; i < s.palette.size(); ++i) EXPECT_EQ(ToColour(b.ColourTable()[i]), s.palette[i]);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        EXPECT_EQ(b.GetPixel(x, y), PixelOf(s, x, y)) << "at " << x << "," << y;

    // Whatever fills the ends of the rows, equal pictures decode to equal bytes.
    BmpLayout clean = s;
    clean.padding = 0;
    const PlatformBitmap c = DecodeBmp(Encode(clean));
    // Compares raw storage and not GetPixel, so padding carried over from the file would show even
    // though no pixel reads it.
    EXPECT_TRUE(std::ranges::equal(b.Pixels(), c.Pixels()));
  }
}

TEST(DecodeBmp, RejectsEveryTruncation) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const Bytes whole = Encode(format.layout);
    // Runs through each shorter length from zero up. Losing a single byte must be refused too,
    // even where, as in the bottom-up 24-bit file, it is only row padding.
    for (std::size_t size = 0; size < whole.size(); ++size) {
      // An exactly sized copy, so that a sanitizer sees any read past the end.
      const Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(size));
      EXPECT_TRUE(DecodeBmp(part).IsNull()) << "cut to " << size << " bytes";
    }
  }
}

TEST(DecodeBmp, RejectsMalformedFiles) {
  struct Case {
    const char* name;
    BmpLayout layout;
    std::function<void(Bytes&)> spoil;
  };
  const BmpLayout rgb;
  const BmpLayout indexed{.bitsPerPixel = 8, .palette = kThree};
  const BmpLayout masked{.bitsPerPixel = 32, .masks = true};
  // Each entry breaks one thing. Width 6 needs 20-byte rows, 60 bytes where 48 are stored. 40000
  // by 40000 at 24 bits is 4.8 billion bytes, more than 32 bits can count. Offset 0xFFFFFFF0 plus
  // 48 wraps round to 32, and the lowest 32-bit height has no positive counterpart. A table of 200
  // entries would end at byte 854, far past pixels that start at 66.
  const Case cases[] = {
      {"bad signature", rgb, [](Bytes& f) { f[1] = 'A'; }},
      {"zero width", rgb, [](Bytes& f) { Put32(f, 18, 0); }},
      {"negative width", rgb, [](Bytes& f) { Put32(f, 18, std::uint32_t(-5)); }},
      {"zero height", rgb, [](Bytes& f) { Put32(f, 22, 0); }},
      {"huge width", rgb, [](Bytes& f) { Put32(f, 18, 0x7FFFFFFF); }},
      {"most negative height", rgb, [](Bytes& f) { Put32(f, 22, 0x80000000); }},
      {"huge picture", rgb, [](Bytes& f) { Put32(f, 18, 40000), Put32(f, 22, 40000); }},
      {"wider than its pixels", rgb, [](Bytes& f) { Put32(f, 18, 6); }},
      {"pixel offset past the end", rgb, [](Bytes& f) { Put32(f, 10, std::uint32_t(f.size() + 4)); }},
      {"pixel offset wraps", rgb, [](Bytes& f) { Put32(f, 10, 0xFFFFFFF0); }},
      {"pixel offset inside the header", rgb, [](Bytes& f) { Put32(f, 10, 20); }},
      {"core header", rgb, [](Bytes& f) { Put32(f, 14, 12); }},
      {"header past the end", rgb, [](Bytes& f) { Put32(f, 14, 0x7FFFFFF0); }},
      {"two planes", rgb, [](Bytes& f) { Put16(f, 26, 2); }},
      {"16 bits", rgb, [](Bytes& f) { Put16(f, 28, 16); }},
      {"no bits", rgb, [](Bytes& f) { Put16(f, 28, 0); }},
      {"run-length coded", indexed, [](Bytes& f) { Put32(f, 30, 1); }},
      {"masks on 24 bits", rgb, [](Bytes& f) { Put32(f, 30, 3); }},
      {"embedded image", rgb, [](Bytes& f) { Put32(f, 30, 5); }},
      {"more colours than the depth allows", indexed,
       [](Bytes& f) {
         // Room for every entry, so only the count is wrong.
         const std::uint32_t offset = Le32(f, 10);
         // The table already has three entries, so 254 more make 257. The pixels move from 66 to
         // 66 + 1016 = 1082, exactly where a table of 257 entries ends.
         f.insert(f.begin() + offset, 254 * 4, 0);
         Put32(f, 10, offset + 254 * 4);
         Put32(f, 46, 257);
       }},
      {"colour table over the pixels", indexed, [](Bytes& f) { Put32(f, 46, 200); }},
      {"masks in another order", masked, [](Bytes& f) { Put32(f, 54, 0x000000FF), Put32(f, 62, 0x00FF0000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = Encode(c.layout);
    // Proves that the refusal below comes from the spoiling and not from a layout the decoder
    // never accepted.
    ASSERT_FALSE(DecodeBmp(file).IsNull()) << "the unspoilt file must decode";
    c.spoil(file);
    EXPECT_TRUE(DecodeBmp(file).IsNull());
  }
}

// A buffer refilled again and again keeps its storage across sizes it usually takes
// and across a far larger size taken now and then, and does not hold on to such a size
// once many refills in a row need far less.
TEST(PlatformBitmap, ReshapeKeepsStorageForUsualSizesAndGivesBackWhatIsFarTooLarge) {
  PlatformBitmap buffer;
  ASSERT_TRUE(buffer.Reshape(640, 400, 24));
  const std::uint8_t* usual = buffer.Pixels().data();
  ASSERT_TRUE(buffer.Reshape(400, 300, 24));
  EXPECT_EQ(buffer.Pixels().data(), usual) << "a smaller size within a quarter made new storage";

  // A whole window now and then between reads of its quarters.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(buffer.Reshape(1281, 801, 24));
    // These take 891,000 and 945,000 bytes, a little more than a quarter of the whole window's
    // 3,079,044, so the large storage still counts as in use.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(buffer.Reshape(i % 2 ? 700 : 660, 450, 24));
  }
  const std::uint8_t* whole = buffer.Pixels().data();
  const std::size_t held = buffer.HeldBytes();
  // A row of 1281 pixels is 3843 bytes, padded to 3844. The last refills were smaller, so this
  // shows that the window's storage outlived them.
  EXPECT_GE(held, std::size_t(3844) * 801);
  // Then only small parts: kept for a while, then given back.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(buffer.Reshape(300, 200, 24));
  // Pins the patience exactly: fifteen refills of 180,000 bytes leave the storage in place, and
  // the sixteenth, next, must replace it.
  EXPECT_EQ(buffer.Pixels().data(), whole) << "made anew at once";
  ASSERT_TRUE(buffer.Reshape(300, 200, 24));
  EXPECT_LT(buffer.HeldBytes(), held / 4) << "kept storage for the whole window";
  // The pixel view spans the current size only, whatever the storage behind it could hold.
  EXPECT_EQ(buffer.Pixels().size(), std::size_t(buffer.RowStride()) * 200);

  // Small buffers are kept whatever their refills need.
  PlatformBitmap small;
  ASSERT_TRUE(small.Reshape(100, 100, 24));
  const std::size_t held100 = small.HeldBytes();
  // 80 bytes out of 30,000 is far below a quarter, and twenty refills are more than the sixteen
  // that released the large buffer.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(small.Reshape(5, 5, 24));
  EXPECT_EQ(small.HeldBytes(), held100);
}

}  // namespace
}  // namespace zelbo
