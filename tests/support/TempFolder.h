/*
 * Ties a directory under the system's temporary path to the life of an object: the constructor
 * starts it empty, the destructor restores permissions and deletes the tree. Two free functions
 * read and write whole files for the same tests.
 */
#pragma once
// A fresh folder for one test, named after it and removed with everything in it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace zelbo::test {

class TempFolder {
 public:
  // Must run inside a test, because GoogleTest has no current test info elsewhere. The process id
  // keeps parallel runs apart, but two objects in one test would share a path.
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() / ("zelbo-" + std::to_string(::getpid()) + "-" +
                                                      info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(path_);
    // Names of parameterized tests contain slashes, which make nested levels.
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // A test that took write permission away may have stopped before giving it back.
    std::error_code ec;
    // The root comes first, or the walk below could not open it. The error codes keep a destructor
    // from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
      // Folders are enough, since deleting a file needs write permission on its folder. Each is
      // visited before the walk enters it.
      if (it->is_directory(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // The names of the entries directly in the folder.
  [[nodiscard]] std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.insert(entry.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// A missing file reads as an empty string; binary mode keeps line ends as they are.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace zelbo::test
