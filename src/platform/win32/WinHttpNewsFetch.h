#pragma once
// The news download on Windows: WinHTTP on a worker thread, judged by the shared rules
// of news/NewsFetch.h, the result handed back through a message-only window of the
// thread that made the object, so that the window's own message loop delivers it.

#include <cstdint>
#include <memory>
#include <thread>

#include "news/NewsFetch.h"

namespace zelbo {

class WinHttpNewsFetch final : public NewsFetch {
 public:
  // Makes the message-only window on the calling thread, which runs a message loop and
  // makes every call below.
  WinHttpNewsFetch();
  ~WinHttpNewsFetch() override;

  // Without the message-only window there is no way back to this thread: `done` is
  // then called at once, with a network failure.
  void Start(const FetchRequest& request, Done done) override;
  void Cancel() override;

 private:
  enum class State { Idle, Running, Over };
  // What the worker shares with this object; it outlives the object when the worker
  // is still inside WinHTTP at a cancel.
  struct Job;

  static std::intptr_t __stdcall Procedure(void* window, unsigned message, std::uintptr_t wParam,
                                           std::intptr_t lParam);
  void OnWorkerDone();
  void OnDeadline();
  void StopWorker();
  void Deliver(FetchResult result);

  std::uintptr_t window_ = 0;
  std::shared_ptr<Job> job_;
  std::thread worker_;
  State state_ = State::Idle;
  Done done_;
};

}  // namespace zelbo
