// The game's own work per frame, timed with every GL, GLU and GLUT call going nowhere: the part of
// a frame's time that is ours, and how steady it is, apart from the renderer's. Also what the sound
// adds: hearing each step (with no output), and rendering every effect once, as start-up does.
//
// usage: spintunnel-game-code-bench INPUT FRAMES FIRST_TIMED_FRAME

#include "FrameStats.h"
#include "RecordingGl.h"
#include "shell/Game.h"
#include "shell/InputEvent.h"
#include "shell/InputScript.h"
#include "sound/EffectTable.h"
#include "sound/GameSound.h"
#include "sound/OpenAlPlayer.h"
#include "sound/Synth.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool parseFrame(std::string_view text, std::int32_t& frame) {
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, frame);
    return error == std::errc() && rest == end && frame >= 1;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Every effect rendered, as the sound does once when it starts; the median of a few tries.
double synthMilliseconds() {
    std::vector<double> tries;
    for (int attempt = 0; attempt < 9; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t samples = 0;
        for (int effect = 0; effect < kEffectCount; ++effect) {
            samples += Synth::render(effectSound(static_cast<Effect>(effect))).size();
        }
        tries.push_back(millisecondsSince(start));
        if (samples == 0) {
            std::fputs("no samples rendered\n", stderr);
        }
    }
    std::nth_element(tries.begin(), tries.begin() + 4, tries.end());
    return tries[4];
}

} // namespace

int main(int argc, char** argv) {
    std::int32_t frames = 0;
    std::int32_t firstTimed = 0;
    if (argc != 4 || !parseFrame(argv[2], frames) || !parseFrame(argv[3], firstTimed) ||
        firstTimed > frames) {
        std::fprintf(stderr, "usage: spintunnel-game-code-bench INPUT FRAMES FIRST_TIMED_FRAME\n");
        return 2;
    }
    InputScript script;
    std::string error;
    if (!script.load(argv[1], error)) {
        std::fprintf(stderr, "spintunnel-game-code-bench: %s\n", error.c_str());
        return 2;
    }

    gltest::setMode(gltest::Mode::Off);
    Game game;
    Game::reshape(Game::kWindowWidth, Game::kWindowHeight);
    GameSound sound(game.scene(), game.shots(), game.spawner(), nullptr);
    std::vector<double> milliseconds;
    std::vector<double> soundMilliseconds;
    milliseconds.reserve(static_cast<std::size_t>(frames - firstTimed + 1));
    soundMilliseconds.reserve(milliseconds.capacity());
    for (std::int32_t frame = 1; frame <= frames; ++frame) {
        script.applyBefore(frame, [&game](const InputEvent& event) { game.handle(event); });
        const auto start = std::chrono::steady_clock::now();
        game.frame();
        const auto took = std::chrono::steady_clock::now() - start;
        const auto soundStart = std::chrono::steady_clock::now();
        sound.stepped(true);
        const double soundTook = millisecondsSince(soundStart);
        if (frame >= firstTimed) {
            milliseconds.push_back(std::chrono::duration<double, std::milli>(took).count());
            soundMilliseconds.push_back(soundTook);
        }
    }
    const FrameStats stats = FrameStats::of(milliseconds);
    std::printf("frames %zu\nmedian_us %.2f\np99_us %.2f\n", stats.frames, 1000 * stats.medianMs,
                1000 * stats.p99Ms);
    const FrameStats heard = FrameStats::of(soundMilliseconds);
    std::string deviceError;
    if (const auto player = OpenAlPlayer::openDefault(deviceError)) {
        std::printf("sound_period_ms %.2f\nsound_device %s\n", 1000 * player->periodSeconds(),
                    player->deviceName().c_str());
    }
    std::printf("sound_median_us %.2f\nsound_p99_us %.2f\nsynth_ms %.3f\n", 1000 * heard.medianMs,
                1000 * heard.p99Ms, synthMilliseconds());
    return 0;
}
