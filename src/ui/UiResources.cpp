#include "ui/UiResources.h"

#include <QFile>

#include <array>

namespace zelbo::ui {

QImage LoadBitmapResource(int number) {
  const QString path = QStringLiteral(":/bitmaps/%1.bmp").arg(number, 3, 10, QLatin1Char('0'));
  // Checked first so a missing number is a null image, not a warning from the reader.
  if (number < 0 || !QFile::exists(path)) return {};
  return QImage(path);
}

QIcon LoadIconResource(int number) {
  // An icon comes either as one picture or as a family of sizes named NUMBER-SIZE.
  static constexpr std::array sizes{16, 24, 32, 48, 64, 128, 256};
  QIcon icon;
  const QString single = QStringLiteral(":/icons/%1.png").arg(number);
  if (QFile::exists(single)) icon.addFile(single);
  for (int size : sizes) {
    const QString sized = QStringLiteral(":/icons/%1-%2.png").arg(number).arg(size);
    if (QFile::exists(sized)) icon.addFile(sized, QSize(size, size));
  }
  return icon;
}

QString BuiltInSoundUrl() { return QStringLiteral("qrc:/sounds/Tarnwick.wav"); }

}  // namespace zelbo::ui
