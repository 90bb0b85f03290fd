#include "shell/InputRecorder.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A write and its flush, so a line is on its way to the disk before the next input comes.
bool writeLine(std::FILE* file, const std::string& line) {
    return std::fputs(line.c_str(), file) >= 0 && std::fputc('\n', file) != EOF &&
           std::fflush(file) == 0;
}

// What the C library said of the last failure; a stream can fail without saying.
const char* reasonFor(int error) {
    return error != 0 ? std::strerror(error) : "the write failed";
}

} // namespace

InputRecorder::~InputRecorder() {
    stop();
}

void InputRecorder::stop() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool InputRecorder::open(const std::string& path, std::string& error) {
    stop();
    errno = 0;
    file_ = std::fopen(path.c_str(), "w");
    const bool written =
        file_ != nullptr &&
        writeLine(file_,
                  "# spintunnel input recording: FRAME EVENT, replay with spintunnel-capture");
    if (!written) {
        error = "cannot record to " + path + ": " + reasonFor(errno);
        stop();
        return false;
    }
    path_ = path;
    wholeBytes_ = std::ftell(file_);
    return true;
}

void InputRecorder::record(const InputEvent& event) {
    if (file_ != nullptr) {
        write(event.frame, formatInputEvent(event));
    }
}

void InputRecorder::record(const Checkpoint& checkpoint) {
    if (file_ != nullptr) {
        write(checkpoint.frame, formatCheckpoint(checkpoint));
    }
}

void InputRecorder::write(std::int32_t frame, const std::string& line) {
    errno = 0;
    if (writeLine(file_, line)) {
        wholeBytes_ = std::ftell(file_);
        return;
    }
    std::fprintf(stderr, "spintunnel: recording stopped at frame %d: %s (%s)\n", frame,
                 reasonFor(errno), path_.c_str());
    // Part of the line may have gone out; a replay would stop at it as at a damaged file, so the
    // file goes back to its last whole line, which replays as far as it goes.
    if (wholeBytes_ >= 0 && ::ftruncate(::fileno(file_), wholeBytes_) != 0) {
        std::fprintf(stderr, "spintunnel: %s may end in half a line: %s\n", path_.c_str(),
                     std::strerror(errno));
    }
    stop();
}
