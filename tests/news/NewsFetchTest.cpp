/*
 * Checks the rules a news download follows without a network, a thread or an event loop. Tables of
 * addresses go straight through ParseFetchUrl, MayFetch and ResolveLocation. The later tests drive
 * FetchProgress by hand: a row is a list of Event values, and the loop turns each one into the
 * call a transport would make, then compares what it returns with Ended(). The result is taken
 * once, after the last event. The tests share no state, so a row can be added to a table without
 * touching the others.
 */
#include "news/NewsFetch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/news/PrintFetchError.h"

namespace zelbo {
namespace {

TEST(FetchUrlTest, ParsesHttpAndHttpsOnly) {
  const struct {
    const char* text;
    const char* written;  // Text() of the result; null when the text is refused
    const char* host = "";
    int port = 0;
  } cases[] = {
      {"https://zelbo.example.com/tickertext/ticker.txt", "https://zelbo.example.com/tickertext/ticker.txt",
       "zelbo.example.com", 443},
      {"HTTP://LocalHost:8080", "http://localhost:8080/", "localhost", 8080},
      {"http://127.0.0.1:80/a?b=c#part", "http://127.0.0.1/a?b=c", "127.0.0.1", 80},
      {"https://h:443?q", "https://h/?q", "h", 443},
      {"http://[::1]:99/x", "http://[::1]:99/x", "::1", 99},
      {"https://[FE80::A:1]/", "https://[fe80::a:1]/", "fe80::a:1", 443},
      {"https://h:/", "https://h/", "h", 443},
      {"ftp://127.0.0.1/news.txt", nullptr},
      {"file:///etc/hostname", nullptr},
      {"", nullptr},
      {"news.txt", nullptr},
      {"http://", nullptr},
      {"http:///news.txt", nullptr},
      {"http://user@127.0.0.1/", nullptr},
      {"http://example.com\\@127.0.0.1/", nullptr},
      {"http://127.0.0.1:0/", nullptr},
      {"http://127.0.0.1:65536/", nullptr},
      {"http://127.0.0.1:99999999999999999999/", nullptr},
      {"http://127.0.0.1:8x/", nullptr},
      {"http://[::1/", nullptr},
      {"http://[::1]x/", nullptr},
      {"http://[127.0.0.1]/", nullptr},
      {"http://[1::2::3]/", nullptr},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr},
      {"http://h/a b", nullptr},
      {"http://h\xC3\xA9.com/", nullptr},
      {"http://h/\x01", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<FetchUrl> url = ParseFetchUrl(c.text);
    if (!c.written) {
      EXPECT_FALSE(url.has_value());
      continue;
    }
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->Text(), c.written);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(ParseFetchUrl(url->Text()), url) << "written out, it reads back the same";
  }
}

TEST(FetchUrlTest, HttpsAnywhereHttpOnlyToThisMachine) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://zelbo.example.com/tickertext/ticker.txt", true},
      {"https://192.168.1.1/news.txt", true},
      {"https://127.0.0.1:8443/news.txt", true},
      {"http://127.0.0.1:8080/news.txt", true},
      {"http://localhost/news.txt", true},
      {"http://LOCALHOST/news.txt", true},
      {"http://[::1]:8080/news.txt", true},
      {"http://[0:0:0:0:0:0:0:1]/news.txt", true},
      {"http://[0::1]/news.txt", true},
      {"http://0.0.0.0:8080/news.txt", false},
      {"http://127.0.0.2/news.txt", false},
      {"http://127.1/news.txt", false},
      {"http://example.com/news.txt", false},
      {"http://localhost.example.com/news.txt", false},
      {"http://127.0.0.1.example.com/news.txt", false},
      {"http://[::2]/news.txt", false},
      {"http://[::]/news.txt", false},
      {"http://192.168.1.1/news.txt", false},
      {"ftp://127.0.0.1/news.txt", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(MayFetch(c.url), c.allowed);
  }
}

