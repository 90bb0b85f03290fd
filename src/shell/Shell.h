#pragma once

#include <functional>

class Game;
class InputRecorder;
class InputScript;
struct InputEvent;

// Opens the game's window the way the game always has: 640 x 480 at the top-left corner, double
// buffered with depth, titled with the first command-line word.
void openWindow(int* argc, char** argv);

// Routes GLUT's callbacks to the game. The game must outlive the main loop.
void registerCallbacks(Game& game);

// Every frame the callbacks draw first waits in wait (the desktop's pacer, for --fps); empty runs
// them back to back.
void setFrameWait(std::function<void()> wait);

// Every input the callbacks receive is recorded there first; null records nothing. The recorder
// must outlive the main loop.
void setInputRecorder(InputRecorder* inputRecorder);

// Before each frame the callbacks draw, the script's events for that frame go through the same path
// as live input, which stays open alongside; null replays nothing. The script must outlive the main
// loop.
void setReplay(InputScript* script);

// Called after every step the callbacks take, for what watches the game without being part of it
// (its sound); empty calls nothing. The game never calls back into it.
void setAfterStep(std::function<void()> afterStep);

// Called with every input after the game has handled it, for keys that belong to a watcher rather
// than to the game (the sound's mute); empty calls nothing.
void setInputWatcher(std::function<void(const InputEvent&)> inputWatcher);
