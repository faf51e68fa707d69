#include "app/Inspect.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QtImages.h"
#include "platform/sim/SimDesktop.h"
#include "play/GameGeometry.h"
#include "play/GameScreen.h"
#include "play/ReasonProbe.h"

namespace zelbo {
namespace {

constexpr int SearchPhases = 6;

QJsonArray PointJson(Point p) { return QJsonArray{p.x, p.y}; }

QRect ToQRect(const Rect& inclusive) {
  return QRect(QPoint(inclusive.left, inclusive.top), QPoint(inclusive.right, inclusive.bottom));
}

void Annotate(const QImage& source, const std::vector<Rect>& regions, const GameScreen& screen, bool located,
              const QString& path) {
  QImage image = source.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0, 200, 0), 1, Qt::DashLine));
  for (const Rect& r : regions) painter.drawRect(ToQRect(r));
  const Point match = screen.Locator().lastMatch;
  if (match.x || match.y) {
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    painter.drawRect(QRect(match.x - 6, match.y - 14, 13, 29));
  }
  if (located) {
    const Point origin{screen.originX, screen.originY};
    painter.setPen(QPen(QColor(255, 200, 0), 1));
    for (const game::Area& a : {game::SpinArea, game::BetOneArea, game::BetMaxArea, game::PlayArea, game::Button5Area,
                                game::AnchorButtonArea, game::BetStrip, game::WinStrip, game::BannerArea,
                                game::TextTriggerArea, game::TextArea})
      painter.drawRect(ToQRect(a.At(origin)));
    painter.setPen(QPen(QColor(255, 0, 255), 2));
    for (std::size_t code = 0; code < screen.clickPoints.size(); ++code) {
      if (code == 3) continue;
      const Point p = screen.clickPoints[code];
      painter.drawLine(p.x - 5, p.y, p.x + 5, p.y);
      painter.drawLine(p.x, p.y - 5, p.x, p.y + 5);
    }
  }
  painter.end();
  if (!image.save(path)) std::fprintf(stderr, "zelbo inspect: cannot write %s\n", path.toLocal8Bit().constData());
}

}  // namespace

int RunInspect(int argc, char** argv) {
  QString file, annotate;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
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

  QImageReader reader(file);
  const QImage image = reader.read();
  if (image.isNull()) {
    std::fprintf(stderr, "zelbo inspect: cannot read %s: %s\n", file.toLocal8Bit().constData(),
                 reader.errorString().toLocal8Bit().constData());
    return 2;
  }

  // The picture becomes the only window of a simulated desktop, so the locator and
  // the state reader run exactly as they do on a live screen.
  SimDesktop desktop({image.width(), image.height()});
  const WindowHandle window = desktop.AddWindow(
      {.className = "Chrome_WidgetWin_1", .title = "inspect", .rect = {0, 0, image.width(), image.height()}});
  desktop.Pixels(window) = ToBitmap(image);
  desktop.SetForeground(window);

  Random random;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path();
  DebugLog log(scratch / "zelbo-inspect.log");
  SyntheticInput input(desktop, desktop, random);
  GameScreen screen(input, log, scratch);

  QJsonArray notes;
  notes.append(QString("image %1 x %2").arg(image.width()).arg(image.height()));
  screen.SetTrace([&notes](const std::string& line) { notes.append(QString::fromStdString(line)); });

  std::vector<Rect> regions;
  bool found = false;
  for (int phase = 1; phase <= SearchPhases && !found; ++phase) {
    found = screen.LocateGame();
    if (screen.HasGameWindow()) regions.push_back(screen.Locator().lastRegion);
    if (!screen.HasGameWindow()) break;
  }
  const bool located = found && screen.IsLocated();

  QJsonObject result;
  result["located"] = located;
  result["origin"] = PointJson(located ? Point{screen.originX, screen.originY} : Point{0, 0});
  QJsonArray clicks;
  if (located) {
    screen.SetTrace({});
    const std::string state = screen.GetGameState();
    result["state"] = QString::fromStdString(state);
    result["bet"] = screen.ReadBetLevel();
    result["win"] = screen.ReadWinAmount();
    const Rect trigger = game::TextTriggerArea.At({screen.originX, screen.originY});
    Point at;
    const bool textShown = screen.Screen().FindTemplate(window, game::CornerMarker, at, trigger.left, trigger.top,
                                                       trigger.right, trigger.bottom);
    result["text"] = textShown ? QJsonValue(screen.ReadTextValue()) : QJsonValue(QJsonValue::Null);
    for (std::size_t code = 0; code < screen.clickPoints.size(); ++code)
      clicks.append(code == 3 ? QJsonValue(QJsonValue::Null) : QJsonValue(PointJson(screen.clickPoints[code])));
    notes.append(QString("state %1").arg(QString::fromStdString(state)));
  } else {
    result["state"] = QJsonValue::Null;
    result["bet"] = 0;
    result["win"] = 0;
    result["text"] = QJsonValue::Null;
    for (std::size_t code = 0; code < screen.clickPoints.size(); ++code) clicks.append(QJsonValue::Null);
    if (!screen.HasGameWindow() && (image.width() <= 450 || image.height() <= 400))
      notes.append("a window must be larger than 450 x 400 to be taken as the game window");
  }
  // Why it is not found, as the window's state line would say it.
  result["scale"] = QJsonValue::Null;
  if (!located) {
    ReasonProbe reasons(desktop);
    const WindowHandle searched = screen.HasGameWindow() ? window : NoWindow;
    const NotFoundReason reason = reasons.Probe(NoWindow, searched, desktop.Pixels(window));
    if (reason.cause != NotFoundCause::None) notes.append(QString::fromStdString(ReasonText(reason)));
    if (reason.cause == NotFoundCause::Scaled) result["scale"] = reason.percent / 100.0;
  }
  result["click_points"] = clicks;
  result["notes"] = notes;

  if (!annotate.isEmpty()) Annotate(image, regions, screen, located, annotate);
  const QByteArray json = QJsonDocument(result).toJson(QJsonDocument::Compact);
  std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
  std::fputc('\n', stdout);
  return 0;
}

}  // namespace zelbo
