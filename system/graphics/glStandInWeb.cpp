// Stand-ins for the GL 1.x and GLU calls of the engine that the browser's GL emulation lacks, so that
// a call is answered instead of ending the page: double-precision forms go to the float ones, single
// values to the vector forms, and what WebGL cannot do (attribute stacks, pixel transfer, bitmaps)
// is refused with one warning naming the call, once. Quadrics are drawn in immediate mode.
// Immediate mode and display lists are the engine's own layer (glImmediateWeb.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <GL/glu.h>

#include "system/debug/debug.h"

constexpr int REFUSED_CALLS_MAX = 64;  // distinct calls whose refusal is remembered
constexpr double TWO_PI = 6.283185307179586;

static struct {
    const char *refused[REFUSED_CALLS_MAX];
    int refusedCount = 0;
} standIn;

// Logs once per call name that the browser does not carry it.
static void refuse(const char *name)
{
    for (int i = 0; i < standIn.refusedCount; i++) {
        if (strcmp(standIn.refused[i], name) == 0) {
            return;
        }
    }
    if (standIn.refusedCount < REFUSED_CALLS_MAX) {
        standIn.refused[standIn.refusedCount++] = name;
    }
    debugLog(LOG_WARNING, "%s is not available in the browser: ignored", name);
}

// A quadric's drawing choices.
struct GLUquadric {
    GLenum normals;
    GLboolean texture;
};

extern "C" {

void glLightf(GLenum light, GLenum name, GLfloat value) { glLightfv(light, name, &value); }
void glMaterialf(GLenum face, GLenum name, GLfloat value) { glMaterialfv(face, name, &value); }

void glGetDoublev(GLenum name, GLdouble *values)
{
    GLfloat floats[16] = {};
    glGetFloatv(name, floats);
    for (int i = 0; i < 16; i++) {
        values[i] = floats[i];
    }
}

void glGetLightfv(GLenum, GLenum, GLfloat *values)
{
    refuse("glGetLightfv");
    memset(values, 0, 4 * sizeof(GLfloat));
}

void glGetMaterialfv(GLenum, GLenum, GLfloat *values)
{
    refuse("glGetMaterialfv");
    memset(values, 0, 4 * sizeof(GLfloat));
}

void glColorMaterial(GLenum, GLenum) { refuse("glColorMaterial"); }
void glPushAttrib(GLbitfield) { refuse("glPushAttrib"); }
void glPopAttrib() { refuse("glPopAttrib"); }
void glPushClientAttrib(GLbitfield) { refuse("glPushClientAttrib"); }
void glPopClientAttrib() { refuse("glPopClientAttrib"); }
void glPixelTransferf(GLenum, GLfloat) { refuse("glPixelTransferf"); }
void glPixelTransferi(GLenum, GLint) { refuse("glPixelTransferi"); }
void glRasterPos2i(GLint, GLint) { refuse("glRasterPos2i"); }
void glBitmap(GLsizei, GLsizei, GLfloat, GLfloat, GLfloat, GLfloat, const GLubyte *) { refuse("glBitmap"); }

// NOTE: the emulation's own gluLookAt hands its matrix library the arguments in the wrong order
// and leaves the matrix as it was, and its gluPerspective replaces the matrix instead of
// multiplying it; both are the engine's own here, as GLU defines them.
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY, GLdouble centreZ,
               GLdouble upX, GLdouble upY, GLdouble upZ)
{
    double f[3] = {centreX - eyeX, centreY - eyeY, centreZ - eyeZ};
    double length = sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (length == 0) {
        return;
    }
    for (double &c : f) {
        c /= length;
    }
    double s[3] = {f[1] * upZ - f[2] * upY, f[2] * upX - f[0] * upZ, f[0] * upY - f[1] * upX};
    length = sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (length != 0) {
        for (double &c : s) {
            c /= length;
        }
    }
    double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    const GLfloat matrix[16] = {(GLfloat)s[0], (GLfloat)u[0], (GLfloat)-f[0], 0, (GLfloat)s[1], (GLfloat)u[1],
                                (GLfloat)-f[1], 0, (GLfloat)s[2], (GLfloat)u[2], (GLfloat)-f[2], 0, 0, 0, 0, 1};
    glMultMatrixf(matrix);
    glTranslatef((GLfloat)-eyeX, (GLfloat)-eyeY, (GLfloat)-eyeZ);
}

