#include "sound/SoundMixer.h"
#include "sound/EffectTable.h"
#include "sound/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kSamplesPerStep = Synth::kSampleRate / 60;

// Plays the mixer's commands the way an output would, one step of samples at a time, with every
// voice panned hard into one channel: the worst case for clipping.
class WorstCaseOutput {
public:
    bool playing(int voice) const { return voices_[voice].samples != nullptr; }

    void apply(const std::vector<SoundMixer::Command>& commands) {
        for (const SoundMixer::Command& command : commands) {
            Voice& voice = voices_[command.voice];
            if (command.kind == SoundMixer::Command::Kind::Stop) {
                ASSERT_TRUE(playing(command.voice)) << "stopped a silent voice";
                voice = {};
                continue;
            }
            ASSERT_FALSE(playing(command.voice)) << "started a voice still playing";
            voice = {&rendered_[static_cast<std::size_t>(command.event.effect)], 0,
                     command.event.gain};
        }
    }

    // Mixes one step; returns its highest sample.
    double step() {
        double highest = 0.0;
        for (int i = 0; i < kSamplesPerStep; ++i) {
            double sum = 0.0;
            for (Voice& voice : voices_) {
                if (voice.samples == nullptr) {
                    continue;
                }
                sum += std::abs((*voice.samples)[voice.position]) * voice.gain;
                if (++voice.position == voice.samples->size()) {
                    voice = {};
                }
            }
            highest = std::max(highest, sum);
        }
        return highest;
    }

    int busy() const {
        return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                              [](const Voice& v) { return v.samples != nullptr; }));
    }

private:
    struct Voice {
        const std::vector<float>* samples = nullptr;
        std::size_t position = 0;
        float gain = 0.0f;
    };
    std::array<std::vector<float>, kEffectCount> rendered_ = {
        Synth::render(effectSound(Effect::Shot)), Synth::render(effectSound(Effect::Burst)),
        Synth::render(effectSound(Effect::GreenArrival)),
        Synth::render(effectSound(Effect::RedArrival))};
    std::array<Voice, SoundMixer::kVoices> voices_{};
};

std::vector<SoundEvent> everything(std::int32_t frame, float gain) {
    return {{frame, Effect::Shot, 0.0f, gain},
            {frame, Effect::Burst, -1.0f, gain},
            {frame, Effect::GreenArrival, 1.0f, gain},
            {frame, Effect::RedArrival, 1.0f, gain}};
}

// Every effect at full gain in every step for ten seconds: more than the game can ask for, as
// only one of each can sound per step.
TEST(SoundMixer, NeverClipsAndNeverPassesItsVoicesUnderTheHeaviestLoad) {
    SoundMixer mixer;
    WorstCaseOutput output;
    double highest = 0.0;
    for (std::int32_t frame = 1; frame <= 600; ++frame) {
        output.apply(mixer.assign(everything(frame, 1.0f),
                                  [&](int voice) { return output.playing(voice); }));
        ASSERT_LE(output.busy(), SoundMixer::kVoices);
        highest = std::max(highest, output.step());
    }
    EXPECT_LE(highest, SoundMixer::kMixPeak);
    // Together the four effects' peaks pass the limit, so one makes way in every step; what is
    // left still fills more than half the headroom.
    EXPECT_GT(highest, 0.5 * SoundMixer::kMixPeak) << "the mix should still be loud under load";
}

TEST(SoundMixer, LoudnessIsTheGainTimesTheEffectsOwnPeak) {
    EXPECT_FLOAT_EQ(SoundMixer::loudness({1, Effect::Burst, 0.0f, 0.5f}),
                    0.5f * effectSound(Effect::Burst).volume);
}

// Quiet far-away arrivals fill every voice before anything has to make way; the ninth takes the
// voice that started first.
TEST(SoundMixer, TheVoiceThatStartedFirstMakesWayWhenAllAreBusy) {
    SoundMixer mixer;
    const auto alwaysPlaying = [](int) { return true; };
    std::vector<int> started;
    for (std::int32_t frame = 1; frame <= SoundMixer::kVoices; ++frame) {
        const std::vector<SoundMixer::Command> commands =
            mixer.assign({{frame, Effect::RedArrival, 0.0f, 0.25f}}, alwaysPlaying);
        ASSERT_EQ(commands.size(), 1u) << "frame " << frame;
        EXPECT_EQ(commands[0].kind, SoundMixer::Command::Kind::Start);
        started.push_back(commands[0].voice);
    }
    std::vector<int> sorted = started;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a voice given twice";

    const std::vector<SoundMixer::Command> ninth =
        mixer.assign({{9, Effect::RedArrival, 0.0f, 0.25f}}, alwaysPlaying);
    ASSERT_EQ(ninth.size(), 2u);
    EXPECT_EQ(ninth[0].kind, SoundMixer::Command::Kind::Stop);
    EXPECT_EQ(ninth[0].voice, started[0]);
    EXPECT_EQ(ninth[1].kind, SoundMixer::Command::Kind::Start);
    EXPECT_EQ(ninth[1].voice, started[0]);
    EXPECT_EQ(ninth[1].event.frame, 9);
}

// A voice the output says has finished is free again without being stopped.
TEST(SoundMixer, FinishedVoicesAreReusedWithoutAStop) {
    SoundMixer mixer;
    const auto commands = mixer.assign({{1, Effect::Shot, 0.0f, 1.0f}}, [](int) { return true; });
    ASSERT_EQ(commands.size(), 1u);
    // At a gain at which all four fit under the mix's peak, so none has to make way.
    const auto later = mixer.assign(everything(2, 0.9f), [](int) { return false; });
    for (const SoundMixer::Command& command : later) {
        EXPECT_EQ(command.kind, SoundMixer::Command::Kind::Start);
    }
}

// Loud events stop older sounds to keep the headroom, even with voices free.
TEST(SoundMixer, KeepsHeadroomByStoppingTheOldest) {
    SoundMixer mixer;
    const auto alwaysPlaying = [](int) { return true; };
    float playing = 0.0f;
    for (std::int32_t frame = 1; frame <= 20; ++frame) {
        const SoundEvent burst{frame, Effect::Burst, 0.0f, 1.0f};
        for (const SoundMixer::Command& command : mixer.assign({burst}, alwaysPlaying)) {
            playing += (command.kind == SoundMixer::Command::Kind::Start ? 1.0f : -1.0f) *
                       SoundMixer::loudness(burst);
        }
        EXPECT_LE(playing, SoundMixer::kMixPeak + 1e-6f) << "frame " << frame;
        EXPECT_GT(playing, 0.0f);
    }
}

} // namespace
