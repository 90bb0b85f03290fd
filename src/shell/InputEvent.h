#pragma once

#include "shell/Checkpoint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One player input, stamped with the frame it comes before. The text form is one line, the same in
// recordings and in scripts:
//   FRAME key CHAR             a printable character but #, `space`, or 0xNN for any other key
//   FRAME special left|right|up|down|N
//   FRAME mouse left|middle|right|N down|up X Y
//   FRAME motion X Y
// A recording also marks, every Checkpoint::kInterval frames, the game's state after that frame:
//   FRAME check DIGEST         DIGEST is 8 hex digits (Checkpoint)
struct InputEvent {
    enum class Kind { Key, Special, Mouse, Motion };

    // The game's own numbers for the arrows, the mouse buttons and their states. They are the
    // numbers recordings have always held (GLUT's), so every recording reads as it always has; each
    // platform translates its own codes into these.
    static constexpr int kLeftArrow = 0x64;
    static constexpr int kUpArrow = 0x65;
    static constexpr int kRightArrow = 0x66;
    static constexpr int kDownArrow = 0x67;
    static constexpr int kLeftButton = 0;
    static constexpr int kMiddleButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kPressed = 0;
    static constexpr int kReleased = 1;

    std::int32_t frame = 1; // applied after frame - 1 is drawn and before frame is
    Kind kind = Kind::Key;
    int code = 0;  // key code, special key, or mouse button
    int state = 0; // mouse buttons only: kPressed or kReleased
    int x = 0;
    int y = 0;

    bool operator==(const InputEvent&) const = default;
};

std::string formatInputEvent(const InputEvent& event);
std::string formatCheckpoint(const Checkpoint& checkpoint);

struct ParsedInputLine {
    std::optional<InputEvent> event;      // empty for a blank, comment or check line, or on error
    std::string error;                    // non-empty when the line is malformed
    std::optional<Checkpoint> checkpoint; // a check line's
};

ParsedInputLine parseInputLine(std::string_view line);
