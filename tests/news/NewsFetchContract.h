#pragma once
// What every window's news download must do alike, as one typed test suite run against
// a web server of the test's own on the loopback address. A platform's test program
// supplies a harness that makes its downloader and runs its thread's event loop, and
// instantiates the suite with it:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(WinHttp, NewsFetchContract, WinHttpHarness);
//
// A harness:
//   std::unique_ptr<NewsFetch> Make();
//   // Runs the event loop until `done` holds or the time is up; whether it held.
//   bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
//   // The body at an https address fetched by the platform's own means with every
//   // certificate error ignored, or nothing: the control that shows the platform
//   // speaks TLS with the test's server.
//   std::optional<std::string> FetchIgnoringCertificates(const std::string& url);
//   // Whether the platform's HTTP layer may send a request once more on a connection of
//   // its own, below the downloader (see AnswersAndTheirResults).
//   static constexpr bool MayRepeatARequest;

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "news/NewsFetch.h"
#include "tests/news/PrintFetchError.h"
#include "tests/support/LoopbackServer.h"

namespace zelbo::contract {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Answers;
using test::LoopbackServer;

// A news file with a zero byte and bytes outside ASCII, so that only the exact bytes pass.
inline constexpr char NewsBytes[] = "7/1/2019 9:00 AM\r\n7/31/2099 11:59 PM\r\n600\r\nALL\r\nJackpot\r\n\0\xff\x80";
inline const std::string NewsFile(NewsBytes, sizeof NewsBytes - 1);

template <typename H>
class NewsFetchContract : public ::testing::Test {
 protected:
  // What came back to a fetch's caller.
  struct Outcome {
    int calls = 0;
    FetchResult result;
    std::thread::id thread;
  };

  std::unique_ptr<NewsFetch> Start(const FetchRequest& request, Outcome& outcome) {
    std::unique_ptr<NewsFetch> fetch = harness.Make();
    fetch->Start(request, [&outcome](FetchResult result) {
      ++outcome.calls;
      outcome.result = std::move(result);
      outcome.thread = std::this_thread::get_id();
    });
    return fetch;
  }

  void PumpFor(std::chrono::milliseconds time) {
    harness.PumpUntil([] { return false; }, time);
  }

  H harness;
};

TYPED_TEST_SUITE_P(NewsFetchContract);

TYPED_TEST_P(NewsFetchContract, AnswersAndTheirResults) {
  const std::string body(NewsFile);
  LoopbackServer server(Answers{
      {"/news.txt", {LoopbackServer::Response(body)}},
      {"/exact", {LoopbackServer::Response(std::string(NewsMaxBytes, 'x'))}},
      {"/large", {LoopbackServer::Response(std::string(NewsMaxBytes + 1, 'x'))}},
      {"/large-unannounced", {LoopbackServer::Response(std::string(NewsMaxBytes + 1, 'x'), "200 OK", false)}},
      {"/missing", {LoopbackServer::Response("gone", "404 Not Found")}},
      {"/no-content", {"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"}},
      {"/server-error", {LoopbackServer::Response(body, "500 Oops")}},
      {"/cut", {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + body}},
      {"/chunked",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n4\r\nnews\r\n3\r\n!\r\n\r\n0\r\n\r\n"}},
      {"/moved", {LoopbackServer::Redirect("/news.txt")}},
      {"/away", {LoopbackServer::Redirect("http://0.0.0.0:{port}/news.txt")}},
      {"/loop", {LoopbackServer::Redirect("/loop")}},
      {"*", {LoopbackServer::Response(body)}},
  });
  ASSERT_NE(server.Port(), 0);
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
    typename TestFixture::Outcome outcome;
    const auto fetch = this->Start({c.url, NewsMaxBytes, 10s}, outcome);
    EXPECT_EQ(outcome.calls, 0) << "never from inside Start";
    ASSERT_TRUE(this->harness.PumpUntil([&] { return outcome.calls > 0; }, 12s));
    this->PumpFor(30ms);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_EQ(outcome.result.error, c.error);
    EXPECT_EQ(outcome.result.body, c.body);
    EXPECT_EQ(outcome.result.status, c.status);
    // Qt's HTTP layer sends a GET again on a new connection when the server's close
    // overtakes its reading of the answer (seen for the unannounced body over the cap,
    // a few times in a hundred under load); the answer and the result stay the same.
    // The downloader itself never repeats a request.
    const int connections = server.Connections() - connectionsBefore;
    if (TypeParam::MayRepeatARequest && c.connections > 0) {
      EXPECT_GE(connections, c.connections);
      EXPECT_LE(connections, c.connections + 1);
    } else {
      EXPECT_EQ(connections, c.connections);
    }
  }
}

// A site that stops talking fails at the time limit, however far it got, and the
// connection does not outlive the fetch.
TYPED_TEST_P(NewsFetchContract, SlowSitesFailAtTheTimeLimit) {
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
    typename TestFixture::Outcome outcome;
    const auto start = Clock::now();
    const auto fetch = this->Start({server.Url(path), NewsMaxBytes, Limit}, outcome);
    ASSERT_TRUE(this->harness.PumpUntil([&] { return outcome.calls > 0; }, 10s));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, Limit - 100ms);
    EXPECT_LT(took, Limit + 1500ms);
    EXPECT_EQ(outcome.result.error, FetchError::TimedOut);
    EXPECT_EQ(outcome.result.body, "");
    EXPECT_TRUE(this->harness.PumpUntil([&] { return server.ClosedByClient() > closedBefore; }, 3s));
    EXPECT_EQ(outcome.calls, 1);
  }
}

