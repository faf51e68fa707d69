#include "ui/StatusBarTicker.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "ui/QtNewsFetch.h"

namespace zelbo::ui {

namespace {

// Between the end of the line and its start again when it scrolls round.
constexpr QLatin1StringView Separator(TickerSeparator, sizeof(TickerSeparator) - 1);

// Characters after a prefix that are laid out with it when it is measured: shaping
// looks at a character's neighbours (kerning, ligatures, joined letters), so a prefix
// measures as it stands in the line, while the rest of a long line is left alone: the
// text engine lays out every character it is given.
constexpr int MeasuredContext = 16;

// How many leading characters of a line of `size` characters fit in `width` pixels;
// `head(count)` gives the line's first `count` characters. Widths of prefixes only
// grow, so a doubling search and a bisection find it, measuring prefixes only a little
// longer than what fits. `laidOut` counts the characters laid out.
template <typename Head>
int FittingChars(const QFontMetrics& metrics, int size, const Head& head, int width, qsizetype& laidOut) {
  const auto fits = [&](int count) {
    const QString measured = head(std::min(size, count + MeasuredContext));
    laidOut += measured.size();
    return metrics.horizontalAdvance(measured, count) <= width;
  };
  int low = 0;  // fits
  int high = 1;
  while (high <= size && fits(high)) {
    low = high;
    high *= 2;
  }
  high = std::min(high, size + 1);  // nothing from here on fits or exists
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    if (fits(middle))
      low = middle;
    else
      high = middle;
  }
  return low;
}

// The first `count` characters of what a paint shows.
QString Shown(const QString& line, const window::NewsScroll::Paint& paint, int count) {
  const window::ShownPieces pieces = window::PiecesShown(int(line.size()), paint, count, int(Separator.size()));
  QString shown = line.mid(pieces.tailFrom, pieces.tailCount);
  shown += Separator.left(pieces.separatorCount);
  shown += QStringView(line).left(pieces.headCount);
  return shown;
}

}  // namespace

class StatusBarTicker::StripWidget : public QWidget {
 public:
  StripWidget(StatusBarTicker& ticker, QWidget* parent) : QWidget(parent), ticker_(ticker) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override { ticker_.Paint(*this); }

 private:
  StatusBarTicker& ticker_;
};

StatusBarTicker::StatusBarTicker(QObject* owner) : QObject(owner) {
  connect(&repaintTimer_, &QTimer::timeout, this, [this] { OnRepaintTimer(); });
  connect(&rebuildTimer_, &QTimer::timeout, this, [this] { OnRebuildTimer(); });
}

StatusBarTicker::~StatusBarTicker() {
  // Nothing waits for the site at exit: the transfer is cut off where it stands.
  fetch_.reset();
  delete strip_.data();
}

void StatusBarTicker::Init(QWidget* parent, int placeholderId, QString url, std::vector<std::string> tags,
                           QColor text, QColor background) {
  parent_ = parent;
  placeholderId_ = placeholderId;
  url_ = std::move(url);
  tags_ = std::move(tags);
  textColour_ = text;
  background_ = background;
  lastError_.clear();
}

void StatusBarTicker::Start() {
  if (started_) return;
  started_ = true;
  const std::string url = url_.toStdString();
  // An address the rules refuse fails here, before anything goes out.
  if (!MayFetch(url)) {
    Fail(TickerDownloadFailed);
    return;
  }
  fetch_ = std::make_unique<QtNewsFetch>();
  fetch_->Start({url, std::size_t(MaxFileSize), std::chrono::milliseconds(timings_.downloadMs)},
                [this](const FetchResult& result) { OnDownloaded(result); });
}

void StatusBarTicker::Fail(const char* error) {
  lastError_ = error;
  End();
}

void StatusBarTicker::End() {
  if (ended_) return;
  ended_ = true;
  repaintTimer_.stop();
  rebuildTimer_.stop();
  // From the event loop, so that the callback may even delete the ticker.
  QTimer::singleShot(0, this, [this] {
    if (onEnded_) onEnded_();
  });
}

void StatusBarTicker::OnDownloaded(const FetchResult& result) {
  if (!result.Ok()) return Fail(TickerDownloadFailed);
  ShowStrip(result.body);
}

