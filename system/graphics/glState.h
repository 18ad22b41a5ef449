// The engine's GL state on the main context: the one way engine code changes enables, blending,
// depth, texture units and bindings, the program, the matrix mode, line and point sizes. It
// remembers what it set and issues only what differs; anything that may have changed the state
// behind it (script GL calls, attribute pops, display lists) makes it forget.
//
// Rules for engine code that draws:
// - change these states only through the functions below; set what you rely on, never assume it;
// - drawTexture leaves its state in place between draws: textureFlushState settles it before any
//   other GL work (the script host does so before every other script function);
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
// Pushes attribute groups (as glPushAttrib).
void glStatePushAttrib(GLbitfield mask);
// Pops attribute groups; the state is unknown afterwards.
void glStatePopAttrib();
// Runs a display list; the state it holds is unknown afterwards.
void glStateCallList(GLuint list);
// Starts recording a display list: until glStateEndList every change is issued, so the list
// holds the whole state it needs whatever the context had.
void glStateNewList(GLuint list, GLenum mode);
// Ends the recording; the state is unknown afterwards.
void glStateEndList();

// Records the modelview and projection matrices every top-level scene starts from.
void glStateSaveSceneMatrices();
// Puts the state every top-level scene starts from: opaque white, unit 0 active, no texture on
// any unit, no program, blending off with alpha factors, depth test on with LEQUAL and writes
// on, no culling, lighting, fog or texturing, smooth lines and points of width and size 1, the
// saved matrices with identity texture matrices, and the modelview stack selected.
void glStateSetSceneBase();

// The GL state as read back from the driver, for comparisons.
struct GlStateSnapshot {
    static constexpr int VALUE_MAX = 160;
    double values[VALUE_MAX];
};
// Reads the tracked state back from the driver (main thread, outside glBegin/glEnd).
void glStateCapture(GlStateSnapshot *snapshot);
// Writes the states that differ between before and after as "NAME value (was value)" items
// separated by ", " into text; returns how many differ. names, a list ending with null, limits the
// comparison to the states of those names (null: every state).
int glStateDescribeDifferences(const GlStateSnapshot *before, const GlStateSnapshot *after, char *text,
                               size_t size, const char *const *names = nullptr);
// The states every engine function that draws gives back as it found them: the attribute and
// matrix stacks, the client arrays, the bound buffer, frame buffer and program, the active units.
extern const char *const GL_STATE_GIVEN_BACK[];
