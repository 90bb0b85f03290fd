#include "sound/SoundWatcher.h"
#include "GameFixture.h"
#include "RecordingGl.h"
#include "desktop/GlutCallbacks.h"
#include "enemies/GreenOrb.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputEvent.h"
#include "shell/InputScript.h"
#include "sound/GameSound.h"
#include "sound/OpenAlPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// What the world did in each step, seen from the outside the way a player would tell it: which
// frames fired, hit and spawned, read straight from the game after every step.
struct Seen {
    std::set<std::int32_t> shotFrames;
    std::set<std::int32_t> hitFrames;
    std::map<std::int32_t, std::set<Effect>> arrivals; // frame -> kinds that arrived
};

struct Course {
    std::vector<SoundEvent> events;
    Seen seen;
};

Course play(const std::string& script, std::int32_t frames) {
    resetGameState();
    gltest::setMode(gltest::Mode::Off);
    InputScript input;
    std::string error;
    EXPECT_TRUE(input.parse(script, "course", error)) << error;
    Game game;
    GameSound sound(game.scene(), game.shots(), game.spawner(), nullptr);
    GameStep step(game);
    step.setReplay(&input);
    step.setWatcher(&sound);
    Course course;
    std::array<std::int32_t, ShotController::kSlots> shotIds{};
    std::array<std::int32_t, EnemySpawner::kSlots> enemyIds{};
    std::array<bool, EnemySpawner::kSlots> hit{};
    for (int slot = 0; slot < ShotController::kSlots; ++slot) {
        shotIds[slot] = game.shots().shotIdInSlot(slot);
    }
    for (int slot = 0; slot < EnemySpawner::kSlots; ++slot) {
        enemyIds[slot] = game.spawner().enemyIdInSlot(slot);
    }
    for (std::int32_t frame = 1; frame <= frames; ++frame) {
        EXPECT_TRUE(step.run());
        const std::vector<SoundEvent>& events = sound.stepEvents();
        course.events.insert(course.events.end(), events.begin(), events.end());
        for (int slot = 0; slot < ShotController::kSlots; ++slot) {
            if (std::exchange(shotIds[slot], game.shots().shotIdInSlot(slot)) != shotIds[slot]) {
                course.seen.shotFrames.insert(frame);
            }
        }
        for (int slot = 0; slot < EnemySpawner::kSlots; ++slot) {
            const Enemy* enemy = game.spawner().enemyInSlot(slot);
            const std::int32_t id = game.spawner().enemyIdInSlot(slot);
            if (enemy == nullptr) {
                continue;
            }
            if (std::exchange(enemyIds[slot], id) != id) {
                const bool green = dynamic_cast<const GreenOrb*>(enemy) != nullptr;
                course.seen.arrivals[frame].insert(green ? Effect::GreenArrival
                                                         : Effect::RedArrival);
                hit[slot] = false;
            }
            if (enemy->isHit() && !std::exchange(hit[slot], true)) {
                course.seen.hitFrames.insert(frame);
            }
        }
    }
    return course;
}

std::vector<SoundEvent> only(const std::vector<SoundEvent>& events, Effect effect) {
    std::vector<SoundEvent> kept;
    std::copy_if(events.begin(), events.end(), std::back_inserter(kept),
                 [&](const SoundEvent& event) { return event.effect == effect; });
    return kept;
}

// Fires at the first orb with the world turned 86 degrees (which puts it under the ship), then
// turns the world to `turnTo` degrees while the shot flies. The orb spawns at (-2.10, -0.13): with
// the world back at 0 it is at the screen's left edge, turned to 172 at its right.
std::string fireAtTheFirstOrbThenTurnTo(int turnTo) {
    return "1 key t\n182 motion -86 0\n182 key space\n183 motion " + std::to_string(-turnTo) +
           " 0\n";
}

constexpr std::int32_t kBurstCourseFrames = 240;

