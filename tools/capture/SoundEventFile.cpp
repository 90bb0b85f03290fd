/*
 * Writes each sound event as one text line through writeWholeFile, which turns a failed write into
 * a false return and a message in error.
 */
#include "SoundEventFile.h"

#include "WholeFile.h"

#include <cstdio>
#include <string_view>

bool writeSoundEvents(const std::vector<SoundEvent>& events, const std::string& path,
                      std::string& error) {
    return writeWholeFile(
        path,
        [&](std::FILE* file) {
            for (const SoundEvent& event : events) {
                const std::string_view name = effectName(event.effect);
                // %.*s prints exactly the name's length, since a string_view need not end in a
                // null; pan and gain get six decimals.
                if (std::fprintf(file, "%d %.*s %.6f %.6f\n", event.frame,
                                 static_cast<int>(name.size()), name.data(),
                                 static_cast<double>(event.pan),
                                 static_cast<double>(event.gain)) < 0) {
                    // A failed write stops the loop at this event.
                    return false;
                }
            }
            return true;
        },
        error);
}
