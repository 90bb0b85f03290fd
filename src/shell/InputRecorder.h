#pragma once

#include "shell/InputEvent.h"

#include <cstdio>
#include <string>

// Writes every input the live game receives, and the checkpoints its step marks, one line each,
// flushed at once so a game that ends by the quit key or a closed window still leaves a complete
// file for replay. A write that fails (a full disk, a folder gone, a size limit) is said at once on
// standard error, in one line, and recording stops there: the game plays on, and the file ends at
// its last whole line.
class InputRecorder {
public:
    InputRecorder() = default;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    ~InputRecorder();

    // Returns false, with a one-line message in error, when the file cannot be written.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    void record(const InputEvent& event);
    // A checkpoint line, written as an event is, with the same care.
    void record(const Checkpoint& checkpoint);

private:
    void write(std::int32_t frame, const std::string& line);
    void stop();

    std::FILE* file_ = nullptr; // owned; null while not recording
    std::string path_;
    long wholeBytes_ = -1; // the file's length up to its last whole line; -1 if unknown
};
