#pragma once

#include <functional>
#include <utility>

class Game;
class InputRecorder;
struct InputEvent;

// The road every input takes into the game, whichever platform heard it and whether it was live or
// replayed: stamped with the frame it comes before, recorded, handled, then shown to what watches
// the game without being part of it (the sound's mute key). Each platform owns one and decides
// what reaches it; the same stamps make a recording replay exactly on either.
class InputDispatch {
public:
    // The game must outlive the dispatch.
    explicit InputDispatch(Game& game) : game_(&game) {}

    void dispatch(InputEvent event);

    // Every input is recorded there first; null records nothing. The recorder must outlive the
    // dispatch or be taken away first.
    void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }
    // Called with every input after the game has handled it; empty calls nothing.
    void setWatcher(std::function<void(const InputEvent&)> watcher) {
        watcher_ = std::move(watcher);
    }

    Game& game() { return *game_; }

private:
    Game* game_;                        // not owned
    InputRecorder* recorder_ = nullptr; // not owned
    std::function<void(const InputEvent&)> watcher_;
};
