#pragma once
// A web server on 127.0.0.1 with canned answers by path, for tests of downloads: one
// thread per connection, plain sockets on Linux and Winsock on Windows, so the same
// server stands behind every platform's downloader. A TLS hello gets a plain-text
// answer and the connection closed.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zelbo::test {

// What the server does on a request for a path.
struct Answer {
  std::string bytes;      // written after delayMs; "{port}" stands for the server's port
  bool keepOpen = false;  // then waits for the client to close, saying nothing more
  int trickleMs = 0;      // then one more byte each trickleMs, until the client closes
  int delayMs = 0;
};

// By path, "*" for any other.
using Answers = std::map<std::string, Answer>;

class LoopbackServer {
 public:
  explicit LoopbackServer(Answers answers);
  // Ends every connection still open.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Zero when the server could not listen.
  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  [[nodiscard]] int Connections() const { return connections_; }
  // Connections the client closed while the server still held them open.
  [[nodiscard]] int ClosedByClient() const { return closedByClient_; }

  // The whole of an HTTP answer: status line, the headers, the body's length unless
  // left out, and the body.
  static std::string Response(const std::string& body, const std::string& status = "200 OK", bool withLength = true);
  static std::string Redirect(const std::string& to);

 private:
  bool WaitReadable(std::intptr_t s, std::chrono::milliseconds limit) const;
  void Accept();
  void Serve(std::intptr_t client);
  void Finish(std::intptr_t client, bool keepOpen);
  void ClientClosed(std::intptr_t client);

  Answers answers_;
  std::intptr_t listener_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> closedByClient_{0};
  std::thread acceptor_;
  std::vector<std::thread> handlers_;  // only the acceptor adds, before it is joined
};

}  // namespace zelbo::test
