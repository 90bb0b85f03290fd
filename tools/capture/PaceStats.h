#pragma once

#include <cstddef>
#include <vector>

// How evenly frames arrive: the intervals between the starts of consecutive frames, which is what a
// player sees, whatever each frame's own work took.
struct PaceStats {
    std::size_t intervals = 0;
    double achievedFramesPerSecond = 0; // intervals over the time from the first start to the last
    double medianIntervalMs = 0;
    double p99IntervalMs = 0;
    double longestIntervalMs = 0;

    // Start times in milliseconds on a steady clock, in the order the frames were drawn. Fewer
    // than two starts give all zeros.
    static PaceStats of(const std::vector<double>& startMs);
};

// The same frames with the machine's stalls left out. A frame that starts more than lateLimitMs
// after the pacer found it due was held up by the machine (its own work ran long, or the process
// did not run when its sleep ended), not by the pacing: its interval is left out of the percentile.
// A frame found late starts the schedule again from itself, so the time it was late is lost for
// good and is not counted either; after a late wake-up the schedule goes on, and nothing is lost.
// A pacer that works out its deadlines wrong, too late or unevenly, still shows in full.
struct UnstalledPace {
    std::size_t stalls = 0;
    double stalledMs = 0;       // time lost to frames that started the schedule again
    double countedMs = 0;       // the span from the first start to the last, less stalledMs
    double framesPerSecond = 0; // intervals over countedMs
    double p99IntervalMs = 0;   // over the intervals of frames that were not late

    // Start times as for PaceStats::of; for each frame, how many milliseconds after it was due it
    // started, and whether it started the schedule again. Fewer than two starts, or lists of
    // other lengths, give all zeros.
    static UnstalledPace of(const std::vector<double>& startMs, const std::vector<double>& lateMs,
                            const std::vector<bool>& restarted, double lateLimitMs);
};
