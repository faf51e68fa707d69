#pragma once
// Where a dialog of the main window opens: centred over the main window, or over the
// screen's free area when the main window cannot be seen (hidden in the tray,
// minimised, or none), and always inside that free area, the screen without its task
// bars, so that its title bar can be taken.

#include "platform/Types.h"

namespace zelbo::window {

// The top-left corner of a `dialog` (its outer size) centred over `over`, then moved
// inside `free`. A dialog larger than `free` keeps its top-left corner inside it.
[[nodiscard]] Point DialogOrigin(Size dialog, const Rect& over, const Rect& free);

}  // namespace zelbo::window
