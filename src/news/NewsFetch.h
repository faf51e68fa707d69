#pragma once
// Fetching one web address into memory, for the news strip: the rules every window's
// download keeps, and the interface a window's downloader offers.
//
// The rules: https anywhere, plain http only to this machine (127.0.0.1, ::1 or
// localhost), so that no news is taken unverified from the network; redirects only to
// addresses that pass the same test, never from https down to http, and at most
// MaxRedirects of them; only an answer of 200 counts; a body over the cap is an error,
// never a shortened file, and so is a body shorter than its announced length; the
// whole fetch has a time limit. The transports (Qt's network classes on Linux, WinHTTP
// on Windows) only move bytes and report what they saw to FetchProgress.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zelbo {

// The news file's limits.
inline constexpr std::size_t NewsMaxBytes = 64 * 1024;
inline constexpr std::chrono::milliseconds NewsTimeLimit{15000};
inline constexpr int MaxRedirects = 10;

enum class FetchError {
  None,
  NotAllowed,        // the address or a redirect's target breaks the rules; nothing was sent there
  Network,           // no connection, no TLS, a malformed or cut-off answer
  Status,            // an answer other than 200 (or a redirect without a target)
  TooLarge,          // more than the cap, announced or received
  TimedOut,          // the time limit passed first
  TooManyRedirects,  // more than MaxRedirects
};

struct FetchRequest {
  std::string url;
  std::size_t maxBytes = NewsMaxBytes;
  std::chrono::milliseconds timeLimit = NewsTimeLimit;
};

struct FetchResult {
  FetchError error = FetchError::None;
  int status = 0;    // the last HTTP status seen; 0 before any answer
  std::string body;  // the whole body on success, else empty
  [[nodiscard]] bool Ok() const { return error == FetchError::None; }
};

// An http or https address taken apart. Nothing else is a FetchUrl.
struct FetchUrl {
  bool secure = true;
  std::string host;         // lower case; an IPv6 address without its brackets
  std::uint16_t port = 0;   // the scheme's own when the address names none
  std::string target = "/"; // path and query, from the first '/'; no fragment

  // Scheme, host and port, the port only when it is not the scheme's own.
  [[nodiscard]] std::string Origin() const;
  // The address written out again.
  [[nodiscard]] std::string Text() const { return Origin() + target; }
  friend bool operator==(const FetchUrl&, const FetchUrl&) = default;
};

// Strict: a scheme of http or https, a host of letters, digits, dots, dashes and
// underscores or an IPv6 address in brackets, an optional port, and a path and query
// of printable ASCII. User names, backslashes, spaces and anything outside ASCII are
// refused rather than guessed at: what is judged here is exactly what is connected to.
[[nodiscard]] std::optional<FetchUrl> ParseFetchUrl(std::string_view text);

// 127.0.0.1, localhost or the IPv6 loopback address in any of its spellings.
[[nodiscard]] bool IsLoopbackHost(std::string_view host);

// https anywhere, http only to this machine.
[[nodiscard]] bool MayFetch(const FetchUrl& url);
[[nodiscard]] bool MayFetch(std::string_view url);

// Where a redirect's Location leads from `base`: an absolute address, one without a
// scheme ("//host/..."), an absolute path or a relative one, with dot segments
// removed. Empty when the result is no FetchUrl.
[[nodiscard]] std::optional<FetchUrl> ResolveLocation(const FetchUrl& base, std::string_view location);

// One fetch from its first address to its result. A transport asks Url(), reports
// the answer's head to OnHead and, when told to read, the body to OnBody and its end
// to OnBodyEnd, or its own failure to Fail; it stops once Ended().
class FetchProgress {
 public:
  enum class Step {
    ReadBody,  // read the body and report it
    Follow,    // ask Url() again: a redirect was taken
    Stop,      // ended: do not read
  };

  // Ends at once, NotAllowed, when the request's address breaks the rules.
  explicit FetchProgress(const FetchRequest& request);

  // The address to ask now; valid until the fetch ends.
  [[nodiscard]] const FetchUrl& Url() const { return url_; }
  [[nodiscard]] bool Ended() const { return ended_; }

  // The status and the Content-Length and Location headers (empty when absent).
  Step OnHead(int status, std::string_view contentLength, std::string_view location);
  // Body bytes as they come; false when the body has gone over the cap, and the fetch
  // has ended: stop reading.
  bool OnBody(std::string_view bytes);
  // The body ended: the whole file when it is as long as announced.
  void OnBodyEnd();
  // The transport gave up; ends the fetch unless it has ended already.
  void Fail(FetchError error);

  // The result once ended, taken once.
  [[nodiscard]] FetchResult TakeResult() { return std::move(result_); }

 private:
  void End(FetchError error);

  FetchUrl url_;
  std::size_t maxBytes_;
  int redirects_ = 0;
  std::optional<std::uint64_t> announced_;
  bool ended_ = false;
  FetchResult result_;
};

// A download that runs beside its caller's thread (the window's), which it never
// blocks. The result comes back on that thread from its event loop, once.
class NewsFetch {
 public:
  using Done = std::function<void(FetchResult result)>;

  NewsFetch() = default;
  // Cancels a fetch still running.
  virtual ~NewsFetch() = default;
  NewsFetch(const NewsFetch&) = delete;
  NewsFetch& operator=(const NewsFetch&) = delete;

  // Starts fetching; once per object. `done` is called once, from the calling thread's
  // event loop: never from inside Start, never after Cancel, and not at all when the
  // object is destroyed first. It may destroy this object.
  virtual void Start(const FetchRequest& request, Done done) = 0;
  // Ends a running fetch at once, connection and all; `done` is not called. Returns
  // without waiting for the site.
  virtual void Cancel() = 0;
};

}  // namespace zelbo
