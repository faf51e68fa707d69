// The news download on WinHTTP (under Wine in the tests), by the contract every
// window's download keeps.

#include "platform/win32/WinHttpNewsFetch.h"

#include "platform/win32/WindowsApi.h"
#include <winhttp.h>

#include "tests/news/NewsFetchContract.h"
#include "tests/win32/TestWindow.h"

namespace zelbo::contract {
namespace {

// The thread's own message loop hands the results over, as the window's will.
class WinHttpHarness {
 public:
  static constexpr bool MayRepeatARequest = false;
  std::unique_ptr<NewsFetch> Make() { return std::make_unique<WinHttpNewsFetch>(); }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return win32test::PumpUntil(done, limit);
  }

  // Fetches the page with one blocking GET through WinHTTP directly, without WinHttpNewsFetch, and
  // returns the body whatever the HTTP status. An address that does not parse, or a failure before
  // the response has arrived, gives nullopt.
  std::optional<std::string> FetchIgnoringCertificates(const std::string& url) {
    const std::optional<FetchUrl> parsed = ParseFetchUrl(url);
    if (!parsed) return std::nullopt;
    // Widens char by char, which is right for the ASCII hosts and paths used here.
    const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    const auto close = [](HINTERNET handle) {
      if (handle) WinHttpCloseHandle(handle);
    };
    // The three handles are closed in reverse order of declaration: request, connection, session.
    const std::unique_ptr<void, decltype(close)> session(
        WinHttpOpen(L"zelbo test", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0),
        close);
    const std::unique_ptr<void, decltype(close)> connection(
        WinHttpConnect(session.get(), wide(parsed->host).c_str(), INTERNET_PORT(parsed->port), 0), close);
    const std::unique_ptr<void, decltype(close)> request(
        WinHttpOpenRequest(connection.get(), L"GET", wide(parsed->target).c_str(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE),
        close);
    // These flags must be set on the request before it is sent, because the TLS handshake happens
    // during the send. The variable is not const since WinHttpSetOption takes a plain pointer.
    DWORD ignored = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                    SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
    // Only the request is tested for null: if the session or connection failed to open, the calls
    // built on it fail too.
    if (!request || !WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &ignored, sizeof ignored) ||
        !WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
      return std::nullopt;
    std::string body;
    char buffer[4096];
    // A successful read of zero bytes marks the end of the body. Appending by count keeps any zero
    // bytes in the data.
    DWORD got = 0;
    while (WinHttpReadData(request.get(), buffer, sizeof buffer, &got) && got > 0) body.append(buffer, got);
    return body;
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(WinHttp, NewsFetchContract, WinHttpHarness);

}  // namespace zelbo::contract
