#include "web/CanvasInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

struct KeyCodeMapping {
    unsigned keyCode;
    int code;
};

// The browser's key codes for the keys the desktop reports as special keys, with the numbers the
// desktop records for them: the function keys 1 to 12, then the arrows and the keys beside them.
constexpr std::array<KeyCodeMapping, 24> kSpecialKeys{{
    {0x70, 0x01},
    {0x71, 0x02},
    {0x72, 0x03},
    {0x73, 0x04},
    {0x74, 0x05},
    {0x75, 0x06},
    {0x76, 0x07},
    {0x77, 0x08},
    {0x78, 0x09},
    {0x79, 0x0a},
    {0x7a, 0x0b},
    {0x7b, 0x0c},
    {0x25, InputEvent::kLeftArrow},
    {0x26, InputEvent::kUpArrow},
    {0x27, InputEvent::kRightArrow},
    {0x28, InputEvent::kDownArrow},
    {0x21, 0x68}, // Page Up
    {0x22, 0x69}, // Page Down
    {0x24, 0x6a}, // Home
    {0x23, 0x6b}, // End
    {0x2d, 0x6c}, // Insert
    {0x10, 0x70}, // Shift
    {0x11, 0x72}, // Control
    {0x12, 0x74}, // Alt
}};

// Key codes that are one character whatever Shift says.
constexpr std::array<KeyCodeMapping, 7> kPlainCharacters{{
    {0x08, '\b'}, // Backspace
    {0x09, '\t'},
    {0x0d, '\r'}, // Enter
    {0x1b, 0x1b}, // Escape
    {0x20, ' '},
    {0x2e, 0x7f}, // Delete
    {0x3d, '='},  // Firefox's =
}};

struct PunctuationMapping {
    unsigned keyCode;
    char plain;
    char shifted;
};

// The punctuation keys of a US keyboard, by the codes browsers give them.
constexpr std::array<PunctuationMapping, 10> kPunctuation{{
    {186, ';', ':'},
    {187, '=', '+'},
    {188, ',', '<'},
    {189, '-', '_'},
    {190, '.', '>'},
    {191, '/', '?'},
    {219, '[', '{'},
    {220, '\\', '|'},
    {221, ']', '}'},
    {222, '\'', '"'},
}};

// A pixel position cut towards zero to a whole pixel. Far outside the canvas it stays far outside,
// whatever its size.
int wholePixel(double position) {
    constexpr double kFar = 1 << 30;
    return std::isfinite(position) ? static_cast<int>(std::clamp(position, -kFar, kFar)) : 0;
}

// The mouse's position in CSS pixels, as a position in the drawing buffer: scaled as the canvas is
// shown, then cut towards zero, as GLUT handed it to the game.
int toBufferPixel(double cssOffset, double cssSize, int bufferSize) {
    return wholePixel(cssOffset * (bufferSize / cssSize));
}

// A finger's position, rounded down to the pixel it is over.
int toTouchPixel(double cssOffset, double cssSize, int bufferSize) {
    return wholePixel(std::floor(cssOffset * bufferSize / cssSize));
}

bool isButtonBit(int button) {
    return button >= 0 && button < 32;
}

} // namespace

std::optional<InputEvent> CanvasInput::keyEvent(const BrowserKey& key) {
    const auto make = [](InputEvent::Kind kind, int code) {
        return InputEvent{0, kind, code, 0, 0, 0};
    };
    for (const KeyCodeMapping& special : kSpecialKeys) {
        if (special.keyCode == key.keyCode) {
            return make(InputEvent::Kind::Special, special.code);
        }
    }
    if (key.ctrl || key.alt || key.meta) {
        return std::nullopt;
    }
    const unsigned code = key.keyCode;
    if (code >= '0' && code <= '9') {
        return make(InputEvent::Kind::Key, static_cast<int>(code));
    }
    if (code >= 'A' && code <= 'Z') {
        return make(InputEvent::Kind::Key, static_cast<int>(key.shift ? code : code + 32));
    }
    if (code >= 96 && code <= 105) { // the keypad's digits
        return make(InputEvent::Kind::Key, static_cast<int>(code - 96 + '0'));
    }
    if (code >= 106 && code <= 111) { // the keypad's * + , - . /
        return make(InputEvent::Kind::Key, static_cast<int>(code - 106 + '*'));
    }
    for (const KeyCodeMapping& plain : kPlainCharacters) {
        if (plain.keyCode == code) {
            return make(InputEvent::Kind::Key, plain.code);
        }
    }
    for (const PunctuationMapping& punctuation : kPunctuation) {
        if (punctuation.keyCode == code) {
            return make(InputEvent::Kind::Key, key.shift ? punctuation.shifted : punctuation.plain);
        }
    }
    return std::nullopt;
}

void CanvasInput::send(InputEvent::Kind kind, int code, int state, int x, int y) {
    sink_(InputEvent{0, kind, code, state, x, y});
}

