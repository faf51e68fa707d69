/*
 * Captures the whole screen of the chosen desktop once and writes it to the file named by the
 * single argument. Access has to be granted before the capture, so the code polls for it first.
 * Bad arguments or no desktop give exit status 2, later failures 1.
 */
#include "app/Screenshot.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/DesktopChoice.h"
#include "app/QtImages.h"

namespace zelbo {

int RunScreenshot(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "Usage: zelbo screenshot FILE.png\n");
    return 2;
  }
  const std::unique_ptr<Platform> desktop = OpenChosenDesktop("zelbo screenshot");
  if (!desktop) return 2;
  // On Wayland the screen is there once the user has allowed the share.
  DesktopAccess access = desktop->Access();
  if (access.state == DesktopAccess::State::Waiting)
    std::fprintf(stderr, "zelbo screenshot: %s\n", access.text.c_str());
  // At most 6000 waits of 20 ms, so about 120 seconds for the user to answer.
  for (int i = 0; i < 6000 && access.state == DesktopAccess::State::Waiting; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    access = desktop->Access();
  }
  // Reached both after a refusal and when the wait ran out with the state still Waiting.
  if (!access.Ready()) {
    std::fprintf(stderr, "zelbo screenshot: %s\n", access.text.c_str());
    return 1;
  }
  const Size screen = desktop->ScreenSize();
  PlatformBitmap capture;
  if (!desktop->CaptureScreen(0, 0, screen.width, screen.height, capture)) {
    std::fprintf(stderr, "zelbo screenshot: the screen could not be captured\n");
    return 1;
  }
  // With no format given, Qt picks one from the file name's extension, so an unknown extension
  // also fails here.
  if (!ToQImage(capture).save(QString::fromLocal8Bit(argv[0]))) {
    std::fprintf(stderr, "zelbo screenshot: cannot write %s\n", argv[0]);
    return 1;
  }
  return 0;
}

}  // namespace zelbo
