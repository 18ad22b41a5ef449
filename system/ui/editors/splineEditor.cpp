#include "system/ui/editors/splineEditor.h"

#include <climits>
#include <cmath>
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

// One stroke: its control points in window pixels, its line width, and its curve as drawn.
struct Stroke {
    std::vector<SplinePoint> points;
    int lineWidth = SPLINE_EDITOR_DEFAULT_WIDTH;  // pixels
    std::vector<SplinePoint> samples;  // the curve, evaluated again only when the points change
    int sampleLimit = 0;               // the bound the samples were evaluated for; 0: evaluate again
};

static struct {
    Stroke slots[SPLINE_EDITOR_SLOTS];
    int splineCount = 1;
    int currentSpline = 0;
    int selectedSlot = -1, selectedIndex = -1;  // point being dragged, or -1
    int fileNumber = 1;
    int fileOwned = 0;      // this run wrote or loaded draw<fileNumber>.dat
    int loadedWhole = 1;    // every record of loadedPath is held, and saving it writes it back unchanged
    int pressStart = -1;    // points the current stroke had when the button went down; -1 while it is up
    int slotsFull = 0;      // the last slot holds a finished stroke: new strokes are refused
    int refusalShown = 0;   // the refusal of the current press is already reported
    std::string loadedPath; // the file given to splineEditorLoad, resolved
    std::vector<SplinePoint> tangents;  // scratch of the curve evaluation
    char message[MESSAGE_SIZE] = "";
} editor;

static std::string saveDirectory();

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
    editor.slots[slot].samples.clear();
    editor.slots[slot].samples.shrink_to_fit();
    editor.slots[slot].sampleLimit = 0;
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
    editor.loadedWhole = 1;
    editor.pressStart = -1;
    editor.slotsFull = 0;
    editor.refusalShown = 0;
    editor.loadedPath.clear();
    if (isDataPathGiven()) {
        debugLog(LOG_PLAIN, "Spline editor saves its files in '%s'", saveDirectory().c_str());
    }
    editor.message[0] = '\0';
}

void splineEditorDeinit()
{
    for (int slot = 0; slot < SPLINE_EDITOR_SLOTS; slot++) {
        emptySlot(slot);
    }
    editor.tangents.clear();
    editor.tangents.shrink_to_fit();
}

// Copies one loaded spline into the next slot, with the width its record holds.
static void loadStroke(const Spline *spline, int width)
{
    int slot = ++editor.currentSpline;
    editor.splineCount++;
    emptySlot(slot);
    editor.slots[slot].lineWidth = width;
    editor.slots[slot].points.assign(spline->points, spline->points + spline->pointCount);
}

