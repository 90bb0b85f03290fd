#include "web/WebShell.h"

#include "render/RenderState.h"
#include "scene/GameState.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/GameWatcher.h"
#include "shell/InputEvent.h"
#include "shell/OptionReader.h"
#include "sound/GameSound.h"
#include "sound/OpenAlPlayer.h"
#include "web/CanvasInput.h"
#include "web/StepScheduler.h"
#include "web/WebReplay.h"
#include "web/gl/LegacyGl.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The page's elements the shell owns: the game's canvas, and what goes full screen with it.
constexpr const char* kCanvas = "#canvas";
constexpr std::string_view kStageId = "stage";
// The page's recording, which spintunnel.recording() reads back.
constexpr const char* kRecordingPath = "/recording.txt";

} // namespace

// The bodies are JavaScript, which clang-format does not know.
// clang-format off
// The shell tells the page what happens as DOM events on the canvas, so the page listens as it
// would to any element: the start and end of each animation frame's work, every sound the game
// makes, each change of the mute, whether a sound output opened, a lost WebGL context, and the
// game's end. detail: what the page reads from event.detail, 0 where the event has nothing to say.
// Two of them come every frame, so the element and each event's name are looked up once and kept:
// decoding a name cost more than dispatching its event. Both are literals, so their addresses
// stand for them for good.
EM_JS(void, announce, (const char* canvas, const char* type, int detail), {
    var kept = Module.announced || (Module.announced = {targets: {}, names: {}});
    var target = kept.targets[canvas] ||
                 (kept.targets[canvas] = document.querySelector(UTF8ToString(canvas)));
    var name = kept.names[type] || (kept.names[type] = UTF8ToString(type));
    target.dispatchEvent(new CustomEvent(name, {detail: detail}));
});
// The page does its own part of each animation frame (reading the gamepads, counting the frame,
// the watch panel) in two hooks it hands the runtime, Module.frameStarted and Module.frameEnded,
// called as plain functions just before the frame's events: dispatching a DOM event, with the
// browser's call into each listener, cost more each frame than the hooks' own work.
EM_JS(void, pageFrameHook, (int ended), {
    var hook = ended ? Module.frameEnded : Module.frameStarted;
    if (hook) hook();
});
// The game ended before its first frame: the status a desktop door would exit with, and the line
// the game printed about why.
EM_JS(void, announceNoStart, (const char* canvas, int status, const char* message), {
    var detail = {status: status, message: UTF8ToString(message)};
    document.querySelector(UTF8ToString(canvas))
        .dispatchEvent(new CustomEvent('spintunnel-nostart', {detail: detail}));
});
EM_JS(void, announceSound, (const char* canvas, int frame, const char* effect, int effectBytes,
                            float pan, float gain), {
    var detail = {frame: frame, effect: UTF8ToString(effect, effectBytes), pan: pan, gain: gain};
    document.querySelector(UTF8ToString(canvas))
        .dispatchEvent(new CustomEvent('spintunnel-sound', {detail: detail}));
});
// Where the canvas is now, in CSS pixels, and its drawing buffer's size: left, top, width, height,
// buffer width, buffer height.
EM_JS(void, readCanvasGeometry, (const char* canvas, double* out), {
    var element = document.querySelector(UTF8ToString(canvas));
    var rect = element.getBoundingClientRect();
    var values = [rect.left, rect.top, rect.width, rect.height, element.width, element.height];
    for (var i = 0; i < values.length; ++i) HEAPF64[(out >> 3) + i] = values[i];
});
// clang-format on

namespace {

// What the page asked for on the game's command line.
struct PageOptions {
    int stepsPerSecond = StepScheduler::kDefaultStepsPerSecond;
    std::int32_t lastFrame = 0; // 0: play on
    bool muted = false;
    std::string replayPath; // empty: no replay
};

void announceMuted(bool muted);
void announceSounds(const std::vector<SoundEvent>& events);

// The page, the game and the browser, from the game's start until the page goes. It watches the
// game for the page: what the sound hears and plays, the page hears of too.
struct WebShell : GameWatcher {
    explicit WebShell(const PageOptions& options)
        : scheduler(options.stepsPerSecond), step(game),
          canvasInput([this](const InputEvent& event) { liveInput(event); }) {}

