#pragma once
// `zelbo settings [--config PATH]`: prints, as one JSON object, which settings file
// the program uses and the ten options as loaded from it, corrections applied.

namespace zelbo {

// Arguments after the word "settings". Exit status: 0, or 2 for bad arguments.
int RunSettings(int argc, char** argv);

}  // namespace zelbo