bool CanvasInput::keyDown(const BrowserKey& key) {
    const std::optional<InputEvent> event = keyEvent(key);
    if (!event) {
        return false;
    }
    sink_(*event);
    // Tab still moves the focus on, so a keyboard can leave the game.
    return event->code != '\t';
}

bool CanvasInput::mouseDown(int button, double clientX, double clientY,
                            const CanvasGeometry& canvas) {
    lastX_ = clientX;
    lastY_ = clientY;
    if (!isButtonBit(button)) {
        return false;
    }
    pressed_ |= 1u << button;
    send(InputEvent::Kind::Mouse, button, InputEvent::kPressed,
         toBufferPixel(clientX - canvas.left, canvas.width, canvas.bufferWidth),
         toBufferPixel(clientY - canvas.top, canvas.height, canvas.bufferHeight));
    return true;
}

bool CanvasInput::mouseUp(int button, double clientX, double clientY,
                          const CanvasGeometry& canvas) {
    lastX_ = clientX;
    lastY_ = clientY;
    if (!isButtonBit(button) || (pressed_ & (1u << button)) == 0) {
        return false; // pressed somewhere else on the page: not the game's
    }
    pressed_ &= ~(1u << button);
    send(InputEvent::Kind::Mouse, button, InputEvent::kReleased,
         toBufferPixel(clientX - canvas.left, canvas.width, canvas.bufferWidth),
         toBufferPixel(clientY - canvas.top, canvas.height, canvas.bufferHeight));
    return true;
}

bool CanvasInput::mouseMove(double clientX, double clientY, const CanvasGeometry& canvas,
                            bool onCanvas) {
    const bool moved = lastX_ != clientX || lastY_ != clientY;
    lastX_ = clientX;
    lastY_ = clientY;
    if (!moved || (pressed_ == 0 && !onCanvas)) {
        return false;
    }
    send(InputEvent::Kind::Motion, 0, 0,
         toBufferPixel(clientX - canvas.left, canvas.width, canvas.bufferWidth),
         toBufferPixel(clientY - canvas.top, canvas.height, canvas.bufferHeight));
    return true;
}

const BrowserTouch* CanvasInput::ourTouch(std::span<const BrowserTouch> changed) const {
    if (!drag_) {
        return nullptr;
    }
    const auto found =
        std::find_if(changed.begin(), changed.end(),
                     [this](const BrowserTouch& touch) { return touch.id == drag_->id; });
    return found != changed.end() ? &*found : nullptr;
}

// The finger presses the right button where it lands, which the game only notes as the mouse's
// position, so dragging then turns the world from there a degree per game pixel, as moving the
// mouse does.
void CanvasInput::touchStart(std::span<const BrowserTouch> changed, const CanvasGeometry& canvas) {
    if (drag_ || changed.empty()) {
        return;
    }
    const BrowserTouch& touch = changed.front();
    const int x = toTouchPixel(touch.clientX - canvas.left, canvas.width, canvas.bufferWidth);
    const int y = toTouchPixel(touch.clientY - canvas.top, canvas.height, canvas.bufferHeight);
    drag_ = Drag{touch.id, x, touch.clientX, touch.clientY, true};
    send(InputEvent::Kind::Mouse, InputEvent::kRightButton, InputEvent::kPressed, x, y);
}

void CanvasInput::touchMove(std::span<const BrowserTouch> changed, const CanvasGeometry& canvas) {
    const BrowserTouch* touch = ourTouch(changed);
    if (touch == nullptr) {
        return;
    }
    if (std::abs(touch->clientX - drag_->startX) >= kTapSlopCssPixels ||
        std::abs(touch->clientY - drag_->startY) >= kTapSlopCssPixels) {
        drag_->tap = false;
    }
    const int x = toTouchPixel(touch->clientX - canvas.left, canvas.width, canvas.bufferWidth);
    if (x == drag_->x) {
        return; // the game turns only with x
    }
    drag_->x = x;
    send(InputEvent::Kind::Motion, 0, 0, x,
         toTouchPixel(touch->clientY - canvas.top, canvas.height, canvas.bufferHeight));
}

// Letting go releases the right button; a tap also clicks the left one where it ended, which fires.
void CanvasInput::touchEnd(std::span<const BrowserTouch> changed, const CanvasGeometry& canvas,
                           bool cancelled) {
    const BrowserTouch* touch = ourTouch(changed);
    if (touch == nullptr) {
        return;
    }
    const int x = toTouchPixel(touch->clientX - canvas.left, canvas.width, canvas.bufferWidth);
    const int y = toTouchPixel(touch->clientY - canvas.top, canvas.height, canvas.bufferHeight);
    const bool tap = drag_->tap && !cancelled;
    drag_.reset();
    send(InputEvent::Kind::Mouse, InputEvent::kRightButton, InputEvent::kReleased, x, y);
    if (tap) {
        send(InputEvent::Kind::Mouse, InputEvent::kLeftButton, InputEvent::kPressed, x, y);
        send(InputEvent::Kind::Mouse, InputEvent::kLeftButton, InputEvent::kReleased, x, y);
    }
}
