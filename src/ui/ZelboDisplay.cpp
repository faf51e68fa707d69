#include "ui/ZelboDisplay.h"

#include "ui/CBufferDC.h"
#include "ui/UiResources.h"
#include "window/Skin.h"

namespace zelbo::ui {

ZelboDisplay::ZelboDisplay(QWidget* parent) : QLabel(parent), background_(LoadBitmapResource(window::SkinBitmap)) {
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    pictures_[i] = CTransBmp(window::PanelBitmap(window::PanelPicture(i)));
  // Every paint covers the whole panel with the skin first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZelboDisplay::SetStateCode(const std::string& code) {
  panel_.SetStateCode(code);
  RequestRepaint();
}

void ZelboDisplay::ShowHint(const MoveList& moves) {
  panel_.ShowHint(moves);
  RequestRepaint();
}

void ZelboDisplay::RequestRepaint() {
  if (repaintQueued_) return;
  repaintQueued_ = true;
  // Decided once the caller is done: the controller hands over a state and then its
  // hint, and the two together often give the very picture already on the screen.
  QMetaObject::invokeMethod(
      this,
      [this] {
        repaintQueued_ = false;
        if (panel_.NeedsRepaint()) update();
      },
      Qt::QueuedConnection);
}

void ZelboDisplay::paintEvent(QPaintEvent* /*event*/) {
  CBufferDC dc(this);
  dc.drawImage(QPoint(0, 0), background_, QRect(SkinOffset, size()));
  for (const window::PlacedPicture& placed : panel_.Paint())
    pictures_[std::size_t(placed.picture)].Draw(dc, placed.at.x, placed.at.y);
}

}  // namespace zelbo::ui
