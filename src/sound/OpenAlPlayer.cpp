#include "sound/OpenAlPlayer.h"

#include "sound/EffectTable.h"
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

std::vector<std::int16_t> toPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), Synth::toPcm16);
    return pcm;
}

// The error's own name, the same whichever OpenAL reports it (their alGetString texts differ).
std::string alErrorName(ALenum code) {
    switch (code) {
    case AL_INVALID_NAME:
        return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
        return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
        return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
        return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
        return "AL_OUT_OF_MEMORY";
    default:
        return "error " + std::to_string(code);
    }
}

// OpenAL keeps only the first error until it is read, so each call of the set-up is checked
// straight after it is made: checked later, a failure would be blamed on a call that came after
// it. True, with what failed in error, if the call just made failed.
bool failed(const std::string& what, const char* call, std::string& error) {
    const ALenum code = alGetError();
    if (code == AL_NO_ERROR) {
        return false;
    }
    error = what + " (" + call + ": " + alErrorName(code) + ")";
    return true;
}

} // namespace

OpenAlPlayer::OpenAlPlayer(ALCdevice* device, ALCcontext* context)
    : device_(device), context_(context) {}

std::unique_ptr<OpenAlPlayer> OpenAlPlayer::openDefault(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        error = "no sound device";
        return nullptr;
    }
    // No attributes: some implementations refuse every one but the frequency.
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        alcCloseDevice(device);
        error = "the sound device would not start (alcCreateContext)";
        return nullptr;
    }
    return adopt(device, context, error);
}

std::unique_ptr<OpenAlPlayer> OpenAlPlayer::adopt(ALCdevice* device, ALCcontext* context,
                                                  std::string& error) {
    std::unique_ptr<OpenAlPlayer> player(new OpenAlPlayer(device, context));
    if (!player->load(error)) {
        return nullptr;
    }
    return player;
}

// Whatever fails part-way, what was made so far is deleted with the player, which the caller
// drops: a set-up that fails leaves nothing behind in the device.
bool OpenAlPlayer::load(std::string& error) {
    if (alcMakeContextCurrent(context_) == ALC_FALSE) {
        error = "the sound device would not start (alcMakeContextCurrent)";
        return false;
    }
    alGetError();
    // Panning and distance are the game's own (each event carries them), so OpenAL's distance
    // model must not change them again.
    alDistanceModel(AL_NONE);
    if (failed("the sound device would not turn its distance model off", "alDistanceModel",
               error)) {
        return false;
    }
    alGenBuffers(kEffectCount, buffers_.data());
    if (failed("the sound device has no room for " + std::to_string(kEffectCount) + " effects",
               "alGenBuffers", error)) {
        return false;
    }
    buffersMade_ = true;
    for (int effect = 0; effect < kEffectCount; ++effect) {
        const std::vector<std::int16_t> pcm =
            toPcm16(Synth::render(effectSound(static_cast<Effect>(effect))));
        alBufferData(buffers_[effect], AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), Synth::kSampleRate);
        if (failed("the sound device would not take the " +
                       std::string(effectName(static_cast<Effect>(effect))) + " effect's samples",
                   "alBufferData", error)) {
            return false;
        }
    }
    alGenSources(SoundMixer::kVoices, sources_.data());
    if (failed("the sound device has no room for " + std::to_string(SoundMixer::kVoices) +
                   " voices",
               "alGenSources", error)) {
        return false;
    }
    sourcesMade_ = true;
    for (const ALuint source : sources_) {
        // Placed relative to the listener, so a pan is a direction on a unit circle in front.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        if (failed("the sound device would not place a voice by the listener", "alSourcei",
                   error)) {
            return false;
        }
    }
    return true;
}

OpenAlPlayer::~OpenAlPlayer() {
    if (sourcesMade_) {
        for (const ALuint source : sources_) {
            alSourceStop(source);
        }
        alDeleteSources(SoundMixer::kVoices, sources_.data());
    }
    if (buffersMade_) {
        alDeleteBuffers(kEffectCount, buffers_.data());
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

bool OpenAlPlayer::playing(int voice) const {
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlPlayer::apply(const std::vector<SoundMixer::Command>& commands) {
    for (const SoundMixer::Command& command : commands) {
        const ALuint source = sources_[command.voice];
        alSourceStop(source);
        if (command.kind == SoundMixer::Command::Kind::Stop) {
            continue;
        }
        const double angle = static_cast<double>(command.event.pan) * kHalfPi;
        alSourcei(source, AL_BUFFER,
                  static_cast<ALint>(buffers_[static_cast<int>(command.event.effect)]));
        alSource3f(source, AL_POSITION, static_cast<float>(std::sin(angle)), 0.0f,
                   static_cast<float>(-std::cos(angle)));
        alSourcef(source, AL_GAIN, command.event.gain);
        alSourcePlay(source);
    }
}

void OpenAlPlayer::setLevel(float level) {
    alListenerf(AL_GAIN, std::clamp(level, 0.0f, 1.0f));
}

float OpenAlPlayer::level() const {
    ALfloat level = 0.0f;
    alGetListenerf(AL_GAIN, &level);
    return level;
}

double OpenAlPlayer::periodSeconds() const {
    ALCint refresh = 0; // mixes a second
    alcGetIntegerv(device_, ALC_REFRESH, 1, &refresh);
    return refresh > 0 ? 1.0 / refresh : 0.0;
}

bool OpenAlPlayer::setPaused(bool paused) {
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_FALSE) {
        return false;
    }
    using DeviceSwitch = void (*)(ALCdevice*);
    const auto flip = reinterpret_cast<DeviceSwitch>(
        alcGetProcAddress(device_, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (flip == nullptr) {
        return false;
    }
    flip(device_);
    return true;
}

std::string OpenAlPlayer::deviceName() const {
    const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}
