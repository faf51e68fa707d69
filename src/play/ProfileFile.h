#pragma once
// An INI ("profile") file held as its lines, read and changed the way the Windows
// profile functions do it: section and key names match without regard to case,
// blanks around keys and values do not count, a value in matching quotes loses them,
// and the first of duplicate sections or keys is the one that counts. A change
// touches only the line it must, so comments and unknown entries survive a save.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelbo {

// How a save went; `reason` says why it failed, for the user or a log.
struct [[nodiscard]] SaveResult {
  bool ok = true;
  std::string reason;
  explicit operator bool() const { return ok; }
};

class ProfileFile {
 public:
  enum class LoadStatus {
    Read,        // the file was read
    Missing,     // no such file: the profile is empty
    Unreadable,  // the file is there but could not be read (or is far too large to be
                 // a profile): the profile is empty
  };

  // Replaces the profile with the file's lines.
  LoadStatus Load(const std::filesystem::path& path);
  // Replaces the profile with the lines of `text`.
  void Parse(std::string_view text);

  // The value of the first matching key in the first matching section.
  [[nodiscard]] std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Leading sign and decimal digits of the value ("12abc" is 12, "abc" is 0); nullopt
  // only when the key is absent. Out-of-range numbers saturate.
  [[nodiscard]] std::optional<int> GetInt(std::string_view section, std::string_view key) const;

  // Changes the first matching key in place, or adds the key at the end of its section,
  // or adds the section at the end of the file. A value that would not read back as
  // itself (outer blanks, outer quotes) is written in double quotes; a value is one
  // line, so anything from a line break on is dropped.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // The file's bytes as Save writes them.
  [[nodiscard]] std::string Text() const;

  // Writes a temporary file beside `path` and renames it over `path`, so that the old
  // file stays whole until the new one is complete. The folder must exist, and a file
  // already at `path` must be writable.
  SaveResult Save(const std::filesystem::path& path) const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n", or "" for a last line without one
  };
  struct SectionSpan {
    std::size_t header;  // index of the "[NAME]" line
    std::size_t end;     // one past its last line
  };

  [[nodiscard]] std::optional<SectionSpan> FindSection(std::string_view section) const;
  [[nodiscard]] std::optional<std::size_t> FindKey(const SectionSpan& span, std::string_view key) const;
  [[nodiscard]] std::string NewLineEnd() const;

  std::string bom_;  // a UTF-8 byte-order mark the file started with, kept as it was
  std::vector<Line> lines_;
};

}  // namespace zelbo
