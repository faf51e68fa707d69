#pragma once
// A game window's picture described by fuzzer bytes: a page, optionally a whole game
// drawn by the test scenes' painter, template bitmaps at chosen places and a block of
// raw pixels over it all. Whole games and templates let mutations start from pictures
// the locator accepts, so they reach the state reader; the raw block disturbs them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/PlatformBitmap.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/support/GameScene.h"

namespace zelbo::fuzz {

// The window must be larger than 450 x 400 to be taken for the game's; it stays small
// so that each input is quick.
inline constexpr int MinSceneWidth = 451, MaxSceneWidth = 520;
inline constexpr int MinSceneHeight = 401, MaxSceneHeight = 440;
inline constexpr int MaxBlockWidth = 400, MaxBlockHeight = 300;
inline constexpr int MaxSplices = 8;
inline constexpr int MaxTextLength = 6;

struct Splice {
  int resource = 0;  // a template resource number
  Point centre;
};

struct SceneSpec {
  int width = 512, height = 440;
  bool browserPage = true;
  Colour fill = test::PageColour;
  bool drawGame = false;
  Point origin;
  test::GameLook look;
  std::vector<Splice> splices;
  Point blockAt;
  bool blockPaletted = true;
  int blockWidth = 1;
  std::vector<std::uint8_t> block;  // pixels, one byte (a palette index) or three (RGB) each

  // Reads the bytes; every input gives a valid scene.
  static SceneSpec Read(InputReader& in);
  // The bytes that Read turns back into this scene, for the seed maker.
  [[nodiscard]] std::string Bytes() const;
  // The window's picture; templates come from the platform.
  [[nodiscard]] PlatformBitmap Render(const Platform& platform) const;
};

// Colours the locator and the readers look for, for paletted blocks.
[[nodiscard]] std::span<const Colour> BlockPalette();

}  // namespace zelbo::fuzz