    // Live input reaches the game only while it runs and no replay is being watched: input then
    // would change the course being watched.
    void liveInput(const InputEvent& event) {
        if (running && !webReplay().replaying()) {
            step.input().dispatch(event);
            endIfAsked();
        }
    }

    // The quit key's request, carried out at once: no step and no input after it, and the page
    // hears the status a desktop door exits with. The runtime's own exit is no way to say so: not
    // every Emscripten hands its status to the page from inside the loop.
    bool endIfAsked() {
        if (!running || !game.quitRequested()) {
            return false;
        }
        running = false;
        announce(kCanvas, "spintunnel-over", Game::kQuitStatus);
        return true;
    }

    void heard(const InputEvent& event) override {
        const bool wasMuted = sound->muted();
        sound->heard(event);
        if (sound->muted() != wasMuted) {
            announceMuted(sound->muted());
        }
    }
    void stepped(bool audible) override {
        sound->stepped(audible);
        announceSounds(sound->stepEvents());
    }

    Game game;
    StepScheduler scheduler;
    GameStep step;
    CanvasInput canvasInput;
    std::unique_ptr<GameSound> sound; // null until it starts
    bool running = false;
    bool pointerOnCanvas = false; // the mouse event being handled was over the canvas
};

WebShell* shell = nullptr; // lives until the page goes

CanvasGeometry canvasGeometry() {
    std::array<double, 6> values{};
    readCanvasGeometry(kCanvas, values.data());
    CanvasGeometry geometry;
    geometry.left = values[0];
    geometry.top = values[1];
    geometry.width = values[2] > 0.0 ? values[2] : 1.0;
    geometry.height = values[3] > 0.0 ? values[3] : 1.0;
    geometry.bufferWidth = static_cast<int>(values[4]);
    geometry.bufferHeight = static_cast<int>(values[5]);
    return geometry;
}

// --- The loop: one animation frame takes the steps that have come due by its timestamp, often
// one, sometimes none (it then draws nothing, and the canvas keeps the frame before). A replay
// being watched multiplies them by its speed.

EM_BOOL animationFrame(double timestampMs, void* /*userData*/) {
    if (!shell->running) {
        return EM_FALSE;
    }
    pageFrameHook(0);
    announce(kCanvas, "spintunnel-framestart", 0);
    webReplay().animationFrame(shell->scheduler.stepsFor(timestampMs), shell->step);
    if (shell->endIfAsked()) {
        return EM_FALSE; // the page has the game's end: its frame's work is no longer counted
    }
    pageFrameHook(1);
    announce(kCanvas, "spintunnel-frameend", 0);
    return shell->running ? EM_TRUE : EM_FALSE;
}

// --- Input. Each callback returns whether the browser's own action is stopped.

EM_BOOL onKeyDown(int /*type*/, const EmscriptenKeyboardEvent* event, void* /*userData*/) {
    return shell->canvasInput.keyDown(BrowserKey{static_cast<unsigned>(event->keyCode),
                                                 event->shiftKey != 0, event->ctrlKey != 0,
                                                 event->altKey != 0, event->metaKey != 0});
}

EM_BOOL onMouseDown(int /*type*/, const EmscriptenMouseEvent* event, void* /*userData*/) {
    return shell->canvasInput.mouseDown(event->button, static_cast<double>(event->clientX),
                                        static_cast<double>(event->clientY), canvasGeometry());
}

EM_BOOL onMouseUp(int /*type*/, const EmscriptenMouseEvent* event, void* /*userData*/) {
    return shell->canvasInput.mouseUp(event->button, static_cast<double>(event->clientX),
                                      static_cast<double>(event->clientY), canvasGeometry());
}

// A move over the canvas reaches the canvas's listener first, then the window's, which handles
// every move: unpressed, only those over the canvas count.
EM_BOOL onMouseMoveOverCanvas(int /*type*/, const EmscriptenMouseEvent* /*event*/,
                              void* /*userData*/) {
    shell->pointerOnCanvas = true;
    return EM_FALSE;
}

EM_BOOL onMouseMove(int /*type*/, const EmscriptenMouseEvent* event, void* /*userData*/) {
    const bool onCanvas = shell->pointerOnCanvas;
    shell->pointerOnCanvas = false;
    return shell->canvasInput.mouseMove(static_cast<double>(event->clientX),
                                        static_cast<double>(event->clientY), canvasGeometry(),
                                        onCanvas);
}

// Touch on the canvas never scrolls or zooms the page.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* /*userData*/) {
    std::vector<BrowserTouch> changed;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (touch.isChanged != 0) {
            changed.push_back({touch.identifier, static_cast<double>(touch.clientX),
                               static_cast<double>(touch.clientY)});
        }
    }
    const CanvasGeometry geometry = canvasGeometry();
    switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
        shell->canvasInput.touchStart(changed, geometry);
        break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
        shell->canvasInput.touchMove(changed, geometry);
        break;
    default:
        shell->canvasInput.touchEnd(changed, geometry, type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
        break;
    }
    return EM_TRUE;
}

