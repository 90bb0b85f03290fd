/*
 * Reads the command line and the frame-rate value from the environment into GameOptions' fields.
 * Each word is offered in turn to take (--fps, --vsync), then to takeWindowOption (--sound,
 * --volume, --fullscreen, --replay), then checked against GLUT's own options; anything left is an
 * error. Every taker answers Taken, with i left on the last word it used, or NotOurs, touching
 * nothing. It can also answer Bad with error set, which ends parsing at once.
 */
#include "shell/GameOptions.h"

#include "shell/FramePacer.h"
#include "shell/PrintableExcerpt.h"

#include <array>
#include <charconv>
#include <string_view>

namespace {

// takesValue marks an option whose next word is its value and is skipped along with it.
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

// Only whole words match: "-display=X" is not found and ends up as an unknown option.
const GlutOption* findGlutOption(std::string_view word) {
    for (const GlutOption& option : kGlutOptions) {
        if (option.name == word) {
            return &option;
        }
    }
    return nullptr;
}

bool readFramesPerSecond(std::string_view text, int& framesPerSecond) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign, and rest != end refuses trailing text, so
    // "60" passes while " 60", "+60" and "60fps" fail; a number too big for int fails as out of
    // range. framesPerSecond changes only on success.
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || value < FramePacer::kMinFramesPerSecond ||
        value > FramePacer::kMaxFramesPerSecond) {
        return false;
    }
    framesPerSecond = value;
    return true;
}

std::string badFramesPerSecond(std::string_view source, std::string_view text) {
    // source names where the text came from, an option or the environment variable, so one message
    // serves both.
    return std::string(source) + " takes whole frames per second from " +
           std::to_string(FramePacer::kMinFramesPerSecond) + " to " +
           std::to_string(FramePacer::kMaxFramesPerSecond) + ", not '" + printableExcerpt(text) +
           "'";
}

// "--NAME" alone sets flag; "--NAME=..." is refused, as the option takes no value.
GameOptions::Taken takeFlag(std::string_view word, std::string_view name, bool& flag,
                            std::string& error) {
    // Only the exact word sets the flag; "--sound=1" is refused, while "--soundx" is NotOurs
    // because no '=' follows the name.
    if (word == name) {
        flag = true;
        return GameOptions::Taken::Taken;
    }
    if (word.starts_with(name) && word.substr(name.size()).starts_with('=')) {
        error = std::string(name) + " takes no value, not '" +
                printableExcerpt(word.substr(name.size() + 1)) + "'";
        return GameOptions::Taken::Bad;
    }
    return GameOptions::Taken::NotOurs;
}

// "--NAME VALUE" or "--NAME=VALUE": the value, with i moved onto the last word used. A missing
// value is refused, naming what it should be.
GameOptions::Taken takeValue(int argc, char* const* argv, int& i, std::string_view name,
                             std::string_view what, std::string_view& value, std::string& error) {
    const std::string_view word = argv[i];
    // In the separate form the next word is taken whatever it is, even one starting with --;
    // "--volume=" yields an empty value that the caller must refuse.
    if (word == name) {
        if (i + 1 >= argc) {
            error = std::string(name) + " needs a value: " + std::string(what);
            return GameOptions::Taken::Bad;
        }
        value = argv[++i];
    } else if (word.starts_with(name) && word.substr(name.size()).starts_with('=')) {
        value = word.substr(name.size() + 1);
    } else {
        return GameOptions::Taken::NotOurs;
    }
    return GameOptions::Taken::Taken;
}

GameOptions::Taken takeSoundOption(int argc, char* const* argv, int& i, GameOptions& options,
                                   std::string& error) {
    constexpr std::string_view kLevel = "a level from 0 to 100";
    // A flag answer, Taken or Bad, ends here; only NotOurs goes on to --volume.
    if (const auto taken = takeFlag(argv[i], "--sound", options.sound, error);
        taken != GameOptions::Taken::NotOurs) {
        return taken;
    }
    std::string_view text;
    // Anything but Taken is passed up unchanged: NotOurs lets the next taker try, and Bad carries
    // takeValue's message.
    if (const auto taken = takeValue(argc, argv, i, "--volume", kLevel, text, error);
        taken != GameOptions::Taken::Taken) {
        return taken;
    }
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, failure] = std::from_chars(text.data(), end, value);
    // Both ends are in: "0" and "100" pass, while "101", "-1" and the empty value from "--volume="
    // fail.
    if (failure != std::errc() || rest != end || value < 0 || value > 100) {
        error = "--volume takes " + std::string(kLevel) + ", not '" + printableExcerpt(text) + "'";
        return GameOptions::Taken::Bad;
    }
    options.volume = value;
    return GameOptions::Taken::Taken;
}

