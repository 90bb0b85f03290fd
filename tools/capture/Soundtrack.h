#pragma once

#include "sound/OpenAlPlayer.h"
#include "sound/Synth.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The game's sound rendered on demand rather than played: an OpenAL loopback device mixes exactly
// one step's samples each time it is asked, with no clock involved, so the same course always gives
// the same soundtrack however fast or slow its frames were drawn.
class Soundtrack {
public:
    static constexpr int kChannels = 2;
    static constexpr int kStepsPerSecond = 60; // the steps a second the game is made for
    static constexpr int kSamplesPerStep = Synth::kSampleRate / kStepsPerSecond;

    // Null, with the reason in error, where the OpenAL in use cannot render on demand.
    static std::unique_ptr<Soundtrack> open(std::string& error);

    // The player that feeds this soundtrack; it can be taken once, and the soundtrack must not be
    // rendered after the player is gone, as the player closes the device.
    std::unique_ptr<OpenAlPlayer> takePlayer() { return std::move(player_); }

    // Mixes the next step's samples onto the end of the soundtrack.
    void renderStep();

    // 16-bit stereo at Synth::kSampleRate, interleaved left then right.
    const std::vector<std::int16_t>& samples() const { return samples_; }

private:
    Soundtrack(ALCdevice* device, LPALCRENDERSAMPLESSOFT renderSamples,
               std::unique_ptr<OpenAlPlayer> player);

    ALCdevice* device_; // owned by the player
    LPALCRENDERSAMPLESSOFT renderSamples_;
    std::unique_ptr<OpenAlPlayer> player_;
    std::vector<float> mixed_;
    std::vector<std::int16_t> samples_;
};
