#pragma once
// What a shell command prints on its standard output, for tests that ask the desktop's
// own tools (xprop, xdotool, the program itself).

#include <cstdio>
#include <string>

namespace zelbo::test {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

}  // namespace zelbo::test
