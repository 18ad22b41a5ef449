// The browser build's GL 1.x entry points that the engine's layer carries (system/graphics/glImmediate):
// immediate mode with the current attributes carried across vertices, glRect, and display lists.
// Defined here, they stand in for the toolchain's emulation of the same names, which needs every
// vertex to carry the same attributes and has no display lists; the engine and the scripts call
// them by their GL names. The current colour also goes to the emulation's own current colour,
// which its array draws use.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <GL/gl.h>

#include "system/graphics/glImmediate.h"

// Colour components of the integer types, as GL maps them to 0 … 1 (signed: -1 … 1).
static GLfloat fromByte(GLbyte c) { return (2.0f * c + 1.0f) / 255.0f; }
// Unsigned bytes map straight onto 0 … 1, so 0 gives exactly 0, 255 gives exactly 1 and 128 gives
// about 0.502. Dividing by a float keeps this from being an integer division, which would give 0
// for each value below 255.
static GLfloat fromUbyte(GLubyte c) { return c / 255.0f; }
// The + 1 makes both ends of the signed range land exactly: 32767 gives 65535 / 65535 = 1 and
// -32768 gives -65535 / 65535 = -1. The price is that 0 becomes 1 / 65535, not 0. A float holds
// each of these numerators exactly.
static GLfloat fromShort(GLshort c) { return (2.0f * c + 1.0f) / 65535.0f; }
static GLfloat fromUshort(GLushort c) { return c / 65535.0f; }
// Worked out in double: 2 * c + 1 needs up to 32 bits, more than a float's 24-bit mantissa holds,
// and the same sum in GLint would overflow for large c. 2147483647 gives 4294967295 / 4294967295 =
// 1; only the result is narrowed.
static GLfloat fromInt(GLint c) { return (GLfloat)((2.0 * c + 1.0) / 4294967295.0); }
// The divisor is a double because a float cannot hold 4294967295 and would round it to 4294967296.
// The narrowing to float comes after the division.
static GLfloat fromUint(GLuint c) { return (GLfloat)(c / 4294967295.0); }
// Floats are neither scaled nor clamped here, so a component above 1 or below 0 reaches the layer
// as it was given. The function only lets the float entry points below be written in the same form
// as the integer ones.
static GLfloat asIs(GLfloat c) { return c; }

// The emulation's current colour, which its draws from arrays without colours use.
static void emulationColor(const GLfloat *rgba)
{
    // The arguments after the script block arrive in it as $0 … $3. They are read from rgba during
    // this call, so the pointer need not stay valid afterwards. The typeof test matters because
    // naming an undeclared variable directly would throw in JavaScript; without the emulation, or
    // before it has its colour array, the call does nothing.
    EM_ASM(
        {
            if (typeof GLImmediate !== 'undefined' && GLImmediate.clientColor) {
                // The commas of the array literal stand inside the parentheses of set(...), which
                // stops the C preprocessor from splitting the EM_ASM argument at them; square
                // brackets and braces alone would not. set writes into the existing array, so the
                // emulation goes on using the same object.
                GLImmediate.clientColor.set([ $0, $1, $2, $3 ]);
            }
        },
        rgba[0], rgba[1], rgba[2], rgba[3]);
}
// The emulation keeps no current normal or texture coordinates outside glBegin/glEnd.
static void noNormal(const GLfloat *) {}
// Empty functions, not null pointers, fill these two slots of the sink, so all three can be called
// alike. Nothing is lost for the layer's own draws, whose vertices carry normals and texture
// coordinates themselves.
static void noTexCoord(unsigned, const GLfloat *) {}

