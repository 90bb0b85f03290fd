#include "sound/EffectTable.h"

#include <array>

namespace {

// Chosen by ear from the capture tool's soundtrack. Kept short, and quiet enough that a few at
// once still leave the mix headroom; the arrivals sit furthest back, as they happen furthest away.
// The shot's square is balanced for its 35 % duty: with the harmonics of a plain square from -1 to
// 1, it stands at 1.3 and -0.7, so its peak of 0.325 is the tone a plain square of 0.25 gave.
// clang-format off
constexpr std::array<EffectSound, kEffectCount> kEffects = {{
    //  wave          start Hz  slide oct/s  attack s  sustain s  decay s  duty  low-pass Hz  volume
    {Wave::Square,     1320.0f,      -6.0f,   0.004f,    0.030f,  0.120f, 0.35f,     5000.0f, 0.325f}, // Shot
    {Wave::Noise,      7000.0f,      -3.0f,   0.002f,    0.060f,  0.380f, 0.50f,     6000.0f,  0.40f}, // Burst
    {Wave::Sine,        392.0f,       1.5f,   0.030f,    0.060f,  0.220f, 0.50f,        0.0f,  0.15f}, // GreenArrival
    {Wave::Saw,         147.0f,      -0.8f,   0.030f,    0.070f,  0.220f, 0.50f,     1400.0f,  0.15f}, // RedArrival
}};
// clang-format on

} // namespace

const EffectSound& effectSound(Effect effect) {
    return kEffects[static_cast<std::size_t>(effect)];
}
