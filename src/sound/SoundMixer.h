#pragma once

#include "sound/SoundEvent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Gives the events of each step voices to play on, under two limits: at most kVoices at once, and
// never more sound at once than full scale. When either would be passed, the voices that started
// longest ago make way.
class SoundMixer {
public:
    static constexpr int kVoices = 8;
    // The loudness of everything playing at once never passes this share of full scale, so the mix
    // cannot clip however many things happen together (panning puts at most all of a voice in one
    // channel).
    static constexpr float kMixPeak = 0.95f;

    struct Command {
        enum class Kind : std::uint8_t { Stop, Start };
        Kind kind;
        int voice;
        SoundEvent event; // what to start; unused for Stop
    };

    // playing(voice) tells whether a voice is still sounding; the output knows, as only it keeps
    // time. Returns what to stop and start, in order.
    std::vector<Command> assign(const std::vector<SoundEvent>& events,
                                const std::function<bool(int)>& playing);

    // How loud an event plays at its peak: its gain times its effect's own peak.
    static float loudness(const SoundEvent& event);

private:
    struct Voice {
        bool busy = false;
        float loudness = 0.0f;
        std::uint64_t startOrder = 0; // lower started earlier
    };

    int oldestBusy() const;
    int firstFree() const;

    std::array<Voice, kVoices> voices_{};
    std::uint64_t started_ = 0;
};