// This sink cannot use glColor4fv as the desktop one does: in this build that name is defined
// below and leads to glImmediateColor, which feeds the sink again, so a colour change would end up
// calling itself. That is why emulationColor writes to the emulation's array directly.
const GlImmediateSink *glImmediatePlatformSink()
{
    // The order must follow the fields of GlImmediateSink: colour, normal, texture coordinates.
    // The first two have the same function type, so swapping them would still compile and send
    // colours to the empty normal function.
    static const GlImmediateSink sink = {emulationColor, noNormal, noTexCoord};
    // The object is static, so the pointer stays valid for the whole run and the layer may keep
    // it.
    return &sink;
}

// WebGL draws every line one pixel wide: the layer draws wider ones as triangles.
int glImmediatePlatformWideLines()
{
    // This is the platform's default, which glImmediateSetWideLines can override until the next
    // init. The desktop file defines the same two platform functions without a platform guard, so
    // a browser build has to leave that file out or it has two definitions of each.
    return 1;
}

extern "C" {

// The layer keeps the width (WebGL keeps none above 1) and the page answers its query from it.
void glLineWidth(GLfloat width)
{
    // The raw width goes on, even when it is 0 or negative, because the layer does its own
    // refusing and reports it.
    glImmediateLineWidth(width);
    // The page's copy is kept above 0: a width of 2.5 stores 2.5, while 0, -3 or NaN (for which
    // the comparison is false) store 1. The value is passed as an argument because the script
    // block cannot see C variables.
    EM_ASM({ Module.demoLineWidth = $0; }, width > 0 ? width : 1);
}

// The mode is passed on unchecked. Attributes for a vertex have to be set before its glVertex
// call, since each vertex takes the current values at that moment; setting them later affects only
// the vertices that follow.
void glBegin(GLenum mode) { glImmediateBegin(mode); }
// The gathered vertices become a draw or a recorded batch only here, so a glBegin without its
// glEnd shows nothing.
void glEnd() { glImmediateEnd(); }


// Vertices: two to four coordinates, missing z 0 and w 1.
void glVertex2d(GLdouble x, GLdouble y) { glImmediateVertex((GLfloat)x, (GLfloat)y, 0, 1); }
// The v forms read as many elements as the digit in their name says, here v[0] and v[1], and do so
// during the call, so the array may be reused at once. Doubles are narrowed to float, so
// 16777217.0 arrives as 16777216.
void glVertex2dv(const GLdouble *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], 0, 1); }
// The cast changes nothing for floats; it keeps the line the same as those of the other types.
void glVertex2f(GLfloat x, GLfloat y) { glImmediateVertex((GLfloat)x, (GLfloat)y, 0, 1); }
void glVertex2fv(const GLfloat *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], 0, 1); }
// Integer positions are taken as plain numbers, not scaled to 0 … 1 as integer colours are:
// glVertex2i(3, 4) is the point (3, 4, 0, 1). Beyond 16777216 not every integer has an exact
// float.
void glVertex2i(GLint x, GLint y) { glImmediateVertex((GLfloat)x, (GLfloat)y, 0, 1); }
void glVertex2iv(const GLint *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], 0, 1); }
void glVertex2s(GLshort x, GLshort y) { glImmediateVertex((GLfloat)x, (GLfloat)y, 0, 1); }
void glVertex2sv(const GLshort *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], 0, 1); }
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) { glImmediateVertex((GLfloat)x, (GLfloat)y, (GLfloat)z, 1); }
void glVertex3dv(const GLdouble *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { glImmediateVertex((GLfloat)x, (GLfloat)y, (GLfloat)z, 1); }
void glVertex3fv(const GLfloat *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glVertex3i(GLint x, GLint y, GLint z) { glImmediateVertex((GLfloat)x, (GLfloat)y, (GLfloat)z, 1); }
void glVertex3iv(const GLint *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glVertex3s(GLshort x, GLshort y, GLshort z) { glImmediateVertex((GLfloat)x, (GLfloat)y, (GLfloat)z, 1); }
void glVertex3sv(const GLshort *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
// Here w comes from the caller and is not divided out: the position stays homogeneous, so (2, 4,
// 0, 2) stands for the same point as (1, 2, 0, 1).
void glVertex4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w) { glImmediateVertex((GLfloat)x, (GLfloat)y, (GLfloat)z, (GLfloat)w); }
void glVertex4dv(const GLdouble *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) { glImmediateVertex((GLfloat)x, (GLfloat)y, (GLfloat)z, (GLfloat)w); }
void glVertex4fv(const GLfloat *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glVertex4i(GLint x, GLint y, GLint z, GLint w) { glImmediateVertex((GLfloat)x, (GLfloat)y, (GLfloat)z, (GLfloat)w); }
void glVertex4iv(const GLint *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glVertex4s(GLshort x, GLshort y, GLshort z, GLshort w) { glImmediateVertex((GLfloat)x, (GLfloat)y, (GLfloat)z, (GLfloat)w); }
void glVertex4sv(const GLshort *v) { glImmediateVertex((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }

// Colours: three or four components, alpha 1 when missing.
void glColor3b(GLbyte r, GLbyte g, GLbyte b) { glImmediateColor(fromByte(r), fromByte(g), fromByte(b), 1); }
// Only three elements are read; alpha is the constant 1, so a three-element array is enough.
void glColor3bv(const GLbyte *v) { glImmediateColor(fromByte(v[0]), fromByte(v[1]), fromByte(v[2]), 1); }
// Floating-point colours are only narrowed, so 1.0 is full intensity here, whereas the integer
// forms need the largest value of their type for that.
void glColor3d(GLdouble r, GLdouble g, GLdouble b) { glImmediateColor((GLfloat)r, (GLfloat)g, (GLfloat)b, 1); }
void glColor3dv(const GLdouble *v) { glImmediateColor((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
// The three-component forms replace alpha too: after glColor4f(1, 0, 0, 0.5), glColor3f(1, 0, 0)
// makes the colour opaque again and does not keep the 0.5.
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { glImmediateColor(asIs(r), asIs(g), asIs(b), 1); }
void glColor3fv(const GLfloat *v) { glImmediateColor(asIs(v[0]), asIs(v[1]), asIs(v[2]), 1); }
// Integers are scaled over the whole range of their type, so glColor3i(1, 0, 0) is practically
// black: fromInt(1) is 3 / 4294967295. Full red needs 2147483647.
void glColor3i(GLint r, GLint g, GLint b) { glImmediateColor(fromInt(r), fromInt(g), fromInt(b), 1); }
void glColor3iv(const GLint *v) { glImmediateColor(fromInt(v[0]), fromInt(v[1]), fromInt(v[2]), 1); }
void glColor3s(GLshort r, GLshort g, GLshort b) { glImmediateColor(fromShort(r), fromShort(g), fromShort(b), 1); }
void glColor3sv(const GLshort *v) { glImmediateColor(fromShort(v[0]), fromShort(v[1]), fromShort(v[2]), 1); }
// glColor3ub(255, 128, 0) sets about (1, 0.502, 0, 1).
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { glImmediateColor(fromUbyte(r), fromUbyte(g), fromUbyte(b), 1); }
void glColor3ubv(const GLubyte *v) { glImmediateColor(fromUbyte(v[0]), fromUbyte(v[1]), fromUbyte(v[2]), 1); }
void glColor3ui(GLuint r, GLuint g, GLuint b) { glImmediateColor(fromUint(r), fromUint(g), fromUint(b), 1); }
void glColor3uiv(const GLuint *v) { glImmediateColor(fromUint(v[0]), fromUint(v[1]), fromUint(v[2]), 1); }
void glColor3us(GLushort r, GLushort g, GLushort b) { glImmediateColor(fromUshort(r), fromUshort(g), fromUshort(b), 1); }
void glColor3usv(const GLushort *v) { glImmediateColor(fromUshort(v[0]), fromUshort(v[1]), fromUshort(v[2]), 1); }
// Alpha goes through the same signed mapping as the colours, so opaque is 127, and -128 gives -1.
void glColor4b(GLbyte r, GLbyte g, GLbyte b, GLbyte a) { glImmediateColor(fromByte(r), fromByte(g), fromByte(b), fromByte(a)); }
void glColor4bv(const GLbyte *v) { glImmediateColor(fromByte(v[0]), fromByte(v[1]), fromByte(v[2]), fromByte(v[3])); }
void glColor4d(GLdouble r, GLdouble g, GLdouble b, GLdouble a) { glImmediateColor((GLfloat)r, (GLfloat)g, (GLfloat)b, (GLfloat)a); }
void glColor4dv(const GLdouble *v) { glImmediateColor((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { glImmediateColor(asIs(r), asIs(g), asIs(b), asIs(a)); }
void glColor4fv(const GLfloat *v) { glImmediateColor(asIs(v[0]), asIs(v[1]), asIs(v[2]), asIs(v[3])); }
void glColor4i(GLint r, GLint g, GLint b, GLint a) { glImmediateColor(fromInt(r), fromInt(g), fromInt(b), fromInt(a)); }
void glColor4iv(const GLint *v) { glImmediateColor(fromInt(v[0]), fromInt(v[1]), fromInt(v[2]), fromInt(v[3])); }
void glColor4s(GLshort r, GLshort g, GLshort b, GLshort a) { glImmediateColor(fromShort(r), fromShort(g), fromShort(b), fromShort(a)); }
void glColor4sv(const GLshort *v) { glImmediateColor(fromShort(v[0]), fromShort(v[1]), fromShort(v[2]), fromShort(v[3])); }
// Alpha is scaled as well: 255 is opaque, while 1 is only 1 / 255, almost transparent when
// blended.
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { glImmediateColor(fromUbyte(r), fromUbyte(g), fromUbyte(b), fromUbyte(a)); }
void glColor4ubv(const GLubyte *v) { glImmediateColor(fromUbyte(v[0]), fromUbyte(v[1]), fromUbyte(v[2]), fromUbyte(v[3])); }
void glColor4ui(GLuint r, GLuint g, GLuint b, GLuint a) { glImmediateColor(fromUint(r), fromUint(g), fromUint(b), fromUint(a)); }
void glColor4uiv(const GLuint *v) { glImmediateColor(fromUint(v[0]), fromUint(v[1]), fromUint(v[2]), fromUint(v[3])); }
void glColor4us(GLushort r, GLushort g, GLushort b, GLushort a) { glImmediateColor(fromUshort(r), fromUshort(g), fromUshort(b), fromUshort(a)); }
void glColor4usv(const GLushort *v) { glImmediateColor(fromUshort(v[0]), fromUshort(v[1]), fromUshort(v[2]), fromUshort(v[3])); }

// Normals.
void glNormal3b(GLbyte x, GLbyte y, GLbyte z) { glImmediateNormal(fromByte(x), fromByte(y), fromByte(z)); }
// Normals use the signed mapping, in which 0 is not quite 0: (0, 0, 127) becomes (1/255, 1/255,
// 1), slightly tilted and slightly longer than 1. The length is not corrected here.
void glNormal3bv(const GLbyte *v) { glImmediateNormal(fromByte(v[0]), fromByte(v[1]), fromByte(v[2])); }
// Floating-point normals go on without being scaled to unit length, so callers supply unit vectors
// or rely on GL's own normalising.
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) { glImmediateNormal((GLfloat)x, (GLfloat)y, (GLfloat)z); }
void glNormal3dv(const GLdouble *v) { glImmediateNormal((GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2]); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { glImmediateNormal(asIs(x), asIs(y), asIs(z)); }
void glNormal3fv(const GLfloat *v) { glImmediateNormal(asIs(v[0]), asIs(v[1]), asIs(v[2])); }
void glNormal3i(GLint x, GLint y, GLint z) { glImmediateNormal(fromInt(x), fromInt(y), fromInt(z)); }
void glNormal3iv(const GLint *v) { glImmediateNormal(fromInt(v[0]), fromInt(v[1]), fromInt(v[2])); }
// The same offset as with bytes, but smaller: a 0 becomes 1 / 65535.
void glNormal3s(GLshort x, GLshort y, GLshort z) { glImmediateNormal(fromShort(x), fromShort(y), fromShort(z)); }
void glNormal3sv(const GLshort *v) { glImmediateNormal(fromShort(v[0]), fromShort(v[1]), fromShort(v[2])); }

// Texture coordinates of unit 0 (missing t and r 0, q 1) and of any unit.
void glTexCoord1d(GLdouble s) { glImmediateTexCoord(0, (GLfloat)s, 0, 0, 1); }
// Each form sets all four coordinates, so a t, r or q left by an earlier call does not survive a
// shorter form: the missing ones are reset.
void glTexCoord1dv(const GLdouble *v) { glImmediateTexCoord(0, (GLfloat)v[0], 0, 0, 1); }
void glTexCoord1f(GLfloat s) { glImmediateTexCoord(0, (GLfloat)s, 0, 0, 1); }
void glTexCoord1fv(const GLfloat *v) { glImmediateTexCoord(0, (GLfloat)v[0], 0, 0, 1); }
void glTexCoord1i(GLint s) { glImmediateTexCoord(0, (GLfloat)s, 0, 0, 1); }
void glTexCoord1iv(const GLint *v) { glImmediateTexCoord(0, (GLfloat)v[0], 0, 0, 1); }
void glTexCoord1s(GLshort s) { glImmediateTexCoord(0, (GLfloat)s, 0, 0, 1); }
void glTexCoord1sv(const GLshort *v) { glImmediateTexCoord(0, (GLfloat)v[0], 0, 0, 1); }
void glTexCoord2d(GLdouble s, GLdouble t) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, 0, 1); }
void glTexCoord2dv(const GLdouble *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], 0, 1); }
void glTexCoord2f(GLfloat s, GLfloat t) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, 0, 1); }
void glTexCoord2fv(const GLfloat *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], 0, 1); }
// Integer texture coordinates are not scaled, unlike integer colours: glTexCoord2i(1, 1) is (1, 1,
// 0, 1), the far corner of the texture, which lets callers write corners as 0 and 1.
void glTexCoord2i(GLint s, GLint t) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, 0, 1); }
void glTexCoord2iv(const GLint *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], 0, 1); }
void glTexCoord2s(GLshort s, GLshort t) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, 0, 1); }
void glTexCoord2sv(const GLshort *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], 0, 1); }
void glTexCoord3d(GLdouble s, GLdouble t, GLdouble r) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, (GLfloat)r, 1); }
void glTexCoord3dv(const GLdouble *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glTexCoord3f(GLfloat s, GLfloat t, GLfloat r) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, (GLfloat)r, 1); }
void glTexCoord3fv(const GLfloat *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glTexCoord3i(GLint s, GLint t, GLint r) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, (GLfloat)r, 1); }
void glTexCoord3iv(const GLint *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glTexCoord3s(GLshort s, GLshort t, GLshort r) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, (GLfloat)r, 1); }
void glTexCoord3sv(const GLshort *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
// q is passed on undivided. GL divides by it when sampling, so (2, 1, 0, 2) looks up the texture
// at (1, 0.5); a q of 1 leaves the others as they are.
void glTexCoord4d(GLdouble s, GLdouble t, GLdouble r, GLdouble q) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, (GLfloat)r, (GLfloat)q); }
void glTexCoord4dv(const GLdouble *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glTexCoord4f(GLfloat s, GLfloat t, GLfloat r, GLfloat q) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, (GLfloat)r, (GLfloat)q); }
void glTexCoord4fv(const GLfloat *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glTexCoord4i(GLint s, GLint t, GLint r, GLint q) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, (GLfloat)r, (GLfloat)q); }
void glTexCoord4iv(const GLint *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glTexCoord4s(GLshort s, GLshort t, GLshort r, GLshort q) { glImmediateTexCoord(0, (GLfloat)s, (GLfloat)t, (GLfloat)r, (GLfloat)q); }
void glTexCoord4sv(const GLshort *v) { glImmediateTexCoord(0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
// GL names units by enum and the layer by index, so the subtraction turns GL_TEXTURE2 into 2. The
// layer carries units 0 … 3 (GL_IMMEDIATE_TEXTURE_UNITS). The arithmetic is unsigned: a bare 1 in
// place of GL_TEXTURE1 wraps to a huge index, and nothing is range-checked at this point.
void glMultiTexCoord1d(GLenum unit, GLdouble s) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, 0, 0, 1); }
void glMultiTexCoord1dv(GLenum unit, const GLdouble *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], 0, 0, 1); }
void glMultiTexCoord1f(GLenum unit, GLfloat s) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, 0, 0, 1); }
void glMultiTexCoord1fv(GLenum unit, const GLfloat *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], 0, 0, 1); }
void glMultiTexCoord1i(GLenum unit, GLint s) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, 0, 0, 1); }
void glMultiTexCoord1iv(GLenum unit, const GLint *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], 0, 0, 1); }
void glMultiTexCoord1s(GLenum unit, GLshort s) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, 0, 0, 1); }
void glMultiTexCoord1sv(GLenum unit, const GLshort *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], 0, 0, 1); }
void glMultiTexCoord2d(GLenum unit, GLdouble s, GLdouble t) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, 0, 1); }
void glMultiTexCoord2dv(GLenum unit, const GLdouble *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], 0, 1); }
// With GL_TEXTURE0 this makes the same layer call as glTexCoord2f, so the two share one current
// value and the later call wins.
void glMultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, 0, 1); }
void glMultiTexCoord2fv(GLenum unit, const GLfloat *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], 0, 1); }
void glMultiTexCoord2i(GLenum unit, GLint s, GLint t) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, 0, 1); }
void glMultiTexCoord2iv(GLenum unit, const GLint *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], 0, 1); }
void glMultiTexCoord2s(GLenum unit, GLshort s, GLshort t) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, 0, 1); }
void glMultiTexCoord2sv(GLenum unit, const GLshort *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], 0, 1); }
void glMultiTexCoord3d(GLenum unit, GLdouble s, GLdouble t, GLdouble r) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, (GLfloat)r, 1); }
void glMultiTexCoord3dv(GLenum unit, const GLdouble *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glMultiTexCoord3f(GLenum unit, GLfloat s, GLfloat t, GLfloat r) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, (GLfloat)r, 1); }
void glMultiTexCoord3fv(GLenum unit, const GLfloat *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glMultiTexCoord3i(GLenum unit, GLint s, GLint t, GLint r) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, (GLfloat)r, 1); }
void glMultiTexCoord3iv(GLenum unit, const GLint *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
void glMultiTexCoord3s(GLenum unit, GLshort s, GLshort t, GLshort r) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, (GLfloat)r, 1); }
void glMultiTexCoord3sv(GLenum unit, const GLshort *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], 1); }
// As with glTexCoord4, q reaches the layer as given, for any of its units; the shorter forms above
// fix it at 1.
void glMultiTexCoord4d(GLenum unit, GLdouble s, GLdouble t, GLdouble r, GLdouble q) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, (GLfloat)r, (GLfloat)q); }
void glMultiTexCoord4dv(GLenum unit, const GLdouble *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glMultiTexCoord4f(GLenum unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, (GLfloat)r, (GLfloat)q); }
void glMultiTexCoord4fv(GLenum unit, const GLfloat *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glMultiTexCoord4i(GLenum unit, GLint s, GLint t, GLint r, GLint q) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, (GLfloat)r, (GLfloat)q); }
void glMultiTexCoord4iv(GLenum unit, const GLint *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }
void glMultiTexCoord4s(GLenum unit, GLshort s, GLshort t, GLshort r, GLshort q) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)s, (GLfloat)t, (GLfloat)r, (GLfloat)q); }
void glMultiTexCoord4sv(GLenum unit, const GLshort *v) { glImmediateTexCoord(unit - GL_TEXTURE0, (GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]); }

