// The support component on Qt: the bug-report window and the desktop's URL handler.

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

#include "support/Support.h"
#include "support/SupportParts.h"
#include "support/UrlOpener.h"
#include "ui/DialogPlace.h"
#include "window/Sites.h"

namespace zelbo::support {
namespace {

QPointer<QDialog>& OpenWindow() {
  static QPointer<QDialog> window;
  return window;
}

// The main window the context names, while it is there.
QWidget* Owner() {
  const WindowHandle owner = CurrentContext().owner;
  return owner == NoWindow ? nullptr : QWidget::find(WId(owner));
}

}  // namespace

std::string SystemDescription() {
  return QSysInfo::prettyProductName().toStdString() + ", " + QGuiApplication::platformName().toStdString();
}

bool HandToDesktop(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

void BugReport(std::string_view context, WindowHandle window) {
  if (QDialog* open = OpenWindow()) {
    open->raise();
    open->activateWindow();
    return;
  }
  // Owned by the main window: transient for it, so it opens and stays above a window
  // that is always on top, and goes with it.
  QWidget* owner = Owner();
  auto* dialog = new QDialog(owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QString::fromLatin1(BugReportTitle));
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* intro = new QLabel(QStringLiteral("Copy this report into your message to us, and say what happened. "
                                          "The contact page opens in your browser."));
  intro->setWordWrap(true);
  auto* report = new QPlainTextEdit(QString::fromStdString(BugReportText(context, window)));
  report->setObjectName(QStringLiteral("report"));
  report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  report->setMinimumSize(460, 170);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy report"), QDialogButtonBox::ActionRole);
  QPushButton* contact = buttons->addButton(QStringLiteral("Open contact page"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("copy"));
  contact->setObjectName(QStringLiteral("contact"));
  QObject::connect(copy, &QPushButton::clicked, dialog,
                   [report] { QApplication::clipboard()->setText(report->toPlainText()); });
  QObject::connect(contact, &QPushButton::clicked, dialog, [] { OpenUrl(sites::ContactPage()); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);

  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(intro);
  layout->addWidget(report);
  layout->addWidget(buttons);

  // The class is set before the window is shown, so the window manager lists it so.
  if (Platform* platform = CurrentContext().platform)
    platform->SetWindowClass(WindowHandle(dialog->winId()), BugReportClass);
  OpenWindow() = dialog;
  ui::PlaceOverOwner(*dialog, owner);
  dialog->show();
}

WindowHandle BugReportWindow() {
  QDialog* open = OpenWindow();
  return open ? WindowHandle(open->winId()) : NoWindow;
}

}  // namespace zelbo::support
