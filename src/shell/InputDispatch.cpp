/*
 * Sends each input through a fixed order: stamp, recorder, game, then watcher.
 */
#include "shell/InputDispatch.h"

#include "scene/GameState.h"
#include "scene/Wrapping.h"
#include "shell/Game.h"
#include "shell/GameWatcher.h"
#include "shell/InputEvent.h"
#include "shell/InputRecorder.h"

void InputDispatch::dispatch(InputEvent event) {
    if (game_->quitRequested()) {
        return;
    }
    // The stamp is the frame still to be drawn, which replays key on.
    event.frame = wrappingIncrement(frameCount);
    if (recorder_ != nullptr) {
        recorder_->record(event);
    }
    game_->handle(event);
    if (watcher_ != nullptr) {
        watcher_->heard(event);
    }
}
