/*
 * Turns what a step changed into sound events by comparing the shot and enemy rings with a
 * snapshot of slot ids and hit flags. A changed slot id means a new shot or a new arrival; a hit
 * flag that is newly set, or already set on an enemy that has just arrived, means a burst. Each
 * call retakes the snapshot, so it reports the changes since the previous call or since
 * construction. Only the loudest event of each effect survives, and the events come out in Effect
 * order.
 */
#include "sound/SoundWatcher.h"

#include "enemies/GreenOrb.h"
#include "scene/GameMaths.h"
#include "scene/GameState.h"
#include "scene/SceneList.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kRadiansPerDegree = 3.141592653589793 / 180.0;

// Keeps the loudest event of its effect, the first of equals.
void keepLoudest(std::optional<SoundEvent>& kept, const SoundEvent& event) {
    // Only a strictly greater gain replaces the kept event, so among equals the earlier slot wins.
    if (!kept || event.gain > kept->gain) {
        kept = event;
    }
}

} // namespace

SoundWatcher::SoundWatcher(const SceneList& scene, const ShotController& shots,
                           const EnemySpawner& enemies)
    : scene_(scene), shots_(shots), enemies_(enemies) {
    takeSnapshot();
}

// Rotates (x, y) by the spin and divides the resulting screen x by kPanRadius, clamped to -1..1.
// With spin 0, x equal to kPanRadius pans fully right; a spin of 180 flips it to fully left.
float SoundWatcher::panAt(float x, float y, float spinDegrees) {
    const double angle = static_cast<double>(spinDegrees) * kRadiansPerDegree;
    const double screenX = x * GameMaths::cos(angle) - y * GameMaths::sin(angle);
    return static_cast<float>(std::clamp(screenX / kPanRadius, -1.0, 1.0));
}

// Gain is 1 up to kNearDistance from the viewer and falls linearly to kFarGain at kFarDistance and
// beyond; halfway between, it is (1 + kFarGain) / 2.
float SoundWatcher::gainAt(float z, float scrollZ) {
    const float distance = -(z + scrollZ);
    const float far =
        std::clamp((distance - kNearDistance) / (kFarDistance - kNearDistance), 0.0f, 1.0f);
    return 1.0f - (1.0f - kFarGain) * far;
}

std::vector<SoundEvent> SoundWatcher::afterStep() {
    std::array<std::optional<SoundEvent>, kEffectCount> loudest;
    auto heard = [&](Effect effect, float pan, float gain) {
        // Each event is stamped with the global frameCount of the step just taken.
        keepLoudest(loudest[static_cast<std::size_t>(effect)], {frameCount, effect, pan, gain});
    };

    for (int slot = 0; slot < ShotController::kSlots; ++slot) {
        // Only firing gives a slot a new id, and a shot that hit at once has one too. It leaves
        // from under the ship, the nearest place in the world.
        if (shots_.shotIdInSlot(slot) != shotIds_[slot]) {
            heard(Effect::Shot, 0.0f, 1.0f);
        }
    }
    for (int slot = 0; slot < EnemySpawner::kSlots; ++slot) {
        const Enemy* enemy = enemies_.enemyInSlot(slot);
        if (enemy == nullptr) {
            continue;
        }
        const bool arrived = enemies_.enemyIdInSlot(slot) != enemyIds_[slot];
        const auto& [x, y, z] = enemy->position();
        const float pan = panAt(x, y, spinAngle);
        const float gain = gainAt(z, scene_.scrollZ());
        // An enemy that has just arrived is compared against nothing, because enemyHit_ belonged
        // to the slot's previous occupant, so a hit it already carries is a burst as well.
        if (enemy->isHit() && (arrived || !enemyHit_[slot])) {
            heard(Effect::Burst, pan, gain);
        }
        if (arrived) {
            const bool green = dynamic_cast<const GreenOrb*>(enemy) != nullptr;
            heard(green ? Effect::GreenArrival : Effect::RedArrival, pan, gain);
        }
    }
    // The snapshot is retaken only after every slot has been compared, so the next call compares
    // against this step's state.
    takeSnapshot();

    std::vector<SoundEvent> events;
    // Walking the array by index puts the events in Effect order.
    for (const std::optional<SoundEvent>& event : loudest) {
        if (event) {
            events.push_back(*event);
        }
    }
    return events;
}

void SoundWatcher::takeSnapshot() {
    for (int slot = 0; slot < ShotController::kSlots; ++slot) {
        shotIds_[slot] = shots_.shotIdInSlot(slot);
    }
    for (int slot = 0; slot < EnemySpawner::kSlots; ++slot) {
        enemyIds_[slot] = enemies_.enemyIdInSlot(slot);
        const Enemy* enemy = enemies_.enemyInSlot(slot);
        // An empty slot is recorded as not hit.
        enemyHit_[slot] = enemy != nullptr && enemy->isHit();
    }
}