// The options that only the game's own window takes; the capture tool has its own window, input and
// soundtrack.
GameOptions::Taken takeWindowOption(int argc, char* const* argv, int& i, GameOptions& options,
                                    std::string& error) {
    // The first answer other than NotOurs wins, so a bad --volume stops parsing rather than
    // falling through to the unknown-option error.
    if (const auto taken = takeSoundOption(argc, argv, i, options, error);
        taken != GameOptions::Taken::NotOurs) {
        return taken;
    }
    if (const auto taken = takeFlag(argv[i], "--fullscreen", options.fullScreen, error);
        taken != GameOptions::Taken::NotOurs) {
        return taken;
    }
    constexpr std::string_view kInputFile = "an input file";
    std::string_view path;
    if (const auto taken = takeValue(argc, argv, i, "--replay", kInputFile, path, error);
        taken != GameOptions::Taken::Taken) {
        return taken;
    }
    // "--replay=" leaves an empty path, which is refused with the same message as a missing one.
    if (path.empty()) {
        error = "--replay needs a value: " + std::string(kInputFile);
        return GameOptions::Taken::Bad;
    }
    options.replayPath = path;
    return GameOptions::Taken::Taken;
}

} // namespace

GameOptions::Taken GameOptions::take(int argc, char* const* argv, int& i, std::string& error) {
    std::string_view word = argv[i];
    std::string_view name = word;
    std::string_view value;
    bool hasValue = false;
    // Splits at the first '=', and only in words starting with "--": "--fps=60" gives name "--fps"
    // and value "60", and "--vsync=on=x" gives the value "on=x", which is then refused.
    if (const std::size_t equals = word.find('='); word.starts_with("--") && equals != word.npos) {
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
        hasValue = true;
    }
    if (name != "--fps" && name != "--vsync") {
        return Taken::NotOurs;
    }
    if (!hasValue) {
        if (i + 1 >= argc) {
            error = name == "--fps" ? "--fps needs a value: frames per second, from 1 to 1000"
                                    : "--vsync needs a value: on or off";
            return Taken::Bad;
        }
        // The separate form moves i onto the value, so parse's loop resumes after it.
        value = argv[++i];
    }
    if (name == "--fps") {
        if (!readFramesPerSecond(value, framesPerSecond)) {
            error = badFramesPerSecond("--fps", value);
            return Taken::Bad;
        }
    } else if (value == "on" || value == "off") {
        verticalSync = value == "on" ? VerticalSync::On : VerticalSync::Off;
    } else {
        error = "--vsync takes on or off, not '" + printableExcerpt(value) + "'";
        return Taken::Bad;
    }
    return Taken::Taken;
}

bool GameOptions::takeFramesPerSecondFrom(const char* environmentValue, std::string& error) {
    // An unset or empty variable keeps the current value and is not an error.
    if (environmentValue == nullptr || *environmentValue == '\0') {
        return true;
    }
    if (!readFramesPerSecond(environmentValue, framesPerSecond)) {
        error = badFramesPerSecond("SPINTUNNEL_FPS", environmentValue);
        return false;
    }
    return true;
}

bool GameOptions::takeSoundFrom(const char* environmentValue, std::string& error) {
    if (environmentValue == nullptr || *environmentValue == '\0') {
        return true;
    }
    const std::string_view value = environmentValue;
    // Empty means unset, as for the frame rate; any word but these four is refused and leaves
    // sound as it was.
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
    // A bad variable fails the whole parse before any word is read.
    if (!takeFramesPerSecondFrom(framesPerSecondFromEnvironment, error)) {
        return false;
    }
    // Starts at 1 to pass over the program's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h") {
            // Parsing goes on after --help, so a later bad option still fails.
            help = true;
            continue;
        }
        Taken taken = take(argc, argv, i, error);
        if (taken == Taken::NotOurs) {
            // Consulted only when take answered NotOurs, in which case take has not moved i.
            taken = takeWindowOption(argc, argv, i, *this, error);
        }
        switch (taken) {
        case Taken::Taken:
            continue;
        case Taken::Bad:
            return false;
        case Taken::NotOurs:
            break;
        }
        if (const GlutOption* glut = findGlutOption(word)) {
            // A GLUT option's value word is skipped unread; "-geometry" as the last word is an
            // error.
            if (glut->takesValue && ++i >= argc) {
                error = printableExcerpt(word) + " needs a value";
                return false;
            }
            continue;
        }
        error =
            "unknown option '" + printableExcerpt(word) + "' (spintunnel --help lists the options)";
        return false;
    }
    // On failure, fields set by earlier words stay set.
    return true;
}

// A string literal, so the pointer stays valid for the whole run.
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
