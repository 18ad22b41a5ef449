#include "system/ui/editors/splineEditor.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "system/debug/debug.h"
#include "system/io/fileSystem.h"
#include "system/graphics/font/fontData.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/pixelStore.h"
#include "system/io/io.h"
#include "system/ui/input/inputSdl.h"
#include "system/ui/window/window.h"
#include "system/ui/window/windowSdl.h"

constexpr int HELP_LINE_HEIGHT = 15;   // pixels between help lines
constexpr int HELP_MARGIN = 6;         // pixels from the window's left and top edges
constexpr int GLYPH_ADVANCE = 9;       // pixels from one help character to the next
constexpr int MESSAGE_SIZE = 192;      // bytes of the status line

// One stroke: its control points in window pixels and its line width.
struct Stroke {
    std::vector<SplinePoint> points;
    int lineWidth = SPLINE_EDITOR_DEFAULT_WIDTH;  // pixels
};

static struct {
    Stroke slots[SPLINE_EDITOR_SLOTS];
    int splineCount = 1;
    int currentSpline = 0;
    int selectedSlot = -1, selectedIndex = -1;  // point being dragged, or -1
    int fileNumber = 1;
    int fileOwned = 0;      // this run wrote or loaded draw<fileNumber>.dat
    int slotsFull = 0;      // the last slot holds a finished stroke: new strokes are refused
    int refusalShown = 0;   // the refusal of the current press is already reported
    std::string loadedPath; // the file given to splineEditorLoad, resolved
    std::vector<SplinePoint> samples;
    char message[MESSAGE_SIZE] = "";
} editor;

// Sets the status line and logs it at level.
static void editorMessage(int level, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(editor.message, sizeof(editor.message), format, arguments);
    va_end(arguments);
    debugLog(level, "%s", editor.message);
}

// Empties a slot and gives it the default width.
static void emptySlot(int slot)
{
    editor.slots[slot].points.clear();
    editor.slots[slot].points.shrink_to_fit();
    editor.slots[slot].lineWidth = SPLINE_EDITOR_DEFAULT_WIDTH;
    if (editor.selectedSlot == slot) {
        editor.selectedSlot = editor.selectedIndex = -1;
    }
}

void splineEditorInit()
{
    for (int slot = 0; slot < SPLINE_EDITOR_SLOTS; slot++) {
        emptySlot(slot);
    }
    editor.splineCount = 1;
    editor.currentSpline = 0;
    editor.selectedSlot = editor.selectedIndex = -1;
    editor.fileNumber = 1;
    editor.fileOwned = 0;
    editor.slotsFull = 0;
    editor.refusalShown = 0;
    editor.loadedPath.clear();
    editor.message[0] = '\0';
}

void splineEditorDeinit()
{
    for (int slot = 0; slot < SPLINE_EDITOR_SLOTS; slot++) {
        emptySlot(slot);
    }
    editor.samples.clear();
    editor.samples.shrink_to_fit();
}

// Copies one loaded spline into the next slot.
static void loadStroke(const Spline *spline)
{
    int slot = ++editor.currentSpline;
    editor.splineCount++;
    emptySlot(slot);
    float width = spline->lineWidth;
    editor.slots[slot].lineWidth = width >= (float)SPLINE_EDITOR_LINE_WIDTH_MAX ? SPLINE_EDITOR_LINE_WIDTH_MAX
                                   : width >= 1                               ? (int)width
                                                                              : SPLINE_EDITOR_DEFAULT_WIDTH;
    editor.slots[slot].points.assign(spline->points, spline->points + spline->pointCount);
}

void splineEditorLoad(const char *path)
{
    SplineContainer *container = path ? loadSplineContainerFromFile(path) : nullptr;
    if (!container) {
        editorMessage(LOG_ERROR, "Spline file '%s' can't be edited: the editor starts without it", path ? path : "");
        return;
    }
    editor.loadedPath = getFilePath(path);
    const SplineGroup *group = &container->splineGroups[0];
    int loaded = 0;
    for (; loaded < group->splineCount; loaded++) {
        if (editor.currentSpline + 1 >= SPLINE_EDITOR_SLOTS) {
            editorMessage(LOG_ERROR, "Spline file '%s': %d of its %d strokes refused, the editor holds %d", path,
                          group->splineCount - loaded, group->splineCount, SPLINE_EDITOR_SLOTS);
            break;
        }
        loadStroke(&group->splines[loaded]);
    }
    if (loaded == group->splineCount) {
        editorMessage(LOG_PLAIN, "Loaded %d strokes from '%s'", loaded, path);
    }
}

// Returns 1 when a file of that name can be opened for reading.
static int fileExists(const char *name)
{
    FILE *file = fopen(name, "rb");
    if (file) {
        fclose(file);
    }
    return file != nullptr;
}

