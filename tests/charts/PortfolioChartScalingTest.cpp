#include "PortfolioChartScaling.h"

#include <gtest/gtest.h>

TEST(HistoryAxis, ReachesZeroAndATenthBeyondTheTotalsInView)
{
    EXPECT_EQ(FitHistoryAxis({100, 250, 400}), (AxisRange{0, 440}));
    // a portfolio in debt for a while: a tenth below the lowest total
    EXPECT_EQ(FitHistoryAxis({-200, 100}), (AxisRange{-220, 110}));
    EXPECT_EQ(FitHistoryAxis({-200, -100}), (AxisRange{-220, 0}));
    EXPECT_FALSE(FitHistoryAxis({500})); // one point in view: the axis stays
    EXPECT_FALSE(FitHistoryAxis({}));
}

TEST(HistoryAxis, HoldsTheStackOfEachSignNotOnlyTheTotal)
{
    // in debt: the invested bar stands on 0 up to 15,000 above a total of 10,000
    EXPECT_EQ(FitStackedHistoryAxis(QList<StackedDay>{{-5000, 15000}, {1000, 2000}}),
              (AxisRange{-5500, 16500}));
    EXPECT_EQ(FitStackedHistoryAxis(QList<StackedDay>{{100, 300}, {200, 200}}),
              (AxisRange{0, 440}));
    EXPECT_FALSE(FitStackedHistoryAxis(QList<StackedDay>{{-5000, 15000}}));
}

TEST(PerformanceAxis, MarginIsATenthOfTheTopOnEitherSide)
{
    // hi' = 550, lo' = 90, top = 550, margin 55
    EXPECT_EQ(FitPerformanceAxis({100, 300, 500}), (AxisRange{-55, 605}));
    // losses only: hi' = -90, lo' = -550, top = -90, margin 9
    EXPECT_EQ(FitPerformanceAxis({-500, -100}), (AxisRange{-559, -81}));
    EXPECT_FALSE(FitPerformanceAxis({42}));
}

TEST(Replay, StepsWrapToTheFirstDayAndSpeedSetsTheInterval)
{
    EXPECT_EQ(NextReplayStep(0, 100).step, 1);
    EXPECT_FALSE(NextReplayStep(98, 100).finished);
    const ReplayStep last = NextReplayStep(99, 100);
    EXPECT_EQ(last.step, 0);
    EXPECT_TRUE(last.finished);
    EXPECT_EQ(ReplayInterval(800), 200);
    EXPECT_EQ(ReplayInterval(850), 150);
    EXPECT_EQ(ReplayInterval(50), 950);
}

// A history of 100 days with 60 of them in view: at an edge the view keeps its width and the
// cursor stands 20 days inside it.
TEST(Replay, ScrollKeepsTheWidthAndPutsTheCursorAThirdOfTheViewInside)
{
    const double day = 86400;
    const AxisRange view{0, 59 * day};
    EXPECT_FALSE(ReplayScroll(view, 30 * day, 60, day));

    const auto right = ReplayScroll(view, 59 * day, 60, day);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->upper, 79 * day);
    EXPECT_EQ(right->upper - right->lower, 59 * day);

    const auto left = ReplayScroll(AxisRange{40 * day, 99 * day}, 40 * day, 60, day);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->lower, 20 * day);
    EXPECT_EQ(left->upper, 79 * day);
}

TEST(Performance, OffsetsSpreadOperationsOfADayAndValuesAreGainsOverCost)
{
    struct Case { int count, position, minutes; };
    for (const Case c : {Case{4, 3, 810}, Case{4, 1, 270}, Case{1, 1, 1080}, Case{1081, 7, 0}, Case{0, 1, 0}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(OperationMinuteOffset(c.count, c.position), c.minutes);
    }
    EXPECT_DOUBLE_EQ(PerformanceValue(12, 100, 10), 200);
    EXPECT_DOUBLE_EQ(PerformanceValue(2, -100, 2.5), 50); // a disposal gains as the price falls
}
