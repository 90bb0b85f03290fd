// The GL, GLU and GLUT calls the game makes, going nowhere: the course door draws nothing, so it
// needs no display, no X server and no GL library, only the game's own arithmetic. These are the
// calls the world makes in its frames (the render state and the projection are never set up here).

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

// freeglut's calling convention, which the web build's one-function GLUT header does without.
#ifndef FGAPIENTRY
#define FGAPIENTRY
#endif

extern "C" {

void glBegin(GLenum) {}
void glClear(GLbitfield) {}
void glClearColor(GLclampf, GLclampf, GLclampf, GLclampf) {}
void glColor3f(GLfloat, GLfloat, GLfloat) {}
void glDisable(GLenum) {}
void glEnable(GLenum) {}
void glEnd() {}
void glFogf(GLenum, GLfloat) {}
void glFogfv(GLenum, const GLfloat*) {}
void glFogi(GLenum, GLint) {}
void glLightModelfv(GLenum, const GLfloat*) {}
void glLightfv(GLenum, GLenum, const GLfloat*) {}
void glLoadIdentity() {}
void glMaterialf(GLenum, GLenum, GLfloat) {}
void glMaterialfv(GLenum, GLenum, const GLfloat*) {}
void glMatrixMode(GLenum) {}
void glNormal3f(GLfloat, GLfloat, GLfloat) {}
void glPixelStorei(GLenum, GLint) {}
void glPopMatrix() {}
void glPushMatrix() {}
void glRotatef(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glScalef(GLfloat, GLfloat, GLfloat) {}
void glShadeModel(GLenum) {}
void glTexCoord2f(GLfloat, GLfloat) {}
void glTexParameteri(GLenum, GLenum, GLint) {}
void glTranslatef(GLfloat, GLfloat, GLfloat) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) {}
void glViewport(GLint, GLint, GLsizei, GLsizei) {}

GLint gluBuild2DMipmaps(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) {
    return 0;
}
void gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble) {}

void FGAPIENTRY glutSolidSphere(double, GLint, GLint) {}

} // extern "C"
