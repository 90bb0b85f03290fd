#pragma once

#include <cstdint>

class Game;

// A 64-bit digest of everything the game will go on from: the game-wide state (frame count, spin,
// mouse, texturing, the random source), the scene list's order, ids and scroll, and every slot of
// every ring with what it holds (the tunnel's bands with their vertices and colours, the orbs with
// kind, position, hit and burst, the shots with angle, start and travel). Two games whose digests
// agree after a frame agree in everything they will do next, whatever build or machine played
// them: values go in bit for bit, in a fixed order and byte order.
class StateDigest {
public:
    static std::uint64_t of(const Game& game);

    void add(std::uint32_t word);
    void add(std::int32_t value) { add(static_cast<std::uint32_t>(value)); }
    void add(float value);
    void add(bool value) { add(value ? 1u : 0u); }
    std::uint64_t value() const;

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull; // FNV-1a's offset basis
};