void StatusBarTicker::ShowStrip(std::string_view file) {
  std::vector<TickerItem> items;
  ParseTickerFile(file, items);
  if (items.empty()) return Fail(TickerFileEmpty);
  QWidget* parent = parent_;
  QWidget* placeholder =
      parent ? parent->findChild<QWidget*>(QString::number(placeholderId_), Qt::FindDirectChildrenOnly) : nullptr;
  if (!placeholder) return Fail(TickerNoPlaceholder);
  const QRect place = placeholder->geometry();
  if (place.isEmpty()) return Fail(TickerNoSize);

  placeholder_ = placeholder;
  strip_ = new StripWidget(*this, parent);
  strip_->setGeometry(place);
  if (strip_->geometry() != place) {
    delete strip_.data();
    return Fail(TickerNoWindow);
  }
  line_ = window::NewsLine(tags_);
  scroll_ = {};
  const bool live = line_.Begin(std::move(items), std::time(nullptr));
  TakeLine();
  if (live) {
    strip_->raise();
    strip_->show();
    if (onShown_) onShown_();
  }
  if (timings_.repaintMs > 0) repaintTimer_.start(timings_.repaintMs);
  if (timings_.rebuildMs > 0) rebuildTimer_.start(timings_.rebuildMs);
}

void StatusBarTicker::TakeLine() {
  // Most rebuilds give the same line again.
  if (line_.Revision() != lineRevision_) {
    lineRevision_ = line_.Revision();
    text_ = QString::fromStdString(line_.Text());
    lineFitValid_ = false;
  }
  scroll_.LineChanged(int(text_.size()));
}

void StatusBarTicker::OnRepaintTimer() {
  if (!strip_) return RemoveStrip();
  // The window rescales with the screen; the strip keeps to its place.
  if (placeholder_ && placeholder_->geometry() != strip_->geometry() && !placeholder_->geometry().isEmpty())
    strip_->setGeometry(placeholder_->geometry());
  strip_->update();
}

void StatusBarTicker::OnRebuildTimer() {
  if (!strip_) return RemoveStrip();
  const bool live = line_.Rebuild(std::time(nullptr));
  TakeLine();
  if (!live) RemoveStrip();
}

void StatusBarTicker::RemoveStrip() {
  // Never from the strip's own events, so it can go at once.
  delete strip_.data();
  End();
}

QString StatusBarTicker::VisibleText() const {
  if (!shownWrapped_) return shownLine_.mid(shownFrom_);
  return shownLine_.mid(shownFrom_) + Separator + shownLine_;
}

QString StatusBarTicker::NextDrawnText(const QFontMetrics& metrics, const QFont& font, int width) {
  const QString& line = text_;
  const int length = int(line.size());
  // Whether the line fits, and where its tail is followed by its start, depend on the
  // line, the font and the width only: measured once for them, not on every paint.
  if (!lineFitValid_ || lineFitWidth_ != width || lineFitFont_ != font) {
    lineFit_ = FittingChars(
        metrics, length, [&](int count) { return line.left(count); }, width, laidOut_);
    lineFitWidth_ = width;
    lineFitFont_ = font;
    lineFitValid_ = true;
  }
  // A character outside the basic plane is two units; no paint starts between them.
  const window::NewsScroll::Paint paint =
      scroll_.Next(length, lineFit_, [&](int unit) { return line[unit].isLowSurrogate(); });
  shownLine_ = line;
  shownFrom_ = paint.from;
  shownWrapped_ = paint.wrapped;
  // What reaches into the strip, and one more character cut at its right edge.
  const auto head = [&](int count) { return Shown(line, paint, count); };
  return head(FittingChars(metrics, paint.size, head, width, laidOut_) + 1);
}

void StatusBarTicker::Paint(QWidget& strip) {
  const QRect area = strip.rect();
  QPainter painter(&strip);
  painter.fillRect(area, background_);
  laidOut_ = 0;
  const QString drawn = NextDrawnText(strip.fontMetrics(), strip.font(), area.width());
  laidOut_ += drawn.size();
  painter.setClipRect(area);
  painter.setPen(textColour_);
  painter.setFont(strip.font());
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, drawn);
}

}  // namespace zelbo::ui