// Appends a little-endian 32-bit word.
static void putWord(std::vector<unsigned char> *bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes->push_back((unsigned char)(word >> shift));
    }
}

static void putFloat(std::vector<unsigned char> *bytes, float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    putWord(bytes, word);
}

// Encodes every slot with points as one record: count, width, the first point, then differences.
static std::vector<unsigned char> encodeSlots()
{
    std::vector<unsigned char> bytes;
    for (int slot = 0; slot < editor.splineCount; slot++) {
        const Stroke &stroke = editor.slots[slot];
        if (stroke.points.empty()) {
            continue;
        }
        putWord(&bytes, (uint32_t)stroke.points.size());
        putWord(&bytes, (uint32_t)stroke.lineWidth);
        putFloat(&bytes, stroke.points[0].x);
        putFloat(&bytes, stroke.points[0].y);
        for (size_t k = 1; k < stroke.points.size(); k++) {
            putFloat(&bytes, stroke.points[k - 1].x - stroke.points[k].x);
            putFloat(&bytes, stroke.points[k - 1].y - stroke.points[k].y);
        }
    }
    return bytes;
}

// Writes every stroke to a temporary file and renames it over name; 1 on success, the old file kept otherwise.
static int writeSlots(const char *name)
{
    std::vector<unsigned char> bytes = encodeSlots();
    std::string temporary = std::string(name) + ".tmp";
    FILE *file = fopen(temporary.c_str(), "wb");
    if (!file) {
        editorMessage(LOG_ERROR, "Couldn't open file \"%s\" for writing!", name);
        return 0;
    }
    int written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = fclose(file) == 0 && written;
    if (!written || fileReplace(temporary.c_str(), name) != 0) {
        remove(temporary.c_str());
        editorMessage(LOG_ERROR, "Couldn't write file \"%s\": the file on disk is unchanged", name);
        return 0;
    }
    return 1;
}

// Writes the name of the file with that number.
static void fileName(int number, char *name, size_t size)
{
    snprintf(name, size, SPLINE_EDITOR_FILE_FORMAT, number);
}

// Saves under the next number whose file does not exist yet.
static void saveNewFile()
{
    char name[32];
    do {
        editor.fileNumber++;
        fileName(editor.fileNumber, name, sizeof(name));
    } while (editor.fileNumber < INT_MAX && fileExists(name));
    editor.fileOwned = 0;
    if (writeSlots(name)) {
        editor.fileOwned = 1;
        editorMessage(LOG_PLAIN, "Saved and created a new file draw%d.dat", editor.fileNumber);
    }
}

// Saves over the current file, unless it is one from an earlier session that this run never touched.
static void saveFile()
{
    char name[32];
    fileName(editor.fileNumber, name, sizeof(name));
    if (!editor.fileOwned && fileExists(name) && !fileSame(name, editor.loadedPath.c_str())) {
        int earlier = editor.fileNumber;
        saveNewFile();
        if (editor.fileOwned) {
            editorMessage(LOG_PLAIN, "draw%d.dat is from an earlier session: saved as draw%d.dat instead", earlier,
                          editor.fileNumber);
        }
        return;
    }
    if (writeSlots(name)) {
        editor.fileOwned = 1;
        editorMessage(LOG_PLAIN, "draw%d.dat saved again", editor.fileNumber);
    }
}

// Returns 1 when a slot holds points.
static int hasStrokes()
{
    for (int slot = 0; slot < editor.splineCount; slot++) {
        if (!editor.slots[slot].points.empty()) {
            return 1;
        }
    }
    return 0;
}

// Moves the picked point with the mouse while Ctrl is held; drops it when Ctrl is released.
static void dragPoint(const InputState *input)
{
    if (!input->ctrlHeld) {
        editor.selectedSlot = editor.selectedIndex = -1;
    } else if (editor.selectedSlot >= 0) {
        SplinePoint &point = editor.slots[editor.selectedSlot].points[(size_t)editor.selectedIndex];
        point.x = (float)input->mouseX;
        point.y = (float)input->mouseY;
    }
}

// Ends the stroke on a release: the next slot becomes current, or new strokes are refused without one.
static void endStroke()
{
    if (editor.slots[editor.currentSpline].points.empty() || editor.slotsFull) {
        return;
    }
    if (editor.currentSpline + 1 >= SPLINE_EDITOR_SLOTS) {
        editor.slotsFull = 1;
        return;
    }
    editor.currentSpline++;
    emptySlot(editor.currentSpline);
    editor.splineCount++;
}

// Ctrl+Z: steps back to the last stroke, or removes the current one.
static void undoStroke()
{
    if (editor.slotsFull) {
        editor.slotsFull = 0;
        return;
    }
    emptySlot(editor.currentSpline);
    if (editor.currentSpline >= 1) {
        editor.currentSpline--;
        editor.splineCount--;
    }
}

