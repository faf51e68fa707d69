#include "app/BaseTemplateApp.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "app/DesktopChoice.h"
#include "app/SingleInstance.h"
#include "platform/x11/X11Desktop.h"

namespace zelbo {

namespace {

// Our own connection while the window's event loop runs.
const X11Desktop* loopDesktop = nullptr;

// Qt ends the program with exit() from inside the event loop when its own connection
// breaks; exit's clean-up would then run beside threads still at work. Our connection
// broke too when the display went away, and one round trip on it ends the program the
// quick way, with our message. Otherwise the exit goes on as it would.
void EndAtOnceIfTheDisplayWent() {
  if (loopDesktop) loopDesktop->CheckDisplay();
}

}  // namespace

CBaseTemplateApp::CBaseTemplateApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("zelbo"));
  setApplicationVersion(QStringLiteral(ZELBO_VERSION));
  setDesktopFileName(QStringLiteral("org.example.MurkwellZelbo"));
  // The window may hide in the tray; the program ends when it closes, not before.
  setQuitOnLastWindowClosed(false);
}

bool CBaseTemplateApp::InitInstance(Platform& platform, const MainWindowOptions& options) {
  SingleInstance instance;
  CBaseTemplateDlg* window = nullptr;
  switch (instance.Claim([&window] {
    if (window) window->BringForward();
  })) {
    case SingleInstance::Outcome::First:
      break;
    case SingleInstance::Outcome::HandedOver:
      std::printf("zelbo: the window was already open and is brought forward\n");
      return false;
    case SingleInstance::Outcome::NoAnswer:
      std::fprintf(stderr, "zelbo: another window is starting (%s); not opening a second one\n",
                   qPrintable(instance.SocketPath()));
      exitStatus_ = 1;
      return false;
  }

  CBaseTemplateDlg dialog(platform, options);
  window = &dialog;
  dialog.OnInitDialog();
  QObject::connect(&dialog, &QDialog::finished, this, &QCoreApplication::quit);
  dialog.show();
  exec();
  window = nullptr;
  return false;
}

namespace {

// The window on Wayland is a Wayland client itself (qt6-wayland), unless the user told Qt
// otherwise. The share is asked for as the window opens; its state line says what
// the dialog waits for.
int RunWaylandWindow(int argc, char** argv, const MainWindowOptions& options) {
  std::unique_ptr<Platform> desktop = OpenChosenDesktop("zelbo");
  if (!desktop) return 2;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "wayland");
  int qtArgc = argc > 0 ? 1 : 0;
  CBaseTemplateApp app(qtArgc, argv);
  app.InitInstance(*desktop, options);
  return app.ExitStatus();
}

}  // namespace

int RunWindow(int argc, char** argv, const MainWindowOptions& options) {
  if (ChosenDesktop() == DesktopKind::Wayland) return RunWaylandWindow(argc, argv, options);
  // An X11 desktop asked for in a Wayland session: the window joins it there, so that
  // the search knows it as the assistant's own.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  // Opened first: without a display the window toolkit would end the process instead.
  std::unique_ptr<X11Desktop> desktop = X11Desktop::Open();
  if (!desktop) {
    std::fprintf(stderr, "zelbo: cannot open the X display (is DISPLAY set?)\n");
    return 2;
  }
  // Qt's own options are not ours to offer; only the program's name goes to it.
  int qtArgc = argc > 0 ? 1 : 0;
  CBaseTemplateApp app(qtArgc, argv);
  // Qt's X connection has put in its own handler, which exits the slow way.
  EndProgramWhenDisplayGoes();
  // Registered once the loop runs: exit() cleans up in the reverse order, so the check
  // comes before the clean-up of what the window set up on opening.
  QTimer::singleShot(0, &app, [&desktop] {
    static const bool registered = std::atexit(EndAtOnceIfTheDisplayWent) == 0;
    if (registered) loopDesktop = desktop.get();
  });
  app.InitInstance(*desktop, options);
  loopDesktop = nullptr;
  return app.ExitStatus();
}

}  // namespace zelbo