// Reads a little-endian 32-bit word of a file.
static uint32_t fileWord(const unsigned char *bytes)
{
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

// Returns the bits of a float.
static uint32_t floatBits(float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    return word;
}

// Checks that the editor holds a record as the file has it, so that saving writes it back unchanged;
// 1, or 0 with the reason. record points at the record's bytes, spline at what the loader made of them.
static int recordKept(const unsigned char *record, const Spline *spline, char *reason, size_t size)
{
    int32_t width = (int32_t)fileWord(record + 4);
    if (spline->pointCount == 0) {
        snprintf(reason, size, "it has no points");
        return 0;
    }
    if (width < 1 || width > SPLINE_EDITOR_LINE_WIDTH_MAX) {
        snprintf(reason, size, "its line width %d is outside 1 to %d", (int)width, SPLINE_EDITOR_LINE_WIDTH_MAX);
        return 0;
    }
    const SplinePoint *points = spline->points;
    for (int k = 0; k < spline->pointCount; k++) {
        if (!std::isfinite(points[k].x) || !std::isfinite(points[k].y)) {
            snprintf(reason, size, "point %d is not a finite number", k + 1);
            return 0;
        }
        // NOTE: a point is stored as the previous one minus it; rounding can make that difference
        // come out otherwise when it is computed again, and the save would change the file.
        if (k == 0) {
            continue;
        }
        const unsigned char *pair = record + 16 + 8 * (size_t)(k - 1);
        if (floatBits(points[k - 1].x - points[k].x) != fileWord(pair) ||
            floatBits(points[k - 1].y - points[k].y) != fileWord(pair + 4)) {
            snprintf(reason, size, "point %d would not be saved as the file has it", k + 1);
            return 0;
        }
    }
    return 1;
}

// Copies the records the editor can hold whole into the next slots; returns how many were refused.
static int loadRecords(const char *path, const SplineGroup *group, const unsigned char *bytes)
{
    int refused = 0, slotsRefused = 0, firstRefused = 0;
    char reason[96] = "", firstReason[96] = "";
    size_t offset = 0;
    for (int r = 0; r < group->splineCount; r++) {
        const Spline *spline = &group->splines[r];
        const unsigned char *record = bytes + offset;
        offset += 8 + 8 * (size_t)spline->pointCount;
        if (!recordKept(record, spline, reason, sizeof(reason))) {
            if (refused++ == 0) {
                firstRefused = r + 1;
                snprintf(firstReason, sizeof(firstReason), "%s", reason);
            }
        } else if (editor.currentSpline + 1 >= SPLINE_EDITOR_SLOTS) {
            slotsRefused++;
        } else {
            loadStroke(spline, (int)fileWord(record + 4));
        }
    }
    if (refused > 0) {
        editorMessage(LOG_ERROR, "Spline file '%s': %d of its %d records refused; the first, record %d, because %s",
                      path, refused, group->splineCount, firstRefused, firstReason);
    }
    if (slotsRefused > 0) {
        editorMessage(LOG_ERROR, "Spline file '%s': %d of its %d strokes refused, the editor holds %d", path,
                      slotsRefused, group->splineCount, SPLINE_EDITOR_SLOTS);
    }
    return refused + slotsRefused;
}

void splineEditorLoad(const char *path)
{
    unsigned char *bytes = nullptr;
    size_t length = 0;
    SplineContainer *container = path ? loadSplineContainerWithBytes(path, &bytes, &length) : nullptr;
    if (!container) {
        editorMessage(LOG_ERROR, "Spline file '%s' can't be edited: the editor starts without it", path ? path : "");
        return;
    }
    editor.loadedPath = getFilePath(path);
    const SplineGroup *group = &container->splineGroups[0];
    int refused = loadRecords(path, group, bytes);
    free(bytes);
    editor.loadedWhole = refused == 0;
    if (refused == 0) {
        editorMessage(LOG_PLAIN, "Loaded %d strokes from '%s'", group->splineCount, path);
    } else {
        editorMessage(LOG_ERROR, "'%s' was not loaded whole: F1 saves to a new file and leaves it as it is", path);
    }
}

// Returns 1 when something (a file, a folder, a named pipe) has that name: its name is taken.
// NOTE: nothing is opened, so a named pipe never holds the editor up.
static int fileExists(const char *name)
{
    FileStamp stamp;
    return fileStampRead(name, &stamp);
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
    std::string directory = saveDirectory();
    if (!directory.empty()) {
        directoryCreate(directory.c_str());  // an existing directory is fine; a failure shows at the open below
    }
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

// Returns the directory the numbered files go to: the working directory, or with --data the demo
// folder's splines/ directory (where scripts load them from as data/splines/drawN.dat).
static std::string saveDirectory()
{
    return isDataPathGiven() ? std::string(getDataPath()) + SPLINE_EDITOR_DATA_DIRECTORY : std::string();
}

// Writes the path of the file with that number.
static void fileName(int number, char *name, size_t size)
{
    char file[32];
    snprintf(file, sizeof(file), SPLINE_EDITOR_FILE_FORMAT, number);
    snprintf(name, size, "%s%s", saveDirectory().c_str(), file);
}

// Saves under the next number whose file does not exist yet.
static void saveNewFile()
{
    char name[PATH_SIZE];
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
    char name[PATH_SIZE];
    fileName(editor.fileNumber, name, sizeof(name));
    int loaded = fileSame(name, editor.loadedPath.c_str());
    if (!editor.fileOwned && fileExists(name) && (!loaded || !editor.loadedWhole)) {
        int earlier = editor.fileNumber;
        saveNewFile();
        if (editor.fileOwned && loaded) {
            editorMessage(LOG_WARNING, "draw%d.dat was not loaded whole: saved as draw%d.dat instead, draw%d.dat is "
                          "unchanged", earlier, editor.fileNumber, earlier);
        } else if (editor.fileOwned) {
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

// Returns the number of slots that hold points.
static int strokeCount()
{
    int count = 0;
    for (int slot = 0; slot < editor.splineCount; slot++) {
        count += !editor.slots[slot].points.empty();
    }
    return count;
}

// Moves the picked point with the mouse while Ctrl is held; drops it when Ctrl is released.
static void dragPoint(const InputState *input)
{
    if (!input->ctrlHeld) {
        editor.selectedSlot = editor.selectedIndex = -1;
    } else if (editor.selectedSlot >= 0) {
        Stroke &stroke = editor.slots[editor.selectedSlot];
        SplinePoint &point = stroke.points[(size_t)editor.selectedIndex];
        if (point.x != (float)input->mouseX || point.y != (float)input->mouseY) {
            point.x = (float)input->mouseX;
            point.y = (float)input->mouseY;
            stroke.sampleLimit = 0;
        }
    }
}

// Ends the stroke on a release: the next slot becomes current, or new strokes are refused without one.
// A click that added one point and never moved adds nothing.
static void endStroke()
{
    Stroke &current = editor.slots[editor.currentSpline];
    if (editor.pressStart >= 0 && current.points.size() == (size_t)editor.pressStart + 1) {
        current.points.pop_back();
        current.sampleLimit = 0;
    }
    editor.pressStart = -1;
    if (current.points.empty() || editor.slotsFull) {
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
    if (editor.pressStart < 0) {
        editor.pressStart = (int)points.size();
    }
    float x = (float)input->mouseX, y = (float)input->mouseY, radius = (float)input->splineEditorPickRadius;
    if (points.empty() || x - points.back().x > radius || points.back().x - x > radius ||
        y - points.back().y > radius || points.back().y - y > radius) {
        points.push_back({x, y, 0});
        editor.slots[editor.currentSpline].sampleLimit = 0;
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

// Returns the most curve samples (and shown control points) one stroke gets in a window of that size.
static int sampleLimit(int width, int height)
{
    long limit = (long)SPLINE_EDITOR_SAMPLES_PER_EDGE_PIXEL * ((long)width + height);
    return limit < SPLINE_EDITOR_SAMPLES_MIN ? SPLINE_EDITOR_SAMPLES_MIN : limit > INT_MAX ? INT_MAX : (int)limit;
}

// Evaluates a stroke's curve into its samples: 12 per span, or, for a stroke with more than the
// limit, the limit spread evenly along the curve (more than the screen can tell apart).
static void evaluateStroke(Stroke *stroke, int limit)
{
    stroke->samples.clear();
    stroke->sampleLimit = limit;
    int spans = (int)stroke->points.size() - 1;
    if (spans < 1) {
        return;
    }
    const SplinePoint *points = stroke->points.data();
    editor.tangents.resize((size_t)spans + 1);
    evaluateSplineTangents(editor.tangents.data(), spans, points);
    const SplinePoint *tangents = editor.tangents.data();
    if ((long)spans * SPLINE_EDITOR_SEGMENTS <= limit) {
        stroke->samples.reserve((size_t)spans * SPLINE_EDITOR_SEGMENTS);
        for (int i = 0; i < spans; i++) {
            for (int j = 0; j < SPLINE_EDITOR_SEGMENTS; j++) {
                float u = (float)j / (float)SPLINE_EDITOR_SEGMENTS;
                stroke->samples.push_back(evaluateSplineSpan(points, tangents, i, u));
            }
        }
        return;
    }
    stroke->samples.reserve((size_t)limit + 1);
    for (int q = 0; q < limit; q++) {
        double t = (double)q * spans / limit;
        int span = (int)t;
        stroke->samples.push_back(evaluateSplineSpan(points, tangents, span, (float)(t - span)));
    }
    stroke->samples.push_back(stroke->points.back());
}

// Draws the control points of a stroke (at most limit of them, evenly spread) as squares in the current colour.
static void drawPoints(const Stroke &stroke, int limit)
{
    size_t step = stroke.points.size() / (size_t)limit + 1;
    glStatePointSize(SPLINE_EDITOR_POINT_SIZE);
    glBegin(GL_POINTS);
    for (size_t k = 0; k < stroke.points.size(); k += step) {
        glVertex2f(stroke.points[k].x, stroke.points[k].y);
    }
    glEnd();
}

// Draws one stroke as its curve in black, with its control polygon and points while Ctrl or Shift is held.
static void drawStroke(Stroke &stroke, const InputState *input, int limit)
{
    if (stroke.sampleLimit != limit) {
        evaluateStroke(&stroke, limit);
    }
    if (!stroke.samples.empty()) {
        glColor3f(0, 0, 0);
        glStateLineWidth((float)stroke.lineWidth);
        glBegin(GL_LINE_STRIP);
        for (const SplinePoint &sample : stroke.samples) {
            glVertex2f(sample.x, sample.y);
        }
        glEnd();
    }
    if (input->ctrlHeld) {
        size_t step = stroke.points.size() / (size_t)limit + 1;
        glStateLineWidth(1);
        glColor3f(0, 0, 1);
        glBegin(GL_LINE_STRIP);
        for (size_t k = 0; k < stroke.points.size(); k += step) {
            glVertex2f(stroke.points[k].x, stroke.points[k].y);
        }
        glEnd();
        glColor3f(1, 0, 0);
        drawPoints(stroke, limit);
    } else if (input->shiftHeld) {
        glColor3f(0, 0, 0);
        drawPoints(stroke, limit);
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
             strokeCount(), SPLINE_EDITOR_SLOTS);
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
    int limit = sampleLimit(width, height);
    for (int slot = 0; slot < editor.splineCount; slot++) {
        Stroke &stroke = editor.slots[slot];
        // The stroke being drawn follows the width keys; finished and loaded ones keep theirs.
        if (slot == editor.currentSpline && input->mouseDown && !input->ctrlHeld && !editor.slotsFull) {
            stroke.lineWidth = lineWidth;
        }
        drawStroke(stroke, input, limit);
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
    if ((input->f1Pressed || input->f2Pressed) && strokeCount() == 0) {
        // The engine refuses empty spline files, so none is written.
        char name[PATH_SIZE];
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

int splineEditorGetStrokeCount()
{
    return strokeCount();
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
