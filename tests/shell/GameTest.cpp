/*
 * Tests the game's frame drawing, window reshape and input handlers against the recording GL log
 * and the shared game globals. Each GameTest case builds a fresh Game after the shared fixture's
 * set-up and then clears the GL log, so only calls made by the test's own actions are seen. A
 * probe drawable added to the scene notes the globals and the log position at the moment the scene
 * pass reaches it, which ties the order of drawing to the state updates. matrixDepths walks the
 * log to check push and pop nesting. The input cases drive the keyboard, special, mouse and motion
 * handlers, then compare the globals, the occupied shot slots and the growth of scene ids.
 */
#include "shell/Game.h"
#include "GameFixture.h"
#include "desktop/DesktopShell.h"
#include "desktop/GlutCallbacks.h"
#include "scene/Drawable.h"
#include "scene/GameState.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using gltest::GlCall;

// A scene member that notes what the game looked like when the scene pass reached it.
class Probe : public Drawable {
public:
    // Everything is taken at the moment of the call. seenAtCall is the log's size, so it is the
    // index the next GL call will take.
    void draw() override {
        ++draws;
        seenFrameCount = frameCount;
        seenSpinAngle = spinAngle;
        seenAtCall = gltest::calls().size();
    }

    int draws = 0;
    std::int32_t seenFrameCount = 0;
    float seenSpinAngle = 0.0f;
    std::size_t seenAtCall = 0;
};

// Model-view nesting before each call of the log; fails the test if a pop has no push.
std::vector<int> matrixDepths() {
    // depths[i] is the nesting before call i. The push after the loop adds the depth after the
    // last call, so the vector has one entry more than the log.
    std::vector<int> depths;
    int depth = 0;
    for (const GlCall& call : gltest::calls()) {
        depths.push_back(depth);
        if (std::string(call.name) == "glPushMatrix") {
            ++depth;
        } else if (std::string(call.name) == "glPopMatrix") {
            --depth;
            EXPECT_GE(depth, 0) << "pop without push at call " << depths.size() - 1;
        }
    }
    depths.push_back(depth);
    return depths;
}

int liveShots(Game& game) {
    int live = 0;
    // A shot counts while its slot returns non-null, so this is the number of occupied slots out
    // of kSlots.
    for (int slot = 0; slot < ShotController::kSlots; ++slot) {
        live += game.shots().shotInSlot(slot) != nullptr ? 1 : 0;
    }
    return live;
}

class GameTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        // The log is cleared after the game is built, so any GL calls its constructor made are not
        // counted against the test.
        game_ = std::make_unique<Game>();
        gltest::reset();
    }

    Probe probe_; // outlives the game, whose scene may still point at it
    std::unique_ptr<Game> game_;
};

