/*
 * Performs one step of the running game: it feeds in the replay inputs due before the step and
 * stops if a quit was asked for. Otherwise it draws the frame, writes or checks a checkpoint and
 * tells the watcher. leftCourseAt_ holds the first frame at which a recorded checkpoint did not
 * match, and stays zero until then.
 */
#include "shell/GameStep.h"

#include "scene/GameState.h"
#include "scene/Wrapping.h"
#include "shell/Checkpoint.h"
#include "shell/Game.h"
#include "shell/GameWatcher.h"
#include "shell/InputEvent.h"
#include "shell/InputRecorder.h"
#include "shell/InputScript.h"

void GameStep::setReplay(InputScript* script) {
    replay_ = script;
    leftCourseAt_ = 0;
}

void GameStep::setWatcher(GameWatcher* watcher) {
    watcher_ = watcher;
    input_.setWatcher(watcher);
}

bool GameStep::run(bool audible) {
    if (replay_ != nullptr) {
        // Game::frame counts the step before anything moves, so wrappingIncrement(frameCount) is
        // the frame about to be drawn, and its inputs go in first.
        replay_->applyBefore(wrappingIncrement(frameCount),
                             [this](const InputEvent& event) { input_.dispatch(event); });
    }
    Game& game = input_.game();
    // Checked after the replay's inputs, so a quit from a replayed input ends the run, returning
    // false, before its stamped frame is drawn.
    if (game.quitRequested()) {
        return false;
    }
    game.frame();
    keepCourse();
    if (watcher_ != nullptr) {
        watcher_->stepped(audible);
    }
    return true;
}

// The digest is the dearest part, and it is taken only at the frames a checkpoint is written or
// checked: a few times a minute.
void GameStep::keepCourse() {
    const std::int32_t frame = frameCount;
    const Checkpoint* recorded = replay_ != nullptr ? replay_->checkpointAt(frame) : nullptr;
    InputRecorder* recorder = input_.recorder();
    const bool marking = recorder != nullptr && recorder->isOpen() && Checkpoint::due(frame);
    if (recorded == nullptr && !marking) {
        return;
    }
    const Checkpoint reached = Checkpoint::of(input_.game());
    if (marking) {
        recorder->record(reached);
    }
    // Only the first mismatch is reported. The lookup already matched the frame, so only the
    // digests need comparing.
    if (recorded != nullptr && recorded->digest != reached.digest && leftCourseAt_ == 0) {
        leftCourseAt_ = frame;
        if (leftCourse_) {
            leftCourse_(frame);
        }
    }
}

std::string GameStep::leftCourseMessage(std::int32_t frame) {
    return "the replay left its recorded course at frame " + std::to_string(frame) +
           " (recorded by another build?)";
}
