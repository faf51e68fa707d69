#pragma once
// Where a dialog of the main window opens: centred over its owner, or over the screen
// when the owner is hidden (opened from the tray), and inside the screen's free area
// with room above it for the title bar, so that it can always be dragged. Placed by
// the program, the window manager keeps it there: left to place a transient dialog
// itself, openbox now and then put it in the screen's corner with its title bar off
// the screen.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zelbo::ui {

inline void PlaceOverOwner(QWidget& dialog, const QWidget* owner) {
  dialog.adjustSize();
  const bool ownerShown = owner && owner->isVisible() && !owner->isMinimized();
  QScreen* screen = ownerShown ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const QRect over = ownerShown ? owner->frameGeometry() : free;
  // The title bar's height as the owner's frame has it, or a usual one.
  const int titleBar = ownerShown && owner->geometry().top() > owner->frameGeometry().top()
                           ? owner->geometry().top() - owner->frameGeometry().top()
                           : 30;
  QPoint at = over.center() - QPoint(dialog.width() / 2, dialog.height() / 2);
  at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - dialog.width())));
  at.setY(std::clamp(at.y(), free.top() + titleBar, std::max(free.top() + titleBar, free.bottom() + 1 - dialog.height())));
  dialog.move(at);
}

}  // namespace zelbo::ui
