#pragma once
// One window per user: the first start holds a lock file and listens on a local socket
// beside it; a later start finds the lock held, asks the first to come forward through
// the socket, and ends. Both live in the user's runtime folder.

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace zelbo {

class SingleInstance {
 public:
  // `folder` holds the lock and the socket; empty for the user's runtime folder.
  explicit SingleInstance(const QString& folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Outcome {
    First,       // this start holds the lock and listens
    HandedOver,  // another start holds it and was asked to come forward
    NoAnswer,    // another start holds it but did not answer
  };
  // The first start then calls `onRequest` whenever a later start asks for the window.
  Outcome Claim(std::function<void()> onRequest);

  [[nodiscard]] const QString& SocketPath() const { return socketPath_; }

 private:
  void Listen();

  QString socketPath_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onRequest_;
};

}  // namespace zelbo