void gluPerspective(GLdouble fovY, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    double f = 1.0 / tan(fovY * M_PI / 360.0);
    if (aspect == 0 || zNear == zFar || !std::isfinite(f)) {
        return;
    }
    const GLfloat matrix[16] = {(GLfloat)(f / aspect), 0, 0, 0, 0, (GLfloat)f, 0, 0, 0, 0,
                                (GLfloat)((zFar + zNear) / (zNear - zFar)), -1, 0, 0,
                                (GLfloat)(2 * zFar * zNear / (zNear - zFar)), 0};
    glMultMatrixf(matrix);
}

GLUquadric *gluNewQuadric()
{
    GLUquadric *quadric = (GLUquadric *)calloc(1, sizeof(GLUquadric));
    if (quadric) {
        quadric->normals = GLU_SMOOTH;
    }
    return quadric;
}

void gluDeleteQuadric(GLUquadric *quadric) { free(quadric); }
void gluQuadricNormals(GLUquadric *quadric, GLenum normals) { quadric->normals = normals; }
void gluQuadricTexture(GLUquadric *quadric, GLboolean texture) { quadric->texture = texture; }

// One vertex of a quadric with its normal and texture coordinate (every vertex carries all three).
static void quadricVertex(const GLUquadric *quadric, double x, double y, double z, double nx, double ny, double nz,
                          double s, double t)
{
    glNormal3f((GLfloat)nx, (GLfloat)ny, (GLfloat)nz);
    glTexCoord2f(quadric->texture ? (GLfloat)s : 0.0f, quadric->texture ? (GLfloat)t : 0.0f);
    glVertex3f((GLfloat)x, (GLfloat)y, (GLfloat)z);
}

void gluSphere(GLUquadric *quadric, GLdouble radius, GLint slices, GLint stacks)
{
    for (int j = 0; j < stacks; j++) {
        double a0 = M_PI * j / stacks, a1 = M_PI * (j + 1) / stacks;
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; i++) {
            double b = TWO_PI * i / slices;
            double x0 = -sin(b) * sin(a0), y0 = cos(b) * sin(a0), z0 = cos(a0);
            double x1 = -sin(b) * sin(a1), y1 = cos(b) * sin(a1), z1 = cos(a1);
            double s = (double)i / slices;
            quadricVertex(quadric, radius * x0, radius * y0, radius * z0, x0, y0, z0, s, 1.0 - (double)j / stacks);
            quadricVertex(quadric, radius * x1, radius * y1, radius * z1, x1, y1, z1, s,
                          1.0 - (double)(j + 1) / stacks);
        }
        glEnd();
    }
}

void gluCylinder(GLUquadric *quadric, GLdouble base, GLdouble top, GLdouble height, GLint slices, GLint stacks)
{
    double slope = height > 0 ? (base - top) / height : 0;
    for (int j = 0; j < stacks; j++) {
        double z0 = height * j / stacks, z1 = height * (j + 1) / stacks;
        double r0 = base + (top - base) * j / stacks, r1 = base + (top - base) * (j + 1) / stacks;
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; i++) {
            double b = TWO_PI * i / slices;
            double c = sin(b), d = cos(b);
            double length = sqrt(1.0 + slope * slope);
            double s = (double)i / slices;
            quadricVertex(quadric, r0 * c, r0 * d, z0, c / length, d / length, slope / length, s, (double)j / stacks);
            quadricVertex(quadric, r1 * c, r1 * d, z1, c / length, d / length, slope / length, s,
                          (double)(j + 1) / stacks);
        }
        glEnd();
    }
}

void gluDisk(GLUquadric *quadric, GLdouble inner, GLdouble outer, GLint slices, GLint loops)
{
    for (int j = 0; j < loops; j++) {
        double r0 = inner + (outer - inner) * j / loops, r1 = inner + (outer - inner) * (j + 1) / loops;
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; i++) {
            double b = TWO_PI * i / slices;
            double c = sin(b), d = cos(b);
            quadricVertex(quadric, r1 * c, r1 * d, 0, 0, 0, 1, 0.5 + c * r1 / (2 * outer), 0.5 + d * r1 / (2 * outer));
            quadricVertex(quadric, r0 * c, r0 * d, 0, 0, 0, 1, 0.5 + c * r0 / (2 * outer), 0.5 + d * r0 / (2 * outer));
        }
        glEnd();
    }
}

}  // extern "C"
