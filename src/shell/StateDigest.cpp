/*
 * Computes the digest by feeding the game's state into a 64-bit FNV-1a hash in one fixed order:
 * the game-wide values first, then the scene list, the tunnel, the enemy ring and the shot ring.
 * Each ring helper visits every slot, full or empty, adding the slot's id and a Held tag before
 * any contents, so an object that is missing changes the words hashed rather than just dropping
 * out. Floats go in as their raw bits and every word as four bytes, least significant first.
 * Adding, removing or reordering any add call changes every digest, so digests taken before such a
 * change no longer match ones taken after it.
 */
#include "shell/StateDigest.h"

#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "enemies/GreenOrb.h"
#include "render/RenderState.h"
#include "render/Ship.h"
#include "scene/GameState.h"
#include "scene/RandomSource.h"
#include "scene/SceneList.h"
#include "shell/Game.h"
#include "shots/Shot.h"
#include "shots/ShotController.h"
#include "tunnel/Tunnel.h"
#include "tunnel/TunnelSegment.h"

#include <cstring>

namespace {

// Each kind of slot says what it holds, so an empty slot never reads like a full one.
enum Held : std::uint32_t { kEmpty = 0, kBand = 1, kGreenOrb = 2, kRedOrb = 3, kShot = 4 };

// Adds each element of values as a float, in iteration order; the element count itself is never
// added.
template <typename Array> void addAll(StateDigest& digest, const Array& values) {
    for (const float value : values) {
        digest.add(value);
    }
}

// The list is walked from head, so the same ids in another order give another digest; the member
// count after the ids marks where this variable-length part ends.
void addScene(StateDigest& digest, const SceneList& scene) {
    digest.add(scene.lastId());
    digest.add(scene.scrollZ());
    std::uint32_t members = 0;
    for (const SceneNode* node = scene.head(); node != nullptr; node = node->next) {
        digest.add(node->id);
        ++members;
    }
    digest.add(members);
}

void addTunnel(StateDigest& digest, const Tunnel& tunnel) {
    digest.add(tunnel.framesSinceSegment());
    digest.add(tunnel.slotIndex());
    digest.add(tunnel.segmentCount());
    const Tunnel::Ring& ring = tunnel.previousRing();
    addAll(digest, ring.x);
    addAll(digest, ring.y);
    addAll(digest, ring.z);
    for (int slot = 0; slot < Tunnel::kSlots; ++slot) {
        digest.add(tunnel.segmentIdInSlot(slot));
        const TunnelSegment* band = tunnel.segmentInSlot(slot);
        // An empty slot adds only its id and kEmpty; a full one adds kBand followed by its six
        // vertex and colour arrays.
        digest.add(static_cast<std::uint32_t>(band != nullptr ? kBand : kEmpty));
        if (band != nullptr) {
            addAll(digest, band->vertices.x);
            addAll(digest, band->vertices.y);
            addAll(digest, band->vertices.z);
            addAll(digest, band->colours.red);
            addAll(digest, band->colours.green);
            addAll(digest, band->colours.blue);
        }
    }
}

void addEnemies(StateDigest& digest, const EnemySpawner& spawner) {
    digest.add(spawner.lastSlot());
    for (int slot = 0; slot < EnemySpawner::kSlots; ++slot) {
        digest.add(spawner.enemyIdInSlot(slot));
        const Enemy* enemy = spawner.enemyInSlot(slot);
        if (enemy == nullptr) {
            digest.add(static_cast<std::uint32_t>(kEmpty));
            continue;
        }
        // Any enemy that is not a GreenOrb is tagged as a red orb.
        const bool green = dynamic_cast<const GreenOrb*>(enemy) != nullptr;
        digest.add(static_cast<std::uint32_t>(green ? kGreenOrb : kRedOrb));
        addAll(digest, enemy->position());
        // The bool overload adds 1 for hit and 0 otherwise.
        digest.add(enemy->isHit());
        digest.add(enemy->burstRadius());
    }
}

void addShots(StateDigest& digest, const ShotController& shots) {
    digest.add(shots.lastSlot());
    for (int slot = 0; slot < ShotController::kSlots; ++slot) {
        digest.add(shots.shotIdInSlot(slot));
        const Shot* shot = shots.shotInSlot(slot);
        digest.add(static_cast<std::uint32_t>(shot != nullptr ? kShot : kEmpty));
        if (shot != nullptr) {
            digest.add(shot->angle);
            digest.add(shot->startZ);
            digest.add(shot->travel);
        }
    }
}

} // namespace

// frameCount, the spin, mouse and texturing values are free variables from the included headers,
// not members of game, so they are read directly here.
std::uint64_t StateDigest::of(const Game& game) {
    StateDigest digest;
    digest.add(frameCount);
    digest.add(spinSpeed);
    digest.add(spinAngle);
    digest.add(lastSpinAngle);
    digest.add(lastMouseX);
    digest.add(texturingEnabled);
    // Including the random source's state means two games also agree on every random draw still to
    // come.
    digest.add(RandomSource::state());
    digest.add(game.quitRequested());
    addScene(digest, game.scene());
    addTunnel(digest, game.tunnel());
    addEnemies(digest, game.spawner());
    addShots(digest, game.shots());
    return digest.value();
}

// For example, the word 0x01020304 is hashed as the bytes 04, 03, 02, 01 on any machine.
void StateDigest::add(std::uint32_t word) {
    // FNV-1a, a byte at a time, least significant first whatever the machine's byte order.
    for (int byte = 0; byte < 4; ++byte) {
        hash_ ^= (word >> (8 * byte)) & 0xffu;
        // The multiply is on an unsigned 64-bit value, so it wraps modulo 2^64 as FNV-1a requires.
        hash_ *= 0x100000001b3ull; // FNV's 64-bit prime
    }
}

void StateDigest::add(float value) {
    // Bit for bit: -0 and 0, and every NaN, stay apart. (memcpy: not every standard library the
    // game is built with has std::bit_cast yet.)
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    // memcpy copies the float's representation into the integer without breaking aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    add(bits);
}

std::uint64_t StateDigest::value() const {
    return hash_;
}
