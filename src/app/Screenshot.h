#pragma once
// `zelbo screenshot FILE`: saves what the screen shows, as the assistant sees it.

namespace zelbo {

int RunScreenshot(int argc, char** argv);

}  // namespace zelbo
