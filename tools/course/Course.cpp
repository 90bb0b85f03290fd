// spintunnel-course: plays a recording with no window at all, as fast as the game's own arithmetic
// goes, and writes its course frame by frame (a digest of the whole game state after each frame)
// and the sounds it asked for. Every step goes through the same step and input road as in every
// other door; only the drawing goes nowhere.

#include "MathsTable.h"
#include "SoundEventFile.h"
#include "WholeFile.h"

#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/GameWatcher.h"
#include "shell/InputScript.h"
#include "shell/OptionReader.h"
#include "shell/StateDigest.h"
#include "sound/SoundWatcher.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kUsage =
    "usage: spintunnel-course --frames N [--input FILE] [--digests PATH] [--digest-every K]\n"
    "                         [--sound-events PATH]\n"
    "       spintunnel-course --maths game|library\n"
    "\n"
    "Plays the game for exactly N frames with no window, no display and no GL, feeding it the\n"
    "input recorded in FILE at the frames it came before, and writes what the game did.\n"
    "\n"
    "options:\n"
    "  --frames N           play exactly N frames (required); a recording's quit key ends the\n"
    "                       game earlier, with status 42\n"
    "  --input FILE         the recording to play\n"
    "  --digests PATH       one FRAME DIGEST line per frame: a 64-bit digest, in hex, of the\n"
    "                       whole game state after that frame\n"
    "  --digest-every K     digest only every Kth frame and the last one played (default 1);\n"
    "                       the digest costs as much as the frame itself\n"
    "  --sound-events PATH  one FRAME EFFECT PAN GAIN line for each sound the game asked for,\n"
    "                       as spintunnel-capture writes them\n"
    "  --maths WHOSE        print every sine, cosine and arc tangent the game can ask for,\n"
    "                       FUNCTION ARGUMENT RESULT in hex bits, as the game computes them\n"
    "                       (game) or as this build's maths library would (library), and exit\n"
    "  --help               show this and exit\n";

// frames stays 0 when it is not given; parseOptions then asks for it unless --help or --maths is
// set.
struct Options {
    std::int32_t frames = 0;
    std::string inputPath;
    std::string digestsPath;
    std::int32_t digestEvery = 1;
    std::string soundEventsPath;
    bool help = false;
    std::optional<MathsTable::Whose> maths;
};

void fail(const std::string& message) {
    std::fprintf(stderr, "spintunnel-course: %s\n", message.c_str());
}

// Reads each argument through OptionReader, which records bad values and unknown options as it
// goes; the reader's error is taken at the end, and the result is true only when no error is left.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    OptionReader reader(argc, argv);
    while (reader.next()) {
        std::string_view value;
        if (reader.flag("--help")) {
            options.help = true;
        } else if (reader.option("--maths", "game or library", value)) {
            if (value == "game" || value == "library") {
                options.maths =
                    value == "game" ? MathsTable::Whose::Game : MathsTable::Whose::Library;
            } else {
                reader.badValue("--maths", "game or library", value);
            }
        } else if (reader.option("--frames", "a whole number from 1 up", value)) {
            const std::optional<std::int32_t> frames =
                OptionReader::wholeNumber(value, 1, std::numeric_limits<std::int32_t>::max());
            if (!frames) {
                reader.badValue("--frames", "a whole number from 1 up", value);
            }
            // After a bad value frames stays 0, but the reader has already failed, so its own
            // message stands instead of the required-option message below.
            options.frames = frames.value_or(0);
        } else if (reader.option("--input", "an input file", value)) {
            options.inputPath = value;
        } else if (reader.option("--digests", "a file", value)) {
            options.digestsPath = value;
        } else if (reader.option("--digest-every", "a whole number from 1 up", value)) {
            const std::optional<std::int32_t> every =
                OptionReader::wholeNumber(value, 1, std::numeric_limits<std::int32_t>::max());
            if (!every) {
                reader.badValue("--digest-every", "a whole number from 1 up", value);
            }
            // A bad value falls back to 1; the reader's failure still stops the run.
            options.digestEvery = every.value_or(1);
        } else if (reader.option("--sound-events", "a file", value)) {
            options.soundEventsPath = value;
        } else {
            reader.unknown("(spintunnel-course --help lists the options)");
        }
    }
    error = reader.error();
    // Neither --help nor --maths plays a game, so neither needs --frames.
    if (!reader.failed() && !options.help && !options.maths && options.frames < 1) {
        error = "--frames is required (spintunnel-course --help lists the options)";
    }
    return error.empty();
}

