#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace zelbo {
namespace {

constexpr char Request[] = "raise\n";
constexpr int ConnectTimeoutMs = 2000;

QString Folder(const QString& folder) {
  if (!folder.isEmpty()) return folder;
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  return runtime;
}

// Tells the running window to come forward; false when nobody answers.
bool AskRunningWindow(const QString& socketPath) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(ConnectTimeoutMs)) return false;
  socket.write(Request);
  const bool sent = socket.waitForBytesWritten(ConnectTimeoutMs);
  socket.disconnectFromServer();
  return sent;
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
    : socketPath_(Folder(folder) + QStringLiteral("/murkwell-zelbo.socket")),
      lock_(Folder(folder) + QStringLiteral("/murkwell-zelbo.lock")) {
  // Only a lock whose process has ended is stale, however old it is.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::Claim(std::function<void()> onRequest) {
  onRequest_ = std::move(onRequest);
  if (lock_.tryLock(0)) {
    Listen();
    return Outcome::First;
  }
  return AskRunningWindow(socketPath_) ? Outcome::HandedOver : Outcome::NoAnswer;
}

void SingleInstance::Listen() {
  // A socket left by a start that crashed would refuse the name.
  QLocalServer::removeServer(socketPath_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (socket->readAll().contains("raise") && onRequest_) onRequest_();
      });
    }
  });
  // Without the socket the window still opens; later starts just cannot reach it.
  server_->listen(socketPath_);
}

}  // namespace zelbo
