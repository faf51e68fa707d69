#pragma once
// The main window's options for tests: the given settings file, and a news strip that
// asks a closed port on this machine, so no test ever reaches for the network.

#include <filesystem>

#include "app/BaseTemplateDlg.h"

namespace zelbo::test {

inline MainWindowOptions TestWindowOptions(const std::filesystem::path& config) {
  return MainWindowOptions{.config = config, .tickerUrl = "http://127.0.0.1:9/tickertext/ticker.txt"};
}

}  // namespace zelbo::test
