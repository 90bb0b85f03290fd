#include "shell/Shell.h"

#include "scene/GameState.h"
#include "scene/Wrapping.h"
#include "shell/Game.h"
#include "shell/InputDispatch.h"
#include "shell/InputEvent.h"
#include "shell/InputScript.h"

#include <GL/freeglut.h>

#include <optional>

namespace {

// The window's input road, from registerCallbacks on. What is set for it before that is kept until
// it exists.
std::optional<InputDispatch> input;
InputRecorder* recorder = nullptr; // not owned; null unless the player asked for a recording
std::function<void(const InputEvent&)> inputWatcher;
InputScript* replay = nullptr;   // not owned; null unless a recording is being replayed
std::function<void()> frameWait; // empty while frames run back to back
std::function<void()> stepWatcher;

void dispatch(InputEvent event) {
    input->dispatch(event);
}

// Pacing decides only when a frame starts; the frame itself is the same either way. A replayed
// event takes the same path as the player's own, just before the frame it is stamped with, so a
// game recorded while it replays records the same file.
void pacedFrame() {
    if (frameWait) {
        frameWait();
    }
    if (replay != nullptr) {
        replay->applyBefore(wrappingIncrement(frameCount), dispatch);
    }
    input->game().frame();
    if (stepWatcher) {
        stepWatcher();
    }
}

void onDisplay() {
    pacedFrame();
}
void onIdle() {
    pacedFrame();
}
void onReshape(int width, int height) {
    Game::reshape(width, height);
}

void onKeyboard(unsigned char key, int x, int y) {
    dispatch({0, InputEvent::Kind::Key, key, 0, x, y});
}

void onSpecial(int key, int x, int y) {
    dispatch({0, InputEvent::Kind::Special, key, 0, x, y});
}

void onMouse(int button, int state, int x, int y) {
    dispatch({0, InputEvent::Kind::Mouse, button, state, x, y});
}

void onMotion(int x, int y) {
    dispatch({0, InputEvent::Kind::Motion, 0, 0, x, y});
}

} // namespace

void openWindow(int* argc, char** argv) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(Game::kWindowWidth, Game::kWindowHeight);
    glutInitWindowPosition(0, 0);
    // A program started with no words at all still gets a titled window.
    glutCreateWindow(*argc > 0 && argv[0] != nullptr ? argv[0] : "spintunnel");
}

void registerCallbacks(Game& game) {
    input.emplace(game);
    input->setRecorder(recorder);
    input->setWatcher(inputWatcher);
    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutIdleFunc(onIdle);
    glutKeyboardFunc(onKeyboard);
    glutSpecialFunc(onSpecial);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onMotion);
}

void setFrameWait(std::function<void()> wait) {
    frameWait = std::move(wait);
}

void setInputRecorder(InputRecorder* inputRecorder) {
    recorder = inputRecorder;
    if (input) {
        input->setRecorder(recorder);
    }
}

void setReplay(InputScript* script) {
    replay = script;
}

void setAfterStep(std::function<void()> afterStep) {
    stepWatcher = std::move(afterStep);
}

void setInputWatcher(std::function<void(const InputEvent&)> watcher) {
    inputWatcher = std::move(watcher);
    if (input) {
        input->setWatcher(inputWatcher);
    }
}
