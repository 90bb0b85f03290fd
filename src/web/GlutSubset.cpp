// The GLUT functions the game calls, on the GL subset: the web shell is the window system, so
// nothing else of GLUT is linked.

#include "web/gl/LegacyGl.h"

#include <GL/freeglut.h>

extern "C" {

// The frame is finished: it goes to WebGL now, and the browser shows it when the animation frame
// returns.
void glutSwapBuffers() {
    finishFrame();
}

void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
    drawSolidSphere(radius, slices, stacks);
}

} // extern "C"
