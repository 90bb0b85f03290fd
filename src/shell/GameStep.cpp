#include "shell/GameStep.h"

#include "scene/GameState.h"
#include "scene/Wrapping.h"
#include "shell/Game.h"
#include "shell/GameWatcher.h"
#include "shell/InputEvent.h"
#include "shell/InputScript.h"

void GameStep::setWatcher(GameWatcher* watcher) {
    watcher_ = watcher;
    input_.setWatcher(watcher);
}

bool GameStep::run(bool audible) {
    if (replay_ != nullptr) {
        replay_->applyBefore(wrappingIncrement(frameCount),
                             [this](const InputEvent& event) { input_.dispatch(event); });
    }
    Game& game = input_.game();
    if (game.quitRequested()) {
        return false;
    }
    game.frame();
    if (watcher_ != nullptr) {
        watcher_->stepped(audible);
    }
    return true;
}
