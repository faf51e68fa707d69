#pragma once
// Waiting for a widget's state in GoogleTest. QTest's QTRY_ macros report a failed
// wait to a QTest run, which GoogleTest never sees: the test returned quietly and
// passed. These wait the same way, handling events meanwhile, and fail the test.

#include <QTest>

#include <gtest/gtest.h>

// The condition holds within `ms` milliseconds, or the test fails and returns.
#define ASSERT_SOON(condition, ms) \
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, ms)) << "not within " << (ms) << " ms: " #condition

// The condition holds within `ms` milliseconds, or the test fails and goes on.
#define EXPECT_SOON(condition, ms) \
  EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, ms)) << "not within " << (ms) << " ms: " #condition
