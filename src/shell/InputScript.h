#pragma once

#include "shell/InputEvent.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A scripted game: input events read from a file, handed to the game's own input road just before
// the frames they are stamped with, and the checkpoints a recording marks its course with.
class InputScript {
public:
    // A recording of hours of play is a few megabytes. The text, and the events read from it, are
    // held in memory whole, so a file far beyond that is refused rather than read.
    static constexpr std::size_t kMaxBytes = 64 * 1024 * 1024;

    // Reads the file; on failure returns false and sets error to a one-line message that names the
    // file and, for a malformed line, its line number.
    bool load(const std::string& path, std::string& error);

    // Reads a whole input file's text, named `name` in messages; otherwise as load. On failure the
    // events held before are kept.
    bool parse(std::string_view text, const std::string& name, std::string& error);

    // Hands every event stamped `frame` or earlier to handle, in file order: in the game, the
    // input road every door shares (GameStep). Call once per frame, in order.
    void applyBefore(std::int32_t frame, const std::function<void(const InputEvent&)>& handle);

    const std::vector<InputEvent>& events() const { return events_; }
    // The recording's checkpoints, kept apart from its events: ordered by frame.
    const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }
    // The checkpoint marked for frame, if any. Call once per frame, in order, as applyBefore; a
    // frame passed over passes over its checkpoint.
    const Checkpoint* checkpointAt(std::int32_t frame);
    // True once every event has been handed on.
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<InputEvent> events_; // ordered by frame, file order within a frame
    std::size_t next_ = 0;
    std::vector<Checkpoint> checkpoints_;
    std::size_t nextCheckpoint_ = 0;
};