TEST(FetchUrlTest, ResolvesRedirectTargets) {
  // The base has a directory, a file name and a query so that each row shows which of them
  // survive: "news.txt" replaces old.txt and drops the query, "?y=2" keeps the path, and an empty
  // location keeps all three.
  const FetchUrl base = *ParseFetchUrl("http://127.0.0.1:8080/dir/old.txt?x=1");
  const struct {
    const char* location;
    const char* resolved;  // null when there is no address to go to
  } cases[] = {
      {"/news.txt", "http://127.0.0.1:8080/news.txt"},
      {"news.txt", "http://127.0.0.1:8080/dir/news.txt"},
      {"../up.txt", "http://127.0.0.1:8080/up.txt"},
      {"./a/../b.txt", "http://127.0.0.1:8080/dir/b.txt"},
      {"/../../etc/passwd", "http://127.0.0.1:8080/etc/passwd"},
      {"sub/", "http://127.0.0.1:8080/dir/sub/"},
      {"?y=2", "http://127.0.0.1:8080/dir/old.txt?y=2"},
      {"", "http://127.0.0.1:8080/dir/old.txt?x=1"},
      {"#part", "http://127.0.0.1:8080/dir/old.txt?x=1"},
      {"  /spaced.txt\t", "http://127.0.0.1:8080/spaced.txt"},
      {"//localhost:9/x", "http://localhost:9/x"},
      {"https://zelbo.example.com/a/./b/../c?d", "https://zelbo.example.com/a/c?d"},
      {"HTTP://0.0.0.0:8080/x", "http://0.0.0.0:8080/x"},
      {"mailto:someone@example.com", nullptr},
      {"http://user@127.0.0.1/", nullptr},
      {"/a b", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    const std::optional<FetchUrl> url = ResolveLocation(base, c.location);
    if (!c.resolved) {
      EXPECT_FALSE(url.has_value());
      continue;
    }
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->Text(), c.resolved);
  }
}

// What a transport reports, one event at a time.
struct Event {
  // Selects the FetchProgress call: OnHead, OnBody, OnBodyEnd or Fail. The loop reads only the
  // fields that belong to that call.
  enum Kind { Head, Body, BodyEnd, Failure } kind;
  int status = 0;
  // The announced length as header text, not as a number, so that rows can pass " 10 ", "12abc" or
  // a value too big for any integer. Empty means that none was announced.
  std::string length;
  std::string location;
  std::string bytes;
  FetchError failure = FetchError::None;
};

Event HeadOf(int status, std::string length = "", std::string location = "") {
  return {Event::Head, status, std::move(length), std::move(location)};
}
// The values are given by position. length, location and bytes are all strings, so changing their
// order in Event would still compile and put the body in the wrong field.
Event BodyOf(std::string bytes) { return {Event::Body, 0, "", "", std::move(bytes)}; }
Event End() { return {Event::BodyEnd}; }
Event FailureOf(FetchError error) { return {Event::Failure, 0, "", "", "", error}; }

// Heads follow each other with no BodyEnd between them, since a followed redirect goes on to the
// next answer's head. When count is above MaxRedirects the fetch ends on the last redirect, and
// the events in `then` arrive after the end and must change nothing.
std::vector<Event> Redirects(int count, std::vector<Event> then) {
  std::vector<Event> events(std::size_t(count), HeadOf(302, "0", "/again"));
  events.insert(events.end(), then.begin(), then.end());
  return events;
}

