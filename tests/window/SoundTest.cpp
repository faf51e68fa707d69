// Which sound a name plays, at the start and from the options dialog.

#include "window/Sound.h"

#include <gtest/gtest.h>

#include <string>

#include "play/SettingsStore.h"
#include "tests/support/TempFolder.h"

namespace zelbo::window {
namespace {

TEST(Sound, AnEmptyNamePlaysNothing) {
  EXPECT_FALSE(SoundNamed("").any);
  Settings settings;
  settings.playSoundOnStart = true;
  // The name has to be cleared by hand, because a fresh Settings already names a sound. The empty
  // name wins even with the start sound switched on.
  settings.soundFile = "";
  EXPECT_FALSE(StartSound(settings).any);
}

TEST(Sound, TheStartPlaysOnlyWhenAsked) {
  Settings settings;
  // Fixes the default as off; without it the next check would not show that the flag is what
  // silences the start.
  ASSERT_FALSE(settings.playSoundOnStart);
  EXPECT_FALSE(StartSound(settings).any);
  settings.playSoundOnStart = true;
  const SoundToPlay sound = StartSound(settings);
  EXPECT_TRUE(sound.any);
  EXPECT_EQ(sound.file, ResolveSoundPath("Tarnwick.wav"));
}

// Nothing of the default name lies beside the test program, as beside an installed one.
TEST(Sound, TheDefaultNameWithoutItsFilePlaysTheCarriedSound) {
  // A file of that name would make SoundNamed choose it over the built-in sound, so the test stops
  // here if one exists.
  ASSERT_FALSE(std::filesystem::exists(ResolveSoundPath("Tarnwick.wav")));
  const SoundToPlay sound = SoundNamed("Tarnwick.wav");
  EXPECT_TRUE(sound.any);
  EXPECT_TRUE(sound.builtIn);
  EXPECT_TRUE(sound.file.is_absolute());
  EXPECT_FALSE(SoundNamed("tarnwick.wav").builtIn) << "only the default name, as written";
}

TEST(Sound, AnyOtherNameOrAnExistingDefaultIsPlayedAsTheFile) {
  test::TempFolder temp;
  const auto own = temp / "bell.wav";
  const SoundToPlay missing = SoundNamed(own.string());
  // The file bell.wav is never created, yet a sound is still reported: any tells that a name was
  // given, not that its file can be played.
  EXPECT_TRUE(missing.any);
  EXPECT_FALSE(missing.builtIn) << "a missing file of another name stays quiet";
  EXPECT_EQ(missing.file, own);

  const auto beside = temp / "Tarnwick.wav";
  // Four bytes are enough here, since SoundNamed goes by the name and whether the file exists, not
  // by its contents.
  test::WriteText(beside, "RIFF");
  const SoundToPlay found = SoundNamed(beside.string());
  EXPECT_FALSE(found.builtIn);
  EXPECT_EQ(found.file, beside);
}

TEST(Sound, OnlyWaveFilesUpToTheLimitGoToThePlayer) {
  test::TempFolder temp;
  const auto wave = [&](const char* name, std::uintmax_t bytes, const char* magic = "RIFF") {
    // The explicit length 4 keeps the two zero bytes, at which a plain literal would end. The
    // header comes to 16 bytes.
    test::WriteText(temp / name, std::string(magic) + std::string("\x24\x10\0\0", 4) + "WAVEfmt ");
    // Growing the file fills it with zeros, so a file of the greatest size needs no such buffer in
    // memory. Only the length differs between the cases at the limit and one byte over it.
    std::filesystem::resize_file(temp / name, bytes);
    return temp / name;
  };
  // A directory with a fitting extension must be refused as well, so the name alone cannot decide.
  std::filesystem::create_directory(temp / "folder.wav");
  test::WriteText(temp / "short.wav", "RIFF");
  const struct {
    std::filesystem::path file;
    bool playable;
  } cases[] = {
      {wave("small.wav", 4044), true},
      {wave("big-endian.wav", 4044, "RIFX"), true},
      {wave("at-limit.wav", MaxSoundFileSize), true},
      {wave("over-limit.wav", MaxSoundFileSize + 1), false},
      {wave("no-wave.wav", 4044, "RIFZ"), false},
      {temp / "short.wav", false},
      {temp / "folder.wav", false},
      {temp / "missing.wav", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlayableSoundFile(c.file), c.playable) << c.file;
}

}  // namespace
}  // namespace zelbo::window