// Rectangles.
void glRectd(GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2) { glImmediateRect((GLfloat)x1, (GLfloat)y1, (GLfloat)x2, (GLfloat)y2); }
// a and b are two opposite corners of two elements each, not an origin and a size.
void glRectdv(const GLdouble *a, const GLdouble *b) { glImmediateRect((GLfloat)a[0], (GLfloat)a[1], (GLfloat)b[0], (GLfloat)b[1]); }
// The corners go on in the order given, without sorting, because their order decides the winding:
// (0, 0, 1, 1) runs counter-clockwise and (1, 0, 0, 1) clockwise, which matters when faces are
// culled.
void glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) { glImmediateRect((GLfloat)x1, (GLfloat)y1, (GLfloat)x2, (GLfloat)y2); }
void glRectfv(const GLfloat *a, const GLfloat *b) { glImmediateRect((GLfloat)a[0], (GLfloat)a[1], (GLfloat)b[0], (GLfloat)b[1]); }
// Integer corners are plain coordinates, as in glVertex2i.
void glRecti(GLint x1, GLint y1, GLint x2, GLint y2) { glImmediateRect((GLfloat)x1, (GLfloat)y1, (GLfloat)x2, (GLfloat)y2); }
void glRectiv(const GLint *a, const GLint *b) { glImmediateRect((GLfloat)a[0], (GLfloat)a[1], (GLfloat)b[0], (GLfloat)b[1]); }
void glRects(GLshort x1, GLshort y1, GLshort x2, GLshort y2) { glImmediateRect((GLfloat)x1, (GLfloat)y1, (GLfloat)x2, (GLfloat)y2); }
void glRectsv(const GLshort *a, const GLshort *b) { glImmediateRect((GLfloat)a[0], (GLfloat)a[1], (GLfloat)b[0], (GLfloat)b[1]); }

