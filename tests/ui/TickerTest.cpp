#include "ui/StatusBarTicker.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/TickerItems.h"
#include "tests/ui/Rendering.h"

namespace zelbo::ui {
namespace {

const std::vector<std::string> Tags = {"ALL", "MURKWELL", "CASINO", "VANTRO"};
const QRect PlaceholderGeometry(229, 86, 71, 14);
const QRgb Red = qRgb(255, 0, 0);

// A web server on the loopback address with canned answers: each request gets the
// answer for its path (or for "*"); the connection closes after it unless it is to
// stall. With `onConnect` every connection gets the "*" answer at once, request or not.
class CannedServer {
 public:
  explicit CannedServer(std::map<QByteArray, QByteArray> answers, bool stall = false, bool onConnect = false)
      : answers_(std::move(answers)), stall_(stall), onConnect_(onConnect) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
  }

  [[nodiscard]] quint16 Port() const { return server_.serverPort(); }
  [[nodiscard]] QString Url(const QString& path = "/news.txt") const {
    return QString("http://127.0.0.1:%1%2").arg(Port()).arg(path);
  }
  [[nodiscard]] int Connections() const { return connections_; }
  [[nodiscard]] int Requests() const { return requests_; }
  [[nodiscard]] int Closed() const { return closed_; }

 private:
  void Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections_;
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { ++closed_; });
      if (onConnect_) {
        Answer(*socket, answers_.at("*"));
        continue;
      }
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(*socket); });
    }
  }

  void Read(QTcpSocket& socket) {
    QByteArray& buffer = buffers_[&socket];
    buffer += socket.readAll();
    qsizetype end;
    while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
      const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
      buffer.remove(0, end + 4);
      ++requests_;
      const QByteArray path = requestLine.size() > 1 ? requestLine[1] : QByteArray();
      const auto found = answers_.find(path);
      Answer(socket, found != answers_.end() ? found->second : answers_.at("*"));
    }
  }

  void Answer(QTcpSocket& socket, QByteArray answer) {
    socket.write(answer.replace("{port}", QByteArray::number(Port())));
    if (!stall_) socket.disconnectFromHost();
  }

  QTcpServer server_;
  std::map<QByteArray, QByteArray> answers_;
  std::map<QTcpSocket*, QByteArray> buffers_;
  bool stall_;
  bool onConnect_;
  int connections_ = 0;
  int requests_ = 0;
  int closed_ = 0;
};

QByteArray Response(const QByteArray& body, const QByteArray& status = "200 OK", bool withLength = true) {
  QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
  if (withLength) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  return head + "\r\n" + body;
}