TEST(SoundWatcher, AShotSoundsInTheFrameItWasFired) {
    const Course course = play("30 key space\n31 key space\n90 key space\n", 120);
    std::vector<std::int32_t> frames;
    for (const SoundEvent& event : only(course.events, Effect::Shot)) {
        frames.push_back(event.frame);
        // Fired from under the ship, the nearest thing in the world, dead centre.
        EXPECT_EQ(event.pan, 0.0f);
        EXPECT_EQ(event.gain, 1.0f);
    }
    EXPECT_EQ(frames, (std::vector<std::int32_t>{30, 31, 90}));
    EXPECT_EQ(std::set<std::int32_t>(frames.begin(), frames.end()), course.seen.shotFrames);
}

TEST(SoundWatcher, ABurstSoundsInTheFrameOfTheHitWhereTheSpinHasTakenTheOrb) {
    struct Case {
        int turnTo;
        float panSign;
    };
    for (const Case c : {Case{0, -1.0f}, Case{172, 1.0f}}) {
        SCOPED_TRACE("world turned to " + std::to_string(c.turnTo));
        const Course course = play(fireAtTheFirstOrbThenTurnTo(c.turnTo), kBurstCourseFrames);
        ASSERT_EQ(course.seen.hitFrames.size(), 1u) << "the course should hit the first orb";
        const std::vector<SoundEvent> bursts = only(course.events, Effect::Burst);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0].frame, *course.seen.hitFrames.begin());
        EXPECT_GT(bursts[0].pan * c.panSign, 0.9f) << "pan " << bursts[0].pan;
        // Hit well down the tunnel: quieter than a shot, louder than the far end.
        EXPECT_LT(bursts[0].gain, 1.0f);
        EXPECT_GT(bursts[0].gain, SoundWatcher::kFarGain);
    }
}

TEST(SoundWatcher, EveryArrivalSoundsInItsFrameByKind) {
    const Course course = play("", 900);
    std::map<std::int32_t, std::set<Effect>> heard;
    for (const SoundEvent& event : course.events) {
        if (event.effect == Effect::GreenArrival || event.effect == Effect::RedArrival) {
            heard[event.frame].insert(event.effect);
            // Orbs appear at the far end of the tunnel, so every arrival is far away.
            EXPECT_NEAR(event.gain, SoundWatcher::kFarGain, 0.05f);
        }
    }
    ASSERT_GE(course.seen.arrivals.size(), 20u);
    EXPECT_EQ(heard, course.seen.arrivals);
    bool green = false;
    bool red = false;
    for (const auto& [frame, kinds] : heard) {
        green = green || kinds.count(Effect::GreenArrival) > 0;
        red = red || kinds.count(Effect::RedArrival) > 0;
    }
    EXPECT_TRUE(green && red) << "the course should see both kinds arrive";
}

// A long game with steady fire: every step lists each effect once at most, in a fixed order, with
// pan and gain in range.
TEST(SoundWatcher, EachEffectAtMostOncePerStep) {
    std::string script;
    for (int frame = 20; frame < 3000; frame += 3) {
        script += std::to_string(frame) + " key space\n";
        if (frame % 300 == 20) {
            script += std::to_string(frame) + (frame % 600 == 20 ? " key z\n" : " key x\n");
        }
    }
    const Course course = play(script, 3000);
    ASSERT_FALSE(course.seen.hitFrames.empty());
    EXPECT_EQ(only(course.events, Effect::Burst).size(), course.seen.hitFrames.size());
    std::set<std::pair<std::int32_t, Effect>> seen;
    for (std::size_t i = 0; i < course.events.size(); ++i) {
        const SoundEvent& event = course.events[i];
        EXPECT_TRUE(seen.insert({event.frame, event.effect}).second)
            << effectName(event.effect) << " twice in frame " << event.frame;
        if (i > 0) {
            const SoundEvent& before = course.events[i - 1];
            EXPECT_TRUE(std::tie(before.frame, before.effect) <
                        std::tie(event.frame, event.effect));
        }
        EXPECT_GE(event.pan, -1.0f);
        EXPECT_LE(event.pan, 1.0f);
        EXPECT_GE(event.gain, 0.0f);
        EXPECT_LE(event.gain, 1.0f);
    }
}

