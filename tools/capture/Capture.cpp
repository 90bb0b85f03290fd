// spintunnel-capture: runs the real game in a real window for an exact number of frames, feeds it
// scripted input at exact frames, and writes chosen frames as PNG pictures and the game's sound as
// a WAV soundtrack. Everything the game does goes through its own start-up, handlers and frame
// routine.

#include "FrameStats.h"
#include "PaceStats.h"
#include "PngWriter.h"
#include "SoundEventFile.h"
#include "Soundtrack.h"
#include "WavWriter.h"
#include "WholeFile.h"

#include "desktop/DesktopShell.h"
#include "desktop/FramePacer.h"
#include "desktop/GameOptions.h"
#include "desktop/GlutCallbacks.h"
#include "render/RenderState.h"
#include "scene/GameState.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputRecorder.h"
#include "shell/InputScript.h"
#include "shell/OptionReader.h"
#include "sound/GameSound.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#if SPINTUNNEL_CALLGRIND
#include <valgrind/callgrind.h>
#else
// valgrind's header is not among the player's packages; without it --profile-frames is refused.
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGlErrorStatus = 3;
// --strict: the replay missed one of its checkpoints.
constexpr int kLeftCourseStatus = 3;
constexpr auto kWindowWait = std::chrono::seconds(10);

struct Options {
    std::int32_t frames = 0;
    std::string inputPath;
    std::map<std::int32_t, std::string> shots; // frame -> PNG path
    bool stats = false;
    std::int32_t statsFrom = 1; // earlier frames are warm-up, left out of the statistics
    std::string frameTimesPath; // every timed frame's time, one line each
    bool checkGlErrors = false;
    std::int32_t profileFirst = 0; // frames counted by callgrind, each dumped on its own
    std::int32_t profileLast = -1;
    GameOptions game;            // --fps and --vsync, as the game itself takes them
    bool printState = false;     // the game's frame count and spin angle after the last frame
    std::string audioPath;       // the soundtrack of the frames drawn, as a WAV file
    std::string soundEventsPath; // every effect the game asked for, one line each
    std::string recordPath;      // the input played, with the checkpoints of this run
    bool strict = false;         // a missed checkpoint ends the run
    bool help = false;
};

const char* const kUsage =
    "usage: spintunnel-capture --frames N [options]\n"
    "\n"
    "Runs the real game in a real window for exactly N frames, feeds it recorded input at exact\n"
    "frames, and writes chosen frames, the soundtrack and measurements.\n"
    "\n"
    "options:\n"
    "  --frames N                 draw exactly N frames (required); a recording's quit key ends\n"
    "                             the run earlier, with status 42\n"
    "  --input FILE               play the input recorded in FILE at the frames it came before\n"
    "  --shot FRAME:PATH.png      write that frame as a PNG picture; repeat for more\n"
    "  --stats                    print frame times and frames per second\n"
    "  --stats-from FRAME         leave the frames before FRAME out of the statistics\n"
    "  --frame-times PATH         write each timed frame's time, one FRAME MS line each\n"
    "  --check-gl-errors          check GL's error flag after every frame; any error: status 3\n"
    "  --profile-frames F:L       count frames F to L under callgrind, each dumped on its own\n"
    "  --fps N, --vsync on|off    pace the frames and ask for vertical sync, as the game does\n"
    "  --state                    print the frame count and spin angle after the last frame\n"
    "  --audio PATH.wav           write the game's sound, 800 samples a frame, as a WAV file\n"
    "  --sound-events PATH        write every sound the game asked for, one line each\n"
    "  --record PATH              write the input played, with this run's checkpoints, as a\n"
    "                             recording\n"
    "  --strict                   a replay that misses one of its recording's checkpoints ends\n"
    "                             there, with status 3 (without it, the run is told and goes on)\n"
    "  --help                     show this and exit\n";

void fail(const std::string& message) {
    std::fprintf(stderr, "spintunnel-capture: %s\n", message.c_str());
}

