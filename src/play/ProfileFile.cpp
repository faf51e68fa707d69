#include "play/ProfileFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/Text.h"

#if defined(_WIN32)
#include <io.h>
#elif __has_include(<unistd.h>)
#include <unistd.h>
#define ZELBO_HAVE_FSYNC 1
#endif

namespace zelbo {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr std::string_view PlatformLineEnd = "\r\n";
#else
constexpr std::string_view PlatformLineEnd = "\n";
#endif

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeBom = "\xFF\xFE";
constexpr std::string_view Utf16BeBom = "\xFE\xFF";

// Far beyond any settings file; something this large in its place is not read whole.
constexpr std::uintmax_t MaxFileSize = std::uintmax_t(64) << 20;

// Blanks as the profile functions see them around names and values: the C blanks and
// Ctrl-Z, the old end-of-file mark.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Names and values are C strings to the profile functions: a NUL ends them.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// What one line of the file is.
struct LineView {
  enum class Kind { Other, Section, Entry } kind = Kind::Other;
  std::string_view name;   // section name or key
  std::string_view value;  // entries only, unquoted
  bool hasValue = false;   // entries only: false for a key alone on its line
  std::size_t equals = 0;  // entries with a value: where the '=' is in the line
};

LineView Classify(std::string_view text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';') return {};
  if (trimmed.front() == '[') {
    // The name runs to the last ']'; a line without one is no header but a key.
    const std::size_t close = trimmed.rfind(']');
    if (close != std::string_view::npos)
      return {LineView::Kind::Section, UpToNul(Trim(trimmed.substr(1, close - 1))), {}, false, 0};
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    // A key without a value: found before any later line of the same key, and read
    // as absent.
    return {LineView::Kind::Entry, UpToNul(trimmed), {}, false, 0};
  }
  const std::string_view key = UpToNul(Trim(text.substr(0, equals)));
  if (key.empty()) return {};
  std::string_view value = UpToNul(Trim(text.substr(equals + 1)));
  if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return {LineView::Kind::Entry, key, value, true, equals};
}

// The value as it must be written to read back unchanged.
std::string Encode(std::string_view value) {
  value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
  const bool outerBlank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  const bool outerQuotes = value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
  if (outerBlank || outerQuotes) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

// Control characters and blanks before the number are passed over, as the profile
// functions' integer reading does (a quoted " 9" is 9).
int ParseLeadingInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + (s[i] - '0');
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// UTF-16 text (after its byte-order mark) as UTF-8; a lone surrogate becomes U+FFFD.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  const auto unit = [&](std::size_t i) {
    const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    return std::uint32_t(hi << 8 | lo);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::uint32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// UTF-8 text as UTF-16 bytes; bytes that are not UTF-8 become U+FFFD.
std::string ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  const auto put = [&](std::uint32_t unit) {
    const char hi = char(unit >> 8), lo = char(unit & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::uint32_t c = 0xFFFD;
    std::size_t length = 1;
    if (b < 0x80) {
      c = b;
    } else {
      length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (length > 1 && i + length <= text.size()) {
        c = b & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      } else {
        c = 0xFFFD;
        length = 1;
      }
    }
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    i += length;
  }
  return out;
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

}  // namespace

ProfileFile::LoadStatus ProfileFile::Load(const fs::path& path) {
  Parse({});
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return LoadStatus::Missing;
  if (ec || !fs::is_regular_file(status)) return LoadStatus::Unreadable;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > MaxFileSize) return LoadStatus::Unreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) return LoadStatus::Unreadable;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return LoadStatus::Unreadable;
  Parse(bytes.str());
  return LoadStatus::Read;
}

void ProfileFile::Parse(std::string_view text) {
  bom_.clear();
  lines_.clear();
  std::string decoded;
  if (text.starts_with(Utf8Bom)) {
    bom_ = Utf8Bom;
    text.remove_prefix(Utf8Bom.size());
  } else if (text.starts_with(Utf16LeBom) || text.starts_with(Utf16BeBom)) {
    // Held as UTF-8, written back as it came.
    bom_ = text.substr(0, 2);
    decoded = FromUtf16(text.substr(2), bom_ == Utf16BeBom);
    text = decoded;
  }
  // A line ends at a CR, an LF or a CR LF, as the profile functions split them.
  while (!text.empty()) {
    const std::size_t stop = text.find_first_of("\r\n");
    if (stop == std::string_view::npos) {
      lines_.push_back({std::string(text), ""});
      break;
    }
    const std::size_t endLength = text.substr(stop, 2) == "\r\n" ? 2 : 1;
    lines_.push_back({std::string(text.substr(0, stop)), std::string(text.substr(stop, endLength))});
    text.remove_prefix(stop + endLength);
  }
}

