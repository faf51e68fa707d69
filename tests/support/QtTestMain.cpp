// GoogleTest's main for tests of widgets: one application object for the whole run,
// on the platform QT_QPA_PLATFORM names (the tests' CMake sets offscreen), else on the
// X display.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Without a display (listing the tests at build time, say) Qt would end the process;
  // tests that need a real X window skip themselves there.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