// A transport's reports from the first address to the result; the cap is 10 bytes.
TEST(FetchProgressTest, JudgesWhatTheTransportSaw) {
  const std::string local = "http://127.0.0.1:8080/news.txt";
  const struct {
    const char* name;
    std::string url;
    std::vector<Event> events;
    FetchError error;
    // Empty in every row with an error: bytes that came before a failure are not handed over, as
    // "ab" before the time-out shows.
    std::string body;
    // The status of the last answer seen before the end, so 302 for a refused redirect and 0 when
    // the failure came before any head.
    int status;
    std::string lastUrl;  // the address asked last
  } cases[] = {
      {"whole file in pieces", local, {HeadOf(200, "7"), BodyOf("new"), BodyOf("s\r\n!"), End()}, FetchError::None,
       "news\r\n!", 200, local},
      {"no length", local, {HeadOf(200), BodyOf("news"), End()}, FetchError::None, "news", 200, local},
      {"exactly the cap", local, {HeadOf(200, " 10 "), BodyOf("0123456789"), End()}, FetchError::None, "0123456789",
       200, local},
      {"exactly the cap unannounced", local, {HeadOf(200), BodyOf("01234"), BodyOf("56789"), End()},
       FetchError::None, "0123456789", 200, local},
      {"empty file", local, {HeadOf(200, "0"), End()}, FetchError::None, "", 200, local},
      {"announced over the cap", local, {HeadOf(200, "11"), BodyOf("0123456789a"), End()}, FetchError::TooLarge, "",
       200, local},
      {"announced beyond any number", local, {HeadOf(200, "184467440737095516160000")}, FetchError::TooLarge, "", 200,
       local},
      {"over the cap unannounced", local, {HeadOf(200), BodyOf("012345"), BodyOf("6789a"), End()},
       FetchError::TooLarge, "", 200, local},
      {"shorter than announced", local, {HeadOf(200, "5"), BodyOf("abc"), End()}, FetchError::Network, "", 200, local},
      {"length not a number", local, {HeadOf(200, "12abc"), BodyOf("abc"), End()}, FetchError::Network, "", 200,
       local},
      {"not found", local, {HeadOf(404, "9"), BodyOf("not found"), End()}, FetchError::Status, "", 404, local},
      {"no content", local, {HeadOf(204), End()}, FetchError::Status, "", 204, local},
      {"partial content", local, {HeadOf(206, "4"), BodyOf("news"), End()}, FetchError::Status, "", 206, local},
      {"server error", local, {HeadOf(500, "4"), BodyOf("news"), End()}, FetchError::Status, "", 500, local},
      {"redirect on this machine", local, {HeadOf(302, "0", "/moved.txt"), HeadOf(200, "2"), BodyOf("ok"), End()},
       FetchError::None, "ok", 200, "http://127.0.0.1:8080/moved.txt"},
      {"permanent redirect", local, {HeadOf(308, "", "http://localhost:9/x"), HeadOf(200), BodyOf("ok"), End()},
       FetchError::None, "ok", 200, "http://localhost:9/x"},
      {"redirect up to https", local,
       {HeadOf(301, "", "https://zelbo.example.com/t.txt"), HeadOf(200), BodyOf("ok"), End()}, FetchError::None, "ok",
       200, "https://zelbo.example.com/t.txt"},
      {"redirect off the machine", local, {HeadOf(302, "0", "http://0.0.0.0:8080/news.txt")}, FetchError::NotAllowed,
       "", 302, local},
      {"redirect down to http", "https://localhost/news.txt", {HeadOf(307, "0", "http://localhost/news.txt")},
       FetchError::NotAllowed, "", 307, "https://localhost/news.txt"},
      {"redirect elsewhere", local, {HeadOf(303, "0", "file:///etc/hostname")}, FetchError::NotAllowed, "", 303, local},
      {"redirect without a target", local, {HeadOf(302, "0")}, FetchError::Status, "", 302, local},
      {"multiple choices", local, {HeadOf(300, "0", "/a")}, FetchError::Status, "", 300, local},
      {"as many redirects as allowed", local, Redirects(MaxRedirects, {HeadOf(200), BodyOf("ok"), End()}),
       FetchError::None, "ok", 200, "http://127.0.0.1:8080/again"},
      {"one redirect too many", local, Redirects(MaxRedirects + 1, {HeadOf(200), BodyOf("ok"), End()}),
       FetchError::TooManyRedirects, "", 302, "http://127.0.0.1:8080/again"},
      {"timed out in the body", local, {HeadOf(200), BodyOf("ab"), FailureOf(FetchError::TimedOut), End()},
       FetchError::TimedOut, "", 200, local},
      {"no connection", local, {FailureOf(FetchError::Network), HeadOf(200), BodyOf("ab"), End()},
       FetchError::Network, "", 0, local},
      {"a failure after the end changes nothing", local,
       {HeadOf(200, "2"), BodyOf("ok"), End(), FailureOf(FetchError::TimedOut)}, FetchError::None, "ok", 200, local},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With a cap of 10, "01234" and "56789" add up to exactly 10 and pass, while "012345" and
    // "6789a" make 11 and fail. An announced 11 fails as well.
    FetchProgress progress(FetchRequest{c.url, 10});
    // Each row has to start from an address that may be fetched. Refused ones end in the
    // constructor and have their own test below.
    ASSERT_FALSE(progress.Ended());
    std::string lastUrl = progress.Url().Text();
    // The loop does not stop when the fetch ends: several rows send more events on purpose, to
    // show that the outcome stays as it was.
    for (const Event& event : c.events) {
      // Read before the call, because the call itself may end the fetch.
      const bool endedBefore = progress.Ended();
      switch (event.kind) {
        case Event::Head: {
          const FetchProgress::Step step = progress.OnHead(event.status, event.length, event.location);
          // Stop and Ended() must agree both ways, also for a head that arrives after the end.
          EXPECT_EQ(step == FetchProgress::Step::Stop, progress.Ended());
          // On Follow, Url() is already the resolved target. A refused redirect does not get here,
          // so lastUrl stays the address that sent it.
          if (step == FetchProgress::Step::Follow) lastUrl = progress.Url().Text();
          break;
        }
        case Event::Body: {
          // The return value tells the transport whether to go on reading.
          const bool more = progress.OnBody(event.bytes);
          EXPECT_EQ(more, !progress.Ended());
          break;
        }
        case Event::BodyEnd:
          // The end of the body always ends the fetch, but not always well: "abc" after an
          // announced length of 5 gives Network.
          progress.OnBodyEnd();
          EXPECT_TRUE(progress.Ended());
          break;
        case Event::Failure:
          progress.Fail(event.failure);
          EXPECT_TRUE(progress.Ended());
          break;
      }
      // Once ended, later reports are ignored.
      if (endedBefore) {
        EXPECT_TRUE(progress.Ended());
      }
    }
    // Guards TakeResult: a row whose events never finish the fetch fails here.
    ASSERT_TRUE(progress.Ended());
    EXPECT_EQ(lastUrl, c.lastUrl);
    const FetchResult result = progress.TakeResult();
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.Ok(), c.error == FetchError::None);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.status, c.status);
  }
}

