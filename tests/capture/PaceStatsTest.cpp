#include "PaceStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PaceStats, FewerThanTwoStartsGiveNothing) {
    EXPECT_EQ(PaceStats::of({}).intervals, 0u);
    EXPECT_EQ(PaceStats::of({12.0}).achievedFramesPerSecond, 0.0);
}

TEST(PaceStats, EvenStartsGiveTheirRate) {
    std::vector<double> starts;
    for (int i = 0; i <= 300; ++i) {
        starts.push_back(1000.0 + i * 1000.0 / 30);
    }
    const PaceStats stats = PaceStats::of(starts);
    EXPECT_EQ(stats.intervals, 300u);
    EXPECT_NEAR(stats.achievedFramesPerSecond, 30.0, 1e-9);
    EXPECT_NEAR(stats.medianIntervalMs, 33.333, 1e-3);
    EXPECT_NEAR(stats.p99IntervalMs, 33.333, 1e-3);
}

// One stall shows in the longest interval and, past one in a hundred, in the 99th percentile; the
// rate counts the time it lost.
TEST(PaceStats, StallsShowInTheTailAndTheRate) {
    std::vector<double> starts = {0};
    for (int i = 1; i <= 200; ++i) {
        const bool stall = i == 50 || i == 150 || i == 180;
        starts.push_back(starts.back() + (stall ? 100.0 : 10.0));
    }
    const PaceStats stats = PaceStats::of(starts);
    EXPECT_DOUBLE_EQ(stats.medianIntervalMs, 10.0);
    EXPECT_DOUBLE_EQ(stats.p99IntervalMs, 100.0);
    EXPECT_DOUBLE_EQ(stats.longestIntervalMs, 100.0);
    EXPECT_NEAR(stats.achievedFramesPerSecond, 1000.0 * 200 / (197 * 10.0 + 300.0), 1e-9);
}

// Each case: the intervals between frame starts, each with how late its frame started after it
// was due and whether it started the schedule again, then what leaving out the stalls gives. A
// frame more than 1 ms late counts as held up by the machine.
struct Interval {
    double ms;
    double lateMs = 0;
    bool restarted = false;
};

struct UnstalledCase {
    const char* what;
    std::vector<Interval> intervals;
    std::size_t stalls;
    double stalledMs;
    double framesPerSecond;
    double p99IntervalMs;
};

class UnstalledPaceCases : public ::testing::TestWithParam<UnstalledCase> {};

TEST_P(UnstalledPaceCases, LeaveOutTheMachinesStallsAlone) {
    const UnstalledCase& c = GetParam();
    std::vector<double> starts = {500.0};
    std::vector<double> late = {0.0};
    std::vector<bool> restarted = {false};
    for (const Interval& interval : c.intervals) {
        starts.push_back(starts.back() + interval.ms);
        late.push_back(interval.lateMs);
        restarted.push_back(interval.restarted);
    }
    const UnstalledPace pace = UnstalledPace::of(starts, late, restarted, 1.0);
    EXPECT_EQ(pace.stalls, c.stalls) << c.what;
    EXPECT_NEAR(pace.stalledMs, c.stalledMs, 1e-9) << c.what;
    EXPECT_NEAR(pace.framesPerSecond, c.framesPerSecond, 1e-9) << c.what;
    EXPECT_NEAR(pace.p99IntervalMs, c.p99IntervalMs, 1e-9) << c.what;
}

std::vector<Interval> repeated(std::vector<Interval> pattern, int times) {
    std::vector<Interval> all;
    for (int i = 0; i < times; ++i) {
        all.insert(all.end(), pattern.begin(), pattern.end());
    }
    return all;
}

// On a 10 ms schedule: a frame whose work took 100 ms starts 90 ms late and starts the schedule
// again; one whose sleep ended 5 ms late is followed by a 5 ms interval, as the schedule goes on.
std::vector<Interval> withStalls() {
    auto intervals = repeated({{10.0}}, 97);
    intervals.insert(intervals.begin() + 40, Interval{100.0, 90.0, true});
    const std::vector<Interval> lateWakeUp = {{15.0, 5.0, false}, {5.0}};
    intervals.insert(intervals.begin() + 70, lateWakeUp.begin(), lateWakeUp.end());
    return intervals;
}

INSTANTIATE_TEST_SUITE_P(
    PaceStats, UnstalledPaceCases,
    ::testing::Values(
        UnstalledCase{"even, no stall", repeated({{10.0, 0.2}}, 100), 0, 0.0, 100.0, 10.0},
        // 90 ms lost to the restart are left out; the late wake-up loses nothing. The rate over
        // the rest is the schedule's, and the 99th percentile sees neither.
        UnstalledCase{"stalls", withStalls(), 2, 90.0, 100.0, 10.0},
        // A pacer that alternates 5 and 15 ms intervals is uneven, on time by its own deadlines:
        // it shows in full.
        UnstalledCase{"uneven pacing", repeated({{5.0}, {15.0}}, 50), 0, 0.0, 100.0, 15.0},
        // A pacer that waits 100 ms longer once a second is on time by its deadlines too.
        UnstalledCase{"a long wait each second",
                      [] {
                          auto intervals = repeated({{10.0}}, 99);
                          intervals.push_back({110.0});
                          return intervals;
                      }(),
                      0, 0.0, 1000.0 * 100 / 1100.0, 10.0},
        UnstalledCase{"one start", {}, 0, 0.0, 0.0, 0.0}));

} // namespace
