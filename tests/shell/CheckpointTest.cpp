#include "shell/Checkpoint.h"

#include "GameFixture.h"
#include "RecordingGl.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputEvent.h"
#include "shell/InputRecorder.h"
#include "shell/InputScript.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

InputScript script(const std::string& text) {
    InputScript script;
    std::string error;
    EXPECT_TRUE(script.parse(text, "test", error)) << error;
    return script;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// --- The line

TEST(CheckpointText, ReadsAndWritesTheSameLine) {
    struct Case {
        const char* line;
        Checkpoint checkpoint;
    };
    const std::array<Case, 4> cases{{
        {"600 check 3fa9c2d1", {600, 0x3fa9c2d1u}},
        {"1200 check 00000000", {1200, 0}},
        {"1800 check ffffffff", {1800, 0xffffffffu}},
        {"2147483647 check 0000abcd", {2147483647, 0xabcdu}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedInputLine parsed = parseInputLine(c.line);
        EXPECT_EQ(parsed.error, "");
        EXPECT_FALSE(parsed.event.has_value()) << "a checkpoint is no input";
        ASSERT_TRUE(parsed.checkpoint.has_value());
        EXPECT_EQ(*parsed.checkpoint, c.checkpoint);
        EXPECT_EQ(formatCheckpoint(c.checkpoint), c.line);
    }
    // Written by hand: capitals, spacing and a comment read the same.
    const ParsedInputLine loose = parseInputLine("  600\tcheck   3FA9C2D1  # ten seconds\r");
    ASSERT_TRUE(loose.checkpoint.has_value()) << loose.error;
    EXPECT_EQ(*loose.checkpoint, (Checkpoint{600, 0x3fa9c2d1u}));
}

TEST(CheckpointText, MalformedCheckLinesSayWhatIsWrong) {
    struct Case {
        const char* line;
        const char* error;
    };
    const char* const digest = "check takes the game's digest, 8 hex digits";
    const std::array<Case, 10> cases{{
        {"600 check", digest},
        {"600 check 3fa9c2d", digest},   // seven digits
        {"600 check 3fa9c2d10", digest}, // nine
        {"600 check 3fa9c2dg", digest},
        {"600 check -fa9c2d1", digest},
        {"600 check +fa9c2d1", digest},
        {"600 check 0x3fa9c2", digest},
        {"600 check 3fa9c2d1 3fa9c2d1", digest},
        {"0 check 3fa9c2d1", "frame must be a whole number from 1 up, not '0'"},
        {"600 Check 3fa9c2d1", "unknown event 'Check'"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedInputLine parsed = parseInputLine(c.line);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_FALSE(parsed.event.has_value());
        EXPECT_FALSE(parsed.checkpoint.has_value());
    }
}

// --- The file

TEST(CheckpointScript, AMalformedCheckLineIsRefusedWithItsLineNumber) {
    InputScript replay;
    std::string error;
    EXPECT_FALSE(
        replay.parse("# recording\n10 key z\n600 check 3fa9c2d1\n1200 check 12\n", "game", error));
    EXPECT_EQ(error, "game:4: check takes the game's digest, 8 hex digits");
}

// Checkpoints sit among the events in a recording, but only the events are played: a recording
// with them plays the same events as the same recording without, in the same order.
TEST(CheckpointScript, CheckLinesAreKeptApartFromTheEvents) {
    const std::string old = "# recording\n"
                            "10 key z\n"
                            "600 key space\n"
                            "601 motion 30 0\n"
                            "1300 key x\n";
    const std::string marked = "# recording\n"
                               "10 key z\n"
                               "600 key space\n"
                               "600 check 0badf00d\n"
                               "601 motion 30 0\n"
                               "1800 check 00c0ffee\n"
                               "1200 check 12345678\n"
                               "1300 key x\n";
    const InputScript plain = script(old);
    const InputScript checked = script(marked);
    EXPECT_EQ(checked.events(), plain.events());
    EXPECT_TRUE(plain.checkpoints().empty());
    const std::vector<Checkpoint> inOrder = {
        {600, 0x0badf00du}, {1200, 0x12345678u}, {1800, 0x00c0ffeeu}};
    EXPECT_EQ(checked.checkpoints(), inOrder);
}

// --- Written and checked by the step

class CourseTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        gltest::setMode(gltest::Mode::Off);
        folder_ =
            fs::path(::testing::TempDir()) / ("spintunnel-course-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    struct Played {
        std::string recording;                // what the step recorded
        std::vector<std::int32_t> leftCourse; // every frame the door was told of
        std::vector<Checkpoint> reached;      // the game at every 600th frame, taken by hand
    };

    // Plays text for frames steps through one step, from a fresh game, recording it.
    Played play(const std::string& text, std::int32_t frames) {
        resetGameState();
        gltest::setMode(gltest::Mode::Off);
        const fs::path path = folder_ / "recording.txt";
        Played played;
        {
            InputRecorder recorder;
            std::string error;
            EXPECT_TRUE(recorder.open(path.string(), error)) << error;
            InputScript replay = script(text);
            Game game;
            GameStep step(game);
            step.setReplay(&replay);
            step.setRecorder(&recorder);
            step.setLeftCourse(
                [&played](std::int32_t frame) { played.leftCourse.push_back(frame); });
            for (std::int32_t frame = 1; frame <= frames; ++frame) {
                EXPECT_TRUE(step.run());
                if (frame % 600 == 0) {
                    played.reached.push_back(Checkpoint::of(game));
                }
            }
        }
        played.recording = readAll(path);
        return played;
    }

    fs::path folder_;
};

// A minute's steady play: spins both ways, shots, the mouse, the texture.
const std::string kSteadyPlay = "5 key z\n"
                                "40 key space\n"
                                "41 motion 200 0\n"
                                "300 key x\n"
                                "601 key c\n"
                                "650 key space\n"
                                "700 key t\n"
                                "1000 key z\n"
                                "1250 mouse left down 320 240\n"
                                "1251 mouse left up 320 240\n"
                                "1700 key space\n";

TEST_F(CourseTest, ARecordingMarksEvery600thFrameAfterItsInputs) {
    const Played played = play(kSteadyPlay, 1850);

    ASSERT_EQ(played.reached.size(), 3u);
    for (const Checkpoint& reached : played.reached) {
        EXPECT_EQ(reached.frame % 600, 0);
    }
    const std::vector<std::string> expected = {
        "# spintunnel input recording: FRAME EVENT, replay with spintunnel-capture",
        "5 key z",
        "40 key space",
        "41 motion 200 0",
        "300 key x",
        formatCheckpoint(played.reached[0]),
        "601 key c", // after the checkpoint before it, and not in its state
        "650 key space",
        "700 key t",
        "1000 key z",
        formatCheckpoint(played.reached[1]),
        "1250 mouse left down 320 240",
        "1251 mouse left up 320 240",
        "1700 key space",
        formatCheckpoint(played.reached[2]),
    };
    EXPECT_EQ(linesOf(played.recording), expected);
    EXPECT_NE(played.reached[0].digest, played.reached[1].digest);
}

// The recording replays on its course, checked at every checkpoint and told of none; a recording
// whose one input has moved by a frame is told of the first checkpoint after the move, once,
// though every checkpoint after it differs too.
TEST_F(CourseTest, AReplayIsToldOfTheFirstCheckpointItMissesOnce) {
    const std::string recorded = play(kSteadyPlay, 1850).recording;
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::vector<std::int32_t> told;
    };
    const std::array<Case, 5> cases{{
        {"kept", "", "", {}},
        {"a spin a frame late", "\n5 key z\n", "\n6 key z\n", {600}},
        {"a spin a frame early", "\n1000 key z\n", "\n999 key z\n", {1200}},
        // The state is checked, not the input: this shot is gone without a trace by frame 1200.
        {"a shot that leaves no trace", "\n650 key space\n", "\n649 key space\n", {}},
        {"a shot after the last but one", "\n1700 key space\n", "\n1701 key space\n", {1800}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string moved = recorded;
        if (*c.from != '\0') {
            const std::size_t at = moved.find(c.from);
            ASSERT_NE(at, std::string::npos);
            moved.replace(at, std::string(c.from).size(), c.to);
        }
        const Played replayed = play(moved, 1850);
        EXPECT_EQ(replayed.leftCourse, c.told);
        if (*c.from == '\0') {
            EXPECT_EQ(replayed.recording, recorded) << "a kept course records the same file";
        }
    }
}

// A recording from before checkpoints has nothing to be checked against: moved or not, it plays
// as it always did, and the step tells of nothing.
TEST_F(CourseTest, ARecordingWithoutCheckpointsIsToldNothing) {
    std::string moved = kSteadyPlay;
    moved.replace(0, 7, "6 key z");
    EXPECT_TRUE(play(moved, 1850).leftCourse.empty());
}

TEST(CourseMessage, NamesTheFrame) {
    EXPECT_EQ(GameStep::leftCourseMessage(1200),
              "the replay left its recorded course at frame 1200 (recorded by another build?)");
}

} // namespace
