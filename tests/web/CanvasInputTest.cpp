#include "web/CanvasInput.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = InputEvent::Kind;

InputEvent key(int code) {
    return {0, Kind::Key, code, 0, 0, 0};
}
InputEvent special(int code) {
    return {0, Kind::Special, code, 0, 0, 0};
}
InputEvent mouse(int button, int state, int x, int y) {
    return {0, Kind::Mouse, button, state, x, y};
}
InputEvent motion(int x, int y) {
    return {0, Kind::Motion, 0, 0, x, y};
}

// The canvas as a phone shows it: 640 x 480 drawn into 320 x 240 CSS pixels, 10.5 pixels in and
// 100 down the page.
constexpr CanvasGeometry kHalfSize{10.5, 100.0, 320.0, 240.0, 640, 480};
// The canvas as a desktop page shows it: one CSS pixel a game pixel.
constexpr CanvasGeometry kFullSize{192.0, 50.0, 640.0, 480.0, 640, 480};

class CanvasInputTest : public ::testing::Test {
protected:
    std::vector<InputEvent> events_;
    CanvasInput input_{[this](const InputEvent& event) { events_.push_back(event); }};
};

} // namespace

// The keys record the same codes as freeglut gives for them on the desktop.
TEST(CanvasInputKeys, MapsBrowserKeyCodesAsFreeglutDoes) {
    struct Case {
        std::string name;
        BrowserKey key;
        std::optional<InputEvent> expected;
    };
    const std::vector<Case> cases{
        {"z", {'Z', false}, key('z')},
        {"shifted Z", {'Z', true}, key('Z')},
        {"space", {0x20}, key(' ')},
        {"digit", {'7'}, key('7')},
        {"keypad digit", {99}, key('3')},
        {"keypad minus", {109}, key('-')},
        {"escape", {0x1b}, key(0x1b)},
        {"backspace", {0x08}, key('\b')},
        {"delete", {0x2e}, key(0x7f)},
        {"backslash", {220}, key('\\')},
        {"shifted backslash", {220, true}, key('|')},
        {"comma", {188}, key(',')},
        {"left arrow", {0x25}, special(GLUT_KEY_LEFT)},
        {"right arrow", {0x27}, special(GLUT_KEY_RIGHT)},
        {"down arrow", {0x28}, special(GLUT_KEY_DOWN)},
        {"F12", {0x7b}, special(GLUT_KEY_F12)},
        {"shift alone", {0x10, true}, special(GLUT_KEY_SHIFT_L)},
        {"arrow with ctrl", {0x25, false, true}, special(GLUT_KEY_LEFT)},
        {"ctrl+z", {'Z', false, true}, std::nullopt},
        {"alt+q", {'Q', false, false, true}, std::nullopt},
        {"meta+c", {'C', false, false, false, true}, std::nullopt},
        {"caps lock", {0x14}, std::nullopt},
        {"no code", {0}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanvasInput::keyEvent(c.key), c.expected) << c.name;
    }
}

// The game's keys are its alone: Space and the arrows must not scroll the page under it.
TEST_F(CanvasInputTest, TheGamesKeysStopTheBrowsersOwnAction) {
    EXPECT_TRUE(input_.keyDown({'Z'}));
    EXPECT_TRUE(input_.keyDown({0x20}));
    EXPECT_TRUE(input_.keyDown({0x28}));
    EXPECT_FALSE(input_.keyDown({0x14})) << "a key the game has no code for is the browser's";
    EXPECT_FALSE(input_.keyDown({0x09})) << "Tab goes on to the browser, so the focus can leave";
    EXPECT_FALSE(input_.keyDown({'Z', false, true})) << "Ctrl+Z is the browser's";
    EXPECT_EQ(events_,
              (std::vector<InputEvent>{key('z'), key(' '), special(GLUT_KEY_DOWN), key('\t')}));
}

// Positions are scaled from CSS pixels to the drawing buffer and cut towards zero, so a press to
// the left of the canvas (a drag that left it) stays negative only from a whole pixel on.
TEST_F(CanvasInputTest, MousePositionsAreInTheDrawingBuffersPixels) {
    EXPECT_TRUE(input_.mouseDown(GLUT_LEFT_BUTTON, 10.5 + 100.0, 100.0 + 60.0, kHalfSize));
    EXPECT_TRUE(input_.mouseMove(10.5 + 100.75, 100.0 + 60.0, kHalfSize, true));
    EXPECT_TRUE(input_.mouseMove(10.0, 99.9, kHalfSize, false));
    EXPECT_TRUE(input_.mouseUp(GLUT_LEFT_BUTTON, 10.5 + 320.0, 100.0 + 240.0, kHalfSize));
    EXPECT_EQ(events_, (std::vector<InputEvent>{mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 120),
                                                motion(201, 120), motion(-1, 0),
                                                mouse(GLUT_LEFT_BUTTON, GLUT_UP, 640, 480)}));
}

