#pragma once
// FetchError by name in GoogleTest's messages.

#include <ostream>

#include "news/NewsFetch.h"

namespace zelbo {

inline void PrintTo(FetchError error, std::ostream* out) {
  static const char* const names[] = {"None",     "NotAllowed", "Network",         "Status",
                                      "TooLarge", "TimedOut",   "TooManyRedirects"};
  *out << names[int(error)];
}

}  // namespace zelbo
