/*
 * Checks how GameOptions reads the command line and the SPINTUNNEL_FPS and SPINTUNNEL_SOUND values
 * into frame rate, vertical sync, help, full screen, replay file, sound and volume. Most tests go
 * through parse(), which builds a real argv with the program name first, and compare the result
 * against tables of accepted and refused word lists. Refusals must match their exact one-line
 * text, with control bytes escaped and long words cut short. The capture tool's path is tested by
 * handing an OptionReader straight to take(), which must refuse the game-only options and leave
 * the word for its caller.
 */
#include "desktop/GameOptions.h"
#include "shell/OptionReader.h"
#include "sound/GameSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VerticalSync = GameOptions::VerticalSync;

// Builds the expected escaped excerpts; for example, repeated("\\x0f", 15) is 60 characters, four
// for each escape.
std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// One parse's outcome: whether it was accepted, the options as parse left them, and the refusal
// text.
struct Parsed {
    bool ok = false;
    GameOptions options;
    std::string error;
};

// words is taken by value so data() gives the writable char* that argv needs, and the strings stay
// alive while parse runs; argc counts the program name and the words but not the closing null.
// environment is the SPINTUNNEL_FPS value, with nullptr meaning it is unset.
Parsed parse(std::vector<std::string> words, const char* environment = nullptr) {
    words.insert(words.begin(), "spintunnel");
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    Parsed parsed;
    parsed.ok = parsed.options.parse(static_cast<int>(words.size()), argv.data(), environment,
                                     parsed.error);
    return parsed;
}

// With no words and no environment, the defaults are 0 frames per second, the driver's own
// vertical sync and no help.
TEST(GameOptions, NoOptionsKeepTheGameAsItAlwaysWas) {
    const Parsed parsed = parse({});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.framesPerSecond, 0);
    EXPECT_EQ(parsed.options.verticalSync, VerticalSync::AsDriverHasIt);
    EXPECT_FALSE(parsed.options.help);
}

// environment is the SPINTUNNEL_FPS value or nullptr; the other fields are what parse must leave
// in the options.
struct GoodCase {
    std::vector<std::string> words;
    const char* environment;
    int framesPerSecond;
    VerticalSync verticalSync;
    bool help;
};

class GameOptionsGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GameOptionsGood, Reads) {
    const GoodCase& c = GetParam();
    const Parsed parsed = parse(c.words, c.environment);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.framesPerSecond, c.framesPerSecond);
    EXPECT_EQ(parsed.options.verticalSync, c.verticalSync);
    EXPECT_EQ(parsed.options.help, c.help);
}

// A short name, so each table row fits on one line.
constexpr auto kDriver = VerticalSync::AsDriverHasIt;

// An empty environment string reads as unset, giving 0. In the last row, "--fps" is consumed as
// the value of -display, so the frame rate stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameOptionsGood,
    ::testing::Values(GoodCase{{"--fps", "60"}, nullptr, 60, kDriver, false},
                      GoodCase{{"--fps=144"}, nullptr, 144, kDriver, false},
                      GoodCase{{"--fps", "1"}, nullptr, 1, kDriver, false},
                      GoodCase{{"--fps", "1000"}, nullptr, 1000, kDriver, false},
                      GoodCase{{"--vsync", "on"}, nullptr, 0, VerticalSync::On, false},
                      GoodCase{{"--vsync=off"}, nullptr, 0, VerticalSync::Off, false},
                      GoodCase{
                          {"--vsync", "off", "--fps", "30"}, nullptr, 30, VerticalSync::Off, false},
                      // The later of two choices stands, as with most programs.
                      GoodCase{{"--fps", "30", "--fps", "50"}, nullptr, 50, kDriver, false},
                      GoodCase{{}, "75", 75, kDriver, false}, GoodCase{{}, "", 0, kDriver, false},
                      // The command line wins over the environment.
                      GoodCase{{"--fps", "40"}, "75", 40, kDriver, false},
                      GoodCase{{"--help"}, nullptr, 0, kDriver, true},
                      GoodCase{{"-h", "--fps", "20"}, nullptr, 20, kDriver, true},
                      // GLUT's options pass through for glutInit, values included.
                      GoodCase{{"-display", ":3", "--fps", "60", "-geometry", "800x600+10+10",
                                "-iconic", "-direct", "-indirect", "-gldebug", "-sync"},
                               nullptr,
                               60,
                               kDriver,
                               false},
                      // A GLUT value that looks like one of ours is still GLUT's.
                      GoodCase{{"-display", "--fps"}, nullptr, 0, kDriver, false}));

