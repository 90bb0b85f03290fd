#include "desktop/GlutCallbacks.h"

#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputEvent.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <utility>

// GLUT's arrows, buttons and button states are the numbers the game's input events use, and that
// recordings hold; any other special key passes through as GLUT numbers it.
static_assert(GLUT_KEY_LEFT == InputEvent::kLeftArrow && GLUT_KEY_UP == InputEvent::kUpArrow &&
              GLUT_KEY_RIGHT == InputEvent::kRightArrow && GLUT_KEY_DOWN == InputEvent::kDownArrow);
static_assert(GLUT_LEFT_BUTTON == InputEvent::kLeftButton &&
              GLUT_MIDDLE_BUTTON == InputEvent::kMiddleButton &&
              GLUT_RIGHT_BUTTON == InputEvent::kRightButton);
static_assert(GLUT_DOWN == InputEvent::kPressed && GLUT_UP == InputEvent::kReleased);

namespace {

GameStep* step = nullptr;        // not owned; set by registerCallbacks
std::function<void()> frameWait; // empty while frames run back to back

// The quit key's request is carried out here, before anything else is drawn or heard.
void endIfAsked() {
    if (step->game().quitRequested()) {
        std::exit(Game::kQuitStatus);
    }
}

void dispatch(const InputEvent& event) {
    step->input().dispatch(event);
    endIfAsked();
}

// Pacing decides only when a frame starts; the frame itself is the same either way.
void pacedFrame() {
    if (frameWait) {
        frameWait();
    }
    if (!step->run()) {
        std::exit(Game::kQuitStatus);
    }
    glutSwapBuffers();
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

void registerCallbacks(GameStep& gameStep) {
    step = &gameStep;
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
