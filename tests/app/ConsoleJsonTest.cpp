// The console commands' JSON without Qt must be the bytes Qt's JSON gave before, so
// the Windows program (which has no Qt) prints what the Linux program prints.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string>
#include <string_view>

#include "app/ConsoleJson.h"

namespace zelbo {
namespace {

using namespace std::string_view_literals;

TEST(ConsoleJson, TextThatIsNotUtf8IsMadeSoAsQtMakesIt) {
  for (const std::string_view text :
       {"plain"sv, "caf\xC3\xA9"sv, "a\xFF" "b"sv, "\xC3\x28"sv, "\xE2\x82"sv, "\xE2\x82\xAC"sv, "\xF0\x9F\x98\x80"sv,
        "\xED\xA0\x80"sv, "\xC0\xAF"sv, "\xF4\x90\x80\x80"sv, "\xF8\x88\x80\x80\x80"sv, "x\x80y"sv, "\0mid"sv,
        "\xEF\xBF\xBE"sv, "end\xF0\x9F\x98"sv}) {
    const QByteArray qt = QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8();
    EXPECT_EQ(ValidUtf8(text), std::string(qt.constData(), std::size_t(qt.size())))
        << testing::PrintToString(std::string(text));
  }
}

TEST(ConsoleJson, TheRunSummaryIsWhatQtWrote) {
  for (const std::string state : {"XXX5..X", "", "short", "bad\xFF" "xyz"}) {
    const RunSummary summary{.spins = 12, .tokens = -40, .best = 3000, .located = true, .lastState = state};
    QJsonObject qt;
    qt["spins"] = 12;
    qt["tokens"] = -40;
    qt["best"] = 3000;
    qt["located"] = true;
    qt["last_state"] = state.size() == 7 ? QJsonValue(QString::fromStdString(state)) : QJsonValue(QJsonValue::Null);
    EXPECT_EQ(RunSummaryJson(summary), QJsonDocument(qt).toJson(QJsonDocument::Compact).toStdString()) << state;
  }
}

}  // namespace
}  // namespace zelbo
