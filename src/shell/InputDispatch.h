#pragma once

class Game;
class GameWatcher;
class InputRecorder;
struct InputEvent;

// The road every input takes into the game, whichever door heard it and whether it was live or
// replayed: stamped with the frame it comes before, recorded, handled, then shown to what watches
// the game. Once the game has asked to quit, nothing more reaches it or the recording, as if the
// process had already ended. The same stamps make a recording replay exactly on every door.
class InputDispatch {
public:
    // The game must outlive the dispatch.
    explicit InputDispatch(Game& game) : game_(&game) {}

    void dispatch(InputEvent event);

    // Every input is recorded there first; null records nothing. The recorder must outlive the
    // dispatch or be taken away first.
    void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }
    InputRecorder* recorder() const { return recorder_; }
    // Hears every input after the game has handled it; null: none. It must outlive the dispatch or
    // be taken away first.
    void setWatcher(GameWatcher* watcher) { watcher_ = watcher; }

    Game& game() { return *game_; }

private:
    Game* game_;                        // not owned
    InputRecorder* recorder_ = nullptr; // not owned
    GameWatcher* watcher_ = nullptr;    // not owned
};
