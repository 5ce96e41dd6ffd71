/*
 * Checks that a throttle runs its callback at once when idle, merges requests made soon after into
 * one later run, and drops that run when told to run now.
 */
#include "widgets/throttle.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Long enough that a loaded machine still makes its requests within it.
constexpr int kInterval = 300;

TEST(Throttle, RequestsWithinTheIntervalRunOnceWhenItEnds) {
    int runs = 0;
    TThrottle throttle(kInterval, [&] { ++runs; });
    throttle.Request();
    EXPECT_EQ(runs, 1);  // nothing ran lately
    EXPECT_FALSE(throttle.Waiting());
    for (int i = 0; i < 5; ++i) {
        throttle.Request();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(throttle.Waiting());
    // Returns as soon as the second run happens; five intervals are only the limit for a slow
    // machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 5 * kInterval));
    EXPECT_FALSE(throttle.Waiting());
    QTest::qWait(kInterval / 10);
    EXPECT_EQ(runs, 2);
}

TEST(Throttle, RunningNowServesTheWaitingRequest) {
    int runs = 0;
    TThrottle throttle(kInterval, [&] { ++runs; });
    throttle.RunNow();
    throttle.Request();
    ASSERT_TRUE(throttle.Waiting());
    throttle.RunNow();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(throttle.Waiting());
    // Waits one and a half intervals, past the moment when the replaced request would have run.
    QTest::qWait(kInterval + kInterval / 2);
    EXPECT_EQ(runs, 2);
}

}  // namespace
