/*
 * Builds a fixed-size dialog once, in the constructor, from a layout in dialog units scaled to the
 * dialog's font. The two links are not widgets: the constructor stores a rectangle for each, the
 * paint handler draws the link text into it, and the mouse handlers test the pointer against the
 * same two rectangles. Drawing and clicking therefore stay in step as long as both use these
 * stored areas.
 */
#include "app/AboutDlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <tuple>
#include <utility>

#include "support/UrlOpener.h"
#include "ui/QtGeometry.h"
#include "ui/UiResources.h"
#include "window/About.h"
#include "window/StatusTexts.h"

namespace zelbo {
namespace {

// Places the box's controls in its font's dialog units, so that every text fits.
class Units {
 public:
  explicit Units(const QFont& font) : units_(Measure(font)) {}
  [[nodiscard]] QRect operator()(const window::DialogPlace& place) const { return ui::ToQRect(units_.ToPixels(place)); }

 private:
  // Passes on the total width of the 52 letters, not an average, together with the font's line
  // height.
  static window::DialogUnits Measure(const QFont& font) {
    const QFontMetrics metrics(font);
    return window::DialogUnits::FromFont(
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
        metrics.height());
  }
  window::DialogUnits units_;
};

// The parent owns the label and deletes it, so callers may drop or keep the returned pointer but
// must not delete it.
QLabel* Label(QWidget* parent, const QString& text, const QRect& place, Qt::Alignment alignment) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  label->setAlignment(alignment);
  return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  using Layout = window::AboutLayout;
  // Measured once, so the font must already be the one the links are later painted with.
  const Units units(font());
  websiteArea_ = units(Layout::WebsiteLink);
  contactArea_ = units(Layout::ContactLink);
  setWindowTitle(QString::fromLatin1(window::AboutTitle));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Only the size of the box is used; its position in the layout is ignored.
  setFixedSize(units(Layout::Box).size());
  // Without tracking, Qt sends move events only while a button is held, and the hand cursor would
  // not appear on hovering.
  setMouseTracking(true);

  auto* icon = new QLabel(this);
  icon->setGeometry(units(Layout::Icon));
  icon->setPixmap(ui::LoadIconResource(128).pixmap(32, 32));
  // No prefix characters: the name is shown as written.
  QLabel* name = Label(this, QString::fromLatin1(window::MainWindowTitle), units(Layout::Name), Qt::AlignLeft);
  name->setTextFormat(Qt::PlainText);
  QLabel* notice =
      Label(this, QString::fromUtf8(window::MakersNotice), units(Layout::Notice), Qt::AlignLeft | Qt::AlignTop);
  notice->setWordWrap(true);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(units(Layout::Ok));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  Label(this, QString::fromLatin1(window::ContactHeading), units(Layout::ContactTitle), Qt::AlignHCenter);
  Label(this, QString::fromLatin1(window::WebsiteHeading), units(Layout::WebsiteTitle), Qt::AlignHCenter);

  // A light font a little smaller than the dialog's, for the two long notices.
  smallFont_ = font();
  smallFont_.setPixelSize(window::NoticeFontPixels);
  smallFont_.setWeight(QFont::ExtraLight);
  for (auto [label, text, place] : {std::tuple{&legalWarning_, window::LegalWarning, units(Layout::Legal)},
                                    std::tuple{&trademarkNotice_, window::TrademarkNotice, units(Layout::Trademark)}}) {
    *label = Label(this, QString::fromLatin1(text), place, Qt::AlignCenter);
    (*label)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    (*label)->setWordWrap(true);
    (*label)->setFont(smallFont_);
    (*label)->setMargin(2);
  }
}

// An unknown id gives a null rectangle, not an error.
QRect CAboutDlg::LinkArea(int id) const {
  if (id == WebsiteLink) return websiteArea_;
  if (id == ContactLink) return contactArea_;
  return {};
}

// Expects dialog coordinates, as the mouse events deliver them.
window::Link CAboutDlg::LinkAt(QPoint at) const {
  return window::LinkAt(ui::FromQPoint(at), ui::FromQRect(websiteArea_), ui::FromQRect(contactArea_));
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(ui::ToQColor(window::LinkColour));
  // A copy, so that the underline does not spread to the dialog's own font.
  QFont linkFont = font();
  linkFont.setUnderline(true);
  painter.setFont(linkFont);
  for (auto [area, link] : {std::pair{websiteArea_, window::Link::Website}, std::pair{contactArea_, window::Link::Contact}})
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(window::LinkText(link)));
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event) {
  if (LinkAt(event->position().toPoint()) != window::Link::None) {
    setCursor(Qt::PointingHandCursor);
  } else {
    // Drops the hand again, so the dialog goes back to the cursor it inherits.
    unsetCursor();
  }
  QDialog::mouseMoveEvent(event);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
  // A link opens on the press, not the release, and the dialog stays open.
  if (event->button() == Qt::LeftButton) {
    const window::Link link = LinkAt(event->position().toPoint());
    if (link != window::Link::None) support::OpenUrl(window::LinkAddress(link));
  }
  QDialog::mousePressEvent(event);
}

}  // namespace zelbo
