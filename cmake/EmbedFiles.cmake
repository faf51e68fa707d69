# Writes a C++ source carrying BMP files as constant arrays, for the resource lookup
# declared in platform/BitmapResources.h. Run as a script:
#   cmake -DINPUT_DIR=<dir with NNN.bmp> -DNUMBERS=<n,n,...> -DOUTPUT=<file.cpp> -P EmbedFiles.cmake

foreach(var INPUT_DIR NUMBERS OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedFiles.cmake: ${var} is not set")
  endif()
endforeach()

# Commas stand in for list separators so the list survives the build tool's shell.
string(REPLACE "," ";" numbers "${NUMBERS}")
list(SORT numbers COMPARE NATURAL)
list(REMOVE_DUPLICATES numbers)

set(arrays "")
set(entries "")
foreach(number IN LISTS numbers)
  if(NOT number MATCHES "^[0-9]+$")
    message(FATAL_ERROR "EmbedFiles.cmake: '${number}' is not a resource number")
  endif()
  # Files are named with at least three digits, as the resource numbers were.
  string(LENGTH "${number}" digits)
  set(name "${number}")
  while(digits LESS 3)
    string(PREPEND name "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  set(file "${INPUT_DIR}/${name}.bmp")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "EmbedFiles.cmake: ${file} is missing")
  endif()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  if(hexLength EQUAL 0)
    message(FATAL_ERROR "EmbedFiles.cmake: ${file} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
         "\\1\n    " hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND arrays "constexpr std::uint8_t kBitmap${number}[] = {\n    ${hex}\n};\n")
  string(APPEND entries "    {${number}, kBitmap${number}},\n")
endforeach()

list(JOIN numbers ", " numberList)

set(content "// Generated from res/bitmaps by cmake/EmbedFiles.cmake. Do not edit.
#include <cstdint>
#include <span>

#include \"platform/BitmapResources.h\"

namespace zelbo {
namespace {

${arrays}
struct Entry {
  int number;
  std::span<const std::uint8_t> bytes;
};

constexpr Entry kEntries[] = {
${entries}};

constexpr int kNumbers[] = {${numberList}};

}  // namespace

std::span<const std::uint8_t> FindBitmapResource(int number) {
  for (const Entry& entry : kEntries) {
    if (entry.number == number) return entry.bytes;
  }
  return {};
}

std::span<const int> BitmapResourceNumbers() { return kNumbers; }

}  // namespace zelbo
")

# Leave an unchanged file alone so nothing downstream rebuilds for nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
