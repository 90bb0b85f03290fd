#include "web/WebShell.h"

#include "render/RenderState.h"
#include "scene/GameState.h"
#include "shell/Game.h"
#include "shell/InputEvent.h"
#include "shell/Shell.h"
#include "sound/GameSound.h"
#include "sound/OpenAlPlayer.h"
#include "web/StepScheduler.h"
#include "web/WebReplay.h"
#include "web/gl/LegacyGl.h"

#include <GL/glut.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// The bodies are JavaScript, which clang-format does not know.
// clang-format off
// What the page asked for (shell.html sets these on Module before the game starts): the steps a
// second, or StepScheduler::kEveryAnimationFrame; and the frame to stop after, 0 for none.
EM_JS(int, pageStepsPerSecond, (int fallback), {
    var steps = Module['stepsPerSecond'];
    return typeof steps === 'number' ? steps : fallback;
});
EM_JS(int, pageLastFrame, (), { return Module['lastFrame'] || 0; });
// The timestamp requestAnimationFrame gave the frame now running (pacing.js keeps it): the same
// for every callback of one frame, unlike the time now.
EM_JS(double, animationFrameTime, (), {
    return Module['animationFrameTime'] || performance.now();
});
// The sound's side of the page (sound.js): whether it starts muted (the visitor's last choice, or
// ?sound=off) or hidden, whether an output opened, every event heard (spintunnel.soundEvents()),
// and each change of the mute, whoever made it.
EM_JS(int, pageSoundMuted, (), { return Module['soundMuted'] ? 1 : 0; });
EM_JS(int, pageHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, pageSoundOutputOpened, (int opened), { Module['soundOutputOpened'](opened !== 0); });
EM_JS(void, pageHeard, (int frame, const char* effect, int effectBytes, float pan, float gain), {
    Module['soundHeard'](frame, UTF8ToString(effect, effectBytes), pan, gain);
});
EM_JS(void, pageSoundMutedChanged, (int muted), { Module['soundMutedChanged'](muted !== 0); });
// clang-format on

namespace {

Game* webGame = nullptr;            // not owned; lives until the page goes
StepScheduler* scheduler = nullptr; // not owned; lives until the page goes
GameSound* webSound = nullptr;      // not owned; lives until the page goes, null until it starts
bool shellReady = false;            // the window, its GL and the callbacks are set up

// The page's recording, which spintunnel.recording() reads back.
constexpr const char* kRecordingPath = "/recording.txt";

// One animation frame takes the steps that have come due by its time, often one, sometimes none
// (it then draws nothing, and the canvas keeps the frame before). A replay being watched multiplies
// them by its speed; each step takes the replay's events for the coming frame, then runs the frame
// routine itself, just as the capture tool steps a replay.
void animationFrame() {
    webReplay().animationFrame(scheduler->stepsFor(animationFrameTime()), *webGame);
}

void setSoundMuted(bool muted) {
    webSound->setMuted(muted);
    pageSoundMutedChanged(muted ? 1 : 0);
}

// As on the desktop, the sound hears each step after the game has taken it and the mute key after
// the game has ignored it; a jump's steps are heard but not played, so the page's list of events is
// the course's own however it was watched. With no output the game plays on silently, its events
// still listed. The browser lets the output start only at the player's first gesture, which
// Emscripten's OpenAL waits for by itself.
void startSound(Game& game) {
    std::string error;
    std::unique_ptr<OpenAlPlayer> player = OpenAlPlayer::openDefault(error);
    if (!player) {
        std::fprintf(stderr, "spintunnel: %s; playing silent\n", error.c_str());
    }
    pageSoundOutputOpened(player ? 1 : 0);
    static GameSound sound(game.scene(), game.shots(), game.spawner(), std::move(player));
    webSound = &sound;
    sound.setLevel(static_cast<float>(GameSound::kDefaultVolume) / 100.0f);
    sound.setMuted(pageSoundMuted() != 0);
    sound.setHidden(pageHidden() != 0);
    webReplay().setAfterStep([](bool audible) {
        for (const SoundEvent& event : webSound->afterStep(audible)) {
            const std::string_view name = effectName(event.effect);
            pageHeard(event.frame, name.data(), static_cast<int>(name.size()), event.pan,
                      event.gain);
        }
    });
    setInputWatcher([](const InputEvent& event) {
        if (event.kind == InputEvent::Kind::Key && event.code == GameSound::kMuteKey) {
            setSoundMuted(!webSound->muted());
        }
    });
}

} // namespace

