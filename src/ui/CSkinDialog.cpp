/*
 * Keeps a dialog's layout in skin pixels and converts to dialog coordinates only at the edges, by
 * adding or subtracting skinTop_, the height taken by the menu bar. Setters store texts and button
 * pictures and request a repaint; paintEvent then composes skin and texts in an off-screen buffer.
 * The text rectangles depend on the skin area's size, so start-up, a resize and a menu bar change
 * each recompute them.
 */
#include "ui/CSkinDialog.h"

#include <QMenuBar>
#include <QPaintEvent>
#include <QResizeEvent>

#include "ui/CBufferDC.h"
#include "ui/QtGeometry.h"
#include "ui/UiResources.h"
#include "window/Buttons.h"

namespace zelbo::ui {

// The buttons are members and also Qt children of the dialog. Members are destroyed before the
// QDialog base, so each button leaves the child list before the base deletes what remains there.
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

CBitmapBtn* CSkinDialog::Button(int controlId) {
  switch (controlId) {
    case window::IdAutoPlay: return &autoPlayButton;
    case window::IdPlayHint: return &playHintButton;
    case window::IdShowHint: return &showHintButton;
    case window::IdCollapse: return &collapseButton;
    default: return nullptr;
  }
}

// A negative number passed as slot converts to a huge unsigned value, so the single upper check
// refuses it too.
bool CSkinDialog::SetStatusText(unsigned slot, const QString& text, bool redraw) {
  if (slot >= SlotCount) return false;
  statusTexts_[slot] = text;
  if (redraw) update(textRects_[slot].translated(0, skinTop_));
  return true;
}

QString CSkinDialog::StatusText(unsigned slot) const { return slot < SlotCount ? statusTexts_[slot] : QString(); }

QRect CSkinDialog::TextRect(unsigned slot) const { return slot < SlotCount ? textRects_[slot] : QRect(); }

// Reads expanded, so a change of that flag must come before this call for Show Hint to be enabled
// correctly.
void CSkinDialog::SetAutoPlayLook(bool playing) {
  const window::AutoPlayLook look = window::AutoPlayLookFor(playing, expanded);
  autoPlayButton.SetPictures(look.autoPlay);
  showHintButton.setEnabled(look.showHintEnabled);
  playHintButton.setEnabled(look.playHintEnabled);
  autoPlayButton.update();
  showHintButton.update();
  playHintButton.update();
  update();
}

// Picks pictures only; the member expanded stays as it was.
void CSkinDialog::SetCollapseLook(bool isExpanded) {
  collapseButton.SetPictures(window::CollapseButtonPictures(isExpanded));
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
  // Qt holds back resize events while a widget is hidden, so the rectangles are computed here
  // without waiting for one.
  if (area.height() > 0) ComputeTextRects(area.width(), area.height());
  for (const window::StartLook& look : window::StartLooks)
    if (CBitmapBtn* button = Button(look.controlId)) button->SetPictures(look.pictures);
  return true;
}

void CSkinDialog::SetSkinMenuBar(QMenuBar* menuBar) {
  const int oldTop = skinTop_;
  menuBar_ = menuBar;
  skinTop_ = 0;
  if (menuBar_) {
    if (menuBar_->parentWidget() != this) {
      // setParent hides the widget, hence the show() that follows.
      menuBar_->setParent(this);
      menuBar_->show();
    }
    skinTop_ = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), skinTop_);
  }
  // Children already placed keep their places on the skin.
  if (skinTop_ != oldTop) {
    // Moves by the difference, not the full height: going from no bar to one of 24 takes a child
    // at y = 50 to 74, and removing the bar brings it back. Child windows are left out because
    // their positions are not relative to the dialog.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child != menuBar_ && !child->isWindow()) child->move(child->x(), child->y() + skinTop_ - oldTop);
  }
  const QSize area = SkinAreaSize();
  if (area.height() > 0) ComputeTextRects(area.width(), area.height());
  update();
}

void CSkinDialog::CreateTextFont(const QString& face, int points, bool bold, bool italic) {
  textFont_ = std::make_unique<QFont>(face);
  textFont_->setPixelSize(window::TextPixelSize(points));
  textFont_->setWeight(bold ? QFont::Bold : QFont::Normal);
  textFont_->setItalic(italic);
}

void CSkinDialog::paintEvent(QPaintEvent* /*event*/) {
  CBufferDC dc(this);
  const QSize area = SkinAreaSize();
  // Returning here still copies the buffer, filled with the background colour, to the dialog when
  // dc is destroyed.
  if (area.isEmpty()) return;

  // Past the skin's edges (a window larger than the artwork) the skin's bottom-left
  // colour carries on, so the window never shows a broken corner.
  const QRect target(QPoint(0, skinTop_), area);
  if (!skin_.isNull()) {
    dc.fillRect(target, skin_.pixelColor(0, skin_.height() - 1));
    // With a source row of 200, skin row 200 lands directly below the menu bar.
    dc.drawImage(target.topLeft(), skin_, QRect(QPoint(0, SkinSourceRow()), area));
  }

  // A font set earlier through CreateTextFont is kept; the default is made only when there is
  // none.
  if (!textFont_) CreateTextFont(QString::fromLatin1(window::TextFace), window::TextPoints, false, false);
  dc.setFont(*textFont_);
  for (unsigned slot = 0; slot < SlotCount; ++slot) {
    if (statusTexts_[slot].isEmpty()) continue;
    const QRect rect = textRects_[slot].translated(0, skinTop_);
    dc.setPen(ToQColor(window::SlotColour(int(slot))));
    // Each call replaces the previous slot's clip, and a text too long for its slot is cut at the
    // edge.
    dc.setClipRect(rect);
    dc.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, statusTexts_[slot]);
  }
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (menuBar_) menuBar_->setGeometry(0, 0, event->size().width(), skinTop_);
  const QSize area(event->size().width(), event->size().height() - skinTop_);
  // With no height left below the menu bar, the last rectangles stay in force.
  if (area.height() <= 0) return;
  ComputeTextRects(area.width(), area.height());
}

void CSkinDialog::ComputeTextRects(int w, int h) {
  const auto rects = window::SlotRects({w, h});
  for (std::size_t slot = 0; slot < rects.size(); ++slot) textRects_[slot] = ToQRect(rects[slot]);
}

}  // namespace zelbo::ui
