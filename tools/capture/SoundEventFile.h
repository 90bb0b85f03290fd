#pragma once

#include "sound/SoundEvent.h"

#include <string>
#include <vector>

// Writes "FRAME EFFECT PAN GAIN" lines, what the course asked to hear before any voice was given
// out, the same from every tool so their lists compare byte for byte. On failure returns false with
// a one-line message in error.
bool writeSoundEvents(const std::vector<SoundEvent>& events, const std::string& path,
                      std::string& error);
