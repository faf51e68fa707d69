#pragma once
// The built-in run-length letter templates and a reader for their records.
//
// The table is a run of sections: selector, acceptance threshold in percent, a
// reserved 0, then records, then LetterSectionEnd. A record is a glyph run stream
// (each row's runs from the left followed by 0, background runs first) whose closing
// marker is the character code: LetterCodeZero for '0', -1 ... -9 for '1' ... '9',
// otherwise minus the character itself.

#include <cstdint>
#include <span>
#include <vector>

namespace zelbo {

inline constexpr std::int32_t LetterSectionEnd = 2000;
// The one section of the built-in table, the one the game's numbers are read with.
inline constexpr std::int32_t DefaultLetterSection = 2001;
// 0 ends a row, so the digit zero needs a code of its own.
inline constexpr std::int32_t LetterCodeZero = -9999;

[[nodiscard]] std::span<const std::int32_t> LetterTable();

// The character a record's code stands for.
[[nodiscard]] char DecodeLetterCode(std::int32_t code);

struct LetterRecord {
  // Every row's runs followed by 0; the code is not included.
  std::span<const std::int32_t> rows;
  std::int32_t code = 0;

  [[nodiscard]] char Character() const { return DecodeLetterCode(code); }
};

struct LetterSection {
  int threshold = 0;
  std::vector<LetterRecord> records;
};

// The first section with this selector, its records in table order. A selector the
// table lacks gives a section without records.
[[nodiscard]] LetterSection FindLetterSection(std::span<const std::int32_t> table, std::int32_t selector);

}  // namespace zelbo
