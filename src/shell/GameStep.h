#pragma once

#include "shell/InputDispatch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class Game;
class GameWatcher;
class InputRecorder;
class InputScript;

// One step of the game, the same on every door: the inputs due before the next frame go through
// the input road (stamped, recorded, handled, heard), the game takes its step and draws it, and
// what watches the game hears the step. Live input takes the same road between steps. What a door
// adds is only when a step runs and how its frame is shown.
//
// The step also keeps a recording's course: after every Checkpoint::kInterval-th frame it writes a
// checkpoint to the recording, and after a frame the replay holds a checkpoint for it compares the
// game with it. The first checkpoint the game misses is told to the door, once; the game plays on.
class GameStep {
public:
    // The game must outlive the step.
    explicit GameStep(Game& game) : input_(game) {}

    // The road live input takes into the game.
    InputDispatch& input() { return input_; }
    Game& game() { return input_.game(); }

    // A recording to replay: its events go in just before the frames they are stamped with, beside
    // any live input, and its checkpoints are checked. Null replays nothing. The script must
    // outlive the step or be taken away.
    void setReplay(InputScript* script);
    // Null records nothing; otherwise as InputDispatch::setRecorder.
    void setRecorder(InputRecorder* recorder) { input_.setRecorder(recorder); }
    // Hears every input and every step; null: nothing watches. It must outlive the step or be taken
    // away.
    void setWatcher(GameWatcher* watcher);

    // Runs one step. Returns false, having drawn nothing, once the game has asked to quit (now or
    // earlier): the door then ends the game at once. audible goes to the watcher.
    bool run(bool audible = true);

    // Called with the frame of the first checkpoint of the replay that the game's state missed,
    // once; empty calls nothing.
    void setLeftCourse(std::function<void(std::int32_t frame)> heard) {
        leftCourse_ = std::move(heard);
    }
    // That frame; 0 while the replay keeps its course.
    std::int32_t leftCourseAt() const { return leftCourseAt_; }
    // What every door says of it, without its own name in front.
    static std::string leftCourseMessage(std::int32_t frame);

private:
    void keepCourse();

    InputDispatch input_;
    InputScript* replay_ = nullptr;  // not owned
    GameWatcher* watcher_ = nullptr; // not owned
    std::function<void(std::int32_t frame)> leftCourse_;
    std::int32_t leftCourseAt_ = 0;
};
