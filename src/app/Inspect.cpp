/*
 * Reads a picture file, has InspectPicture search it, and prints the resulting JSON on standard
 * output, with messages on standard error. When asked, it also draws the findings over a copy of
 * the picture: searched regions, the anchor match and, for a located game, its areas and click
 * points. The report supplies both outputs, so the drawing does no searching of its own.
 */
#include "app/Inspect.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <string>

#include "app/InspectReport.h"
#include "app/QtImages.h"
#include "play/GameGeometry.h"

namespace zelbo {
namespace {

// A QRect made from two points includes both, so inclusive ends need no adjustment: left 0 and
// right 9 give a width of 10.
QRect ToQRect(const Rect& inclusive) {
  return QRect(QPoint(inclusive.left, inclusive.top), QPoint(inclusive.right, inclusive.bottom));
}

void Annotate(const QImage& source, const InspectReport& report, const QString& path) {
  // QPainter cannot draw on indexed images, so the copy is brought to a format that it can.
  QImage image = source.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0, 200, 0), 1, Qt::DashLine));
  const PageGrid& grid = report.grid;
  auto onPicture = [&grid](const Rect& r) { return grid.Unscaled() ? r : grid.ToWindow(r); };
  for (const Rect& r : report.regions) painter.drawRect(ToQRect(onPicture(r)));
  const Point match = report.lastMatch;
  if (match.x || match.y) {
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    // The frame reaches 6 pixels sideways and 14 up and down: a match at (100, 50) is framed from
    // 94 to 106 and from 36 to 64.
    painter.drawRect(ToQRect(onPicture({match.x - 6, match.y - 14, match.x + 6, match.y + 14})));
  }
  if (report.located) {
    painter.setPen(QPen(QColor(255, 200, 0), 1));
    for (const game::Area& a : {game::SpinArea, game::BetOneArea, game::BetMaxArea, game::PlayArea, game::Button5Area,
                                game::AnchorButtonArea, game::BetStrip, game::WinStrip, game::BannerArea,
                                game::TextTriggerArea, game::TextArea})
      painter.drawRect(ToQRect(onPicture(a.At(report.origin))));
    painter.setPen(QPen(QColor(255, 0, 255), 2));
    for (std::size_t code = 0; code < report.clickPoints.size(); ++code) {
      // The entry stays in the list so that indexes remain move codes, but there is no spot to
      // mark for it.
      if (code == NoClickPointCode) continue;
      // InspectPicture has already brought these points to picture pixels; passing them through
      // onPicture would convert them twice on a scaled page.
      const Point p = report.clickPoints[code];
      painter.drawLine(p.x - 5, p.y, p.x + 5, p.y);
      painter.drawLine(p.x, p.y - 5, p.x, p.y + 5);
    }
  }
  painter.end();
  // A failed save is reported but does not change the exit status, and the JSON is still printed.
  if (!image.save(path)) std::fprintf(stderr, "zelbo inspect: cannot write %s\n", path.toLocal8Bit().constData());
}

}  // namespace

int RunInspect(int argc, char** argv) {
  QString file, annotate;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // The first plain argument is the file. A second one, an empty one, an unknown option or
    // `--annotate` without a value leads to the usage message.
    if (arg == "--annotate" && i + 1 < argc) {
      annotate = QString::fromLocal8Bit(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && file.isEmpty()) {
      file = QString::fromLocal8Bit(argv[i]);
    } else {
      std::fprintf(stderr, "Usage: zelbo inspect FILE [--annotate OUT.png]\n");
      return 2;
    }
  }
  if (file.isEmpty()) {
    std::fprintf(stderr, "Usage: zelbo inspect FILE [--annotate OUT.png]\n");
    return 2;
  }

  // The reader is kept as an object because its error string tells why a picture could not be
  // read.
  QImageReader reader(file);
  const QImage image = reader.read();
  if (image.isNull()) {
    std::fprintf(stderr, "zelbo inspect: cannot read %s: %s\n", file.toLocal8Bit().constData(),
                 reader.errorString().toLocal8Bit().constData());
    return 2;
  }

  const InspectReport report = InspectPicture(ToBitmap(image));
  if (!annotate.isEmpty()) Annotate(image, report, annotate);
  std::fwrite(report.json.data(), 1, report.json.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

}  // namespace zelbo
