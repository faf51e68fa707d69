#include "support/Support.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include "support/UrlOpener.h"
#include "ui/DialogPlace.h"
#include "window/Sites.h"
#include "window/StatusTexts.h"

namespace zelbo::support {
namespace {

SupportContext& Context() {
  static SupportContext context;
  return context;
}

QPointer<QDialog>& OpenWindow() {
  static QPointer<QDialog> window;
  return window;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void SetSupportContext(SupportContext context) { Context() = std::move(context); }

std::string BugReportText(std::string_view context, WindowHandle window) {
  const SupportContext& c = Context();
  std::string text = std::string("Program: ") + window::MainWindowTitle + " (zelbo " ZELBO_VERSION ")\n";
  text += "Platform: " + QSysInfo::prettyProductName().toStdString() + ", " +
          QGuiApplication::platformName().toStdString() + "\n";
  text += "Reported from: " + std::string(context) + "\n";
  if (window == NoWindow || !c.platform || !c.platform->IsWindow(window)) {
    text += "Game window: no game window\n";
  } else {
    text += "Game window: " + Quoted(c.platform->WindowTitle(window)) + ", class " +
            Quoted(c.platform->WindowClass(window)) + "\n";
  }
  const std::string state = c.lastState ? c.lastState() : std::string();
  // The state while nothing is located is 250 dots, which says nothing to a reader.
  text += "Last game state: " + (state.size() == 7 ? state : std::string("none (the game was not located)")) + "\n";
  text += "\nWhat happened, and what did you expect?\n";
  return text;
}

void BugReport(std::string_view context, WindowHandle window) {
  if (QDialog* open = OpenWindow()) {
    open->raise();
    open->activateWindow();
    return;
  }
  // Owned by the main window: transient for it, so it opens and stays above a window
  // that is always on top, and goes with it.
  auto* dialog = new QDialog(Context().owner);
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
  if (Context().platform) Context().platform->SetWindowClass(WindowHandle(dialog->winId()), BugReportClass);
  OpenWindow() = dialog;
  ui::PlaceOverOwner(*dialog, Context().owner);
  dialog->show();
}

void RequestAFeature() { OpenUrl(sites::FeatureRequestPage()); }
void HelpFile() { OpenUrl(sites::HelpPage()); }
void Forum() { OpenUrl(sites::ForumPage()); }

QWidget* BugReportWindow() { return OpenWindow(); }

}  // namespace zelbo::support
