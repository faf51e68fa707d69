#include "app/BaseTemplateApp.h"

#include <cstdio>

#include "app/SingleInstance.h"
#include "platform/x11/X11Desktop.h"

namespace zelbo {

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

int RunWindow(int argc, char** argv, const MainWindowOptions& options) {
  // Opened first: without a display the window toolkit would end the process instead.
  std::unique_ptr<Platform> desktop = CreateX11Desktop();
  if (!desktop) {
    std::fprintf(stderr, "zelbo: cannot open the X display (is DISPLAY set?)\n");
    return 2;
  }
  // Qt's own options are not ours to offer; only the program's name goes to it.
  int qtArgc = argc > 0 ? 1 : 0;
  CBaseTemplateApp app(qtArgc, argv);
  app.InitInstance(*desktop, options);
  return app.ExitStatus();
}

}  // namespace zelbo
