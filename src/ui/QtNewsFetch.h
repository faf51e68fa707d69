#pragma once
// The news download on Linux: Qt's network classes on the calling thread's event loop,
// judged by the shared rules of news/NewsFetch.h. Redirects are followed here, hop by
// hop, so that every hop passes the same rules as on Windows.

#include <QObject>
#include <QTimer>

#include <optional>

#include "news/NewsFetch.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace zelbo::ui {

class QtNewsFetch final : public NewsFetch {
 public:
  QtNewsFetch();
  ~QtNewsFetch() override;

  void Start(const FetchRequest& request, Done done) override;
  void Cancel() override;

 private:
  enum class State { Idle, Running, Delivering, Over };

  void Ask();
  void OnHead();
  void OnReadyRead();
  void OnFinished();
  // Hands the result over from the event loop.
  void Deliver();
  enum class When { Now, Later };
  // Stops the reply's transfer; Later from inside the reply's own signals.
  void DropReply(When when);

  QObject context_;
  QNetworkAccessManager* network_ = nullptr;  // a child of context_
  QNetworkReply* reply_ = nullptr;
  QTimer deadline_;
  std::optional<FetchProgress> progress_;
  FetchProgress::Step step_ = FetchProgress::Step::ReadBody;
  bool headSeen_ = false;
  State state_ = State::Idle;
  Done done_;
};

}  // namespace zelbo::ui
