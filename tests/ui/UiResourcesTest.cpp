/*
 * Looks up bitmaps, icons and the built-in sound by the numbers and names the program uses, and
 * checks that unknown numbers give null or empty results.
 */
#include "ui/UiResources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

namespace zelbo::ui {
namespace {

TEST(UiResources, BitmapsByNumber) {
  struct Case { int number; QSize size; };
  // The last three numbers have no bitmap; their expected size is 0x0.
  const Case cases[] = {
      {156, {227, 328}}, {158, {23, 23}}, {183, {41, 57}}, {184, {77, 31}}, {185, {77, 32}},
      {195, {113, 44}},  {999, {0, 0}},   {-1, {0, 0}},    {0, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadBitmapResource(c.number).size(), c.size) << c.number;
}

TEST(UiResources, IconsCarryEverySize) {
  const QList<QSize> sizes = LoadIconResource(128).availableSizes();
  for (int size : {16, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  EXPECT_FALSE(LoadIconResource(133).isNull());
  EXPECT_FALSE(LoadIconResource(134).isNull());
  EXPECT_TRUE(LoadIconResource(1).isNull());
}

TEST(UiResources, SoundUrlNamesACompiledInFile) {
  const QUrl url(BuiltInSoundUrl());
  EXPECT_EQ(url.scheme(), "qrc");
  // Qt opens "qrc:/name" as the file ":/name", hence the colon before the path.
  EXPECT_TRUE(QFile::exists(":" + url.path())) << url.toString().toStdString();
}

}  // namespace
}  // namespace zelbo::ui