// --- The picture's size. In full screen the canvas (with the touch buttons over it) takes the
// whole screen, its drawing buffer takes the screen's size, and the game reshapes to it as a
// desktop window does; leaving full screen gives the game its window's size again. Only the
// picture changes: no input and no step is added.

void fitCanvas() {
    EmscriptenFullscreenChangeEvent status{};
    const bool full = emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS &&
                      status.isFullscreen != 0 && std::string_view(status.id) == kStageId;
    int width = Game::kWindowWidth;
    int height = Game::kWindowHeight;
    if (full) {
        double cssWidth = 0.0;
        double cssHeight = 0.0;
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        width = static_cast<int>(std::lround(cssWidth));
        height = static_cast<int>(std::lround(cssHeight));
    }
    int bufferWidth = 0;
    int bufferHeight = 0;
    emscripten_get_canvas_element_size(kCanvas, &bufferWidth, &bufferHeight);
    if (width < 1 || height < 1 || (width == bufferWidth && height == bufferHeight)) {
        return;
    }
    emscripten_set_canvas_element_size(kCanvas, width, height);
    Game::reshape(width, height);
}

EM_BOOL onFullscreenChange(int /*type*/, const EmscriptenFullscreenChangeEvent* /*event*/,
                           void* /*userData*/) {
    fitCanvas();
    return EM_FALSE;
}

EM_BOOL onResize(int /*type*/, const EmscriptenUiEvent* /*event*/, void* /*userData*/) {
    fitCanvas();
    return EM_FALSE;
}

// --- The page going out of sight, and the graphics going away.

EM_BOOL onVisibilityChange(int /*type*/, const EmscriptenVisibilityChangeEvent* event,
                           void* /*userData*/) {
    if (shell->sound) {
        shell->sound->setHidden(event->hidden != 0);
    }
    return EM_FALSE;
}

// The graphics driver was reset, or the browser took the context back: the game cannot go on
// drawing, so it stops, and the page offers a new game in a new context.
EM_BOOL onContextLost(int /*type*/, const void* /*reserved*/, void* /*userData*/) {
    shell->running = false;
    announce(kCanvas, "spintunnel-contextlost", 0);
    return EM_FALSE;
}

void listen() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    // Keys go to whatever has the focus, so the canvas hears them only while it has it. (Its focus
    // and blur events are no guide: Firefox holds them back while its window is in the background,
    // though the canvas has the focus and its keys.)
    emscripten_set_keydown_callback(kCanvas, nullptr, EM_FALSE, onKeyDown);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouseDown);
    emscripten_set_mouseup_callback(window, nullptr, EM_FALSE, onMouseUp);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, onMouseMoveOverCanvas);
    emscripten_set_mousemove_callback(window, nullptr, EM_FALSE, onMouseMove);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                             onFullscreenChange);
    emscripten_set_resize_callback(window, nullptr, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, onContextLost);
}

// The context a desktop window gets: no alpha (the page never shows through), a depth buffer, no
// stencil and no multisampling, WebGL 1 for OpenGL ES 2.
bool createContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kCanvas, &attributes);
    return context > 0 &&
           emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

