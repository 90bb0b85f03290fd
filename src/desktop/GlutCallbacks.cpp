#include "desktop/GlutCallbacks.h"

#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputEvent.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>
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

// GLUT ends the program on a fault it cannot go on from; the player hears of it in the game's own
// words, on one line, with the usual failure status. The one a player meets is a missing display.
void onGlutError(const char* format, va_list arguments) {
    if (std::string_view(format).starts_with("failed to open display")) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            std::fputs("spintunnel: no display to open a window on (DISPLAY is unset); play in a "
                       "desktop session, or in a browser with make play-web\n",
                       stderr);
        } else {
            std::fprintf(stderr,
                         "spintunnel: cannot open the display '%s' (no X server answers there); "
                         "play in a desktop session, or in a browser with make play-web\n",
                         display);
        }
    } else {
        std::fputs("spintunnel: ", stderr);
        std::vfprintf(stderr, format, arguments);
        std::fputc('\n', stderr);
    }
    std::exit(EXIT_FAILURE);
}

} // namespace

void openWindow(int* argc, char** argv) {
    glutInitErrorFunc(onGlutError);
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