// This is a namespace-level string, so the c_str() pointer stored in its BadCase stays valid for
// the whole run. Its expected excerpt keeps "fas" and 14 escapes: 3 + 14 × 4 = 59 characters, and
// a fifteenth escape would go past the 60 that the other rows reach.
const std::string kControlBytesInEnvironment = "fas" + std::string(45, '\x0f') + "t";

// environment is the SPINTUNNEL_FPS value or nullptr; error is the exact refusal.
struct BadCase {
    std::vector<std::string> words;
    const char* environment;
    std::string error;
};

class GameOptionsBad : public ::testing::TestWithParam<BadCase> {};

// Besides the exact text, no newline may appear, so the refusal stays on one line.
TEST_P(GameOptionsBad, RefusesWithOneLineNamingIt) {
    const BadCase& c = GetParam();
    const Parsed parsed = parse(c.words, c.environment);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

// The numbers must be plain digits: a leading space, a sign, a suffix, an empty "--fps=" and
// values too large for an int are all refused, with the word quoted as given. "on" and "off" are
// case-sensitive. Control bytes show as \x and two lowercase hex digits. Cut words end in "...":
// 500 'a' keep 60, and 100 escaped bytes keep 15 escapes, which is also 60 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameOptionsBad,
    ::testing::Values(
        BadCase{{"--frames"},
                nullptr,
                "unknown option '--frames' (spintunnel --help lists the options)"},
        BadCase{{"extra"}, nullptr, "unknown option 'extra' (spintunnel --help lists the options)"},
        BadCase{
            {"--fps", "0"}, nullptr, "--fps takes whole frames per second from 1 to 1000, not '0'"},
        BadCase{{"--fps", "-5"},
                nullptr,
                "--fps takes whole frames per second from 1 to 1000, not '-5'"},
        BadCase{{"--fps", "60x"},
                nullptr,
                "--fps takes whole frames per second from 1 to 1000, not '60x'"},
        BadCase{{"--fps", "1001"},
                nullptr,
                "--fps takes whole frames per second from 1 to 1000, not '1001'"},
        BadCase{{"--fps", "99999999999"},
                nullptr,
                "--fps takes whole frames per second from 1 to 1000, not '99999999999'"},
        BadCase{{"--fps", " 60"},
                nullptr,
                "--fps takes whole frames per second from 1 to 1000, not ' 60'"},
        BadCase{{"--fps="}, nullptr, "--fps takes whole frames per second from 1 to 1000, not ''"},
        BadCase{{"--fps"}, nullptr, "--fps needs a value: frames per second, from 1 to 1000"},
        BadCase{{"--vsync", "maybe"}, nullptr, "--vsync takes on or off, not 'maybe'"},
        BadCase{{"--vsync", "ON"}, nullptr, "--vsync takes on or off, not 'ON'"},
        BadCase{{"--vsync"}, nullptr, "--vsync needs a value: on or off"},
        BadCase{{"-geometry"}, nullptr, "-geometry needs a value"},
        BadCase{
            {}, "fast", "SPINTUNNEL_FPS takes whole frames per second from 1 to 1000, not 'fast'"},
        // A bad environment is reported even when the command line would override it: the player
        // should hear about the setting that is not doing what they think.
        BadCase{{"--fps", "60"},
                "0",
                "SPINTUNNEL_FPS takes whole frames per second from 1 to 1000, not '0'"},
        BadCase{{"--replay"}, nullptr, "--replay needs a value: an input file"},
        BadCase{{"--replay="}, nullptr, "--replay needs a value: an input file"},
        BadCase{{"--replay", ""}, nullptr, "--replay needs a value: an input file"},
        BadCase{{"--fullscreen=yes"}, nullptr, "--fullscreen takes no value, not 'yes'"},
        BadCase{{"--full-screen"},
                nullptr,
                "unknown option '--full-screen' (spintunnel --help lists the options)"},
        // Whatever a word holds, the complaint stays one line the terminal shows as it is.
        BadCase{{"--vsync", "on\noff"}, nullptr, "--vsync takes on or off, not 'on\\x0aoff'"},
        BadCase{{"\x1b[2J"},
                nullptr,
                "unknown option '\\x1b[2J' (spintunnel --help lists the options)"},
        // Found by fuzzing: escaping made an excerpt of control bytes four times too long.
        BadCase{{"--vsync", std::string(100, '\x0f')},
                nullptr,
                "--vsync takes on or off, not '" + repeated("\\x0f", 15) + "...'"},
        BadCase{{},
                kControlBytesInEnvironment.c_str(),
                "SPINTUNNEL_FPS takes whole frames per second from 1 to 1000, not 'fas" +
                    repeated("\\x0f", 14) + "...'"},
        BadCase{{std::string(500, 'a')},
                nullptr,
                "unknown option '" + std::string(60, 'a') +
                    "...' (spintunnel --help lists the options)"}));

