#include "ui/CBufferDC.h"

#include <QWidget>

namespace zelbo::ui {

CBufferDC::CBufferDC(QWidget* window) : window_(window) {
  if (!window_) return;
  clientRect_ = window_->rect();
  // Device pixels, so a high-DPI screen gets a sharp buffer of the same logical size.
  const qreal ratio = window_->devicePixelRatioF();
  buffer_ = QPixmap((QSizeF(clientRect_.size()) * ratio).toSize());
  if (buffer_.isNull()) return;
  buffer_.setDevicePixelRatio(ratio);
  // Whatever a widget leaves unpainted shows its background, never stale memory.
  buffer_.fill(window_->palette().color(window_->backgroundRole()));
  begin(&buffer_);
  setFont(window_->font());
  setPen(window_->palette().color(window_->foregroundRole()));
}

CBufferDC::~CBufferDC() {
  if (!window_ || buffer_.isNull()) return;
  if (isActive()) end();
  QPainter screen(window_);
  screen.setCompositionMode(QPainter::CompositionMode_Source);
  screen.drawPixmap(0, 0, buffer_);
}

}  // namespace zelbo::ui
