#pragma once

#include "sound/OpenAlPlayer.h"
#include "sound/SoundEvent.h"
#include "sound/SoundMixer.h"
#include "sound/SoundWatcher.h"

#include <memory>
#include <vector>

// The game's sound as a front door uses it: after every step it hears what the step did and plays
// it. It reads the world and never changes it. Without an output it still hears every step, so
// the events are the same whether anything plays them or not.
class GameSound {
public:
    // The key that mutes and unmutes, in every front door that has sound. The game itself ignores
    // it, so a recording that holds it replays the same course with sound or without.
    static constexpr unsigned char kMuteKey = 'm';
    // The level a player gets without asking for another, of 100.
    static constexpr int kDefaultVolume = 80;

    // player may be null: silent, events only.
    GameSound(const SceneList& scene, const ShotController& shots, const EnemySpawner& enemies,
              std::unique_ptr<OpenAlPlayer> player);

    // Call after each step: the step's events, played unless audible is false (a replay jumping
    // ahead hears every step but plays none of them).
    const std::vector<SoundEvent>& afterStep(bool audible = true);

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
