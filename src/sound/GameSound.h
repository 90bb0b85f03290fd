#pragma once

#include "shell/GameWatcher.h"
#include "sound/SoundEvent.h"
#include "sound/SoundMixer.h"
#include "sound/SoundWatcher.h"

#include <memory>
#include <vector>

class OpenAlPlayer;

// The game's sound as a door uses it: it watches the game's steps, hears what each did and plays
// it, and hears the mute key. It reads the world and never changes it. Without an output it still
// hears every step, so the events are the same whether anything plays them or not.
class GameSound : public GameWatcher {
public:
    // The key that mutes and unmutes, in every front door that has sound. The game itself ignores
    // it, so a recording that holds it replays the same course with sound or without.
    static constexpr unsigned char kMuteKey = 'm';
    // The level a player gets without asking for another, of 100.
    static constexpr int kDefaultVolume = 80;

    // player may be null: silent, events only.
    GameSound(const SceneList& scene, const ShotController& shots, const EnemySpawner& enemies,
              std::unique_ptr<OpenAlPlayer> player);
    ~GameSound() override;
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;

    // The mute key mutes and unmutes; every other input is the game's alone.
    void heard(const InputEvent& event) override;
    // What the step did, played unless audible is false (a replay jumping ahead hears every step
    // but plays none of them).
    void stepped(bool audible) override;
    // The events of the latest step, in the order of Effect.
    const std::vector<SoundEvent>& stepEvents() const { return stepEvents_; }

    // 0 to 1. A muted or hidden game plays on at no level at all.
    void setLevel(float level);
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    void setHidden(bool hidden);

    OpenAlPlayer* player() { return player_.get(); }

private:
    void applyLevel();

    SoundWatcher watcher_;
    SoundMixer mixer_;
    std::unique_ptr<OpenAlPlayer> player_;
    std::vector<SoundEvent> stepEvents_;
    float level_ = 1.0f;
    bool muted_ = false;
    bool hidden_ = false;
};
