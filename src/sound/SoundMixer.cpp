/*
 * Assigns voices from its own record of which voices are busy, how loud each one started and in
 * what order, refreshed from the output's playing callback on each call. An event's loudness is
 * its gain times its effect's table volume: a shot at gain 1 counts 0.325.
 */
#include "sound/SoundMixer.h"

#include "sound/EffectTable.h"

float SoundMixer::loudness(const SoundEvent& event) {
    return event.gain * effectSound(event.effect).volume;
}

int SoundMixer::oldestBusy() const {
    int oldest = -1;
    for (int voice = 0; voice < kVoices; ++voice) {
        if (voices_[voice].busy &&
            (oldest < 0 || voices_[voice].startOrder < voices_[oldest].startOrder)) {
            oldest = voice;
        }
    }
    return oldest;
}

int SoundMixer::firstFree() const {
    for (int voice = 0; voice < kVoices; ++voice) {
        if (!voices_[voice].busy) {
            return voice;
        }
    }
    return -1;
}

std::vector<SoundMixer::Command> SoundMixer::assign(const std::vector<SoundEvent>& events,
                                                    const std::function<bool(int)>& playing) {
    std::vector<Command> commands;
    if (events.empty()) {
        return commands;
    }
    float playingLoudness = 0.0f;
    for (int voice = 0; voice < kVoices; ++voice) {
        Voice& v = voices_[voice];
        // A voice that has stopped sounding is freed here and stays free until it is given a new
        // event.
        v.busy = v.busy && playing(voice);
        playingLoudness += v.busy ? v.loudness : 0.0f;
    }
    for (const SoundEvent& event : events) {
        const float added = loudness(event);
        // Example: voices totalling 0.8 are playing and a burst at gain 0.5 adds 0.2, making 1.0,
        // which is above 0.95. The oldest voice is stopped and its loudness subtracted, and this
        // repeats until the event fits and a voice is free.
        while (firstFree() < 0 || playingLoudness + added > kMixPeak) {
            const int oldest = oldestBusy();
            if (oldest < 0) {
                break; // nothing left to stop: one voice alone is always below full scale
            }
            commands.push_back({Command::Kind::Stop, oldest, {}});
            playingLoudness -= voices_[oldest].loudness;
            voices_[oldest].busy = false;
        }
        // Either the loop ended with a free voice, or it broke with no voice busy, which leaves
        // every voice free, so voice is never -1 here.
        const int voice = firstFree();
        voices_[voice] = {true, added, started_++};
        playingLoudness += added;
        commands.push_back({Command::Kind::Start, voice, event});
    }
    return commands;
}
