#pragma once
// The news strip at the bottom right of the main window: short items from the maker's
// web site scroll past, one character per repaint, over a hidden placeholder child of
// the window. The file is fetched once at start into memory; each second the line is
// composed again from the items still live, and when none is left the strip goes for
// the rest of the run (window/NewsStrip.h has those rules; here Qt fetches, measures
// and draws). Nothing is interactive and failures are silent: LastError() says why the
// strip did not appear.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "news/NewsFetch.h"
#include "news/TickerFile.h"
#include "window/NewsStrip.h"

class QFontMetrics;

namespace zelbo::ui {

using window::TickerDownloadFailed;
using window::TickerFileEmpty;
using window::TickerNoPlaceholder;
using window::TickerNoSize;
using window::TickerNoWindow;
using window::TickerOpenFailed;

class StatusBarTicker : public QObject {
 public:
  // The largest file taken; anything longer is dropped while it arrives.
  static constexpr qint64 MaxFileSize = qint64(NewsMaxBytes);

  struct Timings {
    int downloadMs = int(NewsTimeLimit.count());  // the whole download, from Start on
    int repaintMs = window::NewsScrollMs;         // one character of scrolling; 0 stops the timer
    int rebuildMs = window::NewsRebuildMs;        // one tick of the items' lifetimes; 0 stops the timer
  };

  explicit StatusBarTicker(QObject* owner = nullptr);
  // Aborts a download still running; removes the strip.
  ~StatusBarTicker() override;
  StatusBarTicker(const StatusBarTicker&) = delete;
  StatusBarTicker& operator=(const StatusBarTicker&) = delete;

  // `placeholderId` is the objectName, in decimal, of the parent's direct child whose
  // place the strip takes. Empties the last error.
  void Init(QWidget* parent, int placeholderId, QString url, std::vector<std::string> tags, QColor text,
            QColor background);
  // Only https, or http to this machine. Returns at once; once only.
  void Start();
  // Before Start.
  void SetTimings(const Timings& timings) { timings_ = timings; }
  // Called from the event loop once the ticker is done for the run: the download or a
  // later step failed (LastError() says which), or the strip was removed.
  void SetOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }
  // Called when the strip appears.
  void SetOnShown(std::function<void()> onShown) { onShown_ = std::move(onShown); }

  [[nodiscard]] const std::string& LastError() const { return lastError_; }
  [[nodiscard]] bool IsShowing() const { return strip_ && !strip_->isHidden(); }
  [[nodiscard]] bool HasEnded() const { return ended_; }
  // The strip while it exists (also before it is shown), else null.
  [[nodiscard]] QWidget* Strip() const { return strip_; }
  [[nodiscard]] const std::vector<TickerItem>& Items() const { return line_.Items(); }
  // The composed line, all live items joined.
  [[nodiscard]] const QString& Text() const { return text_; }
  // Where the next paint starts when the line does not fit.
  [[nodiscard]] int ScrollIndex() const { return scroll_.Index(); }
  // What the last paint drew from its left edge on (cut at the right edge on screen).
  [[nodiscard]] QString VisibleText() const;
  // Characters the last paint gave the text engine to lay out, measured and drawn.
  [[nodiscard]] qsizetype LaidOutChars() const { return laidOut_; }
  // Rebuilds done so far.
  [[nodiscard]] std::int32_t TickCount() const { return line_.TickCount(); }

 private:
  class StripWidget;

  void Fail(const char* error);
  void End();
  void OnDownloaded(const FetchResult& result);
  void ShowStrip(std::string_view file);
  // Takes the line the rules composed, converted and measured only when new.
  void TakeLine();
  void OnRepaintTimer();
  void OnRebuildTimer();
  void RemoveStrip();
  // What the next paint of a strip `width` pixels wide draws: the characters from the
  // scroll index on that reach into it. Moves the scroll index.
  QString NextDrawnText(const QFontMetrics& metrics, const QFont& font, int width);
  void Paint(QWidget& strip);

  QPointer<QWidget> parent_;
  int placeholderId_ = 0;
  QString url_;
  std::vector<std::string> tags_;
  QColor textColour_ = Qt::white;
  QColor background_ = Qt::red;
  Timings timings_;
  std::function<void()> onEnded_;
  std::function<void()> onShown_;

  std::string lastError_;
  bool started_ = false;
  bool ended_ = false;

  std::unique_ptr<NewsFetch> fetch_;

  window::NewsLine line_{{}};
  std::uint64_t lineRevision_ = 0;
  window::NewsScroll scroll_;
  QPointer<QWidget> placeholder_;
  QPointer<QWidget> strip_;
  QString text_;
  // How many leading characters of text_ fit in the strip, in lineFitFont_ and
  // lineFitWidth_ pixels.
  int lineFit_ = 0;
  int lineFitWidth_ = 0;
  QFont lineFitFont_;
  bool lineFitValid_ = false;
  // The last paint showed shownLine_ from shownFrom_ on, and after its end, when
  // wrapped, the separator and the line again. The line is shared, not copied.
  QString shownLine_;
  int shownFrom_ = 0;
  bool shownWrapped_ = false;
  qsizetype laidOut_ = 0;
  QTimer repaintTimer_;
  QTimer rebuildTimer_;
};

}  // namespace zelbo::ui
