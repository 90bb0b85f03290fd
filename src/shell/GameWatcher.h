#pragma once

struct InputEvent;

// What watches the game without being part of it, such as its sound: it hears every input after
// the game has handled it, and every step after the game has taken it. It reads the game and never
// changes it, so the game runs the same whether anything watches or not.
class GameWatcher {
public:
    virtual ~GameWatcher() = default;

    virtual void heard(const InputEvent& event) = 0;
    // audible is false for steps that are followed but not to be heard (a replay jumping ahead).
    virtual void stepped(bool audible) = 0;
};