TEST(SoundWatcher, PanFollowsTheSpinAndGainTheDistance) {
    struct PanCase {
        float x, y, spin, pan;
    };
    for (const PanCase c : {PanCase{-2.1f, 0.0f, 0.0f, -1.0f}, PanCase{2.1f, 0.0f, 0.0f, 1.0f},
                            PanCase{0.0f, -2.1f, 0.0f, 0.0f}, PanCase{0.0f, -2.1f, 90.0f, 1.0f},
                            PanCase{0.0f, -2.1f, -90.0f, -1.0f}, PanCase{2.1f, 0.0f, 180.0f, -1.0f},
                            PanCase{1.05f, 0.0f, 0.0f, 0.5f}, PanCase{2.1f, 0.0f, 720.0f, 1.0f},
                            PanCase{4.0f, 0.0f, 0.0f, 1.0f}}) {
        EXPECT_NEAR(SoundWatcher::panAt(c.x, c.y, c.spin), c.pan, 1e-5f)
            << c.x << "," << c.y << " at " << c.spin << " degrees";
    }
    // scrollZ moves the world towards the viewer: what sits at -z + scroll is that far away.
    EXPECT_EQ(SoundWatcher::gainAt(-1.0f, 0.0f), 1.0f);
    EXPECT_EQ(SoundWatcher::gainAt(-22.0f, 20.0f), 1.0f);
    EXPECT_EQ(SoundWatcher::gainAt(-20.0f, 0.0f), SoundWatcher::kFarGain);
    EXPECT_EQ(SoundWatcher::gainAt(-50.0f, 0.0f), SoundWatcher::kFarGain);
    EXPECT_GT(SoundWatcher::gainAt(-5.0f, 0.0f), SoundWatcher::gainAt(-10.0f, 0.0f));
}

struct GameRun {
    std::uint64_t digest;
    std::vector<int> nextDraws;
    std::int32_t frameCount;
    float spinAngle;
};

// The benchmark game for a thousand frames through the live game's own callbacks, with or without
// its sound watching each step: the sound may only listen.
GameRun benchmarkGame(bool withSound) {
    constexpr std::int32_t kFrames = 1000;
    resetGameState();
    // With an m first: the game ignores it, the sound mutes; the course must not notice either.
    std::ifstream file(std::string(SPINTUNNEL_SOURCE_DIR) + "/bench/game.txt");
    std::stringstream text;
    text << "1 key m\n" << file.rdbuf();
    InputScript script;
    std::string error;
    EXPECT_TRUE(script.parse(text.str(), "benchmark game", error)) << error;
    Game game;
    GameStep step(game);
    step.setReplay(&script);
    gltest::setMode(gltest::Mode::Off);
    registerCallbacks(step);
    std::optional<GameSound> sound;
    if (withSound) {
        // A real OpenAL output that plays into nothing, so the whole road a sound takes is used.
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        std::unique_ptr<OpenAlPlayer> player = OpenAlPlayer::openDefault(error);
        EXPECT_NE(player, nullptr) << error;
        sound.emplace(game.scene(), game.shots(), game.spawner(), std::move(player));
        step.setWatcher(&*sound);
    }
    gltest::setMode(gltest::Mode::Digest);
    Game::reshape(Game::kWindowWidth, Game::kWindowHeight);
    for (std::int32_t frame = 1; frame <= kFrames; ++frame) {
        gltest::glutCallbacks().idle();
    }
    if (sound) {
        EXPECT_TRUE(sound->muted()) << "the recorded m should have reached the sound";
    }
    GameRun run{gltest::digest(), {}, frameCount, spinAngle};
    for (int i = 0; i < 8; ++i) {
        run.nextDraws.push_back(RandomSource::draw());
    }
    return run;
}

TEST(SoundWatcher, TheGameRunsTheSameWithSoundOnOrOff) {
    const GameRun silent = benchmarkGame(false);
    const GameRun heard = benchmarkGame(true);
    EXPECT_EQ(heard.digest, silent.digest) << "the GL stream changed";
    EXPECT_EQ(heard.nextDraws, silent.nextDraws) << "the random source moved differently";
    EXPECT_EQ(heard.frameCount, silent.frameCount);
    EXPECT_EQ(heard.spinAngle, silent.spinAngle);
    EXPECT_EQ(silent.frameCount, 1000);
}

} // namespace
