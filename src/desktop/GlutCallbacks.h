#pragma once

#include <functional>

class GameStep;

// Opens the game's window the way the game always has: 640 x 480 at the top-left corner, double
// buffered with depth, titled with the first command-line word.
void openWindow(int* argc, char** argv);

// Routes GLUT's callbacks to the game through step: each drawn frame is one step, shown by a buffer
// swap, and each input GLUT reports goes down the step's input road. A quit request ends the
// process at once with the game's quit status. The step must outlive the main loop.
void registerCallbacks(GameStep& step);

// Every frame the callbacks draw first waits in wait (the desktop's pacer, for --fps); empty runs
// them back to back.
void setFrameWait(std::function<void()> wait);
