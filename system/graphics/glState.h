// The engine's GL state on the main context: the one way engine code changes enables, blending,
// depth, texture units and bindings, the program, the matrix mode, line and point sizes. It
// remembers what it set and issues only what differs; anything that may have changed the state
// behind it (script GL calls, display lists) makes it forget.
//
// One table in glState.cpp lists every state the engine knows: how to read it back, the value a
// top-level scene starts from, and whether the layer caches it. The scene boundary is the
// contract: each top-level scene's init, run and deinit, and every tool drawing (loading bar,
// timeline, frame-time strip, overlays), run between glStateBegin and glStateEnd, which put the
// base state and then put back what was there, through that table alone (no attribute stacks).
//
// The 2D canvas is a state of the layer too: a draw on the canvas declares it (glStateCanvas) and
// a draw in the scene declares the 3D view (glStateView3d); the layer switches only when the two
// differ, so a run of canvas draws enters the canvas once. What engine draws leave in place
// between them (the canvas they entered, blending, texturing, bindings) is put back by
// glStateSettle, the state raw GL and the engine's other drawing expect.
//
// Rules for engine code that draws:
// - change these states only through the functions below; set what you rely on, never assume it;
// - declare the canvas or the 3D view before drawing; code that draws with raw GL, or that
//   relies on drawing state as engine draws give it back, calls glStateSettle first (the script
//   host does so before each raw GL call of a script);
// - uploads and read-backs (images, glyphs, capture) run on any thread and give back what they
//   bind with raw calls; they never go through this layer, which belongs to the main context.
#pragma once

#include <cstddef>

#include <GL/gl.h>

constexpr unsigned GL_STATE_TEXTURE_UNITS = 4;  // units the layer tracks and every scene starts from

// Forgets everything known (a new context, or a test that changed state by hand).
void glStateInit();
// Marks the whole state unknown: the next change of each state is issued whatever it was.
void glStateInvalidate();
// Enables (on nonzero) or disables a capability.
void glStateEnable(GLenum capability, int on);
// Sets the blend factors.
void glStateBlendFunc(GLenum source, GLenum destination);
// Sets the depth comparison.
void glStateDepthFunc(GLenum function);
// Switches depth writes on (nonzero) or off.
void glStateDepthMask(int on);
// Makes unit (0-based) the active texture unit.
void glStateActiveTexture(unsigned unit);
// Binds a 2D texture on the active unit.
void glStateBindTexture(GLuint texture);
// Binds a 2D texture on the given unit and leaves that unit active.
void glStateBindTextureUnit(unsigned unit, GLuint texture);
// Uses a shader program (0: the fixed-function pipeline).
void glStateUseProgram(GLuint program);
// Selects the matrix stack that matrix calls change.
void glStateMatrixMode(GLenum mode);
// Sets the rasterised line width.
void glStateLineWidth(GLfloat width);
// Sets the rasterised point size.
void glStatePointSize(GLfloat size);
// Sets the current colour (always issued: vertices change it too).
void glStateColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
// Declares a draw on the 2D canvas of width x height units (origin at the viewport's lower left,
// y up, no depth test): entered when the 3D view is in force, its projection changed when another
// size is, kept when it is this one. Inside a held canvas (glStateCanvasHold) that one is used.
void glStateCanvas(int width, int height);
// Declares a draw in the 3D view: a canvas the layer entered by itself is left (its matrices
// popped, depth test on, the camera's view put back); a held canvas stays.
void glStateView3d();
// Holds the canvas of width x height for the caller until glStateCanvasRelease (nested holds only
// count, whatever size they ask for).
void glStateCanvasHold(int width, int height);
// Ends one hold; the outermost leaves the canvas. Returns the holds left (negative: unpaired).
int glStateCanvasRelease();
// Returns the holds in force (negative after unpaired releases).
int glStateCanvasHolds();
// Declares a textured, blended draw (textures, text): these blend factors, blending and 2D
// texturing on, and the units (a bit per unit) it binds; all stay in place for the next draw.
void glStateTexturedDraw(GLenum source, GLenum destination, unsigned units);
// Puts back what engine draws leave in place between them: leaves a canvas the layer entered by
// itself, unbinds and disables the units textured draws bound, turns blending off and puts its
// factors back to alpha blending.
void glStateSettle();
// Runs a display list; the state it holds is unknown afterwards.
void glStateCallList(GLuint list);
// Starts recording a display list: until glStateEndList every change is issued, so the list
// holds the whole state it needs whatever the context had.
void glStateNewList(GLuint list, GLenum mode);
// Ends the recording; the state is unknown afterwards.
void glStateEndList();

// Records the modelview and projection matrices and the viewport every top-level scene starts from.
void glStateSaveSceneBase();
// Puts the state every top-level scene starts from: each state of the table at its base value
// (opaque white, unit 0 active, no texture, program, buffer or frame buffer bound, blending off
// with alpha factors, depth test on with LEQUAL and writes on, smooth lines and points of width
// and size 1, filled smooth-shaded polygons, every colour channel written, no lighting, fog,
// culling or client array, the driver's default lights, materials and texture environment), the
// saved matrices and viewport with identity texture matrices, and the modelview stack selected.
void glStateSetSceneBase();

// The GL state as read back from the driver, for comparisons and to put it back.
struct GlStateSnapshot {
    static constexpr int VALUE_MAX = 512;
    double values[VALUE_MAX];
    int canvas[6];  // the layer's canvas (entered, width, height, holds) and what textured draws left in place
};
// Opens a scene boundary: saves the current state into saved (null: the state is known to be the
// base already, as between top-level scenes) and puts the base, with no canvas entered or held.
void glStateBegin(GlStateSnapshot *saved);
// Closes a scene boundary: pops what was left pushed on the attribute and matrix stacks and puts
// back saved (null: the base, with no canvas entered or held).
void glStateEnd(const GlStateSnapshot *saved);
// Reads the tracked state back from the driver (main thread, outside glBegin/glEnd).
void glStateCapture(GlStateSnapshot *snapshot);
// Which states a comparison looks at.
enum GlStateRows {
    GL_STATE_ALL_ROWS,         // every state of the table
    GL_STATE_GIVEN_BACK_ROWS,  // those every engine function that draws gives back as it found them:
                               // the attribute and matrix stack depths, the client arrays, the bound
                               // buffers, frame buffer and program, the active units
};
// Writes the states that differ between before and after as "NAME value (was value)" items
// separated by ", " into text; returns how many differ.
int glStateDescribeDifferences(const GlStateSnapshot *before, const GlStateSnapshot *after, char *text,
                               size_t size, GlStateRows rows = GL_STATE_ALL_ROWS);