void announceMuted(bool muted) {
    announce(kCanvas, "spintunnel-muted", muted ? 1 : 0);
}

void announceSounds(const std::vector<SoundEvent>& events) {
    for (const SoundEvent& event : events) {
        const std::string_view name = effectName(event.effect);
        announceSound(kCanvas, event.frame, name.data(), static_cast<int>(name.size()), event.pan,
                      event.gain);
    }
}

void setSoundMuted(bool muted) {
    shell->sound->setMuted(muted);
    announceMuted(muted);
}

// As on the desktop, the sound hears each step after the game has taken it and the mute key after
// the game has ignored it; a jump's steps are heard but not played, so the page's list of events is
// the course's own however it was watched. With no output the game plays on silently, its events
// still listed. The browser lets the output start only at the player's first gesture; the page
// keeps the output paused until then (sound.js).
void startSound(bool muted) {
    std::string error;
    std::unique_ptr<OpenAlPlayer> player = OpenAlPlayer::openDefault(error);
    if (!player) {
        std::fprintf(stderr, "spintunnel: %s; playing silent\n", error.c_str());
    }
    const bool opened = player != nullptr;
    Game& game = shell->game;
    shell->sound =
        std::make_unique<GameSound>(game.scene(), game.shots(), game.spawner(), std::move(player));
    GameSound& sound = *shell->sound;
    sound.setLevel(static_cast<float>(GameSound::kDefaultVolume) / 100.0f);
    sound.setMuted(muted);
    EmscriptenVisibilityChangeEvent visibility{};
    sound.setHidden(emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS &&
                    visibility.hidden != 0);
    shell->step.setWatcher(shell);
    // Last, so the page can already pause the output it hears of.
    announce(kCanvas, "spintunnel-soundoutput", opened ? 1 : 0);
}

// The page's command line: --steps N (StepScheduler::kEveryAnimationFrame for one a frame),
// --stop-at FRAME, --muted, then the replay's file, if any.
bool parsePageOptions(int argc, char** argv, PageOptions& options, std::string& error) {
    constexpr std::string_view kSteps = "0 or game steps a second from 1 to 1000";
    OptionReader reader(argc, argv);
    while (reader.next()) {
        std::string_view value;
        if (reader.option("--steps", kSteps, value)) {
            const std::optional<std::int32_t> steps =
                OptionReader::wholeNumber(value, 0, StepScheduler::kMaxStepsPerSecond);
            if (!steps || (*steps != StepScheduler::kEveryAnimationFrame &&
                           *steps < StepScheduler::kMinStepsPerSecond)) {
                reader.badValue("--steps", kSteps, value);
            }
            options.stepsPerSecond = steps.value_or(options.stepsPerSecond);
        } else if (reader.option("--stop-at", "a frame number", value)) {
            const std::optional<std::int32_t> frame =
                OptionReader::wholeNumber(value, 0, std::numeric_limits<std::int32_t>::max());
            if (!frame) {
                reader.badValue("--stop-at", "a frame number", value);
            }
            options.lastFrame = frame.value_or(0);
        } else if (reader.flag("--muted")) {
            options.muted = true;
        } else if (!reader.word().starts_with("--") && options.replayPath.empty()) {
            options.replayPath = reader.word();
        } else {
            reader.fail("unexpected argument " + std::string(reader.word()));
        }
    }
    error = reader.error();
    return !reader.failed();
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
    return shell != nullptr && shell->sound && shell->sound->muted() ? 1 : 0;
}
// 1 once the sound has it; 0 before the game has started its sound.
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelSetSoundMuted(std::int32_t muted) {
    if (shell == nullptr || !shell->sound) {
        return 0;
    }
    setSoundMuted(muted != 0);
    return 1;
}
// The page pauses the output while the browser will not let it play: Emscripten's OpenAL would
// otherwise feed the silent context from its timer 40 times a second. The voices go on being
// started and stopped meanwhile, so the output resumes with the game's sound as it is. 1 if the
// output took it.
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelSetSoundPaused(std::int32_t paused) {
    OpenAlPlayer* player = shell != nullptr && shell->sound ? shell->sound->player() : nullptr;
    if (player == nullptr) {
        return 0;
    }
    if (!player->setPaused(paused != 0)) {
        std::fprintf(stderr, "spintunnel: the sound output cannot be paused; it runs on\n");
        return 0;
    }
    return 1;
}
// What the output plays at now, as OpenAL has it: 0 while muted or hidden, and with no output.
EMSCRIPTEN_KEEPALIVE float spintunnelSoundLevel() {
    return shell != nullptr && shell->sound && shell->sound->player() != nullptr
               ? shell->sound->player()->level()
               : 0.0f;
}
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelShotsInFlight() {
    std::int32_t shots = 0;
    for (int slot = 0; slot < ShotController::kSlots; ++slot) {
        shots += shell != nullptr && shell->game.shots().shotInSlot(slot) != nullptr ? 1 : 0;
    }
    return shots;
}