QByteArray Redirect(const QByteArray& to) {
  return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A date-time line `days` from now in local time, so the files work on any date.
QByteArray Item(const QByteArray& tag, int lifetime, const QByteArray& text, int startDays = -1, int endDays = 1) {
  return QByteArray::fromStdString(
      zelbo::test::TickerItem(tag.toStdString(), lifetime, text.toStdString(), startDays, endDays));
}

// How many leading characters of `text` fit in `width` pixels, one prefix at a time.
int Fitting(const QFontMetrics& metrics, const QString& text, int width) {
  int count = 0;
  while (count < text.size() && metrics.horizontalAdvance(text.left(count + 1)) <= width) ++count;
  return count;
}

class TickerTest : public testing::Test {
 protected:
  TickerTest() {
    window.resize(300, 100);
    placeholder = new QWidget(&window);
    placeholder->setObjectName("1010");
    placeholder->setGeometry(PlaceholderGeometry);
    placeholder->hide();
  }

  // A ticker on `window` whose timers stay still unless `timings` says otherwise.
  StatusBarTicker& Ticker(const QString& url, StatusBarTicker::Timings timings = {15000, 0, 0},
                          QWidget* parent = nullptr, int id = 1010) {
    ticker = std::make_unique<StatusBarTicker>();
    ticker->Init(parent ? parent : &window, id, url, Tags, Qt::white, Qt::red);
    ticker->SetTimings(timings);
    ticker->SetOnEnded([this] { ++ended; });
    ticker->SetOnShown([this] { ++shown; });
    return *ticker;
  }

  // Starts and waits until the strip shows or the ticker ends.
  ::testing::AssertionResult Run(StatusBarTicker& t) {
    t.Start();
    if (!QTest::qWaitFor([&] { return shown > 0 || ended > 0; }, 10000))
      return ::testing::AssertionFailure() << "neither shown nor ended";
    return ::testing::AssertionSuccess();
  }

  QWidget window;
  QWidget* placeholder;
  std::unique_ptr<StatusBarTicker> ticker;
  int ended = 0;
  int shown = 0;
};

// The rows and columns a render paints in anything but the background.
QRect InkArea(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != Red) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST_F(TickerTest, ShowsOverThePlaceholderWhiteOnRed) {
  CannedServer server({{"*", Response(Item("VANTRO", 60, "Typhoon"))}});
  StatusBarTicker& t = Ticker(server.Url());
  window.show();
  ASSERT_TRUE(Run(t));
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(t.LastError(), "");
  ASSERT_TRUE(t.IsShowing());
  ASSERT_NE(t.Strip(), nullptr);
  EXPECT_EQ(t.Strip()->parentWidget(), &window);
  EXPECT_EQ(t.Strip()->geometry(), PlaceholderGeometry);
  EXPECT_EQ(t.Text(), "Typhoon");

  const QImage strip = test::Rendered(*t.Strip());
  const QRect ink = InkArea(strip);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.left(), 3) << "left-aligned";
  EXPECT_LE(std::abs((ink.top() + ink.bottom()) - (strip.height() - 1)), 4) << "vertically centred";
  int white = 0, other = 0;
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x) {
      const QRgb p = strip.pixel(x, y);
      // Red, white, or white blended into red at the glyphs' edges.
      other += qRed(p) != 255 || qGreen(p) != qBlue(p);
      white += qGreen(p) > 200;
    }
  EXPECT_EQ(other, 0);
  EXPECT_GT(white, 0);

  // The window shows the strip where its placeholder is.
  const QImage shot = test::Rendered(window);
  EXPECT_EQ(shot.copy(PlaceholderGeometry).pixel(PlaceholderGeometry.width() - 1, 0), Red);
  EXPECT_NE(shot.pixel(PlaceholderGeometry.left() - 1, PlaceholderGeometry.top()), Red);
}

TEST_F(TickerTest, LongTextScrollsOneCharacterPerPaint) {
  const QByteArray news = "Big jackpot weekend: every reel pays double";
  CannedServer server({{"*", Response(Item("ALL", 60, "Old news", -3, -2) + Item("ALL", 60, news))}});
  StatusBarTicker& t = Ticker(server.Url());
  ASSERT_TRUE(Run(t));
  ASSERT_TRUE(t.IsShowing());
  const QString text = t.Text();
  ASSERT_EQ(text, QString(news));
  QWidget& strip = *t.Strip();
  const int fit = Fitting(QFontMetrics(strip.font()), text, strip.width());
  ASSERT_GT(fit, 6);
  ASSERT_LT(fit, text.size());

  // The window is hidden: only these renders paint.
  ASSERT_EQ(t.ScrollIndex(), 0);
  QImage before = test::Rendered(strip);
  for (int step = 0; step <= text.size(); ++step) {
    const int from = step % int(text.size());
    if (step > 0) {
      const QImage after = test::Rendered(strip);
      EXPECT_NE(after, before) << step;
      before = after;
    }
    QString expected = text.mid(from);
    if (expected.size() < fit) expected += " ... " + text;
    EXPECT_EQ(t.VisibleText(), expected) << step;
    EXPECT_EQ(t.ScrollIndex(), (from + 1) % text.size()) << step;
    if (text.mid(from) == "double") {
      EXPECT_EQ(t.VisibleText(), "double ... " + text);
    }
  }
}

// How many leading characters of `line` fit in `width` pixels, each prefix measured
// where it stands in the whole line.
int FittingInLine(const QFontMetrics& metrics, const QString& line, int width) {
  int count = 0;
  while (count < line.size() && metrics.horizontalAdvance(line, count + 1) <= width) ++count;
  return count;
}

// The strip as it was first painted, the whole line measured on every paint: the
// pixels a paint from a scroll position must give.
class ReferenceStrip : public QWidget {
 public:
  ReferenceStrip(const QWidget& like, QString line) : QWidget(like.parentWidget()), line_(std::move(line)) {
    setGeometry(like.geometry());
    fit_ = FittingInLine(fontMetrics(), line_, width());
  }

