/*
 * Removes the old log at most once per object, even if that removal fails, then opens the file
 * anew for each line.
 */
#include "screen/DebugLog.h"

#include <cstdio>
#include <system_error>

namespace zelbo {

void DebugLog::WriteDebugLog(std::string_view line) {
  if (firstWrite_) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    firstWrite_ = false;
  }
  std::FILE* file = std::fopen(path_.string().c_str(), "a");
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  std::fclose(file);
}

}  // namespace zelbo
