#pragma once
// An INI ("profile") file held as its lines, read and changed the way the Windows
// profile functions do it: a line ends at a CR, an LF or both; section and key names
// match without regard to case; blanks (space, tab, CR, LF, vertical tab, form feed,
// Ctrl-Z) around names and values do not count; a NUL ends a name or a value; a
// section is named up to the last ']' of its line, and a line without one is no
// section; a key alone on its line, without '=', counts as that key with no value; a
// value in matching quotes loses them; the first of duplicate sections or keys is the
// one that counts. UTF-16 files with their byte-order mark are read and written back
// as UTF-16. A change touches only the line it must, so comments and unknown entries
// survive a save.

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

  // The value of the first matching key in the first matching section; nullopt when
  // that key has no value.
  [[nodiscard]] std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Leading sign and decimal digits of the value after any blanks or control
  // characters ("12abc" is 12, "abc" is 0); nullopt when the key is absent, has no
  // value or an empty one. Out-of-range numbers saturate.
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

  std::string bom_;  // the byte-order mark the file started with (UTF-8 or UTF-16), kept as it was
  std::vector<Line> lines_;
};

}  // namespace zelbo