// The page's own controls (its touch buttons, a gamepad) press keys here, and take the road a key
// takes from the keyboard: held back while the game cannot take it, otherwise stamped with its
// frame, recorded, then handled.
EMSCRIPTEN_KEEPALIVE void spintunnelKey(std::int32_t key) {
    if (shell != nullptr) {
        shell->liveInput({0, InputEvent::Kind::Key, key, 0, 0, 0});
    }
}
// The page is done with the game (it stopped at the frame it was asked to, or the game ended):
// no animation frame runs after this one, and no input reaches the game.
EMSCRIPTEN_KEEPALIVE void spintunnelStop() {
    if (shell != nullptr) {
        shell->running = false;
    }
}

// What the page asks of the game's command line, and where it finds the recording.
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelMinStepsPerSecond() {
    return StepScheduler::kMinStepsPerSecond;
}
EMSCRIPTEN_KEEPALIVE std::int32_t spintunnelMaxStepsPerSecond() {
    return StepScheduler::kMaxStepsPerSecond;
}
EMSCRIPTEN_KEEPALIVE const char* spintunnelRecordingPath() {
    return kRecordingPath;
}
}

namespace {

// The game cannot start: it says why, as a desktop door does, and the page hears the same line with
// the status that door would exit with. The runtime is left alive, not exited: its exit does not
// reach the page the same way on every Emscripten.
[[noreturn]] void refuseStart(int status, const std::string& error) {
    const std::string line = "spintunnel: " + error;
    std::fprintf(stderr, "%s\n", line.c_str());
    announceNoStart(kCanvas, status, line.c_str());
    emscripten_exit_with_live_runtime();
}

} // namespace

void runWebGame(int argc, char** argv) {
    PageOptions options;
    std::string error;
    if (!parsePageOptions(argc, argv, options, error)) {
        refuseStart(Game::kUsageStatus, error);
    }
    WebReplay& replay = webReplay();
    replay.stopAt(options.lastFrame);
    if (!options.replayPath.empty() && !replay.load(options.replayPath, error)) {
        refuseStart(Game::kUsageStatus, error);
    }
    if (!replay.startRecording(kRecordingPath, error)) {
        refuseStart(Game::kUsageStatus, error);
    }
    if (!createContext()) {
        refuseStart(Game::kUsageStatus, "no WebGL context");
    }
    static WebShell page(options);
    shell = &page;
    replay.attach(shell->step);
    // A step's frame goes to WebGL as soon as it is drawn; the browser shows the last one when the
    // animation frame returns.
    replay.setAfterStep([](bool /*audible*/) { finishFrame(); });

    if (!initFixedFunctionGl(error)) {
        // Nothing could be drawn: the page says so in plain words, and no frame is taken.
        constexpr int kCannotDrawStatus = 3;
        announce(kCanvas, "spintunnel-cannotdraw", 0);
        refuseStart(kCannotDrawStatus, error);
    }
    initRenderState();
    startSound(options.muted);
    // A desktop window is reshaped when it first shows; a canvas never is, so once here.
    Game::reshape(Game::kWindowWidth, Game::kWindowHeight);
    listen();
    shell->running = true;
    emscripten_request_animation_frame_loop(animationFrame, nullptr);
    // The game goes on in the animation frames and the callbacks: main returns to the page, not
    // to an exit.
    emscripten_exit_with_live_runtime();
}
