#pragma once

#include "enemies/EnemySpawner.h"
#include "render/Ship.h"
#include "scene/SceneList.h"
#include "shots/ShotController.h"
#include "tunnel/Tunnel.h"

// The world and the frame routine that drives it. Members are created in declaration order, which
// is the order the game needs (the scene first, the spawner after the shots it hands on).
struct InputEvent;

class Game {
public:
    static constexpr int kWindowWidth = 640;
    static constexpr int kWindowHeight = 480;
    static constexpr int kQuitStatus = 42;
    // A front door asked for something it cannot do: a bad option, or an input file it cannot read.
    static constexpr int kUsageStatus = 2;

    // Starts on the game-wide state a freshly started process has.
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Puts every piece of game-wide state (the frame count, the spin, the mouse, texturing, the
    // random source) back to how a freshly started process has it. A new Game does it before it
    // builds its world; tests and tools that start game after game in one process rely on it.
    static void resetGameState();

    // One game step: advance everything and draw the frame. Showing it is the door's business.
    void frame();

    static void reshape(int width, int height);

    // The controls. Keys, arrows and mouse buttons come as the game's own codes (InputEvent).
    void keyboard(unsigned char key);
    static void special(int key);
    void mouse(int button, int state, int x);
    static void motion(int x);

    // Routes a recorded or scripted input to the handler the live game uses for it.
    void handle(const InputEvent& event);

    // The quit key asks for the game to end; the door that runs the game ends it at once, with
    // kQuitStatus, and draws no frame after it.
    bool quitRequested() const { return quitRequested_; }

    SceneList& scene() { return scene_; }
    Tunnel& tunnel() { return tunnel_; }
    ShotController& shots() { return shots_; }
    EnemySpawner& spawner() { return spawner_; }
    const SceneList& scene() const { return scene_; }
    const Tunnel& tunnel() const { return tunnel_; }
    const ShotController& shots() const { return shots_; }
    const EnemySpawner& spawner() const { return spawner_; }

private:
    // Built first, so the world below is built on a fresh game-wide state.
    struct FreshState {
        FreshState() { resetGameState(); }
    };

    FreshState freshState_;
    SceneList scene_;
    Tunnel tunnel_;
    Ship ship_;
    ShotController shots_;
    EnemySpawner spawner_;
    bool quitRequested_ = false;
};