// Adds the mouse position to the current stroke when it lies beyond the pick radius of its last point.
static void addPoint(const InputState *input)
{
    if (editor.slotsFull) {
        if (!editor.refusalShown) {
            editorMessage(LOG_ERROR, "All %d strokes are used: stroke refused (Ctrl+Z frees one, F1 saves)",
                          SPLINE_EDITOR_SLOTS);
            editor.refusalShown = 1;
        }
        return;
    }
    std::vector<SplinePoint> &points = editor.slots[editor.currentSpline].points;
    if (points.size() >= (size_t)SPLINE_EDITOR_STROKE_POINTS_MAX) {
        if (!editor.refusalShown) {
            editorMessage(LOG_ERROR, "A stroke holds %d points: release the button to start a new one",
                          SPLINE_EDITOR_STROKE_POINTS_MAX);
            editor.refusalShown = 1;
        }
        return;
    }
    float x = (float)input->mouseX, y = (float)input->mouseY, radius = (float)input->splineEditorPickRadius;
    if (points.empty() || x - points.back().x > radius || points.back().x - x > radius ||
        y - points.back().y > radius || points.back().y - y > radius) {
        points.push_back({x, y, 0});
    }
}

// Picks the first control point within the select distance of the mouse.
static void pickPoint(const InputState *input)
{
    for (int slot = 0; slot < editor.splineCount; slot++) {
        const std::vector<SplinePoint> &points = editor.slots[slot].points;
        for (size_t k = 0; k < points.size(); k++) {
            float dx = points[k].x - (float)input->mouseX, dy = points[k].y - (float)input->mouseY;
            if (dx <= SPLINE_EDITOR_SELECT_DISTANCE && -dx <= SPLINE_EDITOR_SELECT_DISTANCE &&
                dy <= SPLINE_EDITOR_SELECT_DISTANCE && -dy <= SPLINE_EDITOR_SELECT_DISTANCE) {
                editor.selectedSlot = slot;
                editor.selectedIndex = (int)k;
                return;
            }
        }
    }
}

// Applies this frame's mouse and keys to the strokes.
static void handleInput(const InputState *input)
{
    dragPoint(input);
    if (input->mouseReleased) {
        endStroke();
        editor.refusalShown = 0;
    }
    if (input->ctrlHeld && input->zPressed) {
        undoStroke();
    }
    if (input->mouseDown && !input->ctrlHeld) {
        addPoint(input);
    } else if (input->mouseDown && editor.selectedSlot < 0) {
        pickPoint(input);
    }
}

// Draws the control points of a stroke as squares in the current colour.
static void drawPoints(const Stroke &stroke)
{
    glStatePointSize(SPLINE_EDITOR_POINT_SIZE);
    glBegin(GL_POINTS);
    for (const SplinePoint &point : stroke.points) {
        glVertex2f(point.x, point.y);
    }
    glEnd();
}

// Draws one stroke as its curve in black, with its control polygon and points while Ctrl or Shift is held.
static void drawStroke(const Stroke &stroke, const InputState *input)
{
    int spans = (int)stroke.points.size() - 1;
    if (spans >= 1) {
        size_t count = (size_t)spans * SPLINE_EDITOR_SEGMENTS;
        editor.samples.resize(count);
        evaluateSpline(editor.samples.data(), spans, SPLINE_EDITOR_SEGMENTS, stroke.points.data());
        glColor3f(0, 0, 0);
        glStateLineWidth((float)stroke.lineWidth);
        glBegin(GL_LINE_STRIP);
        for (size_t j = 0; j < count; j++) {
            glVertex2f(editor.samples[j].x, editor.samples[j].y);
        }
        glEnd();
    }
    if (input->ctrlHeld) {
        glStateLineWidth(1);
        glColor3f(0, 0, 1);
        glBegin(GL_LINE_STRIP);
        for (const SplinePoint &point : stroke.points) {
            glVertex2f(point.x, point.y);
        }
        glEnd();
        glColor3f(1, 0, 0);
        drawPoints(stroke);
    } else if (input->shiftHeld) {
        glColor3f(0, 0, 0);
        drawPoints(stroke);
    }
}

// Draws one line of text with the built-in font, its baseline at x, y.
static void drawTextLine(int x, int y, const char *text)
{
    glRasterPos2i(x, y);
    for (const char *c = text; *c; c++) {
        int code = (unsigned char)*c;
        if (code < FONT_FIRST_CHARACTER || code > FONT_LAST_CHARACTER) {
            code = '?';
        }
        glBitmap(FONT_BITMAP_COLUMNS, FONT_BITMAP_ROWS, 0, 2, GLYPH_ADVANCE, 0,
                 &FONT_BITMAP[(code - FONT_FIRST_CHARACTER) * FONT_BITMAP_ROWS]);
    }
}

