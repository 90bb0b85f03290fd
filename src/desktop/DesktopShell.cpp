#include "desktop/DesktopShell.h"

#include "desktop/FramePacer.h"
#include "desktop/GlutCallbacks.h"
#include "desktop/SwapControl.h"
#include "render/RenderState.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputRecorder.h"
#include "shell/InputScript.h"
#include "sound/GameSound.h"
#include "sound/OpenAlPlayer.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

void applyVerticalSync(GameOptions::VerticalSync choice) {
    if (choice == GameOptions::VerticalSync::AsDriverHasIt) {
        return;
    }
    std::string message;
    if (!SwapControl::set(choice == GameOptions::VerticalSync::On, message)) {
        std::fprintf(stderr, "spintunnel: %s\n", message.c_str());
    }
}

namespace {

// Sound only watches: it hears each step after the game has taken it, and the mute key after the
// game has ignored it, so the game runs the same with sound or without. A missing or broken
// device is not worth refusing to play over.
void startSound(const GameOptions& options, GameStep& step) {
    if (!options.sound) {
        return;
    }
    std::string error;
    std::unique_ptr<OpenAlPlayer> player = OpenAlPlayer::openDefault(error);
    if (!player) {
        std::fprintf(stderr, "spintunnel: %s; playing silent\n", error.c_str());
        return;
    }
    // Lives until the process ends, so exit() closes the device, which some outputs need to
    // finish what they wrote.
    Game& game = step.game();
    static GameSound sound(game.scene(), game.shots(), game.spawner(), std::move(player));
    sound.setLevel(static_cast<float>(options.volume.value_or(GameSound::kDefaultVolume)) / 100.0f);
    step.setWatcher(&sound);
}

} // namespace

int runGame(int argc, char** argv) {
    GameOptions options;
    std::string optionError;
    // Before the window, so a mistyped option costs no window and needs no display.
    if (!options.takeSoundFrom(std::getenv("SPINTUNNEL_SOUND"), optionError) ||
        !options.parse(argc, argv, std::getenv("SPINTUNNEL_FPS"), optionError)) {
        std::fprintf(stderr, "spintunnel: %s\n", optionError.c_str());
        return Game::kUsageStatus;
    }
    if (options.help) {
        std::fputs(GameOptions::helpText(), stdout);
        return 0;
    }

    // All live until the process ends; exit() releases them.
    static InputScript replay;
    // A file that cannot be replayed is refused before the window, like a bad option.
    if (!options.replayPath.empty() && !replay.load(options.replayPath, optionError)) {
        std::fprintf(stderr, "spintunnel: %s\n", optionError.c_str());
        return Game::kUsageStatus;
    }
    static Game game;
    static GameStep step(game);
    static InputRecorder inputRecorder;
    static FramePacer::SteadyClock clock;
    static std::optional<FramePacer> framePacer;

    if (const char* path = std::getenv("SPINTUNNEL_RECORD"); path != nullptr && *path != '\0') {
        std::string error;
        if (inputRecorder.open(path, error)) {
            step.setRecorder(&inputRecorder);
        } else {
            // Not worth refusing to play over: say so and play unrecorded.
            std::fprintf(stderr, "spintunnel: %s\n", error.c_str());
        }
    }

    openWindow(&argc, argv);
    if (options.fullScreen) {
        // The reshape that follows sets the viewport and projection for the screen's size.
        glutFullScreen();
    }
    initRenderState();
    applyVerticalSync(options.verticalSync);
    registerCallbacks(step);
    startSound(options, step);
    step.setReplay(options.replayPath.empty() ? nullptr : &replay);
    step.setLeftCourse([](std::int32_t frame) {
        std::fprintf(stderr, "spintunnel: %s\n", GameStep::leftCourseMessage(frame).c_str());
    });
    if (options.framesPerSecond > 0) {
        FramePacer& pacer = framePacer.emplace(options.framesPerSecond, clock);
        setFrameWait([&pacer] { pacer.waitForFrame(); });
    }
    glutMainLoop();
    return 0;
}
