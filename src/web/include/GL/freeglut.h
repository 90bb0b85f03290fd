#pragma once

// The one GLUT function the game's world calls (the shot is a sphere), for the browser build, where
// the web shell is the window system and GlutSubset.cpp draws the sphere on the GL subset.

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks);

#ifdef __cplusplus
}
#endif
