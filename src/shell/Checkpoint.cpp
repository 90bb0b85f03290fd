#include "shell/Checkpoint.h"

#include "scene/GameState.h"
#include "shell/StateDigest.h"

Checkpoint Checkpoint::of(const Game& game) {
    const std::uint64_t digest = StateDigest::of(game);
    // Both halves count: a change anywhere in the state moves the fold as it moves the digest.
    return {frameCount, static_cast<std::uint32_t>(digest ^ (digest >> 32))};
}