// Ending a fetch, by Cancel or by destroying it, returns at once, never calls back,
// and lets the connection go.
TYPED_TEST_P(NewsFetchContract, CancelReturnsAtOnceAndNeverCallsBack) {
  LoopbackServer server(Answers{
      {"/stalls", {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart", true}},
      {"/silent", {"", true}},
      {"/late", {LoopbackServer::Response(NewsFile), false, 0, 200}},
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
      {"cancel with the answer in", "/late", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int connectionsBefore = server.Connections();
    const int closedBefore = server.ClosedByClient();
    typename TestFixture::Outcome outcome;
    auto fetch = this->Start({server.Url(c.path), NewsMaxBytes, Limit}, outcome);
    ASSERT_TRUE(this->harness.PumpUntil([&] { return server.Connections() > connectionsBefore; }, 5s));
    // The answer comes 200 ms after the connection, while the event loop is not run.
    std::this_thread::sleep_for(c.answered ? 600ms : 100ms);
    ASSERT_EQ(outcome.calls, 0);

    const auto start = Clock::now();
    if (c.destroy)
      fetch.reset();
    else
      fetch->Cancel();
    EXPECT_LT(Clock::now() - start, 1s);

    // Past the time limit too: its timer went with the fetch.
    this->PumpFor(Limit + 300ms);
    EXPECT_EQ(outcome.calls, 0);
    if (!c.answered) {
      EXPECT_TRUE(this->harness.PumpUntil([&] { return server.ClosedByClient() > closedBefore; }, 3s));
    }
  }
}

TYPED_TEST_P(NewsFetchContract, CallbackMayDestroyTheFetch) {
  LoopbackServer server(Answers{{"*", {LoopbackServer::Response(NewsFile)}}});
  std::unique_ptr<NewsFetch> fetch = this->harness.Make();
  std::string body;
  fetch->Start({server.Url("/news.txt")}, [&](FetchResult result) {
    body = std::move(result.body);
    fetch.reset();
  });
  ASSERT_TRUE(this->harness.PumpUntil([&] { return fetch == nullptr; }, 10s));
  this->PumpFor(50ms);
  EXPECT_EQ(body, NewsFile);
}

// Certificates are checked: an https server that nobody vouches for is refused, though
// the platform reaches it when told to ignore certificate errors. The server is
// tests/news/with_tls_server.py's, which its own ctest entry runs this test beside.
TYPED_TEST_P(NewsFetchContract, UntrustedCertificateIsRefused) {
  const char* url = std::getenv("ZELBO_TLS_NEWS_URL");
  const char* body = std::getenv("ZELBO_TLS_NEWS_BODY");
  if (!url || !body) GTEST_SKIP() << "no https server: run under tests/news/with_tls_server.py";
  ASSERT_EQ(this->harness.FetchIgnoringCertificates(url), std::optional<std::string>(body))
      << "the server cannot be reached even ignoring its certificate";
  typename TestFixture::Outcome outcome;
  const auto fetch = this->Start({url}, outcome);
  ASSERT_TRUE(this->harness.PumpUntil([&] { return outcome.calls > 0; }, 12s));
  EXPECT_EQ(outcome.result.error, FetchError::Network);
  EXPECT_EQ(outcome.result.status, 0);
  EXPECT_EQ(outcome.result.body, "");
}

REGISTER_TYPED_TEST_SUITE_P(NewsFetchContract, AnswersAndTheirResults, SlowSitesFailAtTheTimeLimit,
                            CancelReturnsAtOnceAndNeverCallsBack, CallbackMayDestroyTheFetch,
                            UntrustedCertificateIsRefused);

}  // namespace zelbo::contract
