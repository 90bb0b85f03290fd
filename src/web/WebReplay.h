#pragma once

#include "shell/InputRecorder.h"
#include "shell/InputScript.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class GameStep;

// The page's keeping and watching of games. Every input the game takes, live or replayed, is
// written to a recording in the in-memory file system, stamped with its frame exactly as the
// desktop recorder stamps it, so the page can hand the recording on and a replay of it records the
// same file again. A replay is stepped at the speed the viewer picks, can be paused, and can jump
// ahead to a frame; once its last event is in, the game is the player's again.
class WebReplay {
public:
    static constexpr int kMaxSpeed = 8; // game steps per ordinary step
    // Further from the canvas than any pointer on any screen: a replayed position beyond it is
    // one no player could have made.
    static constexpr int kReachablePixels = 1 << 16;
    // A jump steps back to back for at most this long in one animation frame, so the page still
    // answers while it catches up.
    static constexpr std::chrono::milliseconds kJumpSlice{50};

    // Starts the recording at path; false, with a one-line message, when it cannot be written.
    bool startRecording(const std::string& path, std::string& error);
    InputRecorder& recorder() { return recorder_; }
    // Wires the recording and the replay into the game's step, so live and replayed input take its
    // one road. The step must outlive the replay's use of it.
    void attach(GameStep& step);

    // Reads a replay, checking each line with the game's own parser and each position against what
    // a pointer can reach; false, with a one-line message, on the first fault.
    bool load(const std::string& path, std::string& error);

    // One animation frame: normalSteps game steps times the speed, none while paused, or during a
    // jump as many as fit in kJumpSlice. Never steps past the stop frame or a jump's target, and
    // ends the replay in the step that applies its last event. Stops at once when the game asks to
    // quit, which is the caller's to carry out.
    void animationFrame(int normalSteps, GameStep& step);

    // True from the start of a replay until the frame of its last event, or of its last
    // checkpoint if later, has been drawn.
    bool replaying() const;
    std::int32_t lastFrame() const { return lastFrame_; }
    // The frame of the first checkpoint the replay missed (GameStep); 0 while it keeps its course.
    std::int32_t leftCourseAt() const { return leftCourseAt_; }

    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    // 1 up to kMaxSpeed; anything else is ignored.
    void setSpeed(int speed);
    int speed() const { return speed_; }
    // Steps ahead to frame, then pauses there. A frame not ahead of the game is ignored: going back
    // means starting the replay again.
    void jumpTo(std::int32_t frame);
    std::int32_t jumpTarget() const { return jumpTarget_; }
    // True once after a jump has arrived, for the page to keep that frame's picture.
    bool takeArrival();
    // No step goes past this frame; 0 for none.
    void stopAt(std::int32_t frame) { stopFrame_ = frame; }
    // Called after every step (to show its frame), with audible false for the steps of a jump,
    // which are to be followed but not heard; empty calls nothing.
    void setAfterStep(std::function<void(bool audible)> afterStep) {
        afterStep_ = std::move(afterStep);
    }

private:
    // One step of the game (the replay's events for the coming frame through the live game's own
    // input road, then the frame routine, then what watches it), then afterStep. False, with no
    // frame, once the game has asked to quit.
    bool step(GameStep& step);
    bool atStop() const;

    InputRecorder recorder_;
    InputScript script_;
    std::int32_t lastFrame_ = 0;
    std::int32_t leftCourseAt_ = 0;
    bool paused_ = false;
    int speed_ = 1;
    std::int32_t jumpTarget_ = 0; // 0 while not jumping
    bool arrived_ = false;
    std::int32_t stopFrame_ = 0;
    std::function<void(bool audible)> afterStep_;
};

// The page's one instance, which the page's controls reach through the functions ReplayControls.cpp
// exports.
WebReplay& webReplay();
