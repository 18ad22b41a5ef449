#include "system/graphics/glState.h"

#include <cstdio>
#include <cstring>

#include <GL/glext.h>

#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"

// Capabilities whose switch the layer remembers (others are issued every time).
static const GLenum TRACKED_CAPABILITIES[] = {
    GL_BLEND,         GL_DEPTH_TEST,     GL_CULL_FACE,   GL_LIGHTING,       GL_FOG,
    GL_ALPHA_TEST,    GL_COLOR_MATERIAL, GL_NORMALIZE,   GL_LINE_SMOOTH,    GL_POINT_SMOOTH,
    GL_POLYGON_SMOOTH, GL_SCISSOR_TEST,  GL_STENCIL_TEST, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
};
constexpr int TRACKED_COUNT = sizeof(TRACKED_CAPABILITIES) / sizeof(TRACKED_CAPABILITIES[0]);

// One remembered value: known only while nothing behind the layer may have changed it.
struct Known {
    int known;
    double value;
};

static struct {
    Known capabilities[TRACKED_COUNT];
    Known texture2d[GL_STATE_TEXTURE_UNITS];  // GL_TEXTURE_2D enable, per unit
    Known binding[GL_STATE_TEXTURE_UNITS];    // 2D texture bound, per unit
    Known activeUnit, program, matrixMode, lineWidth, pointSize, depthFunc, depthMask;
    Known blendSource, blendDestination;
    GLfloat sceneModelview[16], sceneProjection[16];
    int sceneMatricesSaved;
    int recording;  // a display list is being recorded: every change is issued
} state;

// Returns 1 when value differs from what is known (and remembers it), so the caller issues it.
static int changes(Known *known, double value)
{
    if (known->known && known->value == value && !state.recording) {
        return 0;
    }
    known->known = 1;
    known->value = value;
    return 1;
}

// Returns the slot of a tracked capability, or -1.
static int capabilitySlot(GLenum capability)
{
    for (int i = 0; i < TRACKED_COUNT; i++) {
        if (TRACKED_CAPABILITIES[i] == capability) {
            return i;
        }
    }
    return -1;
}

void glStateInit()
{
    state = {};
}

void glStateInvalidate()
{
    for (Known &known : state.capabilities) {
        known.known = 0;
    }
    for (unsigned unit = 0; unit < GL_STATE_TEXTURE_UNITS; unit++) {
        state.texture2d[unit].known = state.binding[unit].known = 0;
    }
    Known *singles[] = {&state.activeUnit, &state.program,   &state.matrixMode,  &state.lineWidth,
                        &state.pointSize,  &state.depthFunc, &state.depthMask,   &state.blendSource,
                        &state.blendDestination};
    for (Known *known : singles) {
        known->known = 0;
    }
}

// The active unit as far as the layer knows it (0 when unknown: only used to pick a cache slot
// after glStateActiveTexture made it known).
static unsigned activeUnit()
{
    if (!state.activeUnit.known) {
        glStateActiveTexture(0);
    }
    return (unsigned)state.activeUnit.value;
}

