#pragma once

#include <cstdint>
#include <string_view>

// The effects the game's events ask for, in the order a step lists them.
enum class Effect : std::uint8_t {
    Shot,         // the player fires
    Burst,        // a shot hits an orb
    GreenArrival, // a green orb appears at the far end
    RedArrival,   // a red orb appears at the far end
};
inline constexpr int kEffectCount = 4;

// The name an effect goes by in event lists, the same in every front door.
std::string_view effectName(Effect effect);

// One effect the game asked for in one step, placed where it happened.
struct SoundEvent {
    std::int32_t frame; // the frame whose step made it happen
    Effect effect;
    float pan;  // -1 hard left .. 1 hard right, after the world's spin
    float gain; // 0 .. 1, less the further away it happened
};