// Lists what the sound would have played, step by step, without any sound output.
class SoundLog : public GameWatcher {
public:
    // The SoundWatcher is built over the game's scene, shots and spawner, and reads them after
    // each step.
    explicit SoundLog(const Game& game) : watcher_(game.scene(), game.shots(), game.spawner()) {}

    void heard(const InputEvent& /*event*/) override {}
    // The audible flag is ignored, so events are recorded for every step, appended in step order.
    void stepped(bool /*audible*/) override {
        const std::vector<SoundEvent> step = watcher_.afterStep();
        events_.insert(events_.end(), step.begin(), step.end());
    }
    const std::vector<SoundEvent>& events() const { return events_; }

private:
    SoundWatcher watcher_;
    std::vector<SoundEvent> events_;
};

struct FrameDigest {
    std::int32_t frame;
    std::uint64_t digest;
};

// Each line is the frame in decimal and the digest as 16 zero-padded hex digits: frame 7 with
// digest 0xabc gives "7 0000000000000abc". A negative fprintf result stops the write as a failure.
bool writeDigests(const std::vector<FrameDigest>& digests, const std::string& path,
                  std::string& error) {
    return writeWholeFile(
        path,
        [&](std::FILE* file) {
            for (const FrameDigest& line : digests) {
                if (std::fprintf(file, "%" PRId32 " %016" PRIx64 "\n", line.frame, line.digest) <
                    0) {
                    return false;
                }
            }
            return true;
        },
        error);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        fail(error);
        return Game::kUsageStatus;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.maths) {
        if (!MathsTable::write(*options.maths, stdout)) {
            fail("cannot write the maths table to standard output");
            return 1;
        }
        return 0;
    }
    // Without --input the script stays as constructed and is still handed to setReplay below.
    InputScript script;
    if (!options.inputPath.empty() && !script.load(options.inputPath, error)) {
        fail(error);
        return Game::kUsageStatus;
    }

    Game game;
    GameStep step(game);
    step.setReplay(&script);
    // Leaving the course only prints a message; the run carries on.
    step.setLeftCourse([](std::int32_t frame) { fail(GameStep::leftCourseMessage(frame)); });
    std::optional<SoundLog> sound;
    if (!options.soundEventsPath.empty()) {
        // The watcher is installed only when sound events are asked for; emplace returns the
        // stored SoundLog, and its address holds because sound lives until main returns.
        step.setWatcher(&sound.emplace(game));
    }
    std::vector<FrameDigest> digests;
    const bool digesting = !options.digestsPath.empty();
    if (digesting) {
        // One digest per Kth frame plus the extra last one: 100 frames every 30 reserves 100 / 30
        // + 1 = 4.
        digests.reserve(static_cast<std::size_t>(options.frames / options.digestEvery + 1));
    }

    bool quit = false;
    std::int32_t played = 0;
    // Frames count from 1. When run returns false the game has quit, and that frame is not counted
    // as played.
    for (std::int32_t frame = 1; frame <= options.frames; ++frame) {
        if (!step.run()) {
            quit = true;
            break;
        }
        played = frame;
        // With K = 30, frames 30, 60, 90 and so on are digested.
        if (digesting && frame % options.digestEvery == 0) {
            digests.push_back({frame, StateDigest::of(game)});
        }
    }
    // The last frame always: a game that ends between two digests still says where it ended.
    if (digesting && played > 0 && played % options.digestEvery != 0) {
        // 100 frames every 30 digests 30, 60, 90 and then 100; a game that stops at 90 gets no
        // duplicate. If it quits in its first frame, played stays 0 and nothing is added.
        digests.push_back({played, StateDigest::of(game)});
    }

    // The files are written only after the whole run, digests before sound events; the first
    // failure returns 1 and the other file is not written.
    if (digesting && !writeDigests(digests, options.digestsPath, error)) {
        fail(error);
        return 1;
    }
    if (sound && !writeSoundEvents(sound->events(), options.soundEventsPath, error)) {
        fail(error);
        return 1;
    }
    return quit ? Game::kQuitStatus : 0;
}
