// What the status slots show: each text once, and the window's notices held in the
// state line until the user has had time to read them.

#include "window/StatusTexts.h"

#include <gtest/gtest.h>

#include "play/PlayController.h"

namespace zelbo::window {
namespace {

using namespace std::chrono_literals;
using Shown = std::optional<std::string>;

const StatusLines::Clock::time_point T0{};

TEST(StatusTexts, ASlotIsWrittenOnlyWhenItsTextChanges) {
  StatusLines lines;
  EXPECT_EQ(lines.Write(SpinsLine, "Spins: 0", T0), Shown("Spins: 0"));
  EXPECT_EQ(lines.Write(SpinsLine, "Spins: 0", T0), std::nullopt);
  EXPECT_EQ(lines.Write(BestLine, "Spins: 0", T0), Shown("Spins: 0")) << "each slot for itself";
  EXPECT_EQ(lines.Write(SpinsLine, "Spins: 1", T0), Shown("Spins: 1"));
  EXPECT_EQ(lines.Write(StateLine, "", T0), std::nullopt) << "a slot starts empty";
  EXPECT_EQ(lines.Write(SlotCount, "x", T0), std::nullopt) << "no such slot";
  EXPECT_EQ(lines.Write(-1, "x", T0), std::nullopt);
}

TEST(StatusTexts, ANoticeHoldsTheStateLineForTenSecondsOfBeingSeen) {
  StatusLines lines;
  EXPECT_EQ(lines.Write(StateLine, MonitoringGameText, T0), Shown(MonitoringGameText));
  EXPECT_EQ(lines.Notice(NoTrayNotice, true, T0), Shown(NoTrayNotice));
  EXPECT_EQ(lines.Write(StateLine, "Game Not Found", T0 + 9s), std::nullopt) << "the notice still shows";
  EXPECT_EQ(lines.Write(SpinsLine, "Spins: 3", T0 + 9s), Shown("Spins: 3")) << "other slots go on";
  EXPECT_EQ(lines.Write(StateLine, "Game Not Found", T0 + 10s), std::nullopt) << "ten seconds exactly still hold";
  EXPECT_EQ(lines.Write(StateLine, "Game Not Found", T0 + 10s + 1ms), Shown("Game Not Found"));
  EXPECT_EQ(lines.Write(StateLine, "Game Not Found", T0 + 11s), std::nullopt);
}

// A notice given while the window is minimised waits for the user to see it.
TEST(StatusTexts, ANoticeGivenUnseenCountsFromWhenTheWindowIsShown) {
  StatusLines lines;
  EXPECT_EQ(lines.Notice(NoTrayNotice, false, T0), Shown(NoTrayNotice));
  EXPECT_EQ(lines.Write(StateLine, "Searching for game area", T0 + 1h), std::nullopt);
  lines.WindowShown(T0 + 1h);
  lines.WindowShown(T0 + 1h + 5s);  // shown again: the reading time runs on
  EXPECT_EQ(lines.Write(StateLine, "Searching for game area", T0 + 1h + 10s), std::nullopt);
  EXPECT_EQ(lines.Write(StateLine, "Searching for game area", T0 + 1h + 11s), Shown("Searching for game area"));
  lines.WindowShown(T0 + 2h);  // no notice any more: nothing holds
  EXPECT_EQ(lines.Write(StateLine, "Waiting...", T0 + 2h), Shown("Waiting..."));
}

TEST(StatusTexts, ANewNoticeStartsItsOwnReadingTime) {
  StatusLines lines;
  ASSERT_EQ(lines.Notice("first", true, T0), Shown("first"));
  EXPECT_EQ(lines.Notice("second", true, T0 + 8s), Shown("second"));
  EXPECT_EQ(lines.Write(StateLine, "Waiting...", T0 + 15s), std::nullopt);
  EXPECT_EQ(lines.Write(StateLine, "Waiting...", T0 + 19s), Shown("Waiting..."));
}

}  // namespace
}  // namespace zelbo::window