  [[nodiscard]] QImage From(int from) {
    from_ = from;
    return test::Rendered(*this);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::red);
    QString shown = line_;
    if (fit_ < line_.size()) {
      shown = line_.mid(from_);
      if (shown.size() < fit_) shown += " ... " + line_;
    }
    painter.setClipRect(rect());
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shown.left(FittingInLine(fontMetrics(), shown, width()) + 1));
  }

 private:
  QString line_;
  int fit_ = 0;
  int from_ = 0;
};

// News in several scripts, with kerned pairs, a ligature, a combining accent and a
// character outside the basic plane, so that shaping joins characters across the
// strip's edges at some scroll positions.
const QString Mixed = QString::fromUtf8(
    "Tonight: AVATAR Ty, office caf\xC3\xA9 e\xCC\x81 na\xC3\xAFve \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x98\x80 \xE6\xBC\xA2\xE5\xAD\x97 pays double. ");

// `Mixed` over and over, to about `bytes` bytes of the file.
QString MixedLine(int bytes) { return Mixed.repeated(std::max<qsizetype>(2, bytes / Mixed.toUtf8().size())); }

// A paint measures and draws the line where the strip shows it, never all of it; what
// the user sees is what measuring the whole line on every paint showed.
TEST_F(TickerTest, PaintsWhatMeasuringTheWholeLineShowed) {
  const struct {
    const char* name;
    QString line;
    int paints;
  } cases[] = {
      {"fits", "Hi", 3},
      {"mixed scripts", MixedLine(0), -1},
      {"long", MixedLine(1000), -1},  // every paint, the wrap included
      {"60 KB", MixedLine(60000), 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ended = shown = 0;
    CannedServer server({{"*", Response(Item("ALL", 60, c.line.toUtf8()))}});
    StatusBarTicker& t = Ticker(server.Url());
    ASSERT_TRUE(Run(t));
    ASSERT_EQ(t.Text(), c.line);
    ReferenceStrip reference(*t.Strip(), c.line);
    const int length = int(c.line.size());
    const int paints = c.paints < 0 ? length + 2 : c.paints;
    for (int paint = 0; paint < paints; ++paint) {
      const int from = t.ScrollIndex();
      const QImage drawn = test::Rendered(*t.Strip());
      ASSERT_EQ(drawn, reference.From(from)) << "paint " << paint << " from " << from;
    }
  }
}

// A paint of a 60 KB line costs what a paint of a short one does: the work of a paint
// does not grow with the line. The lines repeat one text, so that each shows the same
// characters at the strip's edges at some scroll position, the wrap included.
TEST_F(TickerTest, PaintWorkDoesNotGrowWithTheLine) {
  // The work of each paint through one turn of the line, up to the first above `limit`.
  const auto work = [&](const QString& line, qsizetype limit) {
    ended = shown = 0;
    CannedServer server({{"*", Response(Item("ALL", 60, line.toUtf8()))}});
    StatusBarTicker& t = Ticker(server.Url());
    std::vector<qsizetype> done;
    if (!Run(t) || t.Text() != line) return done;
    while (done.size() <= std::size_t(line.size()) && (done.empty() || done.back() <= limit)) {
      t.Strip()->grab();
      done.push_back(t.LaidOutChars());
    }
    return done;
  };
  const QString shortLine = MixedLine(0);
  const std::vector<qsizetype> shortWork = work(shortLine, std::numeric_limits<qsizetype>::max());
  ASSERT_EQ(shortWork.size(), shortLine.size() + 1);
  const qsizetype most = *std::max_element(shortWork.begin(), shortWork.end());
  EXPECT_GT(*std::min_element(shortWork.begin(), shortWork.end()), 0);

  const QString longLine = MixedLine(60000);
  ASSERT_GT(longLine.toUtf8().size(), 58000);
  ASSERT_LT(longLine.toUtf8().size(), 61000);
  const std::vector<qsizetype> longWork = work(longLine, most);
  ASSERT_FALSE(longWork.empty());
  EXPECT_LE(longWork.back(), most) << "paint " << longWork.size() - 1 << " of a line of " << longLine.size();
  EXPECT_EQ(longWork.size(), longLine.size() + 1);
}

TEST_F(TickerTest, TextThatFitsStaysStill) {
  CannedServer server({{"*", Response(Item("CASINO", 60, "Hi") + Item("NOT OURS", 60, "a long line nobody sees"))}});
  StatusBarTicker& t = Ticker(server.Url());
  ASSERT_TRUE(Run(t));
  ASSERT_TRUE(t.IsShowing());
  const QImage first = test::Rendered(*t.Strip());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(test::Rendered(*t.Strip()), first);
    EXPECT_EQ(t.VisibleText(), "Hi");
    EXPECT_EQ(t.ScrollIndex(), 0);
  }
}

