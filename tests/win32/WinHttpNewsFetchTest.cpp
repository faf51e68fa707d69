// The news download on WinHTTP (under Wine in the tests), by the contract every
// window's download keeps.

#include "platform/win32/WinHttpNewsFetch.h"
#include "tests/news/NewsFetchContract.h"
#include "tests/win32/TestWindow.h"

namespace zelbo::contract {
namespace {

// The thread's own message loop hands the results over, as the window's will.
class WinHttpHarness {
 public:
  std::unique_ptr<NewsFetch> Make() { return std::make_unique<WinHttpNewsFetch>(); }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return win32test::PumpUntil(done, limit);
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(WinHttp, NewsFetchContract, WinHttpHarness);

}  // namespace zelbo::contract
