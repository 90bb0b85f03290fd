// The GLUT functions the game calls beyond what Emscripten's GLUT has, on the GL subset.

#include "web/gl/LegacyGl.h"

#include <GL/glut.h>

extern "C" {

// The frame is finished: it goes to WebGL now, and the browser shows it when the frame routine
// returns.
void glutSwapBuffers() {
    finishFrame();
}

// Emscripten's GLUT has no solid sphere.
void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
    drawSolidSphere(radius, slices, stacks);
}

} // extern "C"
