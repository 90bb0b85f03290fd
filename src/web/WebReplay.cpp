/*
 * Loads a replay script and steps the game each animation frame, sending live and replayed input
 * through one GameStep that records it. load sets lastFrame_, which replaying() compares with the
 * global frameCount. animationFrame either runs a time-sliced jump or takes the scheduler's steps
 * times the speed, handing the game back to the player once the replay ends.
 */
#include "web/WebReplay.h"

#include "scene/GameState.h"
#include "shell/GameStep.h"
#include "shell/InputEvent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Both bounds are inclusive: 65536 passes, 65537 fails.
bool within(int coordinate) {
    return coordinate >= -WebReplay::kReachablePixels && coordinate <= WebReplay::kReachablePixels;
}

bool reachable(const InputEvent& event) {
    return within(event.x) && within(event.y);
}

} // namespace

bool WebReplay::startRecording(const std::string& path, std::string& error) {
    return recorder_.open(path, error);
}

void WebReplay::attach(GameStep& step) {
    step.setRecorder(&recorder_);
    step.setReplay(&script_);
    // Each call overwrites the frame leftCourseAt() reports and prints GameStep's message for it.
    step.setLeftCourse([this](std::int32_t frame) {
        leftCourseAt_ = frame;
        std::fprintf(stderr, "spintunnel: %s\n", GameStep::leftCourseMessage(frame).c_str());
    });
}

bool WebReplay::load(const std::string& path, std::string& error) {
    if (!script_.load(path, error)) {
        return false;
    }
    for (const InputEvent& event : script_.events()) {
        if (!reachable(event)) {
            error = path + ": the event at frame " + std::to_string(event.frame) + " (" +
                    formatInputEvent(event) + ") points further than " +
                    std::to_string(kReachablePixels) + " pixels from the canvas";
            return false;
        }
    }
    // A script with no events and no checkpoints leaves lastFrame_ at 0, so replaying() is false
    // from the start.
    lastFrame_ = script_.events().empty() ? 0 : script_.events().back().frame;
    // A recording goes on past its last input to its last checkpoint, and so does its replay: the
    // player's input held back until then keeps the course that checkpoint checks.
    if (!script_.checkpoints().empty()) {
        lastFrame_ = std::max(lastFrame_, script_.checkpoints().back().frame);
    }
    return true;
}

bool WebReplay::replaying() const {
    return frameCount < lastFrame_;
}

void WebReplay::setSpeed(int speed) {
    if (speed >= 1 && speed <= kMaxSpeed) {
        speed_ = speed;
    }
}

void WebReplay::jumpTo(std::int32_t frame) {
    if (frame > frameCount) {
        jumpTarget_ = frame;
    }
}

bool WebReplay::takeArrival() {
    const bool arrived = arrived_;
    arrived_ = false;
    return arrived;
}

bool WebReplay::atStop() const {
    return stopFrame_ > 0 && frameCount >= stopFrame_;
}

bool WebReplay::step(GameStep& gameStep) {
    // The steps of a jump pass audible false, so the sound follows them without playing them.
    const bool audible = jumpTarget_ == 0;
    if (!gameStep.run(audible)) {
        return false;
    }
    if (afterStep_) {
        afterStep_(audible);
    }
    return true;
}

void WebReplay::animationFrame(int normalSteps, GameStep& gameStep) {
    if (jumpTarget_ > 0) {
        const auto sliceEnd = std::chrono::steady_clock::now() + kJumpSlice;
        // The clock is checked before each step, so a slice can overrun kJumpSlice by one step's
        // time.
        while (frameCount < jumpTarget_ && !atStop() &&
               std::chrono::steady_clock::now() < sliceEnd) {
            if (!step(gameStep)) {
                return;
            }
        }
        // A slice that runs out keeps jumpTarget_, so the next animation frame resumes the jump.
        if (frameCount >= jumpTarget_ || atStop()) {
            jumpTarget_ = 0;
            paused_ = true;
            arrived_ = true;
        }
        return;
    }
    if (paused_ && replaying()) {
        return;
    }
    // A replay runs at the viewer's speed up to its last event, and not a step further: from there
    // the player plays on at the ordinary pace.
    const int steps = replaying() ? normalSteps * speed_ : normalSteps;
    for (int taken = 0; taken < steps && !atStop(); ++taken) {
        const bool wasReplaying = replaying();
        if (!step(gameStep)) {
            return;
        }
        // With normalSteps 2 and speed 4, eight steps are planned. If the replay ends on the third
        // step, only three are taken.
        if (wasReplaying && !replaying()) {
            speed_ = 1;
            paused_ = false;
            break;
        }
    }
}
