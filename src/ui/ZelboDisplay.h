#pragma once
// The status panel drawn by Qt: the window rules' panel (window/Panel.h) decides what
// shows, this control draws it on its part of the skin, every paint composed off screen
// first.

#include <QLabel>
#include <QPoint>

#include <array>
#include <string>

#include "play/Engine.h"
#include "ui/CTransBmp.h"
#include "window/Panel.h"

namespace zelbo::ui {

class ZelboDisplay : public QLabel {
 public:
  // Where the panel lies on the skin: its pixels there are the panel's background.
  static constexpr QPoint SkinOffset{window::PanelSkinOffset.x, window::PanelSkinOffset.y};

  explicit ZelboDisplay(QWidget* parent = nullptr);

  // A fresh game state (or the 250-dot no-game state); repaints the whole panel.
  void SetStateCode(const std::string& code);
  // Marks the first move of the list for the next paint; an empty list marks nothing.
  // Repaints the whole panel either way.
  void ShowHint(const MoveList& moves);

  [[nodiscard]] const std::string& StateCode() const { return panel_.StateCode(); }
  // The pending pointer's control point; (-1, -1) when none is pending.
  [[nodiscard]] QPoint Marker() const { return {panel_.Marker().x, panel_.Marker().y}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Repaints after the current call unless the screen already shows that picture.
  void RequestRepaint();

  window::StatusPanel panel_;
  QImage background_;
  std::array<CTransBmp, window::PanelPictureCount> pictures_;
  bool repaintQueued_ = false;
};

}  // namespace zelbo::ui