// The window rescales with the screen and the strip with it: a line that fitted starts
// to scroll once the strip is too narrow for it.
TEST_F(TickerTest, NarrowerStripScrollsWhatNoLongerFits) {
  CannedServer server({{"*", Response(Item("ALL", 60, "Jackpot"))}});
  StatusBarTicker& t = Ticker(server.Url(), {15000, 20, 0});
  ASSERT_TRUE(Run(t));
  QWidget& strip = *t.Strip();
  strip.grab();
  ASSERT_EQ(t.ScrollIndex(), 0) << "fits the strip at first";
  placeholder->setGeometry(PlaceholderGeometry.adjusted(0, 0, -50, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip.width() == PlaceholderGeometry.width() - 50; }, 5000));
  for (int from : {0, 1, 2}) {
    EXPECT_EQ(t.ScrollIndex(), from);
    strip.grab();
    EXPECT_EQ(t.VisibleText(), QString("Jackpot").mid(from));
  }
}

// A rebuild that shortens the line below the scroll position starts it from the front.
TEST_F(TickerTest, ShorterLineRestartsTheScroll) {
  const QByteArray longNews(120, 'L');
  const QByteArray shortNews = "Short news, still too long to fit";
  CannedServer server({{"*", Response(Item("ALL", 1, longNews) + Item("ALL", 60, shortNews))}});
  StatusBarTicker& t = Ticker(server.Url(), {15000, 0, 1000});
  ASSERT_TRUE(Run(t));
  QWidget& strip = *t.Strip();
  const int fit = Fitting(QFontMetrics(strip.font()), QString(shortNews), strip.width());
  ASSERT_LT(fit, shortNews.size());
  for (int i = 0; i < 100; ++i) strip.grab();
  ASSERT_EQ(t.ScrollIndex(), 100) << "the first second was over before the paints";

  ASSERT_TRUE(QTest::qWaitFor([&] { return t.Text() == QString(shortNews); }, 10000));
  strip.grab();
  EXPECT_EQ(t.VisibleText(), QString(shortNews));
  EXPECT_EQ(t.ScrollIndex(), 1);
}

TEST_F(TickerTest, StripGoesWhenTheLastItemExpires) {
  CannedServer server({{"*", Response(Item("ALL", 1, "first") + Item("MURKWELL", 2, "second"))}});
  StatusBarTicker& t = Ticker(server.Url(), {15000, 20, 200});
  window.show();
  ASSERT_TRUE(Run(t));
  EXPECT_EQ(t.Text(), "first ... second");
  const QPointer<QWidget> strip = t.Strip();
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.Text() == "second"; }, 10000));
  EXPECT_TRUE(t.IsShowing());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 10000));
  // Rebuilds at ticks 0 and 1 keep it; the one at tick 2 finds nothing live.
  EXPECT_EQ(t.TickCount(), 3);
  EXPECT_FALSE(t.IsShowing());
  EXPECT_EQ(t.Strip(), nullptr);
  EXPECT_EQ(t.LastError(), "");
  QTest::qWait(600);
  EXPECT_TRUE(strip.isNull());
  EXPECT_EQ(t.Strip(), nullptr);
  EXPECT_EQ(t.TickCount(), 3);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ended, 1);
}

