#include "sound/Synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOversampling = 8; // keeps square and saw edges from folding back as hiss
constexpr double kTwoPi = 6.283185307179586;

// The synthesizer's own noise, never the game's random source, so sound cannot change the game's
// course. Seeded afresh for every render: the same effect sounds the same every time.
class NoiseSource {
public:
    float next() {
        // xorshift32
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f; // [-1, 1)
    }

private:
    std::uint32_t state_ = 0x9e3779b9u;
};

int secondsToSamples(float seconds) {
    return static_cast<int>(std::lround(static_cast<double>(seconds) * Synth::kSampleRate));
}

// Linear rise, hold, then a squared fall, which sounds like a natural fade; 0 at both ends.
double envelope(int sample, int attack, int sustain, int decay) {
    if (sample < attack) {
        return static_cast<double>(sample) / attack;
    }
    const int decayStart = attack + sustain;
    if (sample < decayStart) {
        return 1.0;
    }
    const double left = 1.0 - static_cast<double>(sample - decayStart + 1) / decay;
    return std::max(left, 0.0) * std::max(left, 0.0);
}

} // namespace

int Synth::lengthInSamples(const EffectSound& sound) {
    return std::max(secondsToSamples(sound.attackSeconds), 1) +
           secondsToSamples(sound.sustainSeconds) +
           std::max(secondsToSamples(sound.decaySeconds), 1);
}

std::vector<float> Synth::render(const EffectSound& sound) {
    // At least one sample each way, so even a sound with no attack or decay starts and ends at 0.
    const int attack = std::max(secondsToSamples(sound.attackSeconds), 1);
    const int sustain = secondsToSamples(sound.sustainSeconds);
    const int decay = std::max(secondsToSamples(sound.decaySeconds), 1);
    const std::size_t length = static_cast<std::size_t>(attack + sustain + decay);
    std::vector<double> wave(length);
    std::vector<double> shape(length);

    // A square spends its duty high and the rest low, at levels that balance over each period, so
    // it carries no offset of its own: a 35 % square is the usual one with its average taken off,
    // the same harmonics, scaled to keep its taller side at full scale.
    const double duty = sound.squareDuty;
    const double squareScale = 1.0 / std::max(duty, 1.0 - duty);
    const double squareHigh = (1.0 - duty) * squareScale;
    const double squareLow = -duty * squareScale;

    NoiseSource noise;
    float held = noise.next();
    double phase = 0.0; // of the current period, 0 .. 1
    double filtered = 0.0;
    const double lowPass =
        sound.lowPassHz > 0.0f ? 1.0 - std::exp(-kTwoPi * sound.lowPassHz / kSampleRate) : 1.0;
    const double subRate = static_cast<double>(kSampleRate) * kOversampling;

    for (std::size_t i = 0; i < length; ++i) {
        const double seconds = static_cast<double>(i) / kSampleRate;
        const double hz =
            std::max(static_cast<double>(sound.startHz) * std::exp2(sound.slideOctaves * seconds),
                     static_cast<double>(kLowestHz));
        double sum = 0.0;
        for (int sub = 0; sub < kOversampling; ++sub) {
            switch (sound.wave) {
            case Wave::Square:
                sum += phase < duty ? squareHigh : squareLow;
                break;
            case Wave::Saw:
                sum += 1.0 - 2.0 * phase;
                break;
            case Wave::Sine:
                sum += std::sin(kTwoPi * phase);
                break;
            case Wave::Noise:
                sum += held;
                break;
            }
            phase += hz / subRate;
            if (phase >= 1.0) {
                phase -= std::floor(phase);
                held = noise.next();
            }
        }
        filtered += lowPass * (sum / kOversampling - filtered);
        wave[i] = filtered;
        shape[i] = envelope(static_cast<int>(i), attack, sustain, decay);
    }

    // What is left of an offset (the noise's few thousand draws never quite average out, and a
    // sliding tone ends part-way through a period) is taken off in the envelope's own shape, so
    // the effect still starts and ends at exactly 0 and its samples sum to nothing: a pile of
    // effects never drifts off centre, which would cost the mix headroom and thump at their rate.
    double weighted = 0.0;
    double weights = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        weighted += shape[i] * wave[i];
        weights += shape[i];
    }
    const double offset = weighted / weights;
    double highest = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        wave[i] = shape[i] * (wave[i] - offset);
        highest = std::max(highest, std::abs(wave[i]));
    }
    // Taking the offset off may lift one side a little past full scale; the volume is the peak the
    // mixer counts on, so it is brought back under.
    const double level = sound.volume / std::max(highest, 1.0);
    std::vector<float> samples(length);
    for (std::size_t i = 0; i < length; ++i) {
        samples[i] = static_cast<float>(level * wave[i]);
    }
    return samples;
}

std::int16_t Synth::toPcm16(float sample) {
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}
