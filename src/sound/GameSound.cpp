#include "sound/GameSound.h"

GameSound::GameSound(const SceneList& scene, const ShotController& shots,
                     const EnemySpawner& enemies, std::unique_ptr<OpenAlPlayer> player)
    : watcher_(scene, shots, enemies), player_(std::move(player)) {
    applyLevel();
}

const std::vector<SoundEvent>& GameSound::afterStep(bool audible) {
    stepEvents_ = watcher_.afterStep();
    if (player_ && audible && !stepEvents_.empty()) {
        player_->apply(
            mixer_.assign(stepEvents_, [this](int voice) { return player_->playing(voice); }));
    }
    return stepEvents_;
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
