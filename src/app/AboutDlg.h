#pragma once
// The About box: the program's name and version, the maker's notice, two links drawn
// in blue and underlined (the maker's web site and support mail, which opens the
// contact page), the legal warning and the trademark notice.

#include <QDialog>
#include <QFont>
#include <QRect>

#include "window/About.h"

class QLabel;

namespace zelbo {

class CAboutDlg final : public QDialog {
 public:
  static constexpr int WebsiteLink = 1062;
  static constexpr int ContactLink = 1063;

  explicit CAboutDlg(QWidget* parent = nullptr);

  // A link's area in the box; left and top edges belong to it, right and bottom do not.
  [[nodiscard]] QRect LinkArea(int id) const;
  [[nodiscard]] QLabel* LegalWarning() const { return legalWarning_; }
  [[nodiscard]] QLabel* TrademarkNotice() const { return trademarkNotice_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  [[nodiscard]] window::Link LinkAt(QPoint at) const;

  QLabel* legalWarning_ = nullptr;
  QLabel* trademarkNotice_ = nullptr;
  QFont smallFont_;
  QRect websiteArea_;
  QRect contactArea_;
};

}  // namespace zelbo
