#pragma once

// The game in a browser page. The web shell owns the page's canvas through Emscripten's HTML5 API:
// its WebGL context, the keys, mouse and touches that reach it, its size in full screen, the page
// going out of sight, and the animation-frame loop whose timestamps pace the game. The page hands
// the game a command line (--steps N, --stop-at FRAME, --muted, then a replay file it has written
// into the virtual file system) and hears back through events on the canvas, also of the game's
// end and of a start that failed. It returns to the page with the runtime alive, never through an
// exit.
[[noreturn]] void runWebGame(int argc, char** argv);
