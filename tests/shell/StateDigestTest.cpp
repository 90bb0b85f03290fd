#include "shell/StateDigest.h"

#include "GameFixture.h"
#include "RecordingGl.h"
#include "enemies/Enemy.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputScript.h"
#include "shots/Shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// A game in full swing: the tunnel built, orbs about, shots in flight, one orb bursting.
class StateDigestTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        gltest::setMode(gltest::Mode::Off);
        std::string error;
        ASSERT_TRUE(replay_.parse("2 motion 40 0\n10 key z\n300 key c\n", "test", error)) << error;
        step_.setReplay(&replay_);
        for (int frame = 0; frame < 400; ++frame) {
            if (frame % 7 == 0) {
                game_.keyboard(' ');
            }
            step_.run();
        }
    }

    Game game_;
    GameStep step_{game_};
    InputScript replay_;
};

// Reading the state changes nothing, and the same state always gives the same digest.
TEST_F(StateDigestTest, IsAFunctionOfTheStateAlone) {
    const std::uint64_t first = StateDigest::of(game_);
    EXPECT_EQ(StateDigest::of(game_), first);
    step_.run();
    EXPECT_NE(StateDigest::of(game_), first);
}

// Any one thing the game goes on from, changed by the least it can change, changes the digest.
TEST_F(StateDigestTest, EveryPieceOfTheStateCounts) {
    const Shot* shot = nullptr;
    for (int slot = 0; slot < ShotController::kSlots && shot == nullptr; ++slot) {
        shot = game_.shots().shotInSlot(slot);
    }
    ASSERT_NE(shot, nullptr) << "the fixture should leave a shot in flight";
    Shot* flying = const_cast<Shot*>(shot);
    const TunnelSegment* band = game_.tunnel().segmentInSlot(0);
    ASSERT_NE(band, nullptr);
    TunnelSegment* segment = const_cast<TunnelSegment*>(band);

    const auto nudge = [](float& value) { value = std::nextafter(value, 1e9f); };
    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    const float angle = spinAngle;
    const std::vector<Change> changes = {
        {"frame count", [] { ++frameCount; }, [] { --frameCount; }},
        {"spin speed", [] { spinSpeed = -spinSpeed - 7.0f; },
         [] { spinSpeed = -spinSpeed - 7.0f; }},
        {"spin angle by one bit", [&] { nudge(spinAngle); }, [&] { spinAngle = angle; }},
        {"the ship's last angle", [] { lastSpinAngle += 1.0f; }, [] { lastSpinAngle -= 1.0f; }},
        {"the mouse", [] { ++lastMouseX; }, [] { --lastMouseX; }},
        {"texturing", [] { texturingEnabled ^= 1; }, [] { texturingEnabled ^= 1; }},
        {"the random source", [] { RandomSource::draw(); }, [] {}},
        {"a shot's travel", [&] { flying->travel -= 0.5f; }, [&] { flying->travel += 0.5f; }},
        {"a band's vertex", [&] { segment->vertices.x[5] += 1.0f; },
         [&] { segment->vertices.x[5] -= 1.0f; }},
        {"a band's colour", [&] { segment->colours.blue[0] += 1.0f; },
         [&] { segment->colours.blue[0] -= 1.0f; }},
        {"the quit request", [&] { game_.keyboard('q'); }, [] {}},
    };
    std::vector<std::uint64_t> seen = {StateDigest::of(game_)};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::uint64_t before = StateDigest::of(game_);
        change.apply();
        const std::uint64_t after = StateDigest::of(game_);
        EXPECT_NE(after, before);
        change.undo();
        for (const std::uint64_t earlier : seen) {
            EXPECT_NE(after, earlier) << "the same digest as a state before";
        }
        seen.push_back(after);
    }
}

// The digest must come out the same in every build: values go in by their bits, least significant
// byte first, so a float's sign and a word's byte order both count.
TEST(StateDigestWords, AreTakenByTheirBits) {
    const auto digestOf = [](const std::function<void(StateDigest&)>& add) {
        StateDigest digest;
        add(digest);
        return digest.value();
    };
    EXPECT_NE(digestOf([](StateDigest& d) { d.add(0.0f); }),
              digestOf([](StateDigest& d) { d.add(-0.0f); }));
    EXPECT_NE(digestOf([](StateDigest& d) { d.add(std::uint32_t{0x01020304}); }),
              digestOf([](StateDigest& d) { d.add(std::uint32_t{0x04030201}); }));
    EXPECT_EQ(digestOf([](StateDigest& d) { d.add(1.0f); }),
              digestOf([](StateDigest& d) { d.add(std::uint32_t{0x3f800000}); }));
    // FNV-1a over the bytes 00 00 80 3f, worked out apart from this code, so a change of the scheme
    // shows.
    EXPECT_EQ(digestOf([](StateDigest& d) { d.add(1.0f); }), 0x4b72477f9c5c2f98ull);
}

} // namespace
