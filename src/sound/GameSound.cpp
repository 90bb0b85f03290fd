/*
 * Joins the sound watcher, the mixer and an optional OpenAL player. After each step the watcher's
 * events are stored, and they become voice commands only when there is a player and the step is
 * audible. The output level is recomputed whenever the level, mute or hidden flag changes, and
 * either flag forces it to zero.
 */
#include "sound/GameSound.h"

#include "shell/InputEvent.h"
#include "sound/OpenAlPlayer.h"

GameSound::GameSound(const SceneList& scene, const ShotController& shots,
                     const EnemySpawner& enemies, std::unique_ptr<OpenAlPlayer> player)
    : watcher_(scene, shots, enemies), player_(std::move(player)) {
    // The player is set at once, to the default level_ of 1 unless muted or hidden.
    applyLevel();
}

GameSound::~GameSound() = default;

void GameSound::heard(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::Key && event.code == kMuteKey) {
        setMuted(!muted_);
    }
}

void GameSound::stepped(bool audible) {
    stepEvents_ = watcher_.afterStep();
    if (player_ && audible && !stepEvents_.empty()) {
        player_->apply(
            mixer_.assign(stepEvents_, [this](int voice) { return player_->playing(voice); }));
    }
}

void GameSound::setLevel(float level) {
    level_ = level;
    applyLevel();
}

void GameSound::setMuted(bool muted) {
    muted_ = muted;
    applyLevel();
}

void GameSound::setHidden(bool hidden) {
    hidden_ = hidden;
    applyLevel();
}

void GameSound::applyLevel() {
    if (player_) {
        player_->setLevel(muted_ || hidden_ ? 0.0f : level_);
    }
}