// Files whose items are all out of reach: the strip never shows and the ticker ends
// at the first rebuild, without an error.
TEST_F(TickerTest, NothingLiveNeverShows) {
  const std::vector<std::pair<const char*, QByteArray>> files = {
      {"other product", Item("OTHER", 60, "not for us")},
      {"tag in other case", Item("all", 60, "not for us")},
      {"starts tomorrow", Item("ALL", 60, "later", 1, 2)},
      {"ended yesterday", Item("ALL", 60, "earlier", -3, -1)},
      {"no lifetime", Item("ALL", 0, "never")},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    ended = shown = 0;
    CannedServer server({{"*", Response(file)}});
    StatusBarTicker& t = Ticker(server.Url(), {15000, 20, 50});
    ASSERT_TRUE(Run(t));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 10000));
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(t.IsShowing());
    EXPECT_EQ(t.Strip(), nullptr);
    EXPECT_EQ(t.LastError(), "");
    EXPECT_EQ(t.Items().size(), 1u);
  }
}

struct FailureCase {
  const char* name;
  // Answers and address may name the server's port as {port}.
  std::map<QByteArray, QByteArray> answers;
  QString url;
  const char* error;
  bool stall = false;
  bool onConnect = false;
  int timeoutMs = 15000;
};

TEST_F(TickerTest, FailuresAreRecordedAndEndTheTicker) {
  const QByteArray good = Response(Item("ALL", 60, "news"));
  const QByteArray huge = Item("ALL", 60, QByteArray(StatusBarTicker::MaxFileSize, 'x'));
  // A whole item in the first 100 bytes of an announced 5000, so that taking a cut-off
  // file would show it.
  QByteArray cutOff = Item("ALL", 60, "cut");
  cutOff += QByteArray(100 - cutOff.size(), '\n');
  std::mt19937 generator(11);
  QByteArray noise(4096, '\0');
  for (char& c : noise) c = char(generator());
  const QString local = "http://127.0.0.1:{port}/news.txt";
  quint16 closedPort = 0;
  {
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    closedPort = gone.serverPort();
  }
  const std::vector<FailureCase> cases = {
      {"not found", {{"*", Response("", "404 Not Found")}}, local, TickerDownloadFailed},
      {"server error", {{"*", Response(Item("ALL", 60, "news"), "500 Oops")}}, local, TickerDownloadFailed},
      {"announced too long", {{"*", Response(huge)}}, local, TickerDownloadFailed},
      {"too long without a length", {{"*", Response(huge, "200 OK", false)}}, local, TickerDownloadFailed},
      {"too slow", {{"*", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + Item("ALL", 60, "news")}}, local,
       TickerDownloadFailed, true, false, 300},
      {"refused", {{"*", good}}, QString("http://127.0.0.1:%1/news.txt").arg(closedPort), TickerDownloadFailed},
      {"https without a TLS server", {{"*", good}}, "https://127.0.0.1:{port}/news.txt", TickerDownloadFailed, true,
       true},
      // 0.0.0.0 reaches this machine's server, so only the address rule stops these two.
      {"plain http elsewhere", {{"*", good}}, "http://0.0.0.0:{port}/news.txt", TickerDownloadFailed},
      {"redirect elsewhere", {{"/news.txt", good}, {"*", Redirect("http://0.0.0.0:{port}/news.txt")}},
       "http://127.0.0.1:{port}/old", TickerDownloadFailed},
      {"not the web", {{"*", good}}, "file:///etc/hostname", TickerDownloadFailed},
      {"no address", {{"*", good}}, "", TickerDownloadFailed},
      {"no whole item", {{"*", Response("7/1/2019 9:00\r\n7/31/2019 9:00\r\n60\r\nALL\r\n")}}, local, TickerFileEmpty},
      {"stops at a bad date", {{"*", Response("7/1/2019\r\n" + Item("ALL", 60, "news"))}}, local, TickerFileEmpty},
      {"binary content", {{"*", Response(noise)}}, local, TickerFileEmpty},
      {"closed part-way through the body", {{"*", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + cutOff}}, local,
       TickerDownloadFailed},
      {"never answers", {{"*", ""}}, local, TickerDownloadFailed, true, true, 300},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ended = shown = 0;
    CannedServer server(c.answers, c.stall, c.onConnect);
    QString url = c.url;
    StatusBarTicker& t = Ticker(url.replace("{port}", QString::number(server.Port())), {c.timeoutMs, 20, 50});
    ASSERT_TRUE(Run(t));
    EXPECT_EQ(t.LastError(), c.error);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(t.Strip(), nullptr);
    QTest::qWait(100);
    EXPECT_EQ(ended, 1);
  }
}

