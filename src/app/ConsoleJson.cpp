/*
 * Turns text and run results into JSON for the console. Strings are escaped by hand, while the run
 * summary is built with nlohmann::json, whose dump() throws on invalid UTF-8. Text therefore
 * passes through the repair in ValidUtf8 first, which walks the input one sequence at a time.
 */
#include "app/ConsoleJson.h"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace zelbo {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid sequence starting at `at`, or 0 when none starts there.
std::size_t ValidSequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t value = 0, least = 0;
  // C0 and C1 could only begin overlong two-byte forms, and F5 upward would pass U+10FFFF, so
  // these bytes are refused as leads.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid; without this test byte(i) would
  // read past the view.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The bytes E0 80 80 have the right shape but give the value 0, below the least of 0x800 for
  // three bytes, so they are refused as overlong.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = ValidSequenceAt(text, at)) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      // Stepping a single byte keeps a good character that follows a broken lead: C3 41 becomes
      // U+FFFD and then A.
      out += "\xEF\xBF\xBD";
      ++at;
    }
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : ValidUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Where char is signed, the bytes of a multi-byte character are negative; without the cast
        // they would compare below 0x20 and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string RunSummaryJson(const RunSummary& summary) {
  nlohmann::json result;
  result["spins"] = summary.spins;
  result["tokens"] = summary.tokens;
  result["best"] = summary.best;
  result["located"] = summary.located;
  // The length is tested on the raw text, before a repair could make it longer.
  result["last_state"] = summary.lastState.size() == 7 ? nlohmann::json(ValidUtf8(summary.lastState)) : nullptr;
  return result.dump();
}

}  // namespace zelbo
