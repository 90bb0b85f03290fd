/*
 * Turns frame start times into pacing figures. Both functions build the intervals between
 * consecutive starts, sort them and read percentiles with valueAtShare, which takes a sorted list.
 * PaceStats counts every interval. UnstalledPace leaves late frames' intervals out of its
 * percentile and takes time lost to schedule restarts out of the span.
 */
#include "PaceStats.h"

#include "Percentile.h"

#include <algorithm>

PaceStats PaceStats::of(const std::vector<double>& startMs) {
    PaceStats stats;
    // Fewer than two starts give no interval, so every field stays zero.
    if (startMs.size() < 2) {
        return stats;
    }
    std::vector<double> intervals;
    intervals.reserve(startMs.size() - 1);
    for (std::size_t i = 1; i < startMs.size(); ++i) {
        intervals.push_back(startMs[i] - startMs[i - 1]);
    }
    stats.intervals = intervals.size();
    const double span = startMs.back() - startMs.front();
    // Starts at 0, 16, 33 and 50 ms give 3 intervals over 50 ms, so 60 frames a second; a zero
    // span gives 0, not a division by zero.
    stats.achievedFramesPerSecond =
        span > 0 ? 1000.0 * static_cast<double>(stats.intervals) / span : 0;
    std::sort(intervals.begin(), intervals.end());
    stats.medianIntervalMs = valueAtShare(intervals, 0.5);
    stats.p99IntervalMs = valueAtShare(intervals, 0.99);
    // The list is sorted by now, so its last interval is the longest.
    stats.longestIntervalMs = intervals.back();
    return stats;
}

UnstalledPace UnstalledPace::of(const std::vector<double>& startMs,
                                const std::vector<double>& lateMs,
                                const std::vector<bool>& restarted, double lateLimitMs) {
    UnstalledPace pace;
    if (startMs.size() < 2 || lateMs.size() != startMs.size() ||
        restarted.size() != startMs.size()) {
        return pace;
    }
    std::vector<double> steady;
    steady.reserve(startMs.size() - 1);
    for (std::size_t i = 1; i < startMs.size(); ++i) {
        // A late frame's interval leaves the percentile, but it still counts among the intervals
        // that framesPerSecond divides.
        if (lateMs[i] > lateLimitMs) {
            ++pace.stalls;
        } else {
            steady.push_back(startMs[i] - startMs[i - 1]);
        }
        if (restarted[i]) {
            // Only a restart loses its lateness for good; after a late wake-up the schedule
            // catches up.
            pace.stalledMs += lateMs[i];
        }
    }
    pace.countedMs = startMs.back() - startMs.front() - pace.stalledMs;
    pace.framesPerSecond =
        pace.countedMs > 0 ? 1000.0 * static_cast<double>(startMs.size() - 1) / pace.countedMs : 0;
    if (!steady.empty()) {
        std::sort(steady.begin(), steady.end());
        pace.p99IntervalMs = valueAtShare(steady, 0.99);
    }
    return pace;
}