void glStateEnable(GLenum capability, int on)
{
    Known *known = nullptr;
    if (capability == GL_TEXTURE_2D) {
        unsigned unit = activeUnit();
        known = unit < GL_STATE_TEXTURE_UNITS ? &state.texture2d[unit] : nullptr;
    } else {
        int slot = capabilitySlot(capability);
        known = slot >= 0 ? &state.capabilities[slot] : nullptr;
    }
    if (known && !changes(known, on ? 1 : 0)) {
        return;
    }
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void glStateBlendFunc(GLenum source, GLenum destination)
{
    int sourceChanged = changes(&state.blendSource, source);
    int destinationChanged = changes(&state.blendDestination, destination);
    if (sourceChanged || destinationChanged) {
        glBlendFunc(source, destination);
    }
}

void glStateDepthFunc(GLenum function)
{
    if (changes(&state.depthFunc, function)) {
        glDepthFunc(function);
    }
}

void glStateDepthMask(int on)
{
    if (changes(&state.depthMask, on ? 1 : 0)) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
}

void glStateActiveTexture(unsigned unit)
{
    if (changes(&state.activeUnit, unit)) {
        glActiveTexture(GL_TEXTURE0 + unit);
    }
}

void glStateBindTexture(GLuint texture)
{
    unsigned unit = activeUnit();
    if (unit >= GL_STATE_TEXTURE_UNITS || changes(&state.binding[unit], texture)) {
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

void glStateBindTextureUnit(unsigned unit, GLuint texture)
{
    glStateActiveTexture(unit);
    glStateBindTexture(texture);
}

void glStateUseProgram(GLuint program)
{
    if (!glUseProgramObjectARB) {
        return;  // no shader support: the fixed-function pipeline is all there is
    }
    if (changes(&state.program, program)) {
        glUseProgramObjectARB(program);
    }
}

void glStateMatrixMode(GLenum mode)
{
    if (changes(&state.matrixMode, mode)) {
        glMatrixMode(mode);
    }
}

void glStateLineWidth(GLfloat width)
{
    if (changes(&state.lineWidth, width)) {
        glLineWidth(width);
    }
}

void glStatePointSize(GLfloat size)
{
    if (changes(&state.pointSize, size)) {
        glPointSize(size);
    }
}

void glStateColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    glColor4f(r, g, b, a);
}

void glStatePushAttrib(GLbitfield mask)
{
    glPushAttrib(mask);
}

void glStatePopAttrib()
{
    glPopAttrib();
    glStateInvalidate();
}

void glStateCallList(GLuint list)
{
    glCallList(list);
    glStateInvalidate();
}

void glStateNewList(GLuint list, GLenum mode)
{
    glNewList(list, mode);
    state.recording = 1;
}

void glStateEndList()
{
    glEndList();
    state.recording = 0;
    glStateInvalidate();
}

void glStateSaveSceneMatrices()
{
    glGetFloatv(GL_MODELVIEW_MATRIX, state.sceneModelview);
    glGetFloatv(GL_PROJECTION_MATRIX, state.sceneProjection);
    state.sceneMatricesSaved = 1;
}

// Puts the switches of the scene base: what is on and what is off.
static void setBaseSwitches()
{
    static const GLenum OFF[] = {GL_BLEND,       GL_CULL_FACE,     GL_LIGHTING,      GL_FOG,
                                 GL_ALPHA_TEST,  GL_COLOR_MATERIAL, GL_NORMALIZE,    GL_POLYGON_SMOOTH,
                                 GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T};
    for (GLenum capability : OFF) {
        glDisable(capability);
    }
    for (int light = 0; light < 8; light++) {
        glDisable(GL_LIGHT0 + light);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glLineWidth(1);
    glPointSize(1);
    glColor4f(1, 1, 1, 1);
}

void glStateSetSceneBase()
{
    glStateInvalidate();
    setBaseSwitches();
    for (int unit = GL_STATE_TEXTURE_UNITS - 1; unit >= 0; unit--) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    if (glUseProgramObjectARB) {
        glUseProgramObjectARB(0);
    }
    if (state.sceneMatricesSaved) {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(state.sceneProjection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(state.sceneModelview);
    }
    glMatrixMode(GL_MODELVIEW);
}

// How a tracked state is read back.
enum QueryKind { QUERY_ENABLED, QUERY_INTEGERS, QUERY_FLOATS };

struct Query {
    const char *name;
    GLenum parameter;
    QueryKind kind;
    int count;
    int perUnit;  // read once per texture unit
};

static constexpr Query QUERIES[] = {
    {"GL_BLEND", GL_BLEND, QUERY_ENABLED, 1, 0},
    {"GL_DEPTH_TEST", GL_DEPTH_TEST, QUERY_ENABLED, 1, 0},
    {"GL_CULL_FACE", GL_CULL_FACE, QUERY_ENABLED, 1, 0},
    {"GL_LIGHTING", GL_LIGHTING, QUERY_ENABLED, 1, 0},
    {"GL_FOG", GL_FOG, QUERY_ENABLED, 1, 0},
    {"GL_ALPHA_TEST", GL_ALPHA_TEST, QUERY_ENABLED, 1, 0},
    {"GL_COLOR_MATERIAL", GL_COLOR_MATERIAL, QUERY_ENABLED, 1, 0},
    {"GL_NORMALIZE", GL_NORMALIZE, QUERY_ENABLED, 1, 0},
    {"GL_SCISSOR_TEST", GL_SCISSOR_TEST, QUERY_ENABLED, 1, 0},
    {"GL_STENCIL_TEST", GL_STENCIL_TEST, QUERY_ENABLED, 1, 0},
    {"GL_LINE_SMOOTH", GL_LINE_SMOOTH, QUERY_ENABLED, 1, 0},
    {"GL_POINT_SMOOTH", GL_POINT_SMOOTH, QUERY_ENABLED, 1, 0},
    {"GL_POLYGON_SMOOTH", GL_POLYGON_SMOOTH, QUERY_ENABLED, 1, 0},
    {"GL_LIGHT0", GL_LIGHT0, QUERY_ENABLED, 1, 0},
    {"GL_LIGHT1", GL_LIGHT1, QUERY_ENABLED, 1, 0},
    {"GL_VERTEX_ARRAY", GL_VERTEX_ARRAY, QUERY_ENABLED, 1, 0},
    {"GL_NORMAL_ARRAY", GL_NORMAL_ARRAY, QUERY_ENABLED, 1, 0},
    {"GL_COLOR_ARRAY", GL_COLOR_ARRAY, QUERY_ENABLED, 1, 0},
    {"GL_TEXTURE_2D", GL_TEXTURE_2D, QUERY_ENABLED, 1, 1},
    {"GL_TEXTURE_BINDING_2D", GL_TEXTURE_BINDING_2D, QUERY_INTEGERS, 1, 1},
    {"GL_ACTIVE_TEXTURE", GL_ACTIVE_TEXTURE, QUERY_INTEGERS, 1, 0},
    {"GL_CLIENT_ACTIVE_TEXTURE", GL_CLIENT_ACTIVE_TEXTURE, QUERY_INTEGERS, 1, 0},
    {"GL_CURRENT_PROGRAM", GL_CURRENT_PROGRAM, QUERY_INTEGERS, 1, 0},
    {"GL_FRAMEBUFFER_BINDING", GL_FRAMEBUFFER_BINDING_EXT, QUERY_INTEGERS, 1, 0},
    {"GL_ARRAY_BUFFER_BINDING", GL_ARRAY_BUFFER_BINDING, QUERY_INTEGERS, 1, 0},
    {"GL_BLEND_SRC", GL_BLEND_SRC, QUERY_INTEGERS, 1, 0},
    {"GL_BLEND_DST", GL_BLEND_DST, QUERY_INTEGERS, 1, 0},
    {"GL_DEPTH_FUNC", GL_DEPTH_FUNC, QUERY_INTEGERS, 1, 0},
    {"GL_DEPTH_WRITEMASK", GL_DEPTH_WRITEMASK, QUERY_INTEGERS, 1, 0},
    {"GL_COLOR_WRITEMASK", GL_COLOR_WRITEMASK, QUERY_INTEGERS, 4, 0},
    {"GL_MATRIX_MODE", GL_MATRIX_MODE, QUERY_INTEGERS, 1, 0},
    {"GL_SHADE_MODEL", GL_SHADE_MODEL, QUERY_INTEGERS, 1, 0},
    {"GL_POLYGON_MODE", GL_POLYGON_MODE, QUERY_INTEGERS, 2, 0},
    {"GL_ATTRIB_STACK_DEPTH", GL_ATTRIB_STACK_DEPTH, QUERY_INTEGERS, 1, 0},
    {"GL_CLIENT_ATTRIB_STACK_DEPTH", GL_CLIENT_ATTRIB_STACK_DEPTH, QUERY_INTEGERS, 1, 0},
    {"GL_MODELVIEW_STACK_DEPTH", GL_MODELVIEW_STACK_DEPTH, QUERY_INTEGERS, 1, 0},
    {"GL_PROJECTION_STACK_DEPTH", GL_PROJECTION_STACK_DEPTH, QUERY_INTEGERS, 1, 0},
    {"GL_VIEWPORT", GL_VIEWPORT, QUERY_INTEGERS, 4, 0},
    {"GL_CURRENT_COLOR", GL_CURRENT_COLOR, QUERY_FLOATS, 4, 0},
    {"GL_LINE_WIDTH", GL_LINE_WIDTH, QUERY_FLOATS, 1, 0},
    {"GL_POINT_SIZE", GL_POINT_SIZE, QUERY_FLOATS, 1, 0},
    {"GL_MODELVIEW_MATRIX", GL_MODELVIEW_MATRIX, QUERY_FLOATS, 16, 0},
    {"GL_PROJECTION_MATRIX", GL_PROJECTION_MATRIX, QUERY_FLOATS, 16, 0},
};

// Number of values a query fills.
static int queryValueCount(const Query &query)
{
    return query.count * (query.perUnit ? (int)GL_STATE_TEXTURE_UNITS : 1);
}

// The total fits the snapshot.
static constexpr int snapshotValueCount()
{
    int total = 0;
    for (const Query &query : QUERIES) {
        total += query.count * (query.perUnit ? (int)GL_STATE_TEXTURE_UNITS : 1);
    }
    return total;
}
static_assert(snapshotValueCount() <= GlStateSnapshot::VALUE_MAX, "GlStateSnapshot too small for the queries");

// Reads one query's values for the active unit into out.
static void readQuery(const Query &query, double *out)
{
    if (query.kind == QUERY_ENABLED) {
        out[0] = glIsEnabled(query.parameter) ? 1 : 0;
    } else if (query.kind == QUERY_INTEGERS) {
        GLint values[16] = {};
        glGetIntegerv(query.parameter, values);
        for (int i = 0; i < query.count; i++) {
            out[i] = values[i];
        }
    } else {
        GLfloat values[16] = {};
        glGetFloatv(query.parameter, values);
        for (int i = 0; i < query.count; i++) {
            out[i] = values[i];
        }
    }
}

void glStateCapture(GlStateSnapshot *snapshot)
{
    memset(snapshot, 0, sizeof(*snapshot));
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    int at = 0;
    for (const Query &query : QUERIES) {
        if (!query.perUnit) {
            readQuery(query, &snapshot->values[at]);
        } else {
            for (unsigned unit = 0; unit < GL_STATE_TEXTURE_UNITS; unit++) {
                glActiveTexture(GL_TEXTURE0 + unit);
                readQuery(query, &snapshot->values[at + unit * query.count]);
            }
            glActiveTexture((GLenum)active);
        }
        at += queryValueCount(query);
    }
    glGetError();  // a query the driver does not know must not show up as the caller's error
}

// Appends "NAME[unit] values (was values)" to text.
static void describeOne(const Query &query, int unit, const double *before, const double *after, char *text,
                        size_t size)
{
    size_t used = strlen(text);
    auto append = [&](const char *format, auto... arguments) {
        if (used < size) {
            int n = snprintf(text + used, size - used, format, arguments...);
            used += n > 0 ? (size_t)n : 0;
        }
    };
    append(used ? ", %s" : "%s", query.name);
    if (unit >= 0) {
        append("[%d]", unit);
    }
    for (int i = 0; i < query.count; i++) {
        append(" %g", after[i]);
    }
    append(" (was");
    for (int i = 0; i < query.count; i++) {
        append(" %g", before[i]);
    }
    append(")");
}

const char *const GL_STATE_GIVEN_BACK[] = {
    "GL_ATTRIB_STACK_DEPTH",  "GL_CLIENT_ATTRIB_STACK_DEPTH", "GL_MODELVIEW_STACK_DEPTH",
    "GL_PROJECTION_STACK_DEPTH", "GL_VERTEX_ARRAY",            "GL_NORMAL_ARRAY",
    "GL_COLOR_ARRAY",         "GL_CLIENT_ACTIVE_TEXTURE",     "GL_ARRAY_BUFFER_BINDING",
    "GL_FRAMEBUFFER_BINDING", "GL_CURRENT_PROGRAM",           "GL_ACTIVE_TEXTURE",
    nullptr,
};

// Returns 1 when names (a list ending with null) holds name, or names is null.
static int named(const char *const *names, const char *name)
{
    if (!names) {
        return 1;
    }
    for (; *names; names++) {
        if (strcmp(*names, name) == 0) {
            return 1;
        }
    }
    return 0;
}

int glStateDescribeDifferences(const GlStateSnapshot *before, const GlStateSnapshot *after, char *text,
                               size_t size, const char *const *names)
{
    int differences = 0;
    if (size > 0) {
        text[0] = '\0';
    }
    int at = 0;
    for (const Query &query : QUERIES) {
        int units = query.perUnit ? (int)GL_STATE_TEXTURE_UNITS : 1;
        for (int unit = 0; unit < units; unit++) {
            const double *a = &before->values[at + unit * query.count];
            const double *b = &after->values[at + unit * query.count];
            if (named(names, query.name) && memcmp(a, b, sizeof(double) * query.count) != 0) {
                differences++;
                describeOne(query, query.perUnit ? unit : -1, a, b, text, size);
            }
        }
        at += queryValueCount(query);
    }
    return differences;
}
