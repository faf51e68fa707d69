#pragma once
// `zelbo inspect FILE [--annotate OUT.png]`: reads a screenshot as if it were the
// snapshot of the game window and prints, as one JSON object, what the assistant
// finds in it and why it fails where it does.

namespace zelbo {

// Arguments after the word "inspect". Exit status: 0 whether located or not, 2 for
// bad arguments or a file that cannot be read.
int RunInspect(int argc, char** argv);

}  // namespace zelbo
