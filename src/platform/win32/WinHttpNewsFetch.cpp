#include "platform/win32/WinHttpNewsFetch.h"

#include "platform/win32/MessageWindow.h"
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace zelbo {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char ClassName[] = "ZelboNewsFetch";
constexpr UINT WorkerDoneMessage = WM_APP + 1;
constexpr UINT_PTR DeadlineTimer = 1;
// How long a cancel waits for the worker to leave WinHTTP before letting it go. Windows
// ends a call whose request handle is closed at once; Wine finishes it only at its
// timeout, which the worker then sits out alone.
constexpr auto CancelGrace = 200ms;
// WinHTTP's own error for a timeout, and the socket error Wine gives instead.
constexpr DWORD SocketTimedOut = 10060;

HWND ToHwnd(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

// The rules let only printable ASCII into an address, so widening is a plain copy.
std::wstring Widened(std::string_view text) { return {text.begin(), text.end()}; }

// A header as text, empty when absent. Anything outside ASCII becomes a character the
// rules refuse in an address.
std::string Header(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = DWORD(text.size() * sizeof(wchar_t));
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  text.resize(size / sizeof(wchar_t));
  std::string narrow;
  for (wchar_t c : text) narrow += c < 0x80 ? char(c) : '\x7f';
  return narrow;
}

struct HandleCloser {
  void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

}  // namespace

struct WinHttpNewsFetch::Job {
  Job(FetchRequest wanted, HWND window)
      : request_(std::move(wanted)), deadline_(Clock::now() + request_.timeLimit), window_(window) {}

  // On the worker: the whole fetch, then the result posted to the window unless
  // cancelled.
  void Run();
  // From the window's thread: no result will be taken; the running call is cut off.
  void Cancel();
  // Waits up to `limit` for Run to end; whether it has.
  bool WaitFinished(std::chrono::milliseconds limit);
  // The result once Run has ended, else nothing.
  std::optional<FetchResult> TakeResult();

 private:
  // One request from sending to its body, reported to `progress`.
  void Ask(HINTERNET session, FetchProgress& progress);
  // Makes `request` the handle a cancel closes; false, with the handle closed, when
  // cancelled already.
  bool Hold(HINTERNET request);
  void Release();
  [[nodiscard]] bool Cancelled();
  [[nodiscard]] std::chrono::milliseconds Left() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  }
  // What a failed call means, by its error.
  [[nodiscard]] FetchError FailureOf(DWORD error) const {
    return error == ERROR_WINHTTP_TIMEOUT || error == SocketTimedOut || Left() <= 0ms ? FetchError::TimedOut
                                                                                       : FetchError::Network;
  }

  const FetchRequest request_;
  const Clock::time_point deadline_;
  const HWND window_;
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  bool cancelled_ = false;
  bool finished_ = false;
  bool taken_ = false;
  HINTERNET held_ = nullptr;
  FetchResult result_;
};

void WinHttpNewsFetch::Job::Run() {
  FetchProgress progress(request_);
  if (!progress.Ended()) {
    const Handle session(
        WinHttpOpen(L"zelbo", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) progress.Fail(FetchError::Network);
    while (!progress.Ended()) {
      if (Cancelled())
        progress.Fail(FetchError::Network);
      else if (Left() <= 0ms)
        progress.Fail(FetchError::TimedOut);
      else
        Ask(session.get(), progress);
    }
  }
  std::lock_guard lock(mutex_);
  result_ = progress.TakeResult();
  finished_ = true;
  if (!cancelled_) PostMessageA(window_, WorkerDoneMessage, 0, 0);
  finishedChanged_.notify_all();
}

void WinHttpNewsFetch::Job::Ask(HINTERNET session, FetchProgress& progress) {
  const FetchUrl& url = progress.Url();
  const Handle connection(WinHttpConnect(session, Widened(url.host).c_str(), INTERNET_PORT(url.port), 0));
  // Certificates are checked as Windows checks them: no SECURITY_FLAG_IGNORE_* ever.
  HINTERNET request = connection ? WinHttpOpenRequest(connection.get(), L"GET", Widened(url.target).c_str(), nullptr,
                                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                      url.secure ? WINHTTP_FLAG_SECURE : 0)
                                 : nullptr;
  if (!request) return progress.Fail(FetchError::Network);
  if (!Hold(request)) return;

  // Every wait of this hop ends by the deadline; the header wait has a timeout of its
  // own. Wine takes the timeouts when the request is sent, not later.
  const int left = int(std::clamp<std::chrono::milliseconds::rep>(Left().count(), 1, INT_MAX));
  DWORD waitMs = DWORD(left);
  WinHttpSetTimeouts(request, left, left, left, left);
  WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &waitMs, sizeof waitMs);
  // Each hop is judged by the rules before it is taken.
  DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
  WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
  if (IsLoopbackHost(url.host)) {
    // This machine is never reached through a proxy.
    WINHTTP_PROXY_INFO direct{WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr};
    WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &direct, sizeof direct);
  }

  if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request, nullptr)) {
    progress.Fail(FailureOf(GetLastError()));
    return Release();
  }
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    progress.Fail(FetchError::Network);
    return Release();
  }
  const FetchProgress::Step step = progress.OnHead(int(status), Header(request, WINHTTP_QUERY_CONTENT_LENGTH),
                                                   Header(request, WINHTTP_QUERY_LOCATION));
  if (step != FetchProgress::Step::ReadBody) return Release();

  std::array<char, 8192> buffer;
  while (!progress.Ended()) {
    // A slow trickle keeps every single read within its timeout: the deadline ends it.
    if (Cancelled()) break;
    if (Left() <= 0ms) {
      progress.Fail(FetchError::TimedOut);
      break;
    }
    // Only what has come: Wine's read waits until the whole buffer is full.
    DWORD ready = 0;
    DWORD got = 0;
    if (!WinHttpQueryDataAvailable(request, &ready) ||
        !WinHttpReadData(request, buffer.data(), std::min(ready, DWORD(buffer.size())), &got)) {
      progress.Fail(FailureOf(GetLastError()));
    } else if (got == 0) {
      progress.OnBodyEnd();
    } else {
      progress.OnBody(std::string_view(buffer.data(), got));
    }
  }
  Release();
}