constexpr std::string_view kFrameNumber = "a frame number from 1 up";

std::optional<std::int32_t> frameIn(std::string_view text) {
    return OptionReader::wholeNumber(text, 1, std::numeric_limits<std::int32_t>::max());
}

// "FRAME:REST": the frame, with REST in rest; nothing unless the frame is one and REST is not
// empty.
std::optional<std::int32_t> framePrefix(std::string_view text, std::string_view& rest) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) {
        return std::nullopt;
    }
    rest = text.substr(colon + 1);
    return frameIn(text.substr(0, colon));
}

void takeOption(OptionReader& reader, Options& options) {
    std::string_view value;
    if (reader.flag("--help")) {
        options.help = true;
    } else if (options.game.take(reader)) {
        return;
    } else if (reader.option("--frames", "a whole number from 1 up", value)) {
        const std::optional<std::int32_t> frames = frameIn(value);
        if (!frames) {
            reader.badValue("--frames", "a whole number from 1 up", value);
        }
        options.frames = frames.value_or(0);
    } else if (reader.option("--input", "an input file", value)) {
        options.inputPath = value;
    } else if (reader.option("--shot", "FRAME:PATH.png", value)) {
        std::string_view path;
        const std::optional<std::int32_t> frame = framePrefix(value, path);
        if (!frame) {
            reader.badValue("--shot", "FRAME:PATH.png", value);
            return;
        }
        options.shots[*frame] = std::string(path);
    } else if (reader.flag("--stats")) {
        options.stats = true;
    } else if (reader.option("--stats-from", kFrameNumber, value)) {
        options.stats = true;
        const std::optional<std::int32_t> frame = frameIn(value);
        if (!frame) {
            reader.badValue("--stats-from", kFrameNumber, value);
        }
        options.statsFrom = frame.value_or(1);
    } else if (reader.option("--frame-times", "a file", value)) {
        options.frameTimesPath = value;
    } else if (reader.option("--profile-frames", "FIRST:LAST", value)) {
        if (!SPINTUNNEL_CALLGRIND) {
            reader.fail("--profile-frames needs a build with valgrind's callgrind.h "
                        "(make bench, or cmake -DSPINTUNNEL_CALLGRIND=ON)");
            return;
        }
        std::string_view last;
        const std::optional<std::int32_t> first = framePrefix(value, last);
        const std::optional<std::int32_t> lastFrame = frameIn(last);
        if (!first || !lastFrame || *lastFrame < *first) {
            reader.badValue("--profile-frames", "FIRST:LAST", value);
            return;
        }
        options.profileFirst = *first;
        options.profileLast = *lastFrame;
    } else if (reader.flag("--check-gl-errors")) {
        options.checkGlErrors = true;
    } else if (reader.flag("--state")) {
        options.printState = true;
    } else if (reader.option("--audio", "a WAV file", value)) {
        options.audioPath = value;
    } else if (reader.option("--sound-events", "a file", value)) {
        options.soundEventsPath = value;
    } else if (reader.option("--record", "a file", value)) {
        options.recordPath = value;
    } else if (reader.flag("--strict")) {
        options.strict = true;
    } else {
        reader.unknown("(spintunnel-capture --help lists the options)");
    }
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    OptionReader reader(argc, argv);
    while (reader.next()) {
        takeOption(reader, options);
    }
    if (reader.failed()) {
        error = reader.error();
        return false;
    }
    if (options.help) {
        return true;
    }
    if (options.frames < 1) {
        error = "--frames is required (spintunnel-capture --help lists the options)";
        return false;
    }
    for (const auto& [frame, path] : options.shots) {
        if (frame > options.frames) {
            error = "--shot frame " + std::to_string(frame) + " is past the last frame";
            return false;
        }
    }
    return true;
}