// Display lists.
GLuint glGenLists(GLsizei range) { return glImmediateGenLists(range); }
// The second argument is a count, not a last name: glDeleteLists(5, 3) covers the lists 5, 6 and
// 7.
void glDeleteLists(GLuint list, GLsizei range) { glImmediateDeleteLists(list, range); }
GLboolean glIsList(GLuint list) { return glImmediateIsList(list); }
// Recording happens in the layer, not in the GL below it. A GL call that neither goes through the
// layer nor is handed to glImmediateRecordCall runs at once, even between glNewList and glEndList,
// and is missing from the list when it is replayed.
void glNewList(GLuint list, GLenum mode) { glImmediateNewList(list, mode); }
void glEndList() { glImmediateEndList(); }
// The name is used as it stands; the list base applies to glCallLists only. Lists may call other
// lists, nested up to GL_IMMEDIATE_CALL_DEPTH.
void glCallList(GLuint list) { glImmediateCallList(list); }
// lists is untyped, so type has to match the array's real element type or the names are read with
// the wrong size. With a base of 1000 and GL_UNSIGNED_BYTE, the character 'A' (65) runs list 1065,
// the usual way to draw text from one list per glyph.
void glCallLists(GLsizei n, GLenum type, const GLvoid *lists) { glImmediateCallLists(n, type, lists); }
// Set this before the glCallLists it is meant for; the base is kept state, so it also shifts the
// names of later glCallLists calls until it is changed.
void glListBase(GLuint base) { glImmediateListBase(base); }

}  // extern "C"

#endif  // __EMSCRIPTEN__
