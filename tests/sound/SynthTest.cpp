#include "sound/Synth.h"
#include "sound/EffectTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr std::array<Effect, kEffectCount> kAllEffects = {Effect::Shot, Effect::Burst,
                                                          Effect::GreenArrival, Effect::RedArrival};

int samplesIn(double seconds) {
    return static_cast<int>(seconds * Synth::kSampleRate);
}

float peak(const std::vector<float>& samples, std::size_t from = 0,
           std::size_t to = static_cast<std::size_t>(-1)) {
    to = std::min(to, samples.size());
    float highest = 0.0f;
    for (std::size_t i = from; i < to; ++i) {
        highest = std::max(highest, std::abs(samples[i]));
    }
    return highest;
}

// Sign changes per second over [from, from + length): twice the pitch of a clean tone.
double crossingsPerSecond(const std::vector<float>& samples, int from, int length) {
    int crossings = 0;
    for (int i = from + 1; i < from + length; ++i) {
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) {
            ++crossings;
        }
    }
    return crossings * static_cast<double>(Synth::kSampleRate) / length;
}

// The power spectrum's flatness between loHz and hiHz: the geometric mean of the bins' power over
// their arithmetic mean. Near 1 for white noise, near 0 for a tone and its harmonics.
double spectralFlatness(const std::vector<float>& samples, int from, int length, double loHz,
                        double hiHz) {
    double logSum = 0.0;
    double sum = 0.0;
    int bins = 0;
    for (int k = 1; k < length / 2; ++k) {
        const double hz = static_cast<double>(k) * Synth::kSampleRate / length;
        if (hz < loHz || hz > hiHz) {
            continue;
        }
        double re = 0.0;
        double im = 0.0;
        for (int n = 0; n < length; ++n) {
            // A Hann window, so the ends of the slice add no spread of their own.
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * n / (length - 1));
            re += w * samples[from + n] * std::cos(2.0 * kPi * k * n / length);
            im -= w * samples[from + n] * std::sin(2.0 * kPi * k * n / length);
        }
        const double power = re * re + im * im + 1e-20;
        logSum += std::log(power);
        sum += power;
        ++bins;
    }
    return std::exp(logSum / bins) / (sum / bins);
}

class EveryEffect : public ::testing::TestWithParam<Effect> {};

TEST_P(EveryEffect, LastsItsEnvelopeAndStaysShort) {
    const EffectSound& sound = effectSound(GetParam());
    const std::vector<float> samples = Synth::render(sound);
    const double seconds =
        static_cast<double>(sound.attackSeconds) + sound.sustainSeconds + sound.decaySeconds;
    EXPECT_NEAR(static_cast<double>(samples.size()), seconds * Synth::kSampleRate, 2.0);
    EXPECT_EQ(static_cast<int>(samples.size()), Synth::lengthInSamples(sound));
    // Short enough that a burst of fire does not smear into one long noise.
    EXPECT_LT(samples.size(), static_cast<std::size_t>(samplesIn(0.5)));
}

TEST_P(EveryEffect, StartsAndEndsAtSilenceWithoutAClick) {
    const std::vector<float> samples = Synth::render(effectSound(GetParam()));
    ASSERT_GT(samples.size(), 200u);
    EXPECT_EQ(samples.front(), 0.0f);
    EXPECT_EQ(samples.back(), 0.0f);
    // A click is a jump: the first and last steps from silence are small beside the peak.
    const float highest = peak(samples);
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_LT(std::abs(samples[i] - samples[i - 1]), 0.1f * highest) << "sample " << i;
        const std::size_t j = samples.size() - i;
        EXPECT_LT(std::abs(samples[j] - samples[j - 1]), 0.1f * highest) << "sample " << j;
    }
}

TEST_P(EveryEffect, PeaksBelowFullScaleAndIsHeard) {
    const EffectSound& sound = effectSound(GetParam());
    const std::vector<float> samples = Synth::render(sound);
    EXPECT_LE(peak(samples), sound.volume);
    EXPECT_LT(peak(samples), 1.0f);
    EXPECT_GT(peak(samples), 0.5f * sound.volume) << "the effect should reach near its volume";
}

