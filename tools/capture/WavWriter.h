#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes interleaved 16-bit PCM as a WAV file: a plain RIFF header, then the samples,
// little-endian. The file appears whole or not at all; on failure returns false with a one-line
// message in error.
bool writeWav(const std::vector<std::int16_t>& samples, int channels, int sampleRate,
              const std::string& path, std::string& error);
