#include "app/Screenshot.h"

#include <QImage>
#include <QString>

#include <cstdio>

#include "app/QtImages.h"
#include "platform/x11/X11Desktop.h"

namespace zelbo {

int RunScreenshot(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "Usage: zelbo screenshot FILE.png\n");
    return 2;
  }
  const std::unique_ptr<Platform> desktop = CreateX11Desktop();
  if (!desktop) {
    std::fprintf(stderr, "zelbo screenshot: cannot open the X display (is DISPLAY set?)\n");
    return 2;
  }
  const Size screen = desktop->ScreenSize();
  PlatformBitmap capture;
  if (!desktop->CaptureScreen(0, 0, screen.width, screen.height, capture)) {
    std::fprintf(stderr, "zelbo screenshot: the screen could not be captured\n");
    return 1;
  }
  if (!ToQImage(capture).save(QString::fromLocal8Bit(argv[0]))) {
    std::fprintf(stderr, "zelbo screenshot: cannot write %s\n", argv[0]);
    return 1;
  }
  return 0;
}

}  // namespace zelbo