// Addresses off this machine are refused before anything goes out.
TEST_F(TickerTest, PlainHttpOffTheMachineFailsAtOnce) {
  for (const char* url : {"http://example.com/news.txt", "http://192.168.1.1/news.txt", "ftp://127.0.0.1/news.txt"}) {
    SCOPED_TRACE(url);
    StatusBarTicker& t = Ticker(url);
    t.Start();
    EXPECT_EQ(t.LastError(), TickerDownloadFailed);
    EXPECT_TRUE(t.HasEnded());
  }
}

TEST_F(TickerTest, RedirectOnThisMachineIsFollowed) {
  CannedServer server({{"/news.txt", Response(Item("ALL", 60, "moved"))}, {"*", Redirect("/news.txt")}});
  StatusBarTicker& t = Ticker(server.Url("/old"));
  ASSERT_TRUE(Run(t));
  EXPECT_EQ(t.LastError(), "");
  EXPECT_TRUE(t.IsShowing());
  EXPECT_EQ(t.Text(), "moved");
}

// The largest file taken is exactly the limit, however it arrives.
TEST_F(TickerTest, FileOfExactlyTheLimitIsTaken) {
  QByteArray file = Item("ALL", 60, "limit");
  file += QByteArray(StatusBarTicker::MaxFileSize - file.size(), '\n');
  for (bool withLength : {true, false}) {
    SCOPED_TRACE(withLength);
    shown = ended = 0;
    CannedServer server({{"*", Response(file, "200 OK", withLength)}});
    StatusBarTicker& t = Ticker(server.Url());
    ASSERT_TRUE(Run(t));
    EXPECT_EQ(t.LastError(), "");
    EXPECT_EQ(t.Text(), "limit");
  }
}

TEST_F(TickerTest, PlacementFailures) {
  CannedServer server({{"*", Response(Item("ALL", 60, "news"))}});
  QWidget flat;
  auto* zero = new QWidget(&flat);
  zero->setObjectName("1010");
  zero->setGeometry(10, 10, 0, 14);
  QWidget deep;
  auto* nested = new QWidget(new QWidget(&deep));
  nested->setObjectName("1010");
  nested->setGeometry(PlaceholderGeometry);
  struct Case {
    const char* name;
    QWidget* parent;
    int id;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"other id", &window, 1011, TickerNoPlaceholder},
      {"not a direct child", &deep, 1010, TickerNoPlaceholder},
      {"no size", &flat, 1010, TickerNoSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ended = shown = 0;
    StatusBarTicker& t = Ticker(server.Url(), {15000, 20, 50}, c.parent, c.id);
    ASSERT_TRUE(Run(t));
    EXPECT_EQ(t.LastError(), c.error);
    EXPECT_EQ(t.Strip(), nullptr);
  }

  // The window closed before the file came.
  ended = shown = 0;
  auto gone = std::make_unique<QWidget>();
  (new QWidget(gone.get()))->setObjectName("1010");
  StatusBarTicker& t = Ticker(server.Url(), {15000, 20, 50}, gone.get());
  t.Start();
  gone.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 10000));
  EXPECT_EQ(t.LastError(), TickerNoPlaceholder);
}

TEST_F(TickerTest, InitEmptiesTheLastError) {
  StatusBarTicker& t = Ticker("");
  t.Start();
  ASSERT_EQ(t.LastError(), TickerDownloadFailed);
  t.Init(&window, 1010, "", Tags, Qt::white, Qt::red);
  EXPECT_EQ(t.LastError(), "");
}

// Ending the program during a download neither waits for the site nor leaves the
// connection open, whether the site stalls part-way or never says a word.
TEST_F(TickerTest, DestroyingDuringADownloadReturnsAtOnce) {
  const struct {
    const char* name;
    QByteArray answer;
    bool onConnect;
  } servers[] = {
      {"stalls part-way", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart", false},
      {"never answers", "", true},
  };
  for (const auto& s : servers) {
    SCOPED_TRACE(s.name);
    ended = 0;
    CannedServer server({{"*", s.answer}}, true, s.onConnect);
    StatusBarTicker& t = Ticker(server.Url());
    t.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Connections() > 0; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(ended, 0);
    QElapsedTimer clock;
    clock.start();
    ticker.reset();
    // Far below the 15 s the download may take.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Closed() > 0; }, 5000));
  }
}

}  // namespace
}  // namespace zelbo::ui