// Read by the page, and by the tests through it: the game-wide state the controls change.
extern "C" {
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelFrameCount() {
    return frameCount;
}
EMSCRIPTEN_KEEPALIVE float spintunnelSpinAngle() {
    return spinAngle;
}
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelTexturing() {
    return texturingEnabled;
}
EMSCRIPTEN_KEEPALIVE float spintunnelSpinSpeed() {
    return spinSpeed;
}
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelSoundMuted() {
    return webSound != nullptr && webSound->muted() ? 1 : 0;
}
// 1 once the sound has it; 0 before the game has started its sound.
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelSetSoundMuted(std::int32_t muted) {
    if (webSound == nullptr) {
        return 0;
    }
    setSoundMuted(muted != 0);
    return 1;
}
EMSCRIPTEN_KEEPALIVE void spintunnelSetSoundHidden(std::int32_t hidden) {
    if (webSound != nullptr) {
        webSound->setHidden(hidden != 0);
    }
}
// What the output plays at now, as OpenAL has it: 0 while muted or hidden, and with no output.
EMSCRIPTEN_KEEPALIVE float spintunnelSoundLevel() {
    return webSound != nullptr && webSound->player() != nullptr ? webSound->player()->level()
                                                                : 0.0f;
}
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelShotsInFlight() {
    std::int32_t shots = 0;
    for (int slot = 0; slot < ShotController::kSlots; ++slot) {
        shots += webGame->shots().shotInSlot(slot) != nullptr ? 1 : 0;
    }
    return shots;
}
}

// The page's own controls (its touch buttons, a gamepad, full screen) come in here, and take the
// road a key or the mouse takes through GLUT: stamped with their frame, recorded, then handled.
// Nothing reaches the game before its window and callbacks are set up. A key's mouse position is
// neither recorded nor read by the game.
extern "C" {
EMSCRIPTEN_KEEPALIVE void spintunnelKey(std::int32_t key) {
    if (shellReady) {
        dispatchInput({0, InputEvent::Kind::Key, key, 0, 0, 0});
    }
}
EMSCRIPTEN_KEEPALIVE void spintunnelMouse(std::int32_t button, std::int32_t state, std::int32_t x,
                                          std::int32_t y) {
    if (shellReady) {
        dispatchInput({0, InputEvent::Kind::Mouse, button, state, x, y});
    }
}
EMSCRIPTEN_KEEPALIVE void spintunnelMotion(std::int32_t x, std::int32_t y) {
    if (shellReady) {
        dispatchInput({0, InputEvent::Kind::Motion, 0, 0, x, y});
    }
}
EMSCRIPTEN_KEEPALIVE void spintunnelReshape(std::int32_t width, std::int32_t height) {
    if (shellReady) {
        Game::reshape(width, height);
    }
}
}

int runWebGame(int argc, char** argv) {
    static Game game;
    webGame = &game;
    int stepsPerSecond = pageStepsPerSecond(StepScheduler::kDefaultStepsPerSecond);
    if (stepsPerSecond != StepScheduler::kEveryAnimationFrame &&
        (stepsPerSecond < StepScheduler::kMinStepsPerSecond ||
         stepsPerSecond > StepScheduler::kMaxStepsPerSecond)) {
        stepsPerSecond = StepScheduler::kDefaultStepsPerSecond;
    }
    static StepScheduler stepScheduler(stepsPerSecond);
    scheduler = &stepScheduler;

    WebReplay& replay = webReplay();
    replay.stopAt(pageLastFrame());
    std::string error;
    if (argc > 1 && !replay.load(argv[1], error)) {
        std::fprintf(stderr, "spintunnel: %s\n", error.c_str());
        return Game::kUsageStatus;
    }
    if (!replay.startRecording(kRecordingPath, error)) {
        std::fprintf(stderr, "spintunnel: %s\n", error.c_str());
        return Game::kUsageStatus;
    }
    setInputRecorder(&replay.recorder());

    openWindow(&argc, argv);
    initFixedFunctionGl();
    initRenderState();
    registerCallbacks(game);
    startSound(game);
    // GLUT's idle callback runs on a timer; the page's animation frames pace the game instead.
    glutIdleFunc(nullptr);
    // A desktop window is reshaped when it first shows; a canvas never is, so once here.
    Game::reshape(Game::kWindowWidth, Game::kWindowHeight);
    shellReady = true;
    emscripten_set_main_loop(animationFrame, 0, true);
    return 0;
}