TEST_F(GameTest, FrameRunsItsStepsInOrder) {
    game_->scene().add(&probe_);
    // A speed of 7 from an angle of 0 makes this frame's glRotatef turn by exactly 7.
    spinSpeed = 7.0f;

    game_->frame();

    const auto& calls = gltest::calls();
    ASSERT_GE(calls.size(), 6u) << gltest::dump();
    EXPECT_EQ(gltest::toString(calls[0]),
              callText("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}));
    EXPECT_EQ(gltest::toString(calls[1]), "glPushMatrix()");
    EXPECT_EQ(gltest::toString(calls[2]), "glTranslatef(0, 1, 0)");
    EXPECT_EQ(gltest::toString(calls[3]), "glRotatef(7, 0, 0, 1)");
    // The scene pass scrolls by the already incremented counter: frame 1, not 0.
    EXPECT_STREQ(calls[4].name, "glTranslatef");
    EXPECT_EQ(calls[4].arg(2), static_cast<double>(-23.8f));

    ASSERT_EQ(probe_.draws, 1);
    EXPECT_EQ(probe_.seenFrameCount, 1);
    EXPECT_EQ(probe_.seenSpinAngle, 7.0f);
    // Five calls come before the probe: clear, push, translate, rotate and the scroll translate.
    // So the scene is drawn straight after the scene transform is set up.
    EXPECT_EQ(probe_.seenAtCall, 5u);

    // The scene transform closes after the scene is drawn, then the ship pass opens its own at the
    // identity and closes it; showing the frame is the door's business.
    const std::vector<int> depths = matrixDepths();
    EXPECT_GE(depths[probe_.seenAtCall], 1);
    // The search starts inside the scene's push at call 2 and stops at the first call whose
    // following depth is 0, which is the call that closes the scene transform.
    std::size_t scenePop = 2;
    while (scenePop < calls.size() && depths[scenePop + 1] != 0) {
        ++scenePop;
    }
    // This guards the indexing of calls[scenePop + 2] below if the search ran off the end of the
    // log.
    ASSERT_LT(scenePop + 2, calls.size()) << gltest::dump();
    EXPECT_GE(scenePop, probe_.seenAtCall); // seenAtCall is the index of the next call
    EXPECT_STREQ(calls[scenePop].name, "glPopMatrix");
    EXPECT_STREQ(calls[scenePop + 1].name, "glPushMatrix");
    EXPECT_EQ(gltest::toString(calls[scenePop + 2]),
              callText("glTranslatef", {0, static_cast<double>(-1.1f), -1.5}));
    EXPECT_EQ(lastSpinAngle, 7.0f); // the ship pass saw this frame's turn

    EXPECT_STREQ(calls.back().name, "glPopMatrix");
    EXPECT_EQ(gltest::count("glutSwapBuffers"), 0u);
    EXPECT_EQ(depths.back(), 0);
}

// Long enough for tunnel bands, shots and orbs to be drawn, with the world spinning both ways.
TEST_F(GameTest, EveryFrameLeavesTheModelViewMatrixAsItFoundIt) {
    // A shot every tenth frame and the spin reversed at frame 200 put tunnel bands, shots and orbs
    // on screen in both directions. HasFailure also catches the EXPECT inside matrixDepths, so the
    // loop stops at the first bad frame.
    for (int frame = 1; frame <= 400; ++frame) {
        if (frame % 10 == 0) {
            game_->keyboard(' ');
        }
        spinSpeed = frame < 200 ? 7.0f : -7.0f;
        gltest::reset();
        game_->frame();
        const std::vector<int> depths = matrixDepths();
        ASSERT_EQ(depths.back(), 0) << "frame " << frame;
        // A frame must never switch the matrix mode. Only reshape does that, so a stray switch
        // would leave later frames drawing into the projection.
        ASSERT_EQ(gltest::count("glMatrixMode"), 0u) << "frame " << frame;
        ASSERT_FALSE(HasFailure()) << "frame " << frame;
    }
    EXPECT_EQ(frameCount, 400);
    // The frames above really drew a populated world.
    EXPECT_GT(game_->scene().lastId(), 23 + 40);
}

TEST_F(GameTest, SpinSpeedTurnsTheWorldEveryFrame) {
    game_->scene().add(&probe_);
    for (float speed : {0.0f, 7.0f, -7.0f}) {
        SCOPED_TRACE(speed);
        // The angle is reset for each speed, so after frame n it must equal speed times n. For
        // example, -7 at frame 3 gives -21. Call 3 is the glRotatef, and its first argument is
        // that angle.
        spinAngle = 0.0f;
        spinSpeed = speed;
        for (int frame = 1; frame <= 3; ++frame) {
            gltest::reset();
            game_->frame();
            const float expected = speed * static_cast<float>(frame);
            EXPECT_EQ(spinAngle, expected);
            EXPECT_EQ(probe_.seenSpinAngle, expected);
            EXPECT_EQ(gltest::calls()[3].arg(0), static_cast<double>(expected));
        }
    }
}

TEST(GameReshape, SetsTheViewportAndAHundredDegreePerspective) {
    struct ReshapeCase {
        int width, height;
        double aspect;
    };
    const std::vector<ReshapeCase> cases = {
        {640, 480, 640.0 / 480.0},
        {1280, 480, 1280.0 / 480.0}, // wider view, same vertical field
        {300, 700, 300.0 / 700.0},
        {640, 0, 640.0}, // no height: taken as 1 so the aspect stays finite
    };
    for (const ReshapeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        resetGameState();
        // reshape is static and needs no game. The log must hold exactly these six calls in this
        // order.
        Game::reshape(c.width, c.height);
        const std::vector<std::string> expected = {
            callText("glViewport",
                     {0, 0, static_cast<double>(c.width), static_cast<double>(c.height)}),
            callText("glMatrixMode", {GL_PROJECTION}),
            "glLoadIdentity()",
            callText("gluPerspective", {100, c.aspect, 1, 20}),
            callText("glMatrixMode", {GL_MODELVIEW}),
            "glLoadIdentity()",
        };
        const auto& calls = gltest::calls();
        ASSERT_EQ(calls.size(), expected.size()) << gltest::dump();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(gltest::toString(calls[i]), expected[i]);
        }
        EXPECT_TRUE(std::isfinite(calls[3].arg(1)));
        EXPECT_EQ(calls[3].arg(1), c.aspect); // exact, not just to printed precision
    }
}

// One handler call to replay. code holds the key, the special key or the mouse button; state and x
// are used only by mouse and motion.
struct Input {
    enum class Kind { Key, Special, Mouse, Motion };
    Kind kind;
    int code = 0;
    int state = 0;
    int x = 0;
};

Input key(unsigned char c) {
    // Aggregate initialisation leaves state and x at zero.
    return {Input::Kind::Key, c};
}
Input special(int k) {
    return {Input::Kind::Special, k};
}
Input mouse(int button, int state, int x) {
    return {Input::Kind::Mouse, button, state, x};
}
Input motion(int x) {
    return {Input::Kind::Motion, 0, 0, x};
}

// Not a speed any input sets, so "left alone" and "set" can be told apart.
constexpr float kSpeedBefore = 2.5f;
// A non-zero start angle lets motion's turns show as offsets from it.
constexpr float kAngleBefore = 30.0f;

// The defaults describe a case where nothing changed: speed and angle as set before the inputs,
// mouse x 0, texturing on and no shots. The cases fill the fields by position in this order.
struct ControlCase {
    const char* name;
    std::vector<Input> inputs;
    float spinSpeed = kSpeedBefore;
    float spinAngle = kAngleBefore;
    std::int32_t lastMouseX = 0;
    std::int32_t texturing = 1;
    int shots = 0;
};

TEST_F(GameTest, ControlsChangeTheGameState) {
    // Motion turns by minus the pixels moved since the last recorded x. For 50, 80, 70 starting
    // from x 0, the turns are -50, -30 and +10, so the angle goes 30, -20, -50, -40. A click
    // records its x too, so the motion after a left press at 200 turns by 200 - 190 = +10.
    const std::vector<ControlCase> cases = {
        {"space fires", {key(' ')}, kSpeedBefore, kAngleBefore, 0, 1, 1},
        {"each repeat of space fires",
         {key(' '), key(' '), key(' ')},
         kSpeedBefore,
         kAngleBefore,
         0,
         1,
         3},
        {"c stops the spin", {key('c')}, 0.0f},
        {"x spins clockwise", {key('x')}, -7.0f},
        {"z spins counter-clockwise", {key('z')}, 7.0f},
        {"a set speed stays until changed", {key('z'), key('c')}, 0.0f},
        {"t turns texturing off", {key('t')}, kSpeedBefore, kAngleBefore, 0, 0},
        {"t twice turns it back on", {key('t'), key('t')}, kSpeedBefore, kAngleBefore, 0, 1},
        {"upper case and other keys do nothing",
         {key('Q'), key('T'), key('Z'), key('C'), key('X'), key('a'), key('1'), key(27), key(0),
          key(255)}},
        {"left arrow", {special(GLUT_KEY_LEFT)}, 7.0f},
        {"right arrow", {special(GLUT_KEY_RIGHT)}, -7.0f},
        {"down arrow", {special(GLUT_KEY_DOWN)}, 0.0f},
        {"up arrow and other special keys do nothing",
         {special(GLUT_KEY_UP), special(GLUT_KEY_F1), special(GLUT_KEY_PAGE_UP),
          special(GLUT_KEY_HOME)}},
        {"left press fires and records x",
         {mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200)},
         kSpeedBefore,
         kAngleBefore,
         200,
         1,
         1},
        {"left release only records x",
         {mouse(GLUT_LEFT_BUTTON, GLUT_UP, 210)},
         kSpeedBefore,
         kAngleBefore,
         210},
        {"other buttons only record x",
         {mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 150), mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 160),
          mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 170)},
         kSpeedBefore,
         kAngleBefore,
         170},
        {"first motion turns by minus its x", {motion(50)}, kSpeedBefore, kAngleBefore - 50, 50},
        {"motion turns by the pixels moved",
         {motion(50), motion(80), motion(70)},
         kSpeedBefore,
         kAngleBefore - 50 - 30 + 10,
         70},
        {"a click moves the origin of the next motion",
         {mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200), motion(190)},
         kSpeedBefore,
         kAngleBefore + 10,
         190,
         1,
         1},
        {"motion past the window's left edge",
         {motion(10), motion(-15)},
         kSpeedBefore,
         kAngleBefore - 10 + 25,
         -15},
        {"keys and mouse act together", {key('z'), motion(5)}, 7.0f, kAngleBefore - 5, 5},
    };

    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the globals and gets a new game, so no case sees another's shots, speed
        // or mouse x. Speed and angle are then set to the markers.
        resetGameState();
        game_ = std::make_unique<Game>();
        spinSpeed = kSpeedBefore;
        spinAngle = kAngleBefore;
        // Shots are checked two ways: occupied slots, and scene ids grown by the same count. So
        // each fire adds exactly one scene member.
        const std::int32_t idsBefore = game_->scene().lastId();

        for (const Input& input : c.inputs) {
            switch (input.kind) {
            case Input::Kind::Key:
                game_->keyboard(static_cast<unsigned char>(input.code));
                break;
            case Input::Kind::Special:
                Game::special(input.code);
                break;
            case Input::Kind::Mouse:
                game_->mouse(input.code, input.state, input.x);
                break;
            case Input::Kind::Motion:
                Game::motion(input.x);
                break;
            }
        }

        EXPECT_EQ(spinSpeed, c.spinSpeed);
        EXPECT_EQ(spinAngle, c.spinAngle);
        EXPECT_EQ(lastMouseX, c.lastMouseX);
        EXPECT_EQ(texturingEnabled, c.texturing);
        EXPECT_EQ(liveShots(*game_), c.shots);
        EXPECT_EQ(game_->scene().lastId() - idsBefore, c.shots);
        EXPECT_EQ(frameCount, 0); // input never advances the game
    }
}

// The quit key only asks: the door that runs the game ends it, so the game itself never exits and
// draws nothing more once asked.
TEST_F(GameTest, QuitKeyAsksForTheEndAndNothingElse) {
    // The quit test uses the fixture's fresh game with an empty log, so any drawing or state
    // change caused by q would show.
    EXPECT_FALSE(game_->quitRequested());
    game_->keyboard('q');
    EXPECT_TRUE(game_->quitRequested());
    EXPECT_EQ(frameCount, 0);
    EXPECT_EQ(spinSpeed, 0.0f);
    EXPECT_TRUE(gltest::calls().empty()) << gltest::dump();
    game_->keyboard('Q');
    EXPECT_TRUE(game_->quitRequested()) << "nothing takes the request back";
}

// Checked in a newly started copy of this test program, so no other test has touched the globals.
TEST(GameAtStartUp, GlobalStateStartsAtZero) {
    // The threadsafe style runs the check in a newly started copy of the program. The exit code
    // carries the result out of that child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(frameCount == 0 && spinSpeed == 0.0f && spinAngle == 0.0f &&
                                  lastMouseX == 0 && lastSpinAngle == 0.0f
                              ? 0
                              : 1),
                ::testing::ExitedWithCode(0), "");
}

} // namespace
