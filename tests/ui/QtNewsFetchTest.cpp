// The news download on Qt's network classes, by the contract every window's download
// keeps.

#include "ui/QtNewsFetch.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "tests/news/NewsFetchContract.h"

namespace zelbo::contract {
namespace {

// Supplies the shared contract tests with a QtNewsFetch and a way to wait for it by running this
// thread's event loop.
class QtHarness {
 public:
  static constexpr bool MayRepeatARequest = true;
  std::unique_ptr<NewsFetch> Make() { return std::make_unique<ui::QtNewsFetch>(); }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // Checked before the deadline, so work finished by the last round of events still counts as
      // done.
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
  }

  std::optional<std::string> FetchIgnoringCertificates(const std::string& url) {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(QString::fromStdString(url))));
    // The errors have to be ignored while the signal is being delivered, or the handshake fails.
    // The manager owns the reply and deletes it on return, after the body has been copied out.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
    if (!PumpUntil([reply] { return reply->isFinished(); }, 10s) || reply->error() != QNetworkReply::NoError)
      return std::nullopt;
    return reply->readAll().toStdString();
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, NewsFetchContract, QtHarness);

}  // namespace zelbo::contract
