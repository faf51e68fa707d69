// The settings file's reader on any bytes: as a file through LoadSettings and the
// profile's own Load, and in memory, where changes must read back as written.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "play/ProfileFile.h"
#include "play/SettingsStore.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// The value as a change keeps it: one line, up to a NUL (which ends a value).
std::string FirstLine(std::string_view value) {
  return std::string(value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3))));
}

// A UTF-16 file (by its byte-order mark) of whole code units whose surrogates come in
// pairs; other bytes after such a mark are read as best they can, and a file written
// back has its broken characters replaced.
bool BrokenUtf16(std::string_view bytes) {
  const bool little = bytes.starts_with("\xFF\xFE"), big = bytes.starts_with("\xFE\xFF");
  if (!little && !big) return false;
  bytes.remove_prefix(2);
  if (bytes.size() % 2 != 0) return true;
  bool high = false;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned unit = little ? a | (b << 8) : (a << 8) | b;
    const bool isHigh = unit >= 0xD800 && unit < 0xDC00, isLow = unit >= 0xDC00 && unit < 0xE000;
    if (isLow != high) return true;
    high = isHigh;
  }
  return high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelbo;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path file = fuzz::ScratchFolder("profile") / SettingsFileName;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));

  Settings settings;
  ZELBO_FUZZ_CHECK(LoadSettings(settings, file) == ProfileFile::LoadStatus::Read);
  // The corrections on load always hold.
  ZELBO_FUZZ_CHECK(settings.playSpeed >= 1 && settings.playSpeed <= 10);
  ZELBO_FUZZ_CHECK(settings.betValue >= 0 && settings.betValue <= 6);
  ZELBO_FUZZ_CHECK(settings.playTime >= 6 || settings.alwaysPlayAgain);

  // Reading and writing back unchanged gives the same bytes, from a file or from memory.
  const bool broken = BrokenUtf16(bytes);
  ProfileFile loaded;
  ZELBO_FUZZ_CHECK(loaded.Load(file) == ProfileFile::LoadStatus::Read);
  ZELBO_FUZZ_CHECK(broken || loaded.Text() == bytes);
  ProfileFile profile;
  profile.Parse(bytes);
  ZELBO_FUZZ_CHECK(broken || profile.Text() == bytes);

  // What a save of the loaded options changes reads back as written, even where the
  // file held odd lines; the sound file comes from the input, quotes, blanks and all.
  const std::pair<const char*, const char*> keys[] = {
      {"SPEED", "PlaySpeed:"}, {"AUTO-PLAY", "PlayTime:"}, {"SOUND", "SoundFile:"}, {"NEW", "Key"}};
  // A UTF-16 file holds text: raw bytes written into it come back as the characters they
  // encode, so there the fourth value keeps only its ASCII.
  std::string raw(bytes.substr(0, 24));
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    for (char& c : raw)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  const std::string values[] = {std::to_string(settings.playSpeed), std::to_string(settings.playTime),
                                settings.soundFile, raw};
  for (std::size_t i = 0; i < std::size(keys); ++i) profile.Set(keys[i].first, keys[i].second, values[i]);
  ProfileFile reread;
  reread.Parse(profile.Text());
  for (std::size_t i = 0; i < std::size(keys); ++i)
    ZELBO_FUZZ_CHECK(reread.Get(keys[i].first, keys[i].second) == FirstLine(values[i]));
  return 0;
}