// --fullscreen and --replay belong to the game's own window; the capture tool, which takes the
// other options through take(), must not take these.
TEST(GameOptions, FullScreenAndReplayAreReadByTheGameOnly) {
    // What parse must leave in the options for each word list.
    struct Case {
        std::vector<std::string> words;
        bool fullScreen;
        std::string replayPath;
        int framesPerSecond;
    };
    // The last row shows that the later --replay replaces the earlier one, and that --fps still
    // works beside the game-only options.
    const std::vector<Case> cases = {
        {{"--fullscreen"}, true, "", 0},
        {{"--replay", "game.txt"}, false, "game.txt", 0},
        {{"--replay=game.txt"}, false, "game.txt", 0},
        // A file name that looks like an option is still the file name.
        {{"--replay", "--fps"}, false, "--fps", 0},
        {{"--fullscreen", "--replay", "a.txt", "--fps", "30", "--replay", "b.txt"},
         true,
         "b.txt",
         30},
    };
    for (const Case& c : cases) {
        // Names the row's words in any failure, since the loop runs every row under one test.
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const Parsed parsed = parse(c.words);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.options.fullScreen, c.fullScreen);
        EXPECT_EQ(parsed.options.replayPath, c.replayPath);
        EXPECT_EQ(parsed.options.framesPerSecond, c.framesPerSecond);
    }
    // With no words, full screen is off and no replay file is set.
    EXPECT_FALSE(parse({}).options.fullScreen);
    EXPECT_EQ(parse({}).options.replayPath, "");

    // The capture tool calls take() with an OptionReader of its own. take() must return false
    // without marking the reader failed, so the capture tool can report the word itself.
    for (const char* word : {"--fullscreen", "--replay"}) {
        SCOPED_TRACE(word);
        std::string program = "spintunnel-capture";
        std::string name = word;
        std::string file = "game.txt";
        char* argv[] = {program.data(), name.data(), file.data(), nullptr};
        // argc is 3: the program, the option and its value; the closing null is not counted.
        OptionReader reader(3, argv);
        // next() must succeed to move onto the option word before take() sees it.
        ASSERT_TRUE(reader.next());
        GameOptions options;
        EXPECT_FALSE(options.take(reader));
        EXPECT_FALSE(reader.failed()) << reader.error();
        EXPECT_EQ(reader.word(), word) << "the word is left for the caller";
    }
}