std::optional<ProfileFile::SectionSpan> ProfileFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineView line = Classify(lines_[i].text);
    if (line.kind != LineView::Kind::Section || !EqualsIgnoringCase(line.name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && Classify(lines_[end].text).kind != LineView::Kind::Section) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> ProfileFile::FindKey(const SectionSpan& span, std::string_view key) const {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const LineView line = Classify(lines_[i].text);
    if (line.kind == LineView::Kind::Entry && EqualsIgnoringCase(line.name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
  const auto span = FindSection(section);
  if (!span) return std::nullopt;
  const auto at = FindKey(*span, key);
  if (!at) return std::nullopt;
  const LineView line = Classify(lines_[*at].text);
  if (!line.hasValue) return std::nullopt;
  return std::string(line.value);
}

std::optional<int> ProfileFile::GetInt(std::string_view section, std::string_view key) const {
  const auto text = Get(section, key);
  // An empty value counts as absent, as in the profile functions.
  if (!text || text->empty()) return std::nullopt;
  return ParseLeadingInt(*text);
}

std::string ProfileFile::NewLineEnd() const {
  for (const Line& line : lines_)
    if (!line.end.empty()) return line.end;
  return std::string(PlatformLineEnd);
}

void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string encoded = Encode(value);
  const std::string end = NewLineEnd();
  const auto span = FindSection(section);
  if (!span) {
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = end;
    lines_.push_back({"[" + std::string(section) + "]", end});
    lines_.push_back({std::string(key) + "=" + encoded, end});
    return;
  }
  if (const auto at = FindKey(*span, key)) {
    Line& line = lines_[*at];
    // Everything up to the '=' stays as the user wrote it; a key alone gets one.
    const LineView view = Classify(line.text);
    line.text = view.hasValue ? line.text.substr(0, view.equals + 1) + encoded : line.text + "=" + encoded;
    return;
  }
  std::size_t after = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i)
    if (Classify(lines_[i].text).kind == LineView::Kind::Entry) after = i;
  if (lines_[after].end.empty()) lines_[after].end = end;
  lines_.insert(lines_.begin() + std::ptrdiff_t(after + 1), Line{std::string(key) + "=" + encoded, end});
}

std::string ProfileFile::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.text + line.end;
  if (bom_ == Utf16LeBom || bom_ == Utf16BeBom) return bom_ + ToUtf16(text, bom_ == Utf16BeBom);
  return bom_ + text;
}

SaveResult ProfileFile::Save(const fs::path& path) const {
  std::error_code ec;
  // Replace what a link points at, not the link.
  fs::path target = path;
  if (fs::is_symlink(path, ec)) {
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
#ifdef ZELBO_HAVE_FSYNC
  // The rename below would replace a file its owner made read-only; that is theirs to
  // undo, not ours to overrule.
  if (fs::is_regular_file(target, ec) && ::access(target.c_str(), W_OK) != 0)
    return {false, "cannot write " + target.string() + ": " + ErrnoText(errno)};
#elif defined(_WIN32)
  // The same for a file with the read-only attribute.
  if (fs::is_regular_file(target, ec) &&
      (fs::status(target, ec).permissions() & fs::perms::owner_write) == fs::perms::none)
    return {false, "cannot write " + target.string() + ": " + ErrnoText(EACCES)};
#endif

  std::random_device entropy;
  fs::path temporary;
  std::FILE* file = nullptr;
  int openError = 0;
  for (int attempt = 0; attempt < 8 && !file; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(entropy()));
    temporary = folder / ("." + target.filename().string() + suffix);
    errno = 0;
    file = std::fopen(temporary.string().c_str(), "wbx");  // "x": never reuse a file that is there
    openError = errno;
    if (!file && openError != EEXIST) break;
  }
  if (!file)
    return {false, "cannot create a file in " + folder.string() + ": " + ErrnoText(openError ? openError : EIO)};

  const std::string text = Text();
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  int writeError = errno;
#ifdef ZELBO_HAVE_FSYNC
  // The rename must not reach the disk before the data does.
  if (written && ::fsync(::fileno(file)) != 0) {
    written = false;
    writeError = errno;
  }
#elif defined(_WIN32)
  if (written && ::_commit(::_fileno(file)) != 0) {
    written = false;
    writeError = errno;
  }
#endif
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (!written) {
    fs::remove(temporary, ec);
    return {false, "cannot write " + temporary.string() + ": " + ErrnoText(writeError ? writeError : EIO)};
  }

  const fs::file_status old = fs::status(target, ec);
  if (fs::is_regular_file(old)) fs::permissions(temporary, old.permissions(), ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    const std::string reason = "cannot replace " + target.string() + ": " + ec.message();
    fs::remove(temporary, ec);
    return {false, reason};
  }
  return {};
}

}  // namespace zelbo
