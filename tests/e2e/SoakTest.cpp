// The window playing the reference game for a long time with one fault from the list
// every minute, in turn. At the end it prints what the window counted against what the
// page counted over the play compared, the stray clicks, the presses the test's own
// windows got, and the window's resident memory, sampled every 10 s, with its slope
// per hour. Run by scripts/soak (ZELBO_SOAK_MINUTES, 30 by default), not by the tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/x11/X11Desktop.h"
#include "tests/e2e/Faults.h"
#include "tests/e2e/GameSession.h"
#include "tests/support/TempFolder.h"

namespace zelbo::e2e {
namespace {

using namespace std::chrono_literals;

// Samples a process's resident memory every period until stopped.
class MemorySampler {
 public:
  MemorySampler(WindowProcess& process, std::chrono::seconds period) {
    thread_ = std::thread([this, &process, period] {
      const auto start = Clock::now();
      for (auto next = start; !stop_; next += period) {
        const long kb = process.ResidentKb();
        if (kb > 0) {
          std::lock_guard lock(mutex_);
          samples_.emplace_back(std::chrono::duration<double>(Clock::now() - start).count(), kb / 1024.0);
        }
        while (!stop_ && Clock::now() < next + period) std::this_thread::sleep_for(100ms);
      }
    });
  }
  ~MemorySampler() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // (seconds since the start, megabytes)
  [[nodiscard]] std::vector<std::pair<double, double>> Samples() {
    std::lock_guard lock(mutex_);
    return samples_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::pair<double, double>> samples_;
  std::thread thread_;
};

// What the window holds, in MB: private (heap and the like), pages of mapped files
// (its code, libraries and fonts) and shared memory (the capture segment).
std::string MemorySplit(const WindowProcess& process) {
  char text[128];
  std::snprintf(text, sizeof text, "private %.1f, mapped files %.1f, shared %.1f",
                double(process.StatusKb("RssAnon")) / 1024, double(process.StatusKb("RssFile")) / 1024,
                double(process.StatusKb("RssShmem")) / 1024);
  return text;
}

// The least-squares slope of megabytes over time, per hour.
double SlopePerHour(const std::vector<std::pair<double, double>>& samples) {
  const double n = double(samples.size());
  if (n < 2) return 0;
  double st = 0, sm = 0, stt = 0, stm = 0;
  for (const auto& [t, mb] : samples) {
    st += t;
    sm += mb;
    stt += t * t;
    stm += t * mb;
  }
  const double spread = n * stt - st * st;
  return spread > 0 ? (n * stm - st * sm) / spread * 3600.0 : 0;
}

TEST(Soak, PlaysOnThroughAFaultEveryMinute) {
  const char* asked = std::getenv("ZELBO_SOAK_MINUTES");
  const int minutes = asked ? std::atoi(asked) : 30;
  ASSERT_GE(minutes, 1) << "ZELBO_SOAK_MINUTES=" << asked;
  std::unique_ptr<Platform> desktop = CreateX11Desktop();
  ASSERT_TRUE(desktop) << "no X display";
  auto desk = Desk::Open(desktop->ScreenSize());
  ASSERT_TRUE(desk);
  test::TempFolder temp;
  GameSession s(*desktop, *desk, temp.Path());

  // Spins long enough for every fault to be over before the one under way ends.
  const milliseconds spin = 8000ms;
  ASSERT_TRUE(s.OpenGame("seed=21&spinms=8000-9000", {600, 120}));
  ASSERT_TRUE(s.StartWindow());
  ASSERT_TRUE(s.Program().WaitForLine("line 0: Monitoring game...", 30s)) << "the window never found the game";
  ASSERT_TRUE(s.PressAutoPlay());
  MemorySampler memory(s.Program(), 10s);

  const auto start = Clock::now();
  const std::string startSplit = MemorySplit(s.Program());
  auto last = s.QuietMoment(spin, 0ms, 60s);
  ASSERT_TRUE(last) << "no spin began";
  ExpectEqual(*last, "at the start");
  bool equal = true;
  Tally tally;
  int stray = last->page.stray, faults = 0;
  // ZELBO_SOAK_FAULTS=Name,Name... runs only those (in the list's order).
  std::vector<const Fault*> all;
  const char* chosen = std::getenv("ZELBO_SOAK_FAULTS");
  for (const Fault& fault : AllFaults())
    if (!chosen || ("," + std::string(chosen) + ",").find(std::string(",") + fault.name + ",") != std::string::npos)
      all.push_back(&fault);
  ASSERT_FALSE(all.empty()) << "no fault is named " << chosen;
  for (; Clock::now() - start < std::chrono::minutes(minutes); ++faults) {
    const Fault& fault = *all[std::size_t(faults) % all.size()];
    SCOPED_TRACE(fault.name);
    PlayThrough(s, fault, spin, *last, equal, tally);
    stray = std::max(stray, last->page.stray);
    if (::testing::Test::HasFatalFailure()) break;
    std::this_thread::sleep_until(std::min(start + std::chrono::minutes(faults + 1), start + std::chrono::minutes(minutes)));
  }
  if (!::testing::Test::HasFatalFailure()) {
    const auto end = s.QuietMoment(spin, 0ms, 60s);
    EXPECT_TRUE(end) << "play did not go on";
    if (end) {
      ExpectSameIncrease(*last, *end, "at the end");
      tally.Add(*last, *end);
      stray = std::max(stray, end->page.stray);
      last = end;
    }
  }
  memory.Stop();
  const std::string endSplit = MemorySplit(s.Program());
  const auto wrong = desk->WrongPresses().size();
  const auto samples = memory.Samples();
  // After the first minute: the window's caches and the first fonts are settled by then.
  std::vector<std::pair<double, double>> settled;
  for (const auto& sample : samples)
    if (sample.first >= 60) settled.push_back(sample);

  std::printf("\nsoak: %d minutes, %d faults in turn from a list of %zu\n", minutes, faults, all.size());
  std::printf("soak: counters over %lld s of play compared: window %d spins %+d tokens; page %d spins %+d tokens\n",
              tally.seconds, tally.window.spins, tally.window.tokens, tally.page.spins, tally.page.tokens);
  std::printf("soak: the window shows spins %d tokens %d best %d; the page (since it last started) %d clicks,"
              " spins %d tokens %d best %d\n",
              last->window.spins, last->window.tokens, last->window.best, last->page.clicks, last->page.spins,
              last->page.tokens, last->page.best);
  std::printf("soak: stray clicks %d; presses on the test's windows %zu %s\n", stray, wrong, desk->Describe().c_str());
  if (!samples.empty()) {
    double low = samples.front().second, high = low;
    for (const auto& sample : samples) {
      low = std::min(low, sample.second);
      high = std::max(high, sample.second);
    }
    std::printf("soak: resident memory of the window: %zu samples, %.1f MB at the start, %.1f MB at the end,"
                " %.1f to %.1f MB; slope %+.2f MB/hour after the first minute (%s)\n",
                samples.size(), samples.front().second, samples.back().second, low, high, SlopePerHour(settled),
                std::abs(SlopePerHour(settled)) < 1.0 ? "flat" : "not flat");
    std::printf("soak: the window's memory (MB) at the start: %s; at the end: %s\n", startSplit.c_str(),
                endSplit.c_str());
    std::printf("soak: resident memory each minute (MB):");
    for (std::size_t i = 0; i < samples.size(); i += 6) std::printf(" %.1f", samples[i].second);
    std::printf("\n");
  }
  EXPECT_EQ(tally.window.spins, tally.page.spins);
  EXPECT_EQ(tally.window.tokens, tally.page.tokens);
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(wrong, 0u) << desk->Describe();

  EXPECT_TRUE(s.Program().Running()) << "the window's process ended";
  EXPECT_EQ(s.CloseWindow(), std::optional<int>(0)) << "the window did not end cleanly when closed";
}

}  // namespace
}  // namespace zelbo::e2e
