// The benchmark game's whole GL call stream, reduced to one digest. Work on the game's speed must
// leave every call and every argument as they are; this catches any change, however small.

#include "GameFixture.h"
#include "RecordingGl.h"
#include "desktop/FramePacer.h"
#include "desktop/GlutCallbacks.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputScript.h"

#include <GL/freeglut.h>

#include <cstdint>
#include <string>

namespace {

// Recorded from the game before its per-frame work was trimmed, and again when the game took its
// own correctly rounded sine, cosine and arc tangent (the orb spawned at frame 309 moved by one
// unit in its last place, where glibc's sinf had rounded the wrong way); update it only for a
// deliberate change of what the game draws.
constexpr std::uint64_t kBenchmarkGameDigest = 0x81d68dbf34e71ac7ull;
constexpr std::int32_t kFrames = 3600;

// Every frame takes exactly as long as the pacer lets it sleep: pacing without waiting for real.
class InstantClock : public FramePacer::Clock {
public:
    FramePacer::Nanoseconds now() override { return time; }
    void sleepUntil(FramePacer::Nanoseconds deadline) override { time = deadline; }
    FramePacer::Nanoseconds time{};
};

void loadBenchmarkGame(InputScript& script) {
    std::string error;
    ASSERT_TRUE(script.load(std::string(SPINTUNNEL_SOURCE_DIR) + "/bench/game.txt", error))
        << error;
}

void expectBenchmarkDigest() {
    EXPECT_GT(gltest::totalCalls(), 60'000'000u) << "the game should be in full swing by now";
    EXPECT_EQ(gltest::digest(), kBenchmarkGameDigest)
        << std::hex << "digest 0x" << gltest::digest() << " over " << std::dec
        << gltest::totalCalls() << " calls";
}

} // namespace

TEST(GlStreamDigest, BenchmarkGameDrawsExactlyWhatItAlwaysHas) {
    resetGameState();
    InputScript script;
    loadBenchmarkGame(script);
    gltest::setMode(gltest::Mode::Digest);
    Game game;
    GameStep step(game);
    step.setReplay(&script);
    Game::reshape(Game::kWindowWidth, Game::kWindowHeight);
    for (std::int32_t frame = 1; frame <= kFrames; ++frame) {
        ASSERT_TRUE(step.run());
        glutSwapBuffers(); // how the desktop shows each step
    }
    expectBenchmarkDigest();
}

// The player's --fps goes through the idle callback's pacer: it decides when frames are drawn,
// never what they draw.
TEST(GlStreamDigest, PacedGameDrawsTheSame) {
    resetGameState();
    InputScript script;
    loadBenchmarkGame(script);
    Game game;
    GameStep step(game);
    step.setReplay(&script);
    gltest::setMode(gltest::Mode::Off); // the callbacks are kept, their registration not digested
    registerCallbacks(step);
    InstantClock clock;
    FramePacer pacer(60, clock);
    setFrameWait([&pacer] { pacer.waitForFrame(); });
    gltest::setMode(gltest::Mode::Digest);
    Game::reshape(Game::kWindowWidth, Game::kWindowHeight);
    for (std::int32_t frame = 1; frame <= kFrames; ++frame) {
        gltest::glutCallbacks().idle();
    }
    setFrameWait({});
    EXPECT_EQ(clock.time, std::chrono::nanoseconds((kFrames - 1) * 1'000'000'000LL / 60))
        << "every frame after the first waited for its turn";
    expectBenchmarkDigest();
}