// Draws the key help and the status line at the top left.
static void drawHelp(const InputState *input, int height)
{
    constexpr int LINES = 4;
    char lines[LINES][MESSAGE_SIZE];
    snprintf(lines[0], MESSAGE_SIZE, "Drag: draw  Ctrl+drag: move a point  Ctrl+Z: undo  Shift: show points");
    snprintf(lines[1], MESSAGE_SIZE, "F1: save draw%d.dat  F2: save as a new file  strokes %d/%d", editor.fileNumber,
             editor.splineCount, SPLINE_EDITOR_SLOTS);
    snprintf(lines[2], MESSAGE_SIZE, "1-9, 0: pick radius %d  PgUp/PgDn: line width %d", input->splineEditorPickRadius,
             input->splineEditorLineWidth);
    snprintf(lines[3], MESSAGE_SIZE, "%s", editor.message);
    PixelState saved;
    pixelStateBegin(&saved);
    glColor3f(0.2f, 0.2f, 0.6f);
    for (int i = 0; i < LINES; i++) {
        drawTextLine(HELP_MARGIN, height - HELP_MARGIN - HELP_LINE_HEIGHT * (i + 1), lines[i]);
    }
    pixelStateEnd(&saved);
}

// Clears the canvas and sets the 2D projection of the window in pixels.
static void beginCanvas(int width, int height)
{
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    viewReset();
    glViewport(0, 0, width, height);
    glStateEnable(GL_TEXTURE_2D, 0);
    glStateEnable(GL_LIGHTING, 0);
    glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStateEnable(GL_BLEND, 1);
    glStateLineWidth(10);
    glColor3f(0, 0, 0);
    perspective2dBegin(width, height);
}

void splineEditorUpdate()
{
    const InputState *input = inputGetState();
    int width = windowGetWidth(), height = windowGetHeight();
    int lineWidth = input->splineEditorLineWidth;
    lineWidth = lineWidth < 1 ? 1 : lineWidth > SPLINE_EDITOR_LINE_WIDTH_MAX ? SPLINE_EDITOR_LINE_WIDTH_MAX : lineWidth;
    beginCanvas(width, height);
    handleInput(input);
    for (int slot = 0; slot < editor.splineCount; slot++) {
        Stroke &stroke = editor.slots[slot];
        // The stroke being drawn follows the width keys; finished and loaded ones keep theirs.
        if (slot == editor.currentSpline && input->mouseDown && !input->ctrlHeld && !editor.slotsFull) {
            stroke.lineWidth = lineWidth;
        }
        drawStroke(stroke, input);
    }
    glColor3f(0, 0, 0);
    glStatePointSize((float)lineWidth);
    glBegin(GL_POINTS);
    glVertex2f((float)input->mouseX, (float)input->mouseY);
    glEnd();
    drawHelp(input, height);
    perspective2dEnd();
    glStateEnable(GL_BLEND, 0);
    glColor3f(1, 1, 1);
    if ((input->f1Pressed || input->f2Pressed) && !hasStrokes()) {
        // The engine refuses empty spline files, so none is written.
        char name[32];
        fileName(editor.fileNumber + (input->f1Pressed ? 0 : 1), name, sizeof(name));
        editorMessage(LOG_WARNING, "Nothing to save in \"%s\": draw a stroke first", name);
        return;
    }
    if (input->f1Pressed) {
        saveFile();
    }
    if (input->f2Pressed) {
        saveNewFile();
    }
}

void splineEditorRun()
{
    splineEditorUpdate();
    windowSwapBuffers();
}

int splineEditorGetSplineCount()
{
    return editor.splineCount;
}

int splineEditorGetCurrentSpline()
{
    return editor.currentSpline;
}

int splineEditorGetPointCount(int slot)
{
    return slot >= 0 && slot < SPLINE_EDITOR_SLOTS ? (int)editor.slots[slot].points.size() : 0;
}

const SplinePoint *splineEditorGetPoint(int slot, int index)
{
    if (slot < 0 || slot >= SPLINE_EDITOR_SLOTS || index < 0 || index >= splineEditorGetPointCount(slot)) {
        return nullptr;
    }
    return &editor.slots[slot].points[(size_t)index];
}

int splineEditorGetLineWidth(int slot)
{
    return slot >= 0 && slot < SPLINE_EDITOR_SLOTS ? editor.slots[slot].lineWidth : 0;
}

int splineEditorGetFileNumber()
{
    return editor.fileNumber;
}

const char *splineEditorGetMessage()
{
    return editor.message;
}
