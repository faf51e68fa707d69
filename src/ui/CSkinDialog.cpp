#include "ui/CSkinDialog.h"

#include <QMenuBar>
#include <QPaintEvent>
#include <QResizeEvent>

#include "ui/CBufferDC.h"
#include "ui/UiResources.h"

namespace zelbo::ui {
namespace {

struct PictureSet {
  int normal, hover, pressed, disabled;
};

constexpr PictureSet AutoPlayIdle{150, 151, 152, 164};
constexpr PictureSet AutoPlayStop{153, 154, 155, 159};
constexpr PictureSet PlayHint{144, 145, 146, 162};
constexpr PictureSet ShowHint{147, 148, 149, 163};
constexpr PictureSet CollapseExpanded{138, 139, 140, 160};
constexpr PictureSet CollapseCollapsed{141, 142, 143, 161};

void Apply(CBitmapBtn& button, const PictureSet& set) {
  button.SetBitmaps(set.normal, set.hover, set.pressed, set.disabled);
}

// Right and bottom excluded, as the slots are laid out.
QRect Span(int left, int top, int right, int bottom) { return {left, top, right - left, bottom - top}; }

}  // namespace

CSkinDialog::CSkinDialog(int skinBitmap, QWidget* parent)
    : QDialog(parent),
      autoPlayButton(this),
      playHintButton(this),
      showHintButton(this),
      collapseButton(this),
      skin_(LoadBitmapResource(skinBitmap)) {
  // The skin covers the whole client area; the menu bar paints itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CSkinDialog::~CSkinDialog() = default;

bool CSkinDialog::SetStatusText(unsigned slot, const QString& text, bool redraw) {
  if (slot >= SlotCount) return false;
  statusTexts_[slot] = text;
  if (redraw) update(textRects_[slot].translated(0, skinTop_));
  return true;
}

QString CSkinDialog::StatusText(unsigned slot) const { return slot < SlotCount ? statusTexts_[slot] : QString(); }

QRect CSkinDialog::TextRect(unsigned slot) const { return slot < SlotCount ? textRects_[slot] : QRect(); }

void CSkinDialog::SetAutoPlayLook(bool playing) {
  if (playing) {
    Apply(autoPlayButton, AutoPlayStop);
    showHintButton.setEnabled(false);
    playHintButton.setEnabled(false);
  } else {
    Apply(autoPlayButton, AutoPlayIdle);
    showHintButton.setEnabled(expanded);
    playHintButton.setEnabled(true);
  }
  autoPlayButton.update();
  showHintButton.update();
  playHintButton.update();
  update();
}

void CSkinDialog::SetCollapseLook(bool isExpanded) {
  Apply(collapseButton, isExpanded ? CollapseExpanded : CollapseCollapsed);
  collapseButton.update();
  update();
}

QSize CSkinDialog::SkinAreaSize() const { return {width(), height() - skinTop_}; }

void CSkinDialog::PlaceInSkin(QWidget* child, const QRect& skinRect) {
  if (child) child->setGeometry(skinRect.translated(0, skinTop_));
}

QRect CSkinDialog::SkinRectOf(const QWidget* child) const {
  return child ? child->geometry().translated(0, -skinTop_) : QRect();
}

bool CSkinDialog::OnInitDialog() {
  expanded = true;
  const QSize area = SkinAreaSize();
  if (area.height() > 0) ComputeTextRects(area.width(), area.height());
  Apply(autoPlayButton, AutoPlayIdle);
  Apply(playHintButton, PlayHint);
  Apply(showHintButton, ShowHint);
  Apply(collapseButton, CollapseExpanded);
  return true;
}

void CSkinDialog::SetSkinMenuBar(QMenuBar* menuBar) {
  const int oldTop = skinTop_;
  menuBar_ = menuBar;
  skinTop_ = 0;
  if (menuBar_) {
    if (menuBar_->parentWidget() != this) {
      menuBar_->setParent(this);
      menuBar_->show();
    }
    skinTop_ = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), skinTop_);
  }
  // Children already placed keep their places on the skin.
  if (skinTop_ != oldTop) {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child != menuBar_ && !child->isWindow()) child->move(child->x(), child->y() + skinTop_ - oldTop);
  }
  const QSize area = SkinAreaSize();
  if (area.height() > 0) ComputeTextRects(area.width(), area.height());
  update();
}

void CSkinDialog::CreateTextFont(const QString& face, int points, bool bold, bool italic) {
  textFont_ = std::make_unique<QFont>(face);
  // Points at the classic 96 pixels per inch, so the text fits its slots on any screen.
  textFont_->setPixelSize(qRound(points * 96.0 / 72.0));
  textFont_->setWeight(bold ? QFont::Bold : QFont::Normal);
  textFont_->setItalic(italic);
}

void CSkinDialog::paintEvent(QPaintEvent* /*event*/) {
  CBufferDC dc(this);
  const QSize area = SkinAreaSize();
  if (area.isEmpty()) return;

  // Past the skin's edges (a window larger than the artwork) the skin's bottom-left
  // colour carries on, so the window never shows a broken corner.
  const QRect target(QPoint(0, skinTop_), area);
  if (!skin_.isNull()) {
    dc.fillRect(target, skin_.pixelColor(0, skin_.height() - 1));
    dc.drawImage(target.topLeft(), skin_, QRect(QPoint(0, SkinSourceRow()), area));
  }

  if (!textFont_) CreateTextFont(QStringLiteral("Arial"), 10, false, false);
  dc.setFont(*textFont_);
  for (unsigned slot = 0; slot < SlotCount; ++slot) {
    if (statusTexts_[slot].isEmpty()) continue;
    const QRect rect = textRects_[slot].translated(0, skinTop_);
    dc.setPen(slot < 2 ? Qt::white : Qt::black);
    dc.setClipRect(rect);
    dc.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, statusTexts_[slot]);
  }
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (menuBar_) menuBar_->setGeometry(0, 0, event->size().width(), skinTop_);
  const QSize area(event->size().width(), event->size().height() - skinTop_);
  if (area.height() <= 0) return;
  ComputeTextRects(area.width(), area.height());
}

void CSkinDialog::ComputeTextRects(int w, int h) {
  textRects_ = {Span(9, h - 19, w - 75, h - 2), Span(w - 59, h - 19, w, h - 4),
                Span(w - 218, h - 135, w - 116, h - 120), Span(w - 115, h - 134, w - 5, h - 121),
                Span(w - 218, h - 120, w - 5, h - 105)};
}

}  // namespace zelbo::ui
