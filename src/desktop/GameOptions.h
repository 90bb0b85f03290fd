#pragma once

#include <optional>
#include <string>

class OptionReader;

// What the player chose on the command line, or in SPINTUNNEL_FPS. With no choice at all the game
// runs as it always has: frames back to back, vertical sync as the driver has it.
struct GameOptions {
    enum class VerticalSync { AsDriverHasIt, On, Off };

    int framesPerSecond = 0; // 0: no pacing
    VerticalSync verticalSync = VerticalSync::AsDriverHasIt;
    bool help = false;
    bool fullScreen = false;
    std::string replayPath;    // empty: no replay
    bool sound = false;        // silent unless asked: the game has always been
    std::optional<int> volume; // 0 .. 100; unset: the sound's own level

    // True when the reader's word is --fps or --vsync, read with its value; a bad value is the
    // reader's fault, one line naming it. Every program with a window takes these two.
    bool take(OptionReader& reader);

    // SPINTUNNEL_FPS; null or empty means not set. The command line, read afterwards, wins.
    bool takeFramesPerSecondFrom(const char* environmentValue, std::string& error);

    // SPINTUNNEL_SOUND: 1 or on turns sound on, 0 or off leaves it off; null or empty means not
    // set. The command line, read afterwards, can still turn it on.
    bool takeSoundFrom(const char* environmentValue, std::string& error);

    // The game's whole command line: its own options, --help, --fullscreen, --replay, --sound and
    // --volume (which only the game itself takes), and GLUT's options, which are left for glutInit.
    // Anything else is an error.
    bool parse(int argc, char* const* argv, const char* framesPerSecondFromEnvironment,
               std::string& error);

    static const char* helpText();
};
