/*
 * Turns the game's environment variables and command line into GameOptions. parse reads
 * SPINTUNNEL_FPS first, then walks the words with an OptionReader. Each word is offered to take
 * (--fps, --vsync), then takeWindowOption (the options only the game's window has), then the GLUT
 * table, and anything still unclaimed is reported as unknown. The reader keeps the error, which
 * parse hands back as one line. Because the command line is read after the environment, a --fps
 * given there overwrites the environment's value.
 */
#include "desktop/GameOptions.h"

#include "desktop/FramePacer.h"
#include "shell/OptionReader.h"
#include "shell/PrintableExcerpt.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// A word that glutInit takes, and whether the word after it is that option's value, which the
// parser must pass over as well.
struct GlutOption {
    std::string_view name;
    bool takesValue;
};

// What glutInit takes off the command line itself; the game lets these through untouched.
constexpr std::array<GlutOption, 7> kGlutOptions = {{
    {"-display", true},
    {"-geometry", true},
    {"-direct", false},
    {"-indirect", false},
    {"-iconic", false},
    {"-gldebug", false},
    {"-sync", false},
}};

// An exact, case-sensitive match over the table; the pointer returned points into the static
// table, and null means the word is not GLUT's.
const GlutOption* findGlutOption(std::string_view word) {
    for (const GlutOption& option : kGlutOptions) {
        if (option.name == word) {
            return &option;
        }
    }
    return nullptr;
}

// Builds one line such as "--fps takes whole frames per second from 1 to 1000, not '...'". The
// bounds come from FramePacer, so the message and the check agree, and the quoted text goes
// through printableExcerpt first.
std::string badFramesPerSecond(std::string_view source, std::string_view text) {
    return std::string(source) + " takes whole frames per second from " +
           std::to_string(FramePacer::kMinFramesPerSecond) + " to " +
           std::to_string(FramePacer::kMaxFramesPerSecond) + ", not '" + printableExcerpt(text) +
           "'";
}

// Shared by the command line and SPINTUNNEL_FPS, so both accept the same range, the one
// FramePacer's constructor asks for.
std::optional<std::int32_t> framesPerSecondIn(std::string_view text) {
    return OptionReader::wholeNumber(text, FramePacer::kMinFramesPerSecond,
                                     FramePacer::kMaxFramesPerSecond);
}

// The options that only the game's own window takes; the capture tool has its own window, input and
// soundtrack.
bool takeWindowOption(OptionReader& reader, GameOptions& options) {
    constexpr std::string_view kLevel = "a level from 0 to 100";
    constexpr std::string_view kInputFile = "an input file";
    std::string_view value;
    if (reader.flag("--sound")) {
        options.sound = true;
    } else if (reader.flag("--fullscreen")) {
        options.fullScreen = true;
    } else if (reader.option("--volume", kLevel, value)) {
        // wholeNumber's empty result is stored as well, so a bad --volume leaves volume unset as
        // well as failing the reader.
        options.volume = OptionReader::wholeNumber(value, 0, 100);
        if (!options.volume) {
            reader.badValue("--volume", kLevel, value);
        }
    } else if (reader.option("--replay", kInputFile, value)) {
        // An empty path would mean no replay, so it is reported as a missing value rather than
        // quietly ignored.
        if (value.empty()) {
            reader.fail("--replay needs a value: " + std::string(kInputFile));
        }
        options.replayPath = value;
    } else {
        // Not a window option: parse goes on to the GLUT table. Returning true means the word was
        // taken, even with a bad value, so it is never also called unknown.
        return false;
    }
    return true;
}

} // namespace

bool GameOptions::take(OptionReader& reader) {
    std::string_view value;
    // When the reader has already failed on this word, its own error stands and no second message
    // is added; the word still counts as taken.
    if (reader.option("--fps", "frames per second, from 1 to 1000", value)) {
        if (reader.failed()) {
            return true;
        }
        const std::optional<std::int32_t> taken = framesPerSecondIn(value);
        if (taken) {
            framesPerSecond = *taken;
        } else {
            reader.fail(badFramesPerSecond("--fps", value));
        }
    } else if (reader.option("--vsync", "on or off", value)) {
        // Only the exact words on and off count. Anything else is a bad value, unless the reader
        // has already failed, and verticalSync keeps its earlier setting.
        if (value == "on" || value == "off") {
            verticalSync = value == "on" ? VerticalSync::On : VerticalSync::Off;
        } else if (!reader.failed()) {
            reader.badValue("--vsync", "on or off", value);
        }
    } else {
        return false;
    }
    return true;
}