// The constructor alone judges the first address, so a caller must look at Ended() before
// connecting. The calls that follow act like a transport that goes on regardless, and even a 200
// and a body do not replace NotAllowed.
TEST(FetchProgressTest, RefusedAddressEndsBeforeAnythingIsAsked) {
  for (const char* url : {"http://example.com/news.txt", "ftp://127.0.0.1/news.txt", "", "http://0.0.0.0/"}) {
    SCOPED_TRACE(url);
    FetchProgress progress(FetchRequest{url});
    EXPECT_TRUE(progress.Ended());
    EXPECT_EQ(progress.OnHead(200, "", ""), FetchProgress::Step::Stop);
    EXPECT_FALSE(progress.OnBody("news"));
    progress.OnBodyEnd();
    const FetchResult result = progress.TakeResult();
    EXPECT_EQ(result.error, FetchError::NotAllowed);
    EXPECT_EQ(result.body, "");
  }
}

TEST(FetchProgressTest, NewsLimitsAreTheDefaults) {
  const FetchRequest request;
  EXPECT_EQ(request.maxBytes, 65536u);
  EXPECT_EQ(request.timeLimit, std::chrono::seconds(15));
  // Only the address is given, so the default cap applies. No length is announced either, so the
  // cap is reached by counting: 65536 bytes pass and one more gives TooLarge.
  FetchProgress progress(FetchRequest{"https://zelbo.example.com/t.txt"});
  ASSERT_EQ(progress.OnHead(200, "", ""), FetchProgress::Step::ReadBody);
  EXPECT_TRUE(progress.OnBody(std::string(65536, 'x')));
  EXPECT_FALSE(progress.OnBody("x"));
  EXPECT_EQ(progress.TakeResult().error, FetchError::TooLarge);
}

}  // namespace
}  // namespace zelbo
