#pragma once
// Pictures, icons and sounds the window carries, by resource number. They are compiled
// into the program (res/ui.qrc), so nothing has to lie beside it.

#include <QIcon>
#include <QImage>
#include <QString>

namespace zelbo::ui {

// The bitmap resource `number` (res/bitmaps/NNN.bmp); a null image when there is none.
[[nodiscard]] QImage LoadBitmapResource(int number);

// The icon resource `number` with every size it comes in; a null icon when there is none.
[[nodiscard]] QIcon LoadIconResource(int number);

// The start sound carried by the program, as a URL a sound player takes.
[[nodiscard]] QString BuiltInSoundUrl();

}  // namespace zelbo::ui
