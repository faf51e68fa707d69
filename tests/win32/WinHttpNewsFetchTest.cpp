// The news download on WinHTTP (under Wine in the tests) against a web server of the
// test's own on the loopback address: what counts as the file, what fails and when,
// and that a cancel neither waits for the site nor calls back.

#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/WinHttpNewsFetch.h"
#include "tests/win32/TestWindow.h"

namespace zelbo {

void PrintTo(FetchError error, std::ostream* out) {
  static const char* const names[] = {"None",     "NotAllowed", "Network",         "Status",
                                      "TooLarge", "TimedOut",   "TooManyRedirects"};
  *out << names[int(error)];
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using win32test::PumpFor;
using win32test::PumpUntil;

// What the server does on a request for a path.
struct Answer {
  std::string bytes;      // written at once; "{port}" stands for the server's port
  bool keepOpen = false;  // then waits for the client to close, saying nothing more
  int trickleMs = 0;      // then one more byte each trickleMs, until the client closes
};

using Answers = std::map<std::string, Answer>;

// A web server on 127.0.0.1 with canned answers by path ("*" for any other), one
// thread per connection. A TLS hello gets a plain-text answer and the connection
// closed.
class LoopbackServer {
 public:
  explicit LoopbackServer(Answers answers) : answers_(std::move(answers)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no server: " << WSAGetLastError();
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~LoopbackServer() {
    stopping_ = true;
    acceptor_.join();
    closesocket(listener_);
    for (std::thread& handler : handlers_) handler.join();
    WSACleanup();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  [[nodiscard]] int Connections() const { return connections_; }
  // Connections the client closed while the server still held them open.
  [[nodiscard]] int ClosedByClient() const { return closedByClient_; }

 private:
  // Whether `s` has something to read (or was closed) before the server stops.
  bool WaitReadable(SOCKET s, std::chrono::milliseconds limit = 60s) const {
    const auto end = Clock::now() + limit;
    while (!stopping_ && Clock::now() < end) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(s, &readable);
      timeval wait{0, 20000};
      if (select(0, &readable, nullptr, nullptr, &wait) > 0) return true;
    }
    return false;
  }

  void Accept() {
    while (WaitReadable(listener_)) {
      const SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      ++connections_;
      handlers_.emplace_back([this, client] {
        Serve(client);
        closesocket(client);
      });
    }
  }

  void Serve(SOCKET client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (!WaitReadable(client)) return;
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      head.append(buffer, std::size_t(got));
      if (head[0] == '\x16') {
        Send(client, "HTTP/1.1 400 Not TLS\r\nConnection: close\r\n\r\n");
        return Finish(client, false);
      }
    }
    const std::size_t pathStart = head.find(' ') + 1;
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    const auto found = answers_.find(path);
    const Answer& answer = found != answers_.end() ? found->second : answers_.at("*");
    std::string bytes = answer.bytes;
    for (std::size_t at; (at = bytes.find("{port}")) != std::string::npos;)
      bytes.replace(at, 6, std::to_string(port_));
    if (!Send(client, bytes)) return;
    while (answer.trickleMs > 0 && !stopping_) {
      if (WaitReadable(client, std::chrono::milliseconds(answer.trickleMs))) return ClientClosed(client);
      // Refused: the client has closed its end.
      if (!Send(client, "x")) return ClientClosed(client);
    }
    Finish(client, answer.keepOpen);
  }

  bool Send(SOCKET client, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const int done = send(client, bytes.data() + sent, int(bytes.size() - sent), 0);
      if (done <= 0) return false;
      sent += std::size_t(done);
    }
    return true;
  }

  // Ends the answer and waits for the client to close; with `keepOpen` the server
  // never closes first.
  void Finish(SOCKET client, bool keepOpen) {
    if (!keepOpen) shutdown(client, SD_SEND);
    if (WaitReadable(client, keepOpen ? 60s : 5s)) ClientClosed(client);
  }

  void ClientClosed(SOCKET client) {
    char buffer[256];
    while (recv(client, buffer, sizeof buffer, 0) > 0) {
    }
    ++closedByClient_;
  }

  Answers answers_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> closedByClient_{0};
  std::thread acceptor_;
  std::vector<std::thread> handlers_;  // only the acceptor adds, before the join
};

std::string Response(const std::string& body, const std::string& status = "200 OK", bool withLength = true) {
  std::string head = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
  if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return head + "\r\n" + body;
}

std::string Redirect(const std::string& to) {
  return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// What came back to a fetch's caller.
struct Outcome {
  int calls = 0;
  FetchResult result;
  DWORD thread = 0;
};

std::unique_ptr<WinHttpNewsFetch> StartFetch(const FetchRequest& request, Outcome& outcome) {
  auto fetch = std::make_unique<WinHttpNewsFetch>();
  fetch->Start(request, [&outcome](FetchResult result) {
    ++outcome.calls;
    outcome.result = std::move(result);
    outcome.thread = GetCurrentThreadId();
  });
  return fetch;
}

// A news file with a zero byte and bytes outside ASCII, so that only the exact bytes pass.
constexpr char NewsBytes[] = "7/1/2019 9:00 AM\r\n7/31/2099 11:59 PM\r\n600\r\nALL\r\nJackpot\r\n\0\xff\x80";
const std::string NewsFile(NewsBytes, sizeof NewsBytes - 1);

TEST(WinHttpNewsFetchTest, AnswersAndTheirResults) {
  const std::string body(NewsFile);
  LoopbackServer server(Answers{
      {"/news.txt", {Response(body)}},
      {"/exact", {Response(std::string(NewsMaxBytes, 'x'))}},
      {"/large", {Response(std::string(NewsMaxBytes + 1, 'x'))}},
      {"/large-unannounced", {Response(std::string(NewsMaxBytes + 1, 'x'), "200 OK", false)}},
      {"/missing", {Response("gone", "404 Not Found")}},
      {"/no-content", {"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"}},
      {"/server-error", {Response(body, "500 Oops")}},
      {"/cut", {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + body}},
      {"/chunked",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n4\r\nnews\r\n3\r\n!\r\n\r\n0\r\n\r\n"}},
      {"/moved", {Redirect("/news.txt")}},
      {"/away", {Redirect("http://0.0.0.0:{port}/news.txt")}},
      {"/loop", {Redirect("/loop")}},
      {"*", {Response(body)}},
  });
  int closedPort = 0;
  {
    LoopbackServer gone(Answers{{"*", {""}}});
    closedPort = gone.Port();
  }
  const std::string port = std::to_string(server.Port());
  const struct {
    const char* name;
    std::string url;
    FetchError error;
    std::string body;
    int status;
    int connections;
  } cases[] = {
      {"the file", server.Url("/news.txt"), FetchError::None, body, 200, 1},
      {"exactly the cap", server.Url("/exact"), FetchError::None, std::string(NewsMaxBytes, 'x'), 200, 1},
      {"announced over the cap", server.Url("/large"), FetchError::TooLarge, "", 200, 1},
      {"over the cap unannounced", server.Url("/large-unannounced"), FetchError::TooLarge, "", 200, 1},
      {"not found", server.Url("/missing"), FetchError::Status, "", 404, 1},
      {"no content", server.Url("/no-content"), FetchError::Status, "", 204, 1},
      {"server error", server.Url("/server-error"), FetchError::Status, "", 500, 1},
      {"closed part-way through the body", server.Url("/cut"), FetchError::Network, "", 200, 1},
      {"chunked", server.Url("/chunked"), FetchError::None, "news!\r\n", 200, 1},
      {"redirect on this machine", server.Url("/moved"), FetchError::None, body, 200, 2},
      {"localhost", "http://localhost:" + port + "/news.txt", FetchError::None, body, 200, 1},
      {"redirect off the machine", server.Url("/away"), FetchError::NotAllowed, "", 302, 1},
      {"endless redirects", server.Url("/loop"), FetchError::TooManyRedirects, "", 302, MaxRedirects + 1},
      {"https to a server without TLS", "https://127.0.0.1:" + port + "/news.txt", FetchError::Network, "", 0, 1},
      {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/news.txt", FetchError::Network, "", 0, 0},
      // 0.0.0.0 reaches this machine's server: only the rules keep the fetch away.
      {"plain http off the machine", "http://0.0.0.0:" + port + "/news.txt", FetchError::NotAllowed, "", 0, 0},
      {"plain http by name", "http://example.com/news.txt", FetchError::NotAllowed, "", 0, 0},
      {"not the web", "ftp://127.0.0.1:" + port + "/news.txt", FetchError::NotAllowed, "", 0, 0},
      {"no address", "", FetchError::NotAllowed, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int connectionsBefore = server.Connections();
    Outcome outcome;
    const auto fetch = StartFetch({c.url, NewsMaxBytes, 10s}, outcome);
    EXPECT_EQ(outcome.calls, 0) << "never from inside Start";
    ASSERT_TRUE(PumpUntil([&] { return outcome.calls > 0; }, 12s));
    PumpFor(30ms);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.thread, GetCurrentThreadId());
    EXPECT_EQ(outcome.result.error, c.error);
    EXPECT_EQ(outcome.result.body, c.body);
    EXPECT_EQ(outcome.result.status, c.status);
    EXPECT_EQ(server.Connections() - connectionsBefore, c.connections);
  }
}

// A site that stops talking fails at the time limit, however far it got, and the
// connection does not outlive the fetch.
TEST(WinHttpNewsFetchTest, SlowSitesFailAtTheTimeLimit) {
  LoopbackServer server(Answers{
      {"/silent", {"", true}},
      {"/stalls", {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + NewsFile, true}},
      // Every byte comes in time for its read, none of them in time for the file.
      {"/trickles", {"HTTP/1.1 200 OK\r\nContent-Length: 60000\r\n\r\n", false, 100}},
  });
  constexpr auto Limit = 1500ms;
  for (const char* path : {"/silent", "/stalls", "/trickles"}) {
    SCOPED_TRACE(path);
    const int closedBefore = server.ClosedByClient();
    Outcome outcome;
    const auto start = Clock::now();
    const auto fetch = StartFetch({server.Url(path), NewsMaxBytes, Limit}, outcome);
    ASSERT_TRUE(PumpUntil([&] { return outcome.calls > 0; }, 10s));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, Limit - 100ms);
    EXPECT_LT(took, Limit + 1500ms);
    EXPECT_EQ(outcome.result.error, FetchError::TimedOut);
    EXPECT_EQ(outcome.result.body, "");
    EXPECT_TRUE(PumpUntil([&] { return server.ClosedByClient() > closedBefore; }, 3s));
    EXPECT_EQ(outcome.calls, 1);
  }
}

// Ending a fetch, by Cancel or by destroying it, returns at once, never calls back,
// and lets the connection go.
TEST(WinHttpNewsFetchTest, CancelReturnsAtOnceAndNeverCallsBack) {
  LoopbackServer server(Answers{
      {"/stalls", {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart", true}},
      {"/silent", {"", true}},
      {"/news.txt", {Response(NewsFile)}},
  });
  constexpr auto Limit = 1000ms;
  const struct {
    const char* name;
    const char* path;
    bool destroy;
    bool answered;  // the answer is in, not yet handed over
  } cases[] = {
      {"cancel in the body", "/stalls", false, false},
      {"destroy in the body", "/stalls", true, false},
      {"cancel before the answer", "/silent", false, false},
      {"destroy before the answer", "/silent", true, false},
      {"cancel with the answer on its way", "/news.txt", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int connectionsBefore = server.Connections();
    const int closedBefore = server.ClosedByClient();
    Outcome outcome;
    auto fetch = StartFetch({server.Url(c.path), NewsMaxBytes, Limit}, outcome);
    // The message loop is not run until the cancel, so the answer cannot be handed over.
    const auto connected = Clock::now() + 5s;
    while (server.Connections() == connectionsBefore && Clock::now() < connected) std::this_thread::sleep_for(5ms);
    ASSERT_GT(server.Connections(), connectionsBefore);
    std::this_thread::sleep_for(c.answered ? 500ms : 100ms);

    const auto start = Clock::now();
    if (c.destroy)
      fetch.reset();
    else
      fetch->Cancel();
    EXPECT_LT(Clock::now() - start, 1s);

    // Past the time limit too: its timer went with the fetch.
    PumpFor(Limit + 300ms);
    EXPECT_EQ(outcome.calls, 0);
    if (!c.answered) {
      EXPECT_TRUE(PumpUntil([&] { return server.ClosedByClient() > closedBefore; }, 3s));
    }
  }
}

TEST(WinHttpNewsFetchTest, CallbackMayDestroyTheFetch) {
  LoopbackServer server(Answers{{"*", {Response(NewsFile)}}});
  auto fetch = std::make_unique<WinHttpNewsFetch>();
  std::string body;
  fetch->Start({server.Url("/news.txt")}, [&](FetchResult result) {
    body = std::move(result.body);
    fetch.reset();
  });
  ASSERT_TRUE(PumpUntil([&] { return fetch == nullptr; }, 10s));
  PumpFor(50ms);
  EXPECT_EQ(body, NewsFile);
}

}  // namespace
}  // namespace zelbo
