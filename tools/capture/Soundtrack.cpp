/*
 * Opens an OpenAL loopback device, which mixes only when asked instead of playing to a sound card,
 * and collects the game's sound as 16-bit samples. open checks that the library has
 * ALC_SOFT_loopback and looks up its three entry points. It then opens the device, checks for
 * 32-bit float stereo at the synth's rate, and creates a context with HRTF and the output limiter
 * off. Device and context then go to an OpenAlPlayer. Each later renderStep mixes one step of
 * float frames into mixed_ and appends them, converted by Synth::toPcm16, to samples_.
 */
#include "Soundtrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

// Extension functions are looked up at run time by name and cast to the extension's pointer type;
// a name the library lacks gives null.
template <typename Function> Function alcFunction(ALCdevice* device, const char* name) {
    return reinterpret_cast<Function>(alcGetProcAddress(device, name));
}

} // namespace

Soundtrack::Soundtrack(ALCdevice* device, LPALCRENDERSAMPLESSOFT renderSamples,
                       std::unique_ptr<OpenAlPlayer> player)
    : device_(device), renderSamples_(renderSamples), player_(std::move(player)),
      mixed_(static_cast<std::size_t>(kSamplesPerStep) * kChannels) {}

std::unique_ptr<Soundtrack> Soundtrack::open(std::string& error) {
    // No device exists yet, so the null device asks whether the library as a whole has the
    // extension.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        error = "this OpenAL cannot render a soundtrack (no ALC_SOFT_loopback)";
        return nullptr;
    }
    const auto openLoopback =
        alcFunction<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    const auto formatSupported =
        alcFunction<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
    const auto renderSamples = alcFunction<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
    // The open function is only called if it was found; if it is missing, device stays null and
    // the check below reports it.
    ALCdevice* device = openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
    if (device == nullptr || formatSupported == nullptr || renderSamples == nullptr) {
        error = "cannot open OpenAL's loopback device";
        return nullptr;
    }
    // Floats, made 16-bit here: no dither of the library's own, and the rounding is ours. No
    // limiter and no HRTF either, so what is mixed is what is written.
    if (formatSupported(device, Synth::kSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_FALSE) {
        // Once the device is open, each failure here closes it before returning.
        alcCloseDevice(device);
        error = "OpenAL's loopback device cannot mix 32-bit float stereo";
        return nullptr;
    }
    // Key and value pairs ended by a 0: five pairs plus the terminator make 11 entries.
    const std::array<ALCint, 11> attributes = {ALC_FORMAT_CHANNELS_SOFT,
                                               ALC_STEREO_SOFT,
                                               ALC_FORMAT_TYPE_SOFT,
                                               ALC_FLOAT_SOFT,
                                               ALC_FREQUENCY,
                                               Synth::kSampleRate,
                                               ALC_HRTF_SOFT,
                                               ALC_FALSE,
                                               ALC_OUTPUT_LIMITER_SOFT,
                                               ALC_FALSE,
                                               0};
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context == nullptr) {
        alcCloseDevice(device);
        error = "OpenAL's loopback device would not start";
        return nullptr;
    }
    std::unique_ptr<OpenAlPlayer> player = OpenAlPlayer::adopt(device, context, error);
    if (!player) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it and new is used directly.
    return std::unique_ptr<Soundtrack>(new Soundtrack(device, renderSamples, std::move(player)));
}

void Soundtrack::renderStep() {
    // The count is in frames, not single samples, so kSamplesPerStep frames fill all of mixed_
    // with left and right interleaved.
    renderSamples_(device_, mixed_.data(), kSamplesPerStep);
    // The conversion keeps the interleaved order, and samples_ grows by mixed_.size() on every
    // call without ever being cleared.
    std::transform(mixed_.begin(), mixed_.end(), std::back_inserter(samples_), Synth::toPcm16);
}