bool GameOptions::takeFramesPerSecondFrom(const char* environmentValue, std::string& error) {
    // Null and empty both mean unset and leave framesPerSecond as it was (0 by default: no
    // pacing).
    if (environmentValue == nullptr || *environmentValue == '\0') {
        return true;
    }
    // A bad value fails here, before any command-line word is read, with the variable's name in
    // the message where --fps would stand.
    const std::optional<std::int32_t> taken = framesPerSecondIn(environmentValue);
    if (!taken) {
        error = badFramesPerSecond("SPINTUNNEL_FPS", environmentValue);
        return false;
    }
    framesPerSecond = *taken;
    return true;
}

bool GameOptions::takeSoundFrom(const char* environmentValue, std::string& error) {
    if (environmentValue == nullptr || *environmentValue == '\0') {
        return true;
    }
    const std::string_view value = environmentValue;
    // The comparison is exact, so a value such as ON or yes is an error rather than being ignored.
    if (value == "1" || value == "on") {
        sound = true;
    } else if (value == "0" || value == "off") {
        sound = false;
    } else {
        error = "SPINTUNNEL_SOUND takes 1 or 0 (on or off), not '" + printableExcerpt(value) + "'";
        return false;
    }
    return true;
}

bool GameOptions::parse(int argc, char* const* argv, const char* framesPerSecondFromEnvironment,
                        std::string& error) {
    // The environment goes first so that a later --fps assignment overrides it; a bad environment
    // value stops parsing before any word is read.
    if (!takeFramesPerSecondFrom(framesPerSecondFromEnvironment, error)) {
        return false;
    }
    OptionReader reader(argc, argv);
    while (reader.next()) {
        // --help only sets a flag and the loop keeps reading, so the other words are still
        // checked.
        if (reader.word() == "--help" || reader.word() == "-h") {
            help = true;
        } else if (take(reader) || takeWindowOption(reader, *this)) {
            continue;
        } else if (const GlutOption* glut = findGlutOption(reader.word())) {
            if (glut->takesValue) {
                reader.skipValue();
            }
        } else {
            reader.unknown("(spintunnel --help lists the options)");
        }
    }
    // error is set from the reader either way, and the result is true only when no word failed.
    error = reader.error();
    return !reader.failed();
}

// A string literal, so the pointer stays valid for the whole program.
const char* GameOptions::helpText() {
    return "usage: spintunnel [--fps N] [--vsync on|off] [--fullscreen] [--replay FILE]\n"
           "                  [--sound] [--volume N] [GLUT options]\n"
           "\n"
           "Spin the tunnel and shoot the orbs that stream towards you.\n"
           "\n"
           "options:\n"
           "  --fps N         take N steps a second, from 1 to 1000, whatever the machine draws;\n"
           "                  also SPINTUNNEL_FPS=N. Without it the game takes one step per drawn\n"
           "                  frame, so its speed follows the frame rate\n"
           "  --vsync on|off  ask the driver to wait, or not, for the display's refresh at each\n"
           "                  swap (without it the driver decides)\n"
           "  --fullscreen    take the whole screen\n"
           "  --replay FILE   play the inputs recorded in FILE at the frames they came before;\n"
           "                  the player can join in and takes over after the last one\n"
           "  --sound         play the game's sound (also SPINTUNNEL_SOUND=1); without it the\n"
           "                  game is silent. With no sound device it says so and plays silent\n"
           "  --volume N      the sound's level, from 0 to 100 (80 unless given)\n"
           "  --help          show this and exit\n"
           "  GLUT's own options work too: -display NAME, -geometry WxH+X+Y, -iconic, -direct,\n"
           "  -indirect, -gldebug, -sync\n"
           "\n"
           "controls:\n"
           "  left arrow, z        spin the world counter-clockwise, 7 degrees a frame\n"
           "  right arrow, x       spin the world clockwise\n"
           "  down arrow, c        stop spinning\n"
           "  mouse left, right    turn the world directly, 1 degree per pixel\n"
           "  space, left button   fire\n"
           "  t                    texturing on or off\n"
           "  m                    sound off or on again (with --sound)\n"
           "  q                    quit (exit status 42)\n"
           "\n"
           "SPINTUNNEL_RECORD=FILE records every input to FILE for replay.\n";
}
