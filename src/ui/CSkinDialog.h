#pragma once
// A dialog whose client area is one painted picture, the skin, with five status texts
// written at fixed places on it and four bitmap buttons. It can be collapsed to the
// lower part of the skin (the button wells and the bottom strip).
//
// Places are given in skin pixels: (0, 0) is the skin's top-left corner, which lies
// below the menu bar when the window has one.

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

#include "ui/CBitmapBtn.h"
#include "window/Skin.h"

class QMenuBar;

namespace zelbo::ui {

class CSkinDialog : public QDialog {
 public:
  static constexpr int SlotCount = window::SlotCount;

  explicit CSkinDialog(int skinBitmap, QWidget* parent = nullptr);
  ~CSkinDialog() override;

  // Writes a status text. A slot above 4 is refused (false) and nothing changes.
  // Without `redraw` the text shows at the next paint that covers its slot.
  bool SetStatusText(unsigned slot, const QString& text, bool redraw = true);
  [[nodiscard]] QString StatusText(unsigned slot) const;
  // The slot's rectangle in skin pixels (right and bottom excluded), from the last resize.
  [[nodiscard]] QRect TextRect(unsigned slot) const;

  // Running: the AutoPlay button shows STOP and both hint buttons are disabled;
  // otherwise AUTOPLAY, Play Hint enabled, Show Hint enabled only while expanded.
  virtual void SetAutoPlayLook(bool playing);
  // The Collapse button's COLLAPSE pictures when expanded, else EXPAND.
  virtual void SetCollapseLook(bool expanded);

  [[nodiscard]] bool IsExpanded() const { return expanded; }
  [[nodiscard]] int CollapseOffset() const { return collapseOffset; }
  // The skin row shown at the skin area's top: 0 expanded, the collapse offset collapsed.
  [[nodiscard]] int SkinSourceRow() const { return window::SkinSourceRow(expanded, collapseOffset); }
  [[nodiscard]] const QImage& Skin() const { return skin_; }
  // Where the skin's top-left corner lies in the dialog.
  [[nodiscard]] int SkinTop() const { return skinTop_; }
  // The client area as the skin sees it: its width and the height below the menu bar.
  [[nodiscard]] QSize SkinAreaSize() const;
  // Places a child at a rectangle given in skin pixels.
  void PlaceInSkin(QWidget* child, const QRect& skinRect);
  [[nodiscard]] QRect SkinRectOf(const QWidget* child) const;

  // The button bound to a control number, or null.
  [[nodiscard]] CBitmapBtn* Button(int controlId);
  CBitmapBtn& AutoPlayButton() { return autoPlayButton; }
  CBitmapBtn& PlayHintButton() { return playHintButton; }
  CBitmapBtn& ShowHintButton() { return showHintButton; }
  CBitmapBtn& CollapseButton() { return collapseButton; }

 protected:
  // The dialog's own start: expanded, the client area recorded, first button pictures
  // (AutoPlay idle, Play Hint, Show Hint, Collapse expanded). Call before anything else
  // of a derived window's start.
  virtual bool OnInitDialog();
  // A menu bar above the skin: the skin moves down by its height.
  void SetSkinMenuBar(QMenuBar* menuBar);
  void CreateTextFont(const QString& face, int points, bool bold, bool italic);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  CBitmapBtn autoPlayButton;
  CBitmapBtn playHintButton;
  CBitmapBtn showHintButton;
  CBitmapBtn collapseButton;
  bool expanded = false;
  int collapseOffset = 0;

 private:
  void ComputeTextRects(int width, int height);

  std::unique_ptr<QFont> textFont_;
  std::array<QString, SlotCount> statusTexts_;
  std::array<QRect, SlotCount> textRects_;
  QImage skin_;
  QMenuBar* menuBar_ = nullptr;
  int skinTop_ = 0;
};

}  // namespace zelbo::ui
