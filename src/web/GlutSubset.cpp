// The GLUT function the game's world calls, on the GL subset: the web shell is the window system,
// so nothing else of GLUT is linked.

#include "web/gl/LegacyGl.h"

#include <GL/freeglut.h>

extern "C" {

void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
    drawSolidSphere(radius, slices, stacks);
}

} // extern "C"