// An offset is no sound, only a step in the output that costs the mix headroom and thumps at the
// rate the effect repeats: every effect's samples sum to (almost) nothing over its length.
TEST_P(EveryEffect, CarriesNoOffset) {
    const std::vector<float> samples = Synth::render(effectSound(GetParam()));
    const double sum = std::accumulate(samples.begin(), samples.end(), 0.0);
    EXPECT_NEAR(sum / static_cast<double>(samples.size()), 0.0, 0.001);
}

TEST_P(EveryEffect, TheSameParametersGiveTheSameSamples) {
    const EffectSound& sound = effectSound(GetParam());
    EXPECT_EQ(Synth::render(sound), Synth::render(sound));
}

INSTANTIATE_TEST_SUITE_P(Table, EveryEffect, ::testing::ValuesIn(kAllEffects),
                         [](const auto& info) {
                             std::string name(effectName(info.param));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(Synth, ShotPitchFallsOverItsLength) {
    const std::vector<float> shot = Synth::render(effectSound(Effect::Shot));
    const int window = samplesIn(0.02);
    const int windows = static_cast<int>(shot.size()) / window;
    ASSERT_GE(windows, 4);
    std::vector<double> rates;
    for (int w = 0; w < windows; ++w) {
        rates.push_back(crossingsPerSecond(shot, w * window, window));
    }
    for (int w = 1; w < windows; ++w) {
        EXPECT_LE(rates[w], rates[w - 1] + 100.0) << "window " << w << " rose in pitch";
    }
    EXPECT_LT(rates.back(), 0.8 * rates.front()) << "the shot should fall clearly";
    // A clean tone crosses zero twice a period.
    EXPECT_NEAR(rates.front() / 2.0, effectSound(Effect::Shot).startHz, 0.15 * rates.front());
}

TEST(Synth, BurstIsBroadbandNoiseAndTheShotIsATone) {
    const int length = 1024;
    const std::vector<float> burst = Synth::render(effectSound(Effect::Burst));
    const std::vector<float> shot = Synth::render(effectSound(Effect::Shot));
    const int burstFrom = samplesIn(0.01);
    const int shotFrom = samplesIn(0.005);
    ASSERT_GE(static_cast<int>(burst.size()), burstFrom + length);
    ASSERT_GE(static_cast<int>(shot.size()), shotFrom + length);
    const double burstFlatness = spectralFlatness(burst, burstFrom, length, 200.0, 4000.0);
    const double shotFlatness = spectralFlatness(shot, shotFrom, length, 200.0, 4000.0);
    EXPECT_GT(burstFlatness, 0.3) << "the burst's energy should spread over every band";
    EXPECT_LT(shotFlatness, 0.1) << "the shot's energy should sit in its harmonics";
    // Noise crosses zero irregularly: its crossings in successive windows vary, unlike a tone's.
    EXPECT_GT(crossingsPerSecond(burst, burstFrom, length), 2000.0);
}

TEST(Synth, GreenAndRedArrivalsAreFarApartInPitchAndKind) {
    const EffectSound& green = effectSound(Effect::GreenArrival);
    const EffectSound& red = effectSound(Effect::RedArrival);
    const std::vector<float> greenSamples = Synth::render(green);
    const std::vector<float> redSamples = Synth::render(red);
    const int window = samplesIn(0.03);
    const int from = samplesIn(0.04);
    const double greenRate = crossingsPerSecond(greenSamples, from, window);
    const double redRate = crossingsPerSecond(redSamples, from, window);
    // More than a fifth apart, and one rises while the other falls.
    EXPECT_GT(greenRate / redRate, 1.5);
    EXPECT_NE(green.wave, red.wave);
    EXPECT_TRUE((green.slideOctaves > 0) != (red.slideOctaves > 0));
}

TEST(Synth, EveryEffectIsOfItsOwn) {
    for (std::size_t a = 0; a < kAllEffects.size(); ++a) {
        for (std::size_t b = a + 1; b < kAllEffects.size(); ++b) {
            EXPECT_NE(Synth::render(effectSound(kAllEffects[a])),
                      Synth::render(effectSound(kAllEffects[b])))
                << effectName(kAllEffects[a]) << " and " << effectName(kAllEffects[b]);
        }
    }
}

} // namespace
