#pragma once

#include <cstdint>

class Game;

// Where a recorded game stood: the frame, and the game's whole state after the step that drew it
// (its inputs, stamped with that frame, already in), folded to 32 bits. A replay that reaches the
// frame in another state has left the course it was recorded on: a build that plays differently,
// or a file changed by hand. 32 bits leave a changed game one chance in four billion of passing a
// checkpoint unnoticed, and cost a shared link little, because hex that looks random deflates to
// about its four bytes.
struct Checkpoint {
    // Every 10 seconds at 60 steps a second: soon enough to tell where a replay parted, rarely
    // enough that a minute of play grows its link by a few percent.
    static constexpr std::int32_t kInterval = 600;

    std::int32_t frame = 1;
    std::uint32_t digest = 0;

    bool operator==(const Checkpoint&) const = default;

    // Whether a recording marks the frame; frames that have wrapped below 1 are never marked.
    static bool due(std::int32_t frame) { return frame > 0 && frame % kInterval == 0; }
    // The game as it stands now, at its own frame count.
    static Checkpoint of(const Game& game);
};
