/*
 * Binds a listening socket to a port the system picks, then runs one acceptor thread, which hands
 * each connection to a handler thread of its own. A handler collects the request head, looks up
 * the answer by path, sends it and waits for the client to close. The acceptor and the handlers
 * share one polling wait that watches the stop flag, which is how the destructor gets them to end
 * before it joins them.
 */
#include "tests/support/LoopbackServer.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zelbo::test {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket NoSocket = INVALID_SOCKET;
constexpr int SendFlags = 0;
constexpr int StopSending = SD_SEND;
using AddressLength = int;
void CloseSocket(Socket s) { closesocket(s); }
#else
using Socket = int;
constexpr Socket NoSocket = -1;
// A client gone mid-answer is an error to report, not a signal that ends the test.
constexpr int SendFlags = MSG_NOSIGNAL;
constexpr int StopSending = SHUT_WR;
using AddressLength = socklen_t;
void CloseSocket(Socket s) { close(s); }
#endif

Socket From(std::intptr_t s) { return Socket(s); }

// A call to send may take only part of the bytes, so the loop goes on from the count already sent.
// False means the connection failed midway; an empty string succeeds without sending.
bool SendAll(Socket client, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const auto done = send(client, bytes.data() + sent, int(bytes.size() - sent), SendFlags);
    if (done <= 0) return false;
    sent += std::size_t(done);
  }
  return true;
}

}  // namespace

LoopbackServer::LoopbackServer(Answers answers) : answers_(std::move(answers)) {
#ifdef _WIN32
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
#endif
  const Socket listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  listener_ = std::intptr_t(listener);
  // The port stays zero here, which asks the system for any free one; getsockname below reads back
  // which it gave.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  AddressLength length = sizeof address;
  if (listener != NoSocket && bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      listen(listener, 16) == 0 && getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port_ = ntohs(address.sin_port);
  // Started last, because the threads read listener_ and port_ without a lock. It runs even when
  // listening failed, so the destructor can join it regardless.
  acceptor_ = std::thread([this] { Accept(); });
}

// The flag is set first, since the waits end on it. The acceptor is joined before the loop over
// handlers_, which it may still be adding to.
LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  acceptor_.join();
  if (From(listener_) != NoSocket) CloseSocket(From(listener_));
  for (std::thread& handler : handlers_) handler.join();
#ifdef _WIN32
  WSACleanup();
#endif
}

std::string LoopbackServer::Response(const std::string& body, const std::string& status, bool withLength) {
  std::string head = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
  // Without the length a client learns where the body ends only from the connection closing.
  if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return head + "\r\n" + body;
}

std::string LoopbackServer::Redirect(const std::string& to) {
  return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Whether `s` has something to read (or was closed) within `limit`, before the server
// stops.
bool LoopbackServer::WaitReadable(std::intptr_t s, std::chrono::milliseconds limit) const {
  const auto end = Clock::now() + limit;
  while (!stopping_ && Clock::now() < end) {
    // Rebuilt on each turn, because select overwrites the set and may change the timeout. Waiting
    // 20 ms at a time lets a stop be noticed soon even under a long limit.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(From(s), &readable);
    timeval wait{0, 20000};
    if (select(int(From(s)) + 1, &readable, nullptr, nullptr, &wait) > 0) return true;
  }
  return false;
}

void LoopbackServer::Accept() {
  if (port_ == 0) return;
  while (WaitReadable(listener_, 1h)) {
    const Socket client = accept(From(listener_), nullptr, nullptr);
    if (client == NoSocket) continue;
    ++connections_;
    handlers_.emplace_back([this, client] {
      Serve(std::intptr_t(client));
      CloseSocket(client);
    });
  }
}

void LoopbackServer::Serve(std::intptr_t client) {
  std::string head;
  char buffer[4096];
  // The blank line may be split between two reads, so the search covers all that has come so far.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (!WaitReadable(client, 60s)) return;
    const auto got = recv(From(client), buffer, sizeof buffer, 0);
    if (got <= 0) return;
    head.append(buffer, std::size_t(got));
    // Byte 0x16 opens a TLS handshake record, where waiting for a blank line would be pointless.
    if (head[0] == '\x16') {
      SendAll(From(client), "HTTP/1.1 400 Not TLS\r\nConnection: close\r\n\r\n");
      return Finish(client, false);
    }
  }
  // For "GET /a HTTP/1.1" the first space is at 3, so the path starts at 4 and runs to the space
  // at 6: "/a".
  const std::size_t pathStart = head.find(' ') + 1;
  const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
  const auto found = answers_.find(path);
  // The map needs a "*" entry if a test may ask for an unlisted path, as at() throws without one.
  const Answer& answer = found != answers_.end() ? found->second : answers_.at("*");
  std::string bytes = answer.bytes;
  for (std::size_t at; (at = bytes.find("{port}")) != std::string::npos;) bytes.replace(at, 6, std::to_string(port_));
  if (answer.delayMs > 0 && WaitReadable(client, std::chrono::milliseconds(answer.delayMs)))
    return ClientClosed(client);
  if (!SendAll(From(client), bytes)) return;
  // The wait doubles as the pause between two bytes.
  while (answer.trickleMs > 0 && !stopping_) {
    if (WaitReadable(client, std::chrono::milliseconds(answer.trickleMs))) return ClientClosed(client);
    // Refused: the client has closed its end.
    if (!SendAll(From(client), "x")) return ClientClosed(client);
  }
  Finish(client, answer.keepOpen);
}

// Ends the answer and waits for the client to close; with `keepOpen` the server never
// closes first.
void LoopbackServer::Finish(std::intptr_t client, bool keepOpen) {
  // Closes only the sending half: the client sees the end of the answer, while the server can
  // still read and so notice the client's own close.
  if (!keepOpen) shutdown(From(client), StopSending);
  if (WaitReadable(client, keepOpen ? 60s : 5s)) ClientClosed(client);
}

void LoopbackServer::ClientClosed(std::intptr_t client) {
  char buffer[256];
  while (recv(From(client), buffer, sizeof buffer, 0) > 0) {
  }
  ++closedByClient_;
}

}  // namespace zelbo::test
