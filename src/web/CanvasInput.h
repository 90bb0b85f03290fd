#pragma once

#include "shell/InputEvent.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// Where the canvas is on the page, in CSS pixels as the browser reports them, and the size of its
// drawing buffer, in the game's pixels.
struct CanvasGeometry {
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
    int bufferWidth = 1;
    int bufferHeight = 1;
};

// A key as the browser's keydown reports it.
struct BrowserKey {
    unsigned keyCode = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// One finger of a touch event, in CSS pixels on the page.
struct BrowserTouch {
    long id = 0;
    double clientX = 0.0;
    double clientY = 0.0;
};

// Turns the browser's keys, mouse and touches into the game's input events, as GLUT turns a
// desktop's. Keys come from the canvas, so only while it has the focus; the mouse counts where it
// is pressed on the canvas, and from there until it is let go, anywhere; one finger on the canvas
// steers as a held right button does, and a tap fires. Each event goes to the sink, which decides
// whether the game takes it now.
class CanvasInput {
public:
    using Sink = std::function<void(const InputEvent&)>;

    // A touch that moved less than this, either way, is a tap.
    static constexpr double kTapSlopCssPixels = 10.0;

    explicit CanvasInput(Sink sink) : sink_(std::move(sink)) {}

    // The game's event for a key, as freeglut reports the same key on the desktop: the arrows and
    // other named keys as special keys, characters as keys; none for a key with Ctrl, Alt or Meta
    // held, or one the game has no code for.
    static std::optional<InputEvent> keyEvent(const BrowserKey& key);

    // Each returns whether the browser's own action for the event is to be stopped: a key that is
    // the game's (Space and the arrows would scroll the page), a press on
    // the canvas, a move or a release that belongs to it, every touch on the canvas.
    bool keyDown(const BrowserKey& key);
    bool mouseDown(int button, double clientX, double clientY, const CanvasGeometry& canvas);
    bool mouseUp(int button, double clientX, double clientY, const CanvasGeometry& canvas);
    // onCanvas: the pointer is over the canvas itself. Unpressed, only moves over it count.
    bool mouseMove(double clientX, double clientY, const CanvasGeometry& canvas, bool onCanvas);
    void touchStart(std::span<const BrowserTouch> changed, const CanvasGeometry& canvas);
    void touchMove(std::span<const BrowserTouch> changed, const CanvasGeometry& canvas);
    // cancelled: the browser took the touch away, which is never a tap.
    void touchEnd(std::span<const BrowserTouch> changed, const CanvasGeometry& canvas,
                  bool cancelled);

private:
    struct Drag {
        long id;
        int x;
        double startX;
        double startY;
        bool tap;
    };

    void send(InputEvent::Kind kind, int code, int state, int x, int y);
    const BrowserTouch* ourTouch(std::span<const BrowserTouch> changed) const;

    Sink sink_;
    std::uint32_t pressed_ = 0; // buttons pressed on the canvas and not yet let go, one bit each
    std::optional<double> lastX_;
    std::optional<double> lastY_;
    std::optional<Drag> drag_; // the finger that steers; others are ignored
};