// Sound is off unless asked for, by the command line or SPINTUNNEL_SOUND, and only the game's own
// window takes it: the capture tool writes its soundtrack its own way.
TEST(GameOptions, SoundAndVolume) {
    // environment is the SPINTUNNEL_SOUND value, given to takeSoundFrom rather than to parse.
    struct Case {
        std::vector<std::string> words;
        const char* environment;
        bool sound;
        int volume;
    };
    // The rows expect an unset volume to read as 80 through GameSound::kDefaultVolume. --volume on
    // its own never switches sound on, as the rows with 0 and with 20 then 60 show.
    const std::vector<Case> cases = {
        {{}, nullptr, false, 80},
        {{"--sound"}, nullptr, true, 80},
        {{"--volume", "0"}, nullptr, false, 0},
        {{"--sound", "--volume", "100"}, nullptr, true, 100},
        {{"--volume=35", "--sound"}, nullptr, true, 35},
        {{"--volume", "20", "--volume", "60"}, nullptr, false, 60},
        {{}, "1", true, 80},
        {{}, "on", true, 80},
        {{}, "0", false, 80},
        {{}, "off", false, 80},
        {{}, "", false, 80},
        // The environment can say off; the command line can still say on.
        {{"--sound"}, "0", true, 80},
    };
    for (const Case& c : cases) {
        // The trace names both the words and the SPINTUNNEL_SOUND value, which the word list alone
        // would not show.
        SCOPED_TRACE(::testing::PrintToString(c.words) +
                     " SPINTUNNEL_SOUND=" + (c.environment != nullptr ? c.environment : "(unset)"));
        // Unlike the parse helper, no closing null is pushed, so argc is simply argv.size().
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "spintunnel");
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        GameOptions options;
        std::string error;
        // takeSoundFrom runs before parse, so a --sound on the command line can override an
        // environment that says off. parse gets nullptr, so SPINTUNNEL_FPS stays unset here.
        ASSERT_TRUE(options.takeSoundFrom(c.environment, error)) << error;
        ASSERT_TRUE(options.parse(static_cast<int>(argv.size()), argv.data(), nullptr, error))
            << error;
        EXPECT_EQ(options.sound, c.sound);
        EXPECT_EQ(options.volume.value_or(GameSound::kDefaultVolume), c.volume);
    }

    // Volume takes plain digits from 0 to 100: a sign, a percent sign or an empty value is
    // refused. --sound, like --fullscreen, takes no value.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"--volume", "101"}, "--volume takes a level from 0 to 100, not '101'"},
        {{"--volume", "-1"}, "--volume takes a level from 0 to 100, not '-1'"},
        {{"--volume", "x"}, "--volume takes a level from 0 to 100, not 'x'"},
        {{"--volume", "50%"}, "--volume takes a level from 0 to 100, not '50%'"},
        {{"--volume="}, "--volume takes a level from 0 to 100, not ''"},
        {{"--volume"}, "--volume needs a value: a level from 0 to 100"},
        {{"--sound=yes"}, "--sound takes no value, not 'yes'"},
    };
    for (const auto& [words, message] : bad) {
        SCOPED_TRACE(::testing::PrintToString(words));
        const Parsed parsed = parse(words);
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, message);
    }
    // These options are used again by the capture-tool loop below, after takeSoundFrom refuses
    // here.
    GameOptions options;
    std::string error;
    EXPECT_FALSE(options.takeSoundFrom("yes", error));
    EXPECT_EQ(error, "SPINTUNNEL_SOUND takes 1 or 0 (on or off), not 'yes'");

    // --sound and --volume belong to the game's window as well: take() must leave them, with "50"
    // behind, for the capture tool to report.
    for (const char* word : {"--sound", "--volume"}) {
        SCOPED_TRACE(word);
        std::string program = "spintunnel-capture";
        std::string name = word;
        std::string value = "50";
        char* argv[] = {program.data(), name.data(), value.data(), nullptr};
        OptionReader reader(3, argv);
        ASSERT_TRUE(reader.next());
        EXPECT_FALSE(options.take(reader));
        EXPECT_FALSE(reader.failed()) << reader.error();
        EXPECT_EQ(reader.word(), word) << "the word is left for the caller";
    }
}

// Single-letter keys are searched with a trailing space, so a q, t or m inside another word does
// not count as a match.
TEST(GameOptions, HelpNamesEveryOptionAndControl) {
    const std::string help = GameOptions::helpText();
    for (const char* word :
         {"--fps N", "--vsync on|off", "--fullscreen", "--replay FILE", "--help", "SPINTUNNEL_FPS",
          "--sound", "SPINTUNNEL_SOUND", "--volume N", "-display", "-geometry", "space", "q ",
          "exit status 42", "t ", "m "}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

} // namespace
