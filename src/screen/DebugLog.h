#pragma once
// A plain-text log of one run of the program, for developers: each run starts it
// afresh, then every line is appended and the file closed again, so that the log
// survives a crash up to its last line.

#include <filesystem>
#include <string_view>
#include <utility>

namespace zelbo {

// The log's file name in the program's own folder.
inline constexpr char DebugLogFileName[] = "zelbo-debug.log";

class DebugLog {
 public:
  explicit DebugLog(std::filesystem::path path) : path_(std::move(path)) {}

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

  // Appends the line and a line break. The first write through this object deletes
  // what an earlier run left; a file that cannot be opened loses the line silently.
  void WriteDebugLog(std::string_view line);

 private:
  std::filesystem::path path_;
  bool firstWrite_ = true;
};

}  // namespace zelbo