// Refuses up front an output that could never be written, so a long run does not fail at its end.
bool checkWritable(const std::string& path, std::string& error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::access(folder.c_str(), W_OK) != 0) {
        error = "cannot write " + path + ": folder missing or not writable";
        return false;
    }
    // A folder passes the access checks but can never be replaced by a picture.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = "cannot write " + path + ": Is a directory";
        return false;
    }
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
        error = "cannot write " + path + ": not writable";
        return false;
    }
    return true;
}

bool windowReady = false;
void onCaptureDisplay() {} // frames are drawn by the capture loop, never by redisplay requests
void onCaptureReshape(int width, int height) {
    Game::reshape(width, height);
    windowReady = true;
}

// The first reshape tells us the window is up and the projection set, as in the live game.
void waitForWindow() {
    const auto deadline = std::chrono::steady_clock::now() + kWindowWait;
    while (!windowReady && std::chrono::steady_clock::now() < deadline) {
        glutMainLoopEvent();
    }
    if (!windowReady) {
        Game::reshape(Game::kWindowWidth, Game::kWindowHeight);
    }
}

// Drains GL's error flags after a frame, naming the first few so a long run stays readable.
long countGlErrors(std::int32_t frame, long earlierErrors) {
    constexpr long kErrorsShown = 10;
    long errors = 0;
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError()) {
        if (earlierErrors + errors < kErrorsShown) {
            std::fprintf(stderr, "spintunnel-capture: frame %d: GL error 0x%04x\n", frame, code);
        }
        ++errors;
    }
    return errors;
}

RgbImage readFrame() {
    RgbImage image;
    image.width = glutGet(GLUT_WINDOW_WIDTH);
    image.height = glutGet(GLUT_WINDOW_HEIGHT);
    const auto pixelCount = static_cast<std::size_t>(image.width) * image.height;
    // RGBA rows are always 4-byte aligned, so the default pack alignment can stay untouched.
    std::vector<std::uint8_t> rgba(pixelCount * 4);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    image.pixels.resize(pixelCount * 3);
    for (int row = 0; row < image.height; ++row) {
        // GL's first row is the bottom one; PNG's is the top.
        const std::uint8_t* from = rgba.data() + static_cast<std::size_t>(row) * image.width * 4;
        std::uint8_t* to = image.pixels.data() +
                           static_cast<std::size_t>(image.height - 1 - row) * image.width * 3;
        for (int column = 0; column < image.width; ++column) {
            std::copy_n(from + column * 4, 3, to + column * 3);
        }
    }
    return image;
}

void printStats(const std::vector<double>& milliseconds, const std::vector<double>& startMs) {
    const FrameStats stats = FrameStats::of(milliseconds);
    std::printf("frames %zu\nmedian_ms %.3f\np99_ms %.3f\nfps %.1f\np99_local_ratio %.3f\n",
                stats.frames, stats.medianMs, stats.p99Ms, stats.framesPerSecond,
                stats.p99LocalRatio);
    const PaceStats pace = PaceStats::of(startMs);
    std::printf("achieved_fps %.2f\ninterval_median_ms %.3f\ninterval_p99_ms %.3f\n"
                "interval_max_ms %.3f\n",
                pace.achievedFramesPerSecond, pace.medianIntervalMs, pace.p99IntervalMs,
                pace.longestIntervalMs);
}

// With pacing: how often the schedule had to start again, how many frames' own work was longer
// than a whole interval, which no pacing can make up for, and the pace over the frames the machine
// did not stall.
void printPacing(std::uint64_t overruns, const std::vector<double>& milliseconds,
                 const std::vector<double>& startMs, const std::vector<double>& lateMs,
                 const std::vector<bool>& restarted, int framesPerSecond) {
    const double intervalMs = 1000.0 / framesPerSecond;
    const auto longer = std::count_if(milliseconds.begin(), milliseconds.end(),
                                      [&](double ms) { return ms > intervalMs; });
    std::printf("paced_fps %d\npacer_overruns %llu\nframes_longer_than_interval %lld\n",
                framesPerSecond, static_cast<unsigned long long>(overruns),
                static_cast<long long>(longer));
    // Late by more than a tenth of an interval: more than any sleep on an idle machine wakes late.
    const UnstalledPace pace = UnstalledPace::of(startMs, lateMs, restarted, intervalMs / 10);
    std::printf("stalls %zu\nstalled_ms %.3f\nunstalled_ms %.3f\nunstalled_fps %.2f\n"
                "unstalled_interval_p99_ms %.3f\n",
                pace.stalls, pace.stalledMs, pace.countedMs, pace.framesPerSecond,
                pace.p99IntervalMs);
}

