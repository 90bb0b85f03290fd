#pragma once

#include <cstdint>
#include <vector>

// The waves an effect can be made of.
enum class Wave : std::uint8_t { Square, Saw, Sine, Noise };

// One effect as a handful of named parameters, so a new sound is a new table row, not new code.
struct EffectSound {
    Wave wave;
    float startHz;        // pitch at the first sample; for noise, how often it picks a new value
    float slideOctaves;   // octaves per second the pitch moves; negative falls
    float attackSeconds;  // rise from silence to full volume
    float sustainSeconds; // held at full volume
    float decaySeconds;   // fall back to silence
    float squareDuty;     // share of each period a square wave spends high; any duty is balanced
    float lowPassHz;      // one-pole low-pass corner; 0 leaves the wave as it is
    float volume;         // peak amplitude, below full scale (1)
};

// Renders effects from their parameters: the same parameters, the same samples, on every machine.
class Synth {
public:
    static constexpr int kSampleRate = 48000; // samples per second of every rendered effect
    static constexpr float kLowestHz = 20.0f; // a slide never takes the pitch below this

    // Mono samples in [-volume, volume]; the first and the last are exactly 0, so no effect clicks,
    // and they average to 0, so no effect carries an offset.
    static std::vector<float> render(const EffectSound& sound);
    // One sample as 16-bit PCM, as every output takes it: clamped to full scale, then rounded.
    static std::int16_t toPcm16(float sample);
    static int lengthInSamples(const EffectSound& sound);
};
