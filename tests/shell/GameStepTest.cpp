#include "shell/GameStep.h"

#include "GameFixture.h"
#include "RecordingGl.h"
#include "shell/Game.h"
#include "shell/GameWatcher.h"
#include "shell/InputEvent.h"
#include "shell/InputRecorder.h"
#include "shell/InputScript.h"
#include "sound/GameSound.h"
#include "sound/OpenAlPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Everything a watcher is told, in order: "heard FRAME CODE" and "stepped FRAME AUDIBLE".
class LogWatcher : public GameWatcher {
public:
    void heard(const InputEvent& event) override {
        log.push_back("heard " + std::to_string(event.frame) + " " + std::to_string(event.code));
    }
    void stepped(bool audible) override {
        log.push_back("stepped " + std::to_string(frameCount) + (audible ? " audible" : " quiet"));
    }
    std::vector<std::string> log;
};

InputScript script(const std::string& text) {
    InputScript script;
    std::string error;
    EXPECT_TRUE(script.parse(text, "test", error)) << error;
    return script;
}

class GameStepTest : public GameStateTest {
protected:
    Game game_;
    GameStep step_{game_};
};

// The replay's events go in before the frame they are stamped with, each heard after the game has
// it, then the frame is drawn and the step heard; live input between steps takes the same road.
TEST_F(GameStepTest, RunsTheDueInputsThenTheFrameThenTellsTheWatcher) {
    InputScript replay = script("2 key z\n2 key t\n3 key x\n");
    LogWatcher watcher;
    step_.setReplay(&replay);
    step_.setWatcher(&watcher);

    EXPECT_TRUE(step_.run());
    step_.input().dispatch({0, InputEvent::Kind::Key, 'c', 0, 0, 0});
    EXPECT_TRUE(step_.run(false));
    EXPECT_TRUE(step_.run());

    const std::vector<std::string> expected = {
        "stepped 1 audible", "heard 2 99",  "heard 2 122",       "heard 2 116",
        "stepped 2 quiet",   "heard 3 120", "stepped 3 audible",
    };
    EXPECT_EQ(watcher.log, expected);
    EXPECT_EQ(spinSpeed, -7.0f);
    EXPECT_EQ(spinAngle, 0.0f) << "z turned frame 2 by +7, x frame 3 by -7";
    EXPECT_EQ(texturingEnabled, 0);
}

// The mute key is the sound's alone, heard where the sound watches: a recorded m mutes it through
// the step exactly as a live one does, and the game takes no notice.
TEST_F(GameStepTest, ARecordedMuteKeyReachesTheSoundAndNotTheGame) {
    InputScript replay = script("2 key m\n4 key m\n5 key m\n");
    GameSound sound(game_.scene(), game_.shots(), game_.spawner(), nullptr);
    step_.setReplay(&replay);
    step_.setWatcher(&sound);
    const std::vector<bool> mutedAfter = {false, true, true, false, true};
    for (std::size_t frame = 1; frame <= mutedAfter.size(); ++frame) {
        ASSERT_TRUE(step_.run());
        EXPECT_EQ(sound.muted(), mutedAfter[frame - 1]) << "after frame " << frame;
    }
    step_.input().dispatch({0, InputEvent::Kind::Key, 'm', 0, 0, 0});
    EXPECT_FALSE(sound.muted()) << "a live m takes the same road";
    EXPECT_EQ(spinSpeed, 0.0f);
    EXPECT_EQ(texturingEnabled, 1);
}

// The quit key asks; the step then draws nothing and lets nothing more in, so a door that ends the
// game at once leaves the same recording and the same last frame as the process that used to exit
// from inside the key handler.
TEST_F(GameStepTest, AfterTheQuitKeyNoFrameIsDrawnAndNoInputRecorded) {
    const fs::path path = fs::path(::testing::TempDir()) /
                          ("spintunnel-step-quit-" + std::to_string(::getpid()) + ".txt");
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path.string(), error)) << error;
    InputScript replay = script("2 key z\n3 key q\n3 key x\n4 key t\n");
    LogWatcher watcher;
    step_.setReplay(&replay);
    step_.setRecorder(&recorder);
    step_.setWatcher(&watcher);

    EXPECT_TRUE(step_.run());
    EXPECT_TRUE(step_.run());
    gltest::reset();
    EXPECT_FALSE(step_.run()) << "the step before frame 3 holds the quit key";
    EXPECT_TRUE(game_.quitRequested());
    EXPECT_EQ(frameCount, 2);
    EXPECT_TRUE(gltest::calls().empty()) << gltest::dump();
    EXPECT_FALSE(step_.run()) << "and every step after it";
    step_.input().dispatch({0, InputEvent::Kind::Key, 'c', 0, 0, 0});
    EXPECT_EQ(spinSpeed, 7.0f) << "x, and the live c, came after the quit key";
    EXPECT_EQ(texturingEnabled, 1);
    EXPECT_EQ(frameCount, 2);

    std::ifstream in(path);
    const std::string recorded{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    fs::remove(path);
    EXPECT_NE(recorded.find("2 key z\n3 key q\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("key x"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("key c"), std::string::npos) << recorded;
    EXPECT_EQ(watcher.log.back(), "heard 3 113") << "the watcher heard the quit key last";
}

// Checked in a newly started copy of this test program: every global starts there as a fresh
// process has it, and a whole game later the reset puts each back exactly.
TEST(GameReset, LeavesEveryGlobalAsAFreshProcessHasIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto playThenReset = [] {
        struct Globals {
            std::int32_t frames;
            float speed;
            float angle;
            float shipAngle;
            std::int32_t mouseX;
            std::int32_t texturing;
            std::uint32_t random;
            bool operator==(const Globals&) const = default;
        };
        const auto read = [] {
            return Globals{frameCount,           spinSpeed,  spinAngle,
                           lastSpinAngle,        lastMouseX, texturingEnabled,
                           RandomSource::state()};
        };
        const Globals fresh = read();
        gltest::setMode(gltest::Mode::Off);
        {
            Game game;
            GameStep step(game);
            InputScript replay = script("1 motion 50 0\n5 key z\n9 key t\n30 key space\n");
            step.setReplay(&replay);
            for (int frame = 0; frame < 200; ++frame) {
                step.run();
            }
        }
        const Globals played = read();
        Game::resetGameState();
        std::_Exit(read() == fresh && !(played == fresh) ? 0 : 1);
    };
    EXPECT_EXIT(playThenReset(), ::testing::ExitedWithCode(0), "");
}

// A new game starts on the fresh state whatever the game before it left, so the same input gives
// the same course in the second game of a process as in the first.
TEST(GameReset, EveryNewGameStartsFresh) {
    resetGameState();
    gltest::setMode(gltest::Mode::Off);
    const auto course = [] {
        Game game;
        GameStep step(game);
        InputScript replay = script("3 key x\n40 key space\n41 motion 200 0\n90 key t\n");
        step.setReplay(&replay);
        for (int frame = 0; frame < 300; ++frame) {
            step.run();
        }
        return std::vector<float>{static_cast<float>(frameCount),
                                  spinAngle,
                                  lastSpinAngle,
                                  static_cast<float>(RandomSource::state() & 0xffff),
                                  static_cast<float>(texturingEnabled),
                                  static_cast<float>(game.scene().lastId())};
    };
    const std::vector<float> first = course();
    const std::vector<float> second = course();
    EXPECT_EQ(first, second);
}

} // namespace