// "FRAME MS" lines, so a run's pace can be studied frame by frame and runs compared.
bool writeFrameTimes(const std::vector<double>& milliseconds, std::int32_t firstFrame,
                     const std::string& path, std::string& error) {
    return writeWholeFile(
        path,
        [&](std::FILE* file) {
            for (std::size_t i = 0; i < milliseconds.size(); ++i) {
                if (std::fprintf(file, "%lld %.4f\n",
                                 static_cast<long long>(firstFrame) + static_cast<long long>(i),
                                 milliseconds[i]) < 0) {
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
    InputScript script;
    if (!options.inputPath.empty() && !script.load(options.inputPath, error)) {
        fail(error);
        return Game::kUsageStatus;
    }
    for (const auto& [frame, path] : options.shots) {
        if (!checkWritable(path, error)) {
            fail(error);
            return Game::kUsageStatus;
        }
    }
    for (const std::string* path :
         {&options.frameTimesPath, &options.audioPath, &options.soundEventsPath}) {
        if (!path->empty() && !checkWritable(*path, error)) {
            fail(error);
            return Game::kUsageStatus;
        }
    }

    // Opened before the window, so a recording that cannot be written costs no window; its
    // header is then all it holds.
    InputRecorder recorder;
    if (!options.recordPath.empty() && !recorder.open(options.recordPath, error)) {
        fail(error);
        return Game::kUsageStatus;
    }

    static Game game;
    GameStep step(game);
    step.setReplay(&script);
    step.setRecorder(&recorder);
    step.setLeftCourse([](std::int32_t frame) { fail(GameStep::leftCourseMessage(frame)); });
    int glutArgc = 1;
    char title[] = "spintunnel";
    char* glutArgv[] = {title, nullptr};
    openWindow(&glutArgc, glutArgv);
    initRenderState();
    applyVerticalSync(options.game.verticalSync);
    glutDisplayFunc(onCaptureDisplay);
    glutReshapeFunc(onCaptureReshape);

    waitForWindow();

    // The sound hears every step after it is drawn; the soundtrack then mixes exactly one step's
    // samples, so it follows the frame count and never the clock.
    std::unique_ptr<Soundtrack> soundtrack;
    if (!options.audioPath.empty()) {
        soundtrack = Soundtrack::open(error);
        if (!soundtrack) {
            fail(error);
            return 1;
        }
    }
    std::optional<GameSound> sound;
    std::vector<SoundEvent> soundEvents;
    if (soundtrack || !options.soundEventsPath.empty()) {
        sound.emplace(game.scene(), game.shots(), game.spawner(),
                      soundtrack ? soundtrack->takePlayer() : nullptr);
        step.setWatcher(&*sound);
    }

    FramePacer::SteadyClock clock;
    std::optional<FramePacer> pacer;
    if (options.game.framesPerSecond > 0) {
        pacer.emplace(options.game.framesPerSecond, clock);
    }

    std::vector<double> frameMilliseconds;
    std::vector<double> startMilliseconds;
    std::vector<double> lateMilliseconds; // how long after it was due each frame started
    std::vector<bool> restartedSchedule;  // whether the frame was late and started it again
    frameMilliseconds.reserve(static_cast<std::size_t>(options.frames));
    startMilliseconds.reserve(static_cast<std::size_t>(options.frames));
    long glErrors = 0;
    std::uint64_t overrunsBeforeStats = 0;
    bool quit = false;
    bool leftCourse = false;
    for (std::int32_t frame = 1; frame <= options.frames; ++frame) {
        double lateMs = 0;
        bool restarted = false;
        if (pacer) {
            if (frame == options.statsFrom) {
                overrunsBeforeStats = pacer->overruns();
            }
            const std::uint64_t overrunsBefore = pacer->overruns();
            pacer->waitForFrame();
            lateMs = std::chrono::duration<double, std::milli>(clock.now() - pacer->lastDeadline())
                         .count();
            restarted = pacer->overruns() != overrunsBefore;
        }
        const bool profiled = frame >= options.profileFirst && frame <= options.profileLast;
        if (profiled) {
            // Outside callgrind these are a few no-op instructions.
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
        }
        // Timed: the game's step (its inputs, its frame, what the sound heard of it) and the swap,
        // not the read-back and PNG writing of a shot.
        const auto start = std::chrono::steady_clock::now();
        if (!step.run()) {
            // The recording's quit key: no frame after it, as in the game's own window.
            quit = true;
            break;
        }
        auto drawn = std::chrono::steady_clock::now() - start;
        const auto shot = options.shots.find(frame);
        if (shot != options.shots.end() && !writePng(readFrame(), shot->second, error)) {
            fail(error);
            return 1;
        }
        const auto swapStart = std::chrono::steady_clock::now();
        glutSwapBuffers();
        drawn += std::chrono::steady_clock::now() - swapStart;
        // Not timed, like the read-back of a shot, but profiled: it is part of a frame's work.
        if (sound) {
            const std::vector<SoundEvent>& heard = sound->stepEvents();
            soundEvents.insert(soundEvents.end(), heard.begin(), heard.end());
            if (soundtrack) {
                soundtrack->renderStep();
            }
        }
        if (profiled) {
            CALLGRIND_DUMP_STATS_AT(("frame " + std::to_string(frame)).c_str());
            CALLGRIND_STOP_INSTRUMENTATION;
        }
        if (frame >= options.statsFrom) {
            frameMilliseconds.push_back(std::chrono::duration<double, std::milli>(drawn).count());
            startMilliseconds.push_back(
                std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
            lateMilliseconds.push_back(lateMs);
            restartedSchedule.push_back(restarted);
        }
        if (options.checkGlErrors) {
            glErrors += countGlErrors(frame, glErrors);
        }
        glutMainLoopEvent(); // keep the window's event queue drained
        if (options.strict && step.leftCourseAt() != 0) {
            // As at the quit key: the files asked for are written for the frames drawn.
            leftCourse = true;
            break;
        }
    }
    if (options.stats && !frameMilliseconds.empty()) {
        printStats(frameMilliseconds, startMilliseconds);
        if (pacer) {
            printPacing(pacer->overruns() - overrunsBeforeStats, frameMilliseconds,
                        startMilliseconds, lateMilliseconds, restartedSchedule,
                        options.game.framesPerSecond);
        }
    }
    if (!options.frameTimesPath.empty() &&
        !writeFrameTimes(frameMilliseconds, options.statsFrom, options.frameTimesPath, error)) {
        fail(error);
        return 1;
    }
    if (soundtrack && !writeWav(soundtrack->samples(), Soundtrack::kChannels, Synth::kSampleRate,
                                options.audioPath, error)) {
        fail(error);
        return 1;
    }
    if (!options.soundEventsPath.empty() &&
        !writeSoundEvents(soundEvents, options.soundEventsPath, error)) {
        fail(error);
        return 1;
    }
    if (options.printState) {
        // Nine significant digits give back the same float, for comparisons with other front doors.
        std::printf("frame_count %d\nspin_angle %.9g\n", frameCount,
                    static_cast<double>(spinAngle));
    }
    if (glErrors > 0) {
        fail(std::to_string(glErrors) + " GL errors");
        return kGlErrorStatus;
    }
    if (leftCourse) {
        return kLeftCourseStatus;
    }
    return quit ? Game::kQuitStatus : 0;
}
