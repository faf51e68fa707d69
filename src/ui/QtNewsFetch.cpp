#include "ui/QtNewsFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <string_view>
#include <utility>

namespace zelbo::ui {

namespace {

// Bytes taken off the reply at a time, so that the cap is checked as the body comes.
constexpr qint64 Chunk = 16 * 1024;

std::string_view View(const QByteArray& bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

}  // namespace

QtNewsFetch::QtNewsFetch() {
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] {
    if (state_ != State::Running) return;
    progress_->Fail(FetchError::TimedOut);
    DropReply(When::Now);
    Deliver();
  });
}

QtNewsFetch::~QtNewsFetch() {
  // Nothing waits for the site: the transfer is cut off where it stands.
  Cancel();
}

void QtNewsFetch::Start(const FetchRequest& request, Done done) {
  if (state_ != State::Idle) return;
  state_ = State::Running;
  done_ = std::move(done);
  progress_.emplace(request);
  if (progress_->Ended()) return Deliver();
  network_ = new QNetworkAccessManager(&context_);
  deadline_.start(int(request.timeLimit.count()));
  Ask();
}

void QtNewsFetch::Cancel() {
  state_ = State::Over;
  deadline_.stop();
  done_ = nullptr;
  DropReply(When::Now);
}

void QtNewsFetch::Ask() {
  // The address the rules judged, written out by them: Qt connects to exactly that.
  const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(progress_->Url().Text()), QUrl::StrictMode);
  if (!url.isValid()) {
    progress_->Fail(FetchError::NotAllowed);
    return Deliver();
  }
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // The cap and the announced length count the bytes as sent, never unpacked.
  request.setRawHeader("Accept-Encoding", "identity");
  headSeen_ = false;
  reply_ = network_->get(request);
  QObject::connect(reply_, &QNetworkReply::metaDataChanged, &context_, [this] { OnHead(); });
  QObject::connect(reply_, &QNetworkReply::readyRead, &context_, [this] { OnReadyRead(); });
  QObject::connect(reply_, &QNetworkReply::finished, &context_, [this] { OnFinished(); });
}

void QtNewsFetch::OnHead() {
  if (headSeen_ || !reply_) return;
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) return;
  headSeen_ = true;
  step_ = progress_->OnHead(status.toInt(), View(reply_->rawHeader("Content-Length")),
                            View(reply_->rawHeader("Location")));
  if (step_ == FetchProgress::Step::Stop) {
    DropReply(When::Later);
    Deliver();
  }
}

void QtNewsFetch::OnReadyRead() {
  OnHead();
  if (!reply_ || !headSeen_) return;
  while (reply_->bytesAvailable() > 0) {
    const QByteArray bytes = reply_->read(Chunk);
    if (step_ == FetchProgress::Step::ReadBody && !progress_->OnBody(View(bytes))) {
      DropReply(When::Later);
      return Deliver();
    }
  }
}

void QtNewsFetch::OnFinished() {
  OnReadyRead();
  QNetworkReply* reply = std::exchange(reply_, nullptr);
  if (!reply) return;
  QObject::disconnect(reply, nullptr, &context_, nullptr);
  reply->deleteLater();
  if (!headSeen_) {
    // No answer at all: refused, no TLS, or the connection dropped.
    progress_->Fail(FetchError::Network);
  } else if (step_ == FetchProgress::Step::Follow) {
    return Ask();
  } else if (reply->error() != QNetworkReply::NoError) {
    progress_->Fail(FetchError::Network);
  } else {
    progress_->OnBodyEnd();
  }
  Deliver();
}

void QtNewsFetch::Deliver() {
  if (state_ != State::Running) return;
  state_ = State::Delivering;
  deadline_.stop();
  // Never from inside Start or a reply's signal; the callback may delete this object.
  QTimer::singleShot(0, &context_, [this] {
    if (state_ != State::Delivering) return;
    state_ = State::Over;
    const Done done = std::exchange(done_, nullptr);
    if (done) done(progress_->TakeResult());
  });
}

void QtNewsFetch::DropReply(When when) {
  QNetworkReply* reply = std::exchange(reply_, nullptr);
  if (!reply) return;
  QObject::disconnect(reply, nullptr, &context_, nullptr);
  const auto drop = [reply] {
    reply->abort();
    reply->deleteLater();
  };
  // Inside the reply's own signals an abort comes before the error Qt is about to post
  // for a status such as 404, which then reports a second error. The manager, a child
  // of context_, takes the reply along if this object goes first.
  if (when == When::Now)
    drop();
  else
    QMetaObject::invokeMethod(reply, drop, Qt::QueuedConnection);
}

}  // namespace zelbo::ui
