#pragma once

// The OpenGL 1.1 and GLU entry points the game draws with are defined in LegacyGl.cpp, on WebGL;
// the game calls them by their usual names. What GLUT adds on top is the web shell's
// (GlutSubset.cpp), built on the two functions below.

#include <string>

// Compiles the shaders and sets GL 1.1's initial state; call once, with the game's context current.
// False, with the reason in `error`, when the shaders do not compile or link on this browser's
// WebGL: the game then cannot draw a frame.
bool initFixedFunctionGl(std::string& error);
// Sends everything the frame has asked for to WebGL, in the order it was asked: the one point at
// which a frame's draws reach WebGL (a clear that comes before anything else has gone already).
void finishFrame();
// freeglut's solid sphere about the origin, `slices` round the z axis and `stacks` along it.
void drawSolidSphere(double radius, int slices, int stacks);
