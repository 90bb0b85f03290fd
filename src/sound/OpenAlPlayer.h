#pragma once

#include "sound/SoundMixer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// Plays the mixer's commands through OpenAL: one static buffer per effect, rendered once at start,
// and one source per voice. Only single-source calls are used, and every buffer has its data before
// a source sees it, which is all some OpenAL implementations get right.
class OpenAlPlayer {
public:
    // The system's default output. Null, with the reason in error, when there is none that opens.
    static std::unique_ptr<OpenAlPlayer> openDefault(std::string& error);
    // Takes over a device and its context opened elsewhere (a loopback device, say), and closes
    // them when done. Null, with the reason in error, if the effects cannot be loaded into them.
    static std::unique_ptr<OpenAlPlayer> adopt(ALCdevice* device, ALCcontext* context,
                                               std::string& error);
    ~OpenAlPlayer();
    OpenAlPlayer(const OpenAlPlayer&) = delete;
    OpenAlPlayer& operator=(const OpenAlPlayer&) = delete;

    bool playing(int voice) const;
    void apply(const std::vector<SoundMixer::Command>& commands);
    // The level of everything, 0 (silent) to 1; the voices play on at any level, so the mixer's
    // view of them never depends on it.
    void setLevel(float level);
    // The level the output has now, as OpenAL holds it.
    float level() const;

    // How often the device mixes, in seconds: a sound started now waits up to this long for the
    // next mix, and the device's own buffering comes on top.
    double periodSeconds() const;
    // Stops the device's mixing, or starts it again, the voices keeping their state meanwhile
    // (ALC_SOFT_pause_device). False if the device has no such switch.
    bool setPaused(bool paused);
    std::string deviceName() const;

private:
    OpenAlPlayer(ALCdevice* device, ALCcontext* context);
    bool load(std::string& error);

    ALCdevice* device_;
    ALCcontext* context_;
    std::array<ALuint, kEffectCount> buffers_{};
    std::array<ALuint, SoundMixer::kVoices> sources_{};
    bool buffersMade_ = false;
    bool sourcesMade_ = false;
};
