/*
 * Builds a whole WAV image in memory, a 44-byte RIFF header followed by the samples, and hands it
 * to writeWholeFile, which writes it in one fwrite. Every field goes through putLittleEndian, so
 * the bytes come out the same on any host byte order.
 */
#include "WavWriter.h"

#include "WholeFile.h"

#include <string_view>

namespace {

// Writes the low size bytes of value, lowest first: 0x12345678 with size 2 gives 0x78 then 0x34,
// and the higher bytes are dropped.
void putLittleEndian(std::vector<unsigned char>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

} // namespace

bool writeWav(const std::vector<std::int16_t>& samples, int channels, int sampleRate,
              const std::string& path, std::string& error) {
    constexpr int kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    std::vector<unsigned char> bytes;
    // 44 is 12 bytes of RIFF header, a 24-byte format chunk and an 8-byte data chunk header.
    bytes.reserve(44 + dataBytes);
    auto tag = [&](std::string_view fourCharacters) {
        for (const char character : fourCharacters) {
            bytes.push_back(static_cast<unsigned char>(character));
        }
    };
    tag("RIFF");
    // The RIFF size counts everything after its first 8 bytes: 4 for WAVE, 24 for the format chunk
    // and 8 for the data header, so 36 plus the data.
    putLittleEndian(bytes, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    putLittleEndian(bytes, 16, 4); // the size of a plain PCM format chunk
    putLittleEndian(bytes, 1, 2);  // PCM
    putLittleEndian(bytes, static_cast<std::uint32_t>(channels), 2);
    putLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes a second; 44100 Hz stereo gives 44100 × 2 × 2 = 176400.
    putLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate * channels * kBytesPerSample), 4);
    // Bytes per frame, the block alignment: 4 for stereo.
    putLittleEndian(bytes, static_cast<std::uint32_t>(channels * kBytesPerSample), 2);
    putLittleEndian(bytes, 8 * kBytesPerSample, 2);
    tag("data");
    putLittleEndian(bytes, dataBytes, 4);
    for (const std::int16_t sample : samples) {
        // The unsigned cast keeps the two's-complement bits, so -1 is written as FF FF.
        putLittleEndian(bytes, static_cast<std::uint16_t>(sample), kBytesPerSample);
    }
    return writeWholeFile(
        path,
        [&](std::FILE* file) {
            // Succeeds only if every byte was written.
            return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        },
        error);
}