TEST_F(CanvasInputTest, UnpressedMovesCountOnlyOverTheCanvasAndOnlyWhenTheyMove) {
    EXPECT_TRUE(input_.mouseMove(200.0, 60.0, kFullSize, true));
    EXPECT_FALSE(input_.mouseMove(200.0, 60.0, kFullSize, true)) << "the same place again";
    EXPECT_FALSE(input_.mouseMove(100.0, 60.0, kFullSize, false)) << "off the canvas";
    EXPECT_TRUE(input_.mouseMove(210.0, 60.0, kFullSize, true));
    EXPECT_EQ(events_, (std::vector<InputEvent>{motion(8, 10), motion(18, 10)}));
}

// A drag that starts on the canvas goes on turning the world wherever the mouse goes, and its
// release is the game's; a click on the page's own buttons is never the game's.
TEST_F(CanvasInputTest, ThePressDecidesWhoseTheDragAndTheReleaseAre) {
    input_.mouseDown(GLUT_RIGHT_BUTTON, 300.0, 60.0, kFullSize);
    EXPECT_TRUE(input_.mouseMove(900.0, 600.0, kFullSize, false));
    EXPECT_TRUE(input_.mouseUp(GLUT_RIGHT_BUTTON, 901.0, 600.0, kFullSize));
    EXPECT_FALSE(input_.mouseUp(GLUT_LEFT_BUTTON, 300.0, 600.0, kFullSize))
        << "released on a page button it was never pressed on the canvas";
    EXPECT_FALSE(input_.mouseMove(902.0, 600.0, kFullSize, false));
    EXPECT_FALSE(input_.mouseDown(40, 300.0, 60.0, kFullSize)) << "no such button";
    EXPECT_FALSE(input_.mouseUp(-1, 300.0, 60.0, kFullSize));
    EXPECT_EQ(events_, (std::vector<InputEvent>{mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 108, 10),
                                                motion(708, 550),
                                                mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 709, 550)}));
}

// One finger steers: it presses the right button where it lands, turns the world with x only,
// and lifts the right button where it ends; a tap clicks the left button there too, which fires.
TEST_F(CanvasInputTest, AFingerSteersAndATapFires) {
    struct Case {
        std::string name;
        double moveToX; // CSS pixels from the canvas's left edge
        bool cancelled;
        std::vector<InputEvent> expected;
    };
    const std::vector<Case> cases{
        {"a tap that hardly moved",
         104.0,
         false,
         {mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 120), motion(208, 120),
          mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 208, 120), mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 208, 120),
          mouse(GLUT_LEFT_BUTTON, GLUT_UP, 208, 120)}},
        {"a drag",
         100.0 + CanvasInput::kTapSlopCssPixels,
         false,
         {mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 120), motion(220, 120),
          mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 220, 120)}},
        {"a tap the browser took away",
         101.0,
         true,
         {mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 120), motion(202, 120),
          mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 202, 120)}},
        {"a touch that never moved in x",
         100.25,
         false,
         {mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 120),
          mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 200, 120), mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 120),
          mouse(GLUT_LEFT_BUTTON, GLUT_UP, 200, 120)}},
    };
    for (const Case& c : cases) {
        events_.clear();
        const double left = kHalfSize.left;
        const double y = kHalfSize.top + 60.0;
        const std::vector<BrowserTouch> start{{7, left + 100.0, y}};
        const std::vector<BrowserTouch> move{{7, left + c.moveToX, y}};
        input_.touchStart(start, kHalfSize);
        input_.touchMove(move, kHalfSize);
        input_.touchEnd(move, kHalfSize, c.cancelled);
        EXPECT_EQ(events_, c.expected) << c.name;
    }
}

TEST_F(CanvasInputTest, OtherFingersAreIgnoredWhileOneSteers) {
    const std::vector<BrowserTouch> first{{1, 100.0, 100.0}};
    const std::vector<BrowserTouch> second{{2, 300.0, 100.0}};
    input_.touchStart(first, kFullSize);
    input_.touchStart(second, kFullSize);
    input_.touchMove(std::vector<BrowserTouch>{{2, 350.0, 100.0}}, kFullSize);
    input_.touchEnd(second, kFullSize, false);
    input_.touchMove(std::vector<BrowserTouch>{{1, 90.0, 100.0}}, kFullSize);
    input_.touchEnd(std::vector<BrowserTouch>{{1, 90.0, 100.0}}, kFullSize, false);
    EXPECT_EQ(events_, (std::vector<InputEvent>{mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, -92, 50),
                                                motion(-102, 50),
                                                mouse(GLUT_RIGHT_BUTTON, GLUT_UP, -102, 50)}));
}
