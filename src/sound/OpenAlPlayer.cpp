#include "sound/OpenAlPlayer.h"

#include "sound/EffectTable.h"
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

std::vector<std::int16_t> toPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    });
    return pcm;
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
        error = "the sound device would not start";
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

bool OpenAlPlayer::load(std::string& error) {
    if (alcMakeContextCurrent(context_) == ALC_FALSE) {
        error = "the sound device would not start";
        return false;
    }
    alGetError();
    // Panning and distance are the game's own (each event carries them), so OpenAL's distance
    // model must not change them again.
    alDistanceModel(AL_NONE);
    alGenBuffers(kEffectCount, buffers_.data());
    buffersMade_ = alGetError() == AL_NO_ERROR;
    if (!buffersMade_) {
        error = "the sound device has no room for the effects";
        return false;
    }
    for (int effect = 0; effect < kEffectCount; ++effect) {
        const std::vector<std::int16_t> pcm =
            toPcm16(Synth::render(effectSound(static_cast<Effect>(effect))));
        alBufferData(buffers_[effect], AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), Synth::kSampleRate);
    }
    alGenSources(SoundMixer::kVoices, sources_.data());
    sourcesMade_ = alGetError() == AL_NO_ERROR;
    if (!sourcesMade_) {
        error = "the sound device has no room for the voices";
        return false;
    }
    for (const ALuint source : sources_) {
        // Placed relative to the listener, so a pan is a direction on a unit circle in front.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    if (alGetError() != AL_NO_ERROR) {
        error = "the sound device refused its set-up";
        return false;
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

std::string OpenAlPlayer::deviceName() const {
    const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}
