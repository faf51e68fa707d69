#include "app/AboutDlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "app/BaseTemplateDlg.h"
#include "support/UrlOpener.h"
#include "ui/UiResources.h"
#include "window/Sites.h"
#include "window/StatusTexts.h"

namespace zelbo {
namespace {

// The box is laid out in dialog units: a quarter of the font's average character width
// (measured over the alphabet, as dialog units have always been) and an eighth of its
// height, so it keeps its proportions with whatever font the desktop gives it and every
// text fits.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    charWidth_ = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    charHeight_ = metrics.height();
  }
  [[nodiscard]] QRect operator()(int x, int y, int width, int height) const {
    auto h = [this](int u) { return (u * charWidth_ + 2) / 4; };
    auto v = [this](int u) { return (u * charHeight_ + 4) / 8; };
    return {h(x), v(y), h(width), v(height)};
  }

 private:
  int charWidth_ = 6;
  int charHeight_ = 13;
};

const char* const MakersNotice =
    "Copyright \u00a9 2026 the makers of Murkwell Zelbo.\n"
    "All rights reserved. Made for players who like a hint.";
const char* const LegalWarningText =
    "Warning: this program is protected by copyright law. Copying or distributing it, "
    "in whole or in part, without the maker's written permission is not allowed.";
const char* const TrademarkNoticeText =
    "The game site and the other game portals this program names are trademarks of "
    "their owners. This program is not made, endorsed or supported by them and is not "
    "affiliated with them in any way.";

QLabel* Label(QWidget* parent, const QString& text, const QRect& place, Qt::Alignment alignment) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  label->setAlignment(alignment);
  return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const DialogUnits Units(font());
  websiteArea_ = Units(141, 61, 89, 11);
  contactArea_ = Units(7, 61, 110, 11);
  setWindowTitle(QStringLiteral("About Murkwell Zelbo"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(Units(0, 0, 237, 140).size());
  setMouseTracking(true);

  auto* icon = new QLabel(this);
  icon->setGeometry(Units(11, 17, 20, 20));
  icon->setPixmap(ui::LoadIconResource(128).pixmap(32, 32));
  // No prefix characters: the name is shown as written.
  // Up to the OK button, so the whole name shows in any font.
  QLabel* name = Label(this, QString::fromLatin1(window::MainWindowTitle), Units(40, 10, 138, 8), Qt::AlignLeft);
  name->setTextFormat(Qt::PlainText);
  QLabel* notice = Label(this, QString::fromUtf8(MakersNotice), Units(40, 25, 181, 25), Qt::AlignLeft | Qt::AlignTop);
  notice->setWordWrap(true);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(Units(180, 7, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  Label(this, QStringLiteral("Contact"), Units(9, 51, 88, 8), Qt::AlignHCenter);
  Label(this, QStringLiteral("Website"), Units(137, 51, 88, 8), Qt::AlignHCenter);

  // A light font a little smaller than the dialog's, for the two long notices.
  smallFont_ = font();
  smallFont_.setPixelSize(11);
  smallFont_.setWeight(QFont::ExtraLight);
  for (auto [label, text, place] : {std::tuple{&legalWarning_, LegalWarningText, Units(7, 74, 223, 24)},
                                    std::tuple{&trademarkNotice_, TrademarkNoticeText, Units(7, 99, 223, 37)}}) {
    *label = Label(this, QString::fromLatin1(text), place, Qt::AlignCenter);
    (*label)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    (*label)->setWordWrap(true);
    (*label)->setFont(smallFont_);
    (*label)->setMargin(2);
  }
}

QRect CAboutDlg::LinkArea(int id) const {
  if (id == WebsiteLink) return websiteArea_;
  if (id == ContactLink) return contactArea_;
  return {};
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(0, 0, 255));
  painter.drawText(websiteArea_, Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(sites::MakerSiteHost));
  painter.drawText(contactArea_, Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(sites::SupportMail));
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (websiteArea_.contains(at) || contactArea_.contains(at)) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  QDialog::mouseMoveEvent(event);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    // The contact link shows the mail address but opens the contact page.
    if (websiteArea_.contains(at)) support::OpenUrl(sites::MakerSite());
    if (contactArea_.contains(at)) support::OpenUrl(sites::ContactPage());
  }
  QDialog::mousePressEvent(event);
}

}  // namespace zelbo
