#pragma once

#include "enemies/EnemySpawner.h"
#include "shots/ShotController.h"
#include "sound/SoundEvent.h"

#include <array>
#include <cstdint>
#include <vector>

class SceneList;

// Finds what each game step did that should be heard by comparing the world with how it was after
// the step before: a new shot, an orb newly hit, a new orb. It only reads the game, so the game
// runs the same with or without it.
class SoundWatcher {
public:
    // Effects at least this close sound at full gain; further away they fade to kFarGain.
    static constexpr float kNearDistance = 2.0f; // units ahead of the viewer
    static constexpr float kFarDistance = 20.0f; // the far plane
    static constexpr float kFarGain = 0.25f;
    // Where an orb sits on the tunnel's circle, after the spin, decides its pan: at the circle's
    // left edge it is hard left.
    static constexpr float kPanRadius = 2.1f; // the shot circle's radius, units

    // Takes the world as it is now as the starting point; nothing before it is reported.
    SoundWatcher(const SceneList& scene, const ShotController& shots, const EnemySpawner& enemies);

    // Call once after every step: what that step did, at most one event per effect (the loudest),
    // in the order of Effect.
    std::vector<SoundEvent> afterStep();

    // Where a sound at scene position (x, y, z) is heard, with the world turned by spinDegrees and
    // scrolled by scrollZ.
    static float panAt(float x, float y, float spinDegrees);
    static float gainAt(float z, float scrollZ);

private:
    void takeSnapshot();

    const SceneList& scene_;
    const ShotController& shots_;
    const EnemySpawner& enemies_;
    std::array<std::int32_t, ShotController::kSlots> shotIds_{};
    std::array<std::int32_t, EnemySpawner::kSlots> enemyIds_{};
    std::array<bool, EnemySpawner::kSlots> enemyHit_{};
};
