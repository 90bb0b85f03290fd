/*
 * Runs one game step and takes the player's input. frame counts the step, lifts the matrix by
 * kSceneLift and rotates it by the accumulated spin. Under that matrix it advances the shots,
 * tunnel and spawner and draws the scene, then draws the ship after the matrix is popped. The
 * handlers change game-wide values (spin speed and angle, the mouse's last x, texturing), fire
 * shots or set the quit flag, and frame picks these up when it next runs. handle sends recorded
 * and scripted events down the same paths as live ones.
 */
#include "shell/Game.h"

#include "render/RenderState.h"
#include "render/Ship.h"
#include "scene/GameState.h"
#include "scene/RandomSource.h"
#include "scene/Wrapping.h"
#include "shell/InputEvent.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>

namespace {
constexpr float kSpinDegreesPerFrame = 7.0f;
constexpr float kSceneLift = 1.0f;      // the tunnel's axis sits this far above the eye
constexpr double kFieldOfViewY = 100.0; // degrees
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 20.0;
} // namespace

Game::Game() : tunnel_(scene_), shots_(scene_), spawner_(scene_, shots_) {}

void Game::resetGameState() {
    frameCount = 0;
    spinSpeed = 0.0f;
    spinAngle = 0.0f;
    lastSpinAngle = 0.0f;
    lastMouseX = 0;
    texturingEnabled = 1;
    RandomSource::reset();
}

void Game::frame() {
    // Counted before anything moves: after resetGameState the first step is frame 1, the number
    // replayed inputs and checkpoints are stamped with.
    frameCount = wrappingIncrement(frameCount);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    {
        glTranslatef(0.0f, kSceneLift, 0.0f);
        // The speed is added before the rotation is set, so a speed changed by input shows in this
        // very frame; at 7 degrees a frame a full turn takes 52 frames.
        spinAngle += spinSpeed;
        glRotatef(spinAngle, 0.0f, 0.0f, 1.0f);

        shots_.advance();
        tunnel_.update();
        spawner_.update();
        // Orbs run their hit tests while they are drawn, so a shot fired since the last frame
        // can already hit in this one.
        scene_.drawAll();
    }
    glPopMatrix();
    // Drawn from the matrix as it was before the lift and spin, so the ship stays put while the
    // world turns.
    shipPass(ship_);
}

void Game::reshape(int width, int height) {
    // A window squeezed to no height still needs a finite aspect.
    const int safeHeight = height > 0 ? height : 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfViewY, static_cast<double>(width) / safeHeight, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Game::keyboard(unsigned char key) {
    switch (key) {
    case ' ':
        shots_.fire();
        break;
    case 'c':
        spinSpeed = 0.0f;
        break;
    case 'q':
        quitRequested_ = true;
        break;
    case 't':
        texturingEnabled = texturingEnabled == 0 ? 1 : 0;
        break;
    case 'x':
        spinSpeed = -kSpinDegreesPerFrame;
        break;
    case 'z':
        spinSpeed = kSpinDegreesPerFrame;
        break;
    default:
        break;
    }
}

void Game::special(int key) {
    switch (key) {
    case InputEvent::kLeftArrow:
        spinSpeed = kSpinDegreesPerFrame;
        break;
    case InputEvent::kRightArrow:
        spinSpeed = -kSpinDegreesPerFrame;
        break;
    case InputEvent::kDownArrow:
        spinSpeed = 0.0f;
        break;
    default:
        break;
    }
}

void Game::mouse(int button, int state, int x) {
    lastMouseX = x;
    if (button == InputEvent::kLeftButton && state == InputEvent::kPressed) {
        shots_.fire();
    }
}

void Game::motion(int x) {
    // One degree per pixel; moving right turns the world clockwise.
    const std::int64_t delta = static_cast<std::int64_t>(x) - lastMouseX;
    lastMouseX = x;
    spinAngle = spinAngle - static_cast<float>(delta);
}

void Game::handle(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::Key:
        keyboard(static_cast<unsigned char>(event.code));
        break;
    case InputEvent::Kind::Special:
        special(event.code);
        break;
    case InputEvent::Kind::Mouse:
        mouse(event.code, event.state, event.x);
        break;
    case InputEvent::Kind::Motion:
        motion(event.x);
        break;
    }
}
