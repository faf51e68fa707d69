#pragma once
// Small top-down pictures for tests, turned into platform bitmaps on demand.

#include <cstdint>
#include <vector>

#include "platform/PlatformBitmap.h"

namespace zelbo::test {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;

  static Picture Filled(int width, int height, Colour colour) {
    return {width, height, std::vector<Colour>(std::size_t(width * height), colour)};
  }
  // Pseudo-random pixels; with `levels` > 0 each channel takes one of that many values,
  // so that pictures repeat themselves often.
  static Picture Random(int width, int height, std::uint32_t seed, int levels = 0) {
    // A plain linear congruential generator: cheap, which matters in sweeps of
    // thousands of pictures.
    std::uint32_t state = seed * 2654435761u + 1;
    auto random = [&state] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    Picture p = Filled(width, height, 0);
    for (Colour& c : p.pixels) {
      auto channel = [&] {
        return std::uint8_t(levels > 0 ? (random() % std::uint32_t(levels)) * (255 / levels) : random() & 0xFF);
      };
      c = Rgb(channel(), channel(), channel());
    }
    return p;
  }

  Colour At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
  void Set(int x, int y, Colour c) { pixels[std::size_t(y * width + x)] = c; }
  void Paste(const Picture& p, int x, int y) {
    for (int j = 0; j < p.height; ++j)
      for (int i = 0; i < p.width; ++i) Set(x + i, y + j, p.At(i, j));
  }

  // A bitmap of this picture; at 8 bits the colour table holds the picture's colours.
  PlatformBitmap ToBitmap(int depth = 24) const {
    PlatformBitmap b = PlatformBitmap::Create(width, height, depth);
    if (depth <= 8) {
      std::size_t used = 0;
      for (Colour c : pixels) {
        bool known = false;
        for (std::size_t i = 0; i < used; ++i) known = known || ToColour(b.ColourTable()[i]) == c;
        if (!known && used < b.ColourTable().size()) b.ColourTable()[used++] = ToRgbQuad(c);
      }
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) b.SetPixel(x, y, At(x, y));
    return b;
  }
};

}  // namespace zelbo::test