bool WinHttpNewsFetch::Job::Hold(HINTERNET request) {
  {
    std::lock_guard lock(mutex_);
    if (!cancelled_) {
      held_ = request;
      return true;
    }
  }
  WinHttpCloseHandle(request);
  return false;
}

void WinHttpNewsFetch::Job::Release() {
  HINTERNET request = nullptr;
  {
    std::lock_guard lock(mutex_);
    request = std::exchange(held_, nullptr);
  }
  if (request) WinHttpCloseHandle(request);
}

bool WinHttpNewsFetch::Job::Cancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void WinHttpNewsFetch::Job::Cancel() {
  HINTERNET request = nullptr;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    request = std::exchange(held_, nullptr);
  }
  // Closing the handle is WinHTTP's way to end a call running on another thread. The
  // worker checks for the cancel before each further call, never touching it again.
  if (request) WinHttpCloseHandle(request);
}

bool WinHttpNewsFetch::Job::WaitFinished(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return finishedChanged_.wait_for(lock, limit, [this] { return finished_; });
}

std::optional<FetchResult> WinHttpNewsFetch::Job::TakeResult() {
  std::lock_guard lock(mutex_);
  if (!finished_ || taken_) return std::nullopt;
  taken_ = true;
  return std::move(result_);
}

std::intptr_t __stdcall WinHttpNewsFetch::Procedure(void* window, unsigned message, std::uintptr_t wParam,
                                                    std::intptr_t lParam) {
  const HWND hwnd = static_cast<HWND>(window);
  auto* fetch = MessageWindowOwner<WinHttpNewsFetch>(hwnd);
  if (fetch && message == WorkerDoneMessage) {
    fetch->OnWorkerDone();  // may have destroyed the object and this window
    return 0;
  }
  if (fetch && message == WM_TIMER && wParam == DeadlineTimer) {
    fetch->OnDeadline();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

WinHttpNewsFetch::WinHttpNewsFetch()
    : window_(reinterpret_cast<std::uintptr_t>(
          MakeMessageWindow(ClassName, reinterpret_cast<WNDPROC>(&Procedure), this))) {}

WinHttpNewsFetch::~WinHttpNewsFetch() {
  Cancel();
  DestroyMessageWindow(ToHwnd(window_));
}

void WinHttpNewsFetch::Start(const FetchRequest& request, Done done) {
  if (state_ != State::Idle) return;
  state_ = State::Running;
  done_ = std::move(done);
  if (!window_) return Deliver({FetchError::Network});
  job_ = std::make_shared<Job>(request, ToHwnd(window_));
  if (!MayFetch(request.url)) {
    // Refused before anything goes out, and without a worker; the answer still comes
    // from the message loop.
    return job_->Run();
  }
  ::SetTimer(ToHwnd(window_), DeadlineTimer, UINT(std::clamp<std::chrono::milliseconds::rep>(
                                                 request.timeLimit.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM)),
             nullptr);
  try {
    worker_ = std::thread([job = job_] { job->Run(); });
  } catch (const std::system_error&) {
    KillTimer(ToHwnd(window_), DeadlineTimer);
    Deliver({FetchError::Network});
  }
}

void WinHttpNewsFetch::Cancel() {
  const bool running = state_ == State::Running;
  state_ = State::Over;
  done_ = nullptr;
  if (!running) return;
  KillTimer(ToHwnd(window_), DeadlineTimer);
  StopWorker();
}

void WinHttpNewsFetch::OnWorkerDone() {
  if (state_ != State::Running) return;
  std::optional<FetchResult> result = job_->TakeResult();
  if (!result) return;
  KillTimer(ToHwnd(window_), DeadlineTimer);
  // Run has posted its last word: the thread is ending.
  if (worker_.joinable()) worker_.join();
  Deliver(std::move(*result));
}

void WinHttpNewsFetch::OnDeadline() {
  KillTimer(ToHwnd(window_), DeadlineTimer);
  if (state_ != State::Running) return;
  // A result that came just in time still counts.
  if (std::optional<FetchResult> result = job_->TakeResult()) {
    if (worker_.joinable()) worker_.join();
    return Deliver(std::move(*result));
  }
  StopWorker();
  Deliver({FetchError::TimedOut});
}

void WinHttpNewsFetch::StopWorker() {
  if (!job_) return;
  job_->Cancel();
  if (!worker_.joinable()) return;
  if (job_->WaitFinished(CancelGrace))
    worker_.join();
  else
    worker_.detach();  // it holds its own share of the job, and ends at the deadline
}

void WinHttpNewsFetch::Deliver(FetchResult result) {
  state_ = State::Over;
  const Done done = std::exchange(done_, nullptr);
  if (done) done(std::move(result));  // last: it may destroy this object
}

}  // namespace zelbo
