#pragma once
// `zelbo run`: the play controller against the real desktop, without the window.
// Status lines go to standard output as they change; at the end one JSON line with
// the counters.

namespace zelbo {

// Arguments after the word "run". Exit status 0, or 2 for bad arguments or no display.
int RunConsole(int argc, char** argv);

}  // namespace zelbo
