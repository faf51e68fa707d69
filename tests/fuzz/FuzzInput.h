#pragma once
// Reading a fuzzer's bytes as a small record: numbers from the front, the rest as a
// block. Running out of bytes reads zeros, so every input means something and the seed
// maker can write the same fields in the same order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zelbo::fuzz {

class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t U8() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  std::uint16_t U16() {
    const std::uint16_t low = U8();
    return std::uint16_t(low | (U8() << 8));
  }
  bool Bit(std::uint8_t flags, int bit) const { return (flags >> bit) & 1; }
  // Whatever has not been read yet.
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(std::min(at_, bytes_.size())); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Writes the fields InputReader reads, in the same order.
class InputWriter {
 public:
  void U8(int value) { bytes_.push_back(char(std::uint8_t(value))); }
  void U16(int value) {
    U8(value & 0xFF);
    U8((value >> 8) & 0xFF);
  }
  void Bytes(std::span<const std::uint8_t> bytes) { bytes_.append(bytes.begin(), bytes.end()); }
  [[nodiscard]] const std::string& Text() const { return bytes_; }

 private:
  std::string bytes_;
};

// A folder of this process's own for targets whose code under test reads files: in
// memory where the system offers it, removed again at a normal exit.
inline const std::filesystem::path& ScratchFolder(const char* target) {
  static const std::filesystem::path folder = [target] {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path path = base / (std::string("zelbo-fuzz-") + target + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  static const bool cleanedAtExit = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)cleanedAtExit;
  return folder;
}

// A broken property is a crash, so that the fuzzer keeps the input that shows it.
#define ZELBO_FUZZ_CHECK(condition)                                                           \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)

}  // namespace zelbo::fuzz
