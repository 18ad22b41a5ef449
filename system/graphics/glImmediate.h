// The engine's own immediate mode and display lists, for a GL that draws only from arrays (the
// browser's): the vertices of a glBegin/glEnd pair carry the current colour, normal and texture
// coordinates as they were at each vertex, and are drawn with glDrawArrays from one interleaved
// client array; display lists record those batches and every other call handed to
// glImmediateRecordCall, and replay them. It is compiled on every platform (the desktop tests
// draw through it beside the driver's own immediate mode); only the browser build routes GL to it.
//
// Lines wider than a pixel are drawn as triangles of that width across the line on the screen
// where the platform's GL draws only one-pixel lines; they see identity matrices (lighting and fog
// from the eye's position do not apply to them).
//
// Contract: a draw gives back the client arrays, their pointers and the bound array buffer as it
// found them; the current attributes are sent on to the driver through the sink after each draw,
// so arrays drawn without a colour array still see the current colour.
#pragma once

#include <cstddef>

#include <GL/gl.h>

constexpr unsigned GL_IMMEDIATE_TEXTURE_UNITS = 4;        // units whose coordinates a vertex carries
constexpr size_t GL_IMMEDIATE_BATCH_VERTICES = 1048576;   // vertices one glBegin/glEnd pair keeps
constexpr size_t GL_IMMEDIATE_DRAW_VERTICES = 12288;      // vertices one glDrawArrays draws (a multiple of 6)
constexpr size_t GL_IMMEDIATE_LIST_VERTICES = 4194304;    // vertices all display lists together keep
constexpr size_t GL_IMMEDIATE_LIST_CALL_BYTES = 16777216; // bytes of recorded calls all lists together keep
constexpr GLuint GL_IMMEDIATE_LIST_NAMES = 1048576;       // display list names in use at once
constexpr int GL_IMMEDIATE_CALL_DEPTH = 64;               // display lists calling lists, nested

// Where the current attributes go after each draw and each change outside glBegin/glEnd: the
// driver's own current colour, normal and texture coordinates (desktop: glColor4fv and kin).
struct GlImmediateSink {
    void (*color)(const GLfloat *rgba);
    void (*normal)(const GLfloat *xyz);
    void (*texCoord)(unsigned unit, const GLfloat *strq);
};

// The platform's sink: the driver's own glColor4fv and kin on the desktop; in the browser build
// (glImmediateWeb.cpp, where those names are the layer's own) the emulation's current colour.
const GlImmediateSink *glImmediatePlatformSink();
// Forgets every display list, sets the current attributes to GL's defaults and the platform's sink
// (which the layer also takes when it draws before this was called).
void glImmediateInit();
// Replaces the sink of the current attributes (null: the platform's).
void glImmediateSetSink(const GlImmediateSink *sink);
// Returns 1 where the layer draws lines wider than a pixel as triangles (the browser, whose GL draws
// every line one pixel wide), 0 where the driver draws them (the desktop).
int glImmediatePlatformWideLines();
// Draws lines wider than a pixel as triangles (nonzero) or as lines (0) until the next init.
void glImmediateSetWideLines(int on);
// Sets the width of the lines the layer widens, in pixels (the browser's glLineWidth; a width that is
// not above 0 is refused with one line).
void glImmediateLineWidth(GLfloat width);

// Starts a primitive (GL_POINTS … GL_POLYGON).
void glImmediateBegin(GLenum mode);
// Ends the primitive and draws it (or records it into the display list being compiled).
void glImmediateEnd();
// Adds a vertex with the current attributes (outside glBegin/glEnd: ignored, as GL does).
void glImmediateVertex(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
// Sets the current colour.
void glImmediateColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
// Sets the current normal.
void glImmediateNormal(GLfloat x, GLfloat y, GLfloat z);
// Sets the current texture coordinates of a unit (0-based).
void glImmediateTexCoord(unsigned unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q);
// Draws a rectangle in the z = 0 plane, as glRect does.
void glImmediateRect(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2);
// Copies the current colour (4), normal (3) or unit 0's texture coordinates (4) as the layer
// knows them; name is GL_CURRENT_COLOR, GL_CURRENT_NORMAL or GL_CURRENT_TEXTURE_COORDS.
void glImmediateCurrent(GLenum name, GLfloat *values);

// Reserves range consecutive unused list names; returns the first, or 0 when refused.
GLuint glImmediateGenLists(GLsizei range);
// Deletes the lists list … list + range - 1 (names never used are skipped).
void glImmediateDeleteLists(GLuint list, GLsizei range);
// Returns GL_TRUE when list names a list (reserved or recorded).
GLboolean glImmediateIsList(GLuint list);
// Starts recording list with mode GL_COMPILE or GL_COMPILE_AND_EXECUTE.
void glImmediateNewList(GLuint list, GLenum mode);
// Ends the recording: the list now holds what was recorded.
void glImmediateEndList();
// Runs a list (or records the call while a list is being recorded).
void glImmediateCallList(GLuint list);
// Runs n lists whose names, of the given type, are added to the list base.
void glImmediateCallLists(GLsizei n, GLenum type, const GLvoid *lists);
// Sets the offset glImmediateCallLists adds to each name.
void glImmediateListBase(GLuint base);
// The recording mode: 0 outside glNewList/glEndList, else GL_COMPILE or GL_COMPILE_AND_EXECUTE.
GLenum glImmediateListMode();
// Records a call into the list being compiled: replay runs it later with a copy of the size
// bytes at arguments. Returns 1 when the caller must also run it now (no list is being recorded,
// or the list is compiled and executed), 0 when the call only goes into the list.
int glImmediateRecordCall(void (*replay)(const void *arguments), const void *arguments, size_t size);
