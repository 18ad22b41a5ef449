#include "system/player/trackEditorView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "system/audio/analysis.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/font/font.h"
#include "system/graphics/font/fontData.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/object/vbo.h"
#include "system/graphics/pixelStore.h"
#include "system/graphics/texture.h"
#include "system/player/overlayState.h"
#include "system/rocket/synceditor.h"

constexpr int TEXT_INSET = 3;             // window pixels from a cell's left edge to its text
constexpr int TEXT_SIZE = 96;             // bytes of one line of text, terminator included
constexpr int STRIP_WIDTH = 14;           // the interpolation strip at the right of the cursor's column
constexpr int CURVE_STEPS_PER_ROW = 4;    // points of the curve per row
constexpr int MARK_WIDTH = 4;             // onset, beat and bookmark marks
constexpr int KEY_DOT = 3;                // half the side of a key's square in the curve
constexpr int ATLAS_WIDTH = 1024;         // texels of the glyph atlas across: every built-in glyph side by side
constexpr int ATLAS_HEIGHT = 16;          // texels up: one glyph's rows
constexpr int GLYPH_ADVANCE = FONT_DEFAULT_WIDTH;  // window pixels from one character to the next
static_assert(FONT_CHARACTER_COUNT * FONT_BITMAP_COLUMNS <= ATLAS_WIDTH, "every glyph fits the atlas");
static_assert(FONT_BITMAP_ROWS <= ATLAS_HEIGHT, "a glyph's rows fit the atlas");
constexpr float PANEL_ALPHA = 0.72f;

// Colours, r, g, b, a.
constexpr float BACKGROUND[4] = {0.02f, 0.02f, 0.05f, PANEL_ALPHA};
constexpr float BEAT_LINE[4] = {0.35f, 0.35f, 0.4f, 1};
constexpr float BAR_LINE[4] = {0.7f, 0.7f, 0.8f, 1};
constexpr float DEMO_ROW[4] = {0.8f, 0.15f, 0.1f, 0.55f};
constexpr float SELECTION[4] = {0.2f, 0.4f, 0.9f, 0.45f};
constexpr float CURSOR[4] = {1, 0.85f, 0.1f, 1};
constexpr float LOUDNESS[4] = {0.3f, 0.8f, 0.45f, 1};
constexpr float ONSET[4] = {1, 0.55f, 0.1f, 1};
constexpr float BEAT[4] = {0.3f, 0.85f, 1, 1};
constexpr float BOOKMARK[4] = {0.95f, 0.3f, 0.9f, 1};
constexpr float STRIP[4] = {0.9f, 0.9f, 0.5f, 1};
constexpr float CURVE_BACK[4] = {0.08f, 0.08f, 0.12f, 0.85f};
constexpr float CURVE[4] = {0.4f, 1, 0.6f, 1};
constexpr float TEXT[4] = {1, 1, 1, 1};
constexpr float KEY_TEXT[4] = {1, 1, 0.6f, 1};
constexpr float DIM_TEXT[4] = {0.6f, 0.6f, 0.65f, 1};
constexpr float READ_ONLY_TEXT[4] = {1, 0.5f, 0.4f, 1};

// One character to draw: its glyph, its cell's lower-left corner (GL window pixels) and colour.
struct GlyphQuad {
    int glyph;
    int x, y;
    const float *colour;
};

// The editor's text: the built-in glyphs in one texture, drawn in one pass per frame.
static struct {
    GLuint atlas = 0;               // the glyph texture, 0 before the first draw
    std::vector<GlyphQuad> quads;   // this frame's characters
    std::vector<GLint> positions;   // their corners, two a vertex
    std::vector<GLfloat> texels;    // their atlas coordinates, two a vertex
    std::vector<GLfloat> colours;   // their colours, four a vertex
} text;

// Makes the glyph atlas from the built-in font's bitmaps: white where a glyph has a pixel.
static void makeAtlas()
{
    if (text.atlas && glIsTexture(text.atlas)) {
        return;
    }
    std::vector<unsigned char> pixels((size_t)ATLAS_WIDTH * ATLAS_HEIGHT * 4, 0);
    for (int glyph = 0; glyph < FONT_CHARACTER_COUNT; glyph++) {
        for (int row = 0; row < FONT_BITMAP_ROWS; row++) {
            uint8_t bits = FONT_BITMAP[glyph * FONT_BITMAP_ROWS + row];
            for (int column = 0; column < FONT_BITMAP_COLUMNS; column++) {
                size_t at = ((size_t)row * ATLAS_WIDTH + (size_t)(glyph * FONT_BITMAP_COLUMNS + column)) * 4;
                unsigned char on = (bits >> (FONT_BITMAP_COLUMNS - 1 - column)) & 1 ? 255 : 0;
                pixels[at] = pixels[at + 1] = pixels[at + 2] = 255;
                pixels[at + 3] = on;
            }
        }
    }
    glGenTextures(1, &text.atlas);
    glStateBindTexture(text.atlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    PixelState saved;
    pixelStateBegin(&saved);
    glTexImage2D(GL_TEXTURE_2D, 0, openGlRgbaInternalFormat(), ATLAS_WIDTH, ATLAS_HEIGHT, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    pixelStateEnd(&saved);
    glStateBindTexture(0);
}

// Fills the vertex arrays of the queued characters: four corners each.
static void fillTextArrays()
{
    size_t vertices = text.quads.size() * 4;
    text.positions.resize(vertices * 2);
    text.texels.resize(vertices * 2);
    text.colours.resize(vertices * 4);
    const GLfloat t1 = (GLfloat)FONT_BITMAP_ROWS / ATLAS_HEIGHT;
    for (size_t q = 0; q < text.quads.size(); q++) {
        const GlyphQuad &quad = text.quads[q];
        GLfloat s0 = (GLfloat)(quad.glyph * FONT_BITMAP_COLUMNS) / ATLAS_WIDTH;
        GLfloat s1 = (GLfloat)((quad.glyph + 1) * FONT_BITMAP_COLUMNS) / ATLAS_WIDTH;
        GLint x1 = quad.x + FONT_BITMAP_COLUMNS, y1 = quad.y + FONT_BITMAP_ROWS;
        const GLint corners[8] = {quad.x, quad.y, x1, quad.y, x1, y1, quad.x, y1};
        const GLfloat texels[8] = {s0, 0, s1, 0, s1, t1, s0, t1};
        memcpy(&text.positions[q * 8], corners, sizeof(corners));
        memcpy(&text.texels[q * 8], texels, sizeof(texels));
        for (int corner = 0; corner < 4; corner++) {
            memcpy(&text.colours[q * 16 + (size_t)corner * 4], quad.colour, 4 * sizeof(GLfloat));
        }
    }
}

// Draws every character queued this frame in one call over the atlas.
static void flushText()
{
    if (text.quads.empty()) {
        return;
    }
    makeAtlas();
    fillTextArrays();
    glStateBindTexture(text.atlas);
    glStateEnable(GL_TEXTURE_2D, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // NOTE: the client arrays and the buffer binding come back with the client attributes the state pushed.
    vboDisableClientArrays();
    if (glBindBufferARB) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_INT, 0, text.positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, text.texels.data());
    glColorPointer(4, GL_FLOAT, 0, text.colours.data());
    glDrawArrays(GL_QUADS, 0, (GLsizei)(text.quads.size() * 4));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glStateEnable(GL_TEXTURE_2D, 0);
    glStateBindTexture(0);
    text.quads.clear();
}

TrackEditorLayout trackEditorViewLayout(const TrackEditorView *view, int width, int height)
{
    TrackEditorLayout layout = {};
    layout.width = width;
    layout.height = height;
    layout.gridLeft = TRACK_EDITOR_NUMBER_WIDTH + TRACK_EDITOR_MUSIC_WIDTH;
    int tracks = syncEditorGetTrackCount();
    int fit = std::max(1, (width - layout.gridLeft) / TRACK_EDITOR_COLUMN_WIDTH);
    layout.columns = std::max(0, std::min(tracks, fit));
    layout.firstTrack = std::max(0, std::min(view->firstTrack, tracks - layout.columns));
    if (view->cursorTrack < layout.firstTrack) {
        layout.firstTrack = view->cursorTrack;
    } else if (view->cursorTrack >= layout.firstTrack + layout.columns) {
        layout.firstTrack = view->cursorTrack - layout.columns + 1;
    }
    layout.gridTop = TRACK_EDITOR_TITLE_HEIGHT + TRACK_EDITOR_HEADER_HEIGHT;
    layout.curveBottom = height - 2;
    layout.curveTop = layout.curveBottom - TRACK_EDITOR_CURVE_HEIGHT;
    layout.rows = std::max(1, (layout.curveTop - 4 - layout.gridTop) / TRACK_EDITOR_ROW_HEIGHT);
    layout.topRow = view->cursorRow - layout.rows / 2;
    return layout;
}

// Returns the panel's right edge.
static int panelRight(const TrackEditorLayout *layout)
{
    return std::max(layout->gridLeft + layout->columns * TRACK_EDITOR_COLUMN_WIDTH, layout->width / 2);
}

void trackEditorViewCurveRange(int track, const TrackEditorLayout *layout, float *low, float *high)
{
    const sync_track *t = syncEditorGetTrackAt(track);
    float lo = 0, hi = 0;
    for (int i = 0; t && i <= layout->rows; i++) {
        float value = (float)sync_get_val(t, layout->topRow + i);
        lo = i ? std::min(lo, value) : value;
        hi = i ? std::max(hi, value) : value;
    }
    // NOTE: a flat curve gets a range around it, so a drag still moves it.
    float margin = std::max(0.5f, (hi - lo) * 0.1f);
    *low = lo - margin;
    *high = hi + margin;
}

int trackEditorViewCurveY(const TrackEditorLayout *layout, float value, float low, float high)
{
    float fraction = (value - low) / (high - low);
    return layout->curveBottom - 1 - (int)lround(fraction * (layout->curveBottom - 1 - layout->curveTop));
}

int trackEditorViewCurveX(const TrackEditorLayout *layout, double row)
{
    double width = panelRight(layout) - layout->gridLeft;
    return layout->gridLeft + (int)lround((row - layout->topRow + 0.5) / layout->rows * width);
}

// The y of the top of a row shown (window pixels from the top).
static int rowY(const TrackEditorLayout *layout, int row)
{
    return layout->gridTop + (row - layout->topRow) * TRACK_EDITOR_ROW_HEIGHT;
}

// Fills a rectangle given from the top left, in a colour.
static void fill(const TrackEditorLayout *layout, int x0, int y0, int x1, int y1, const float colour[4])
{
    glColor4fv(colour);
    glBegin(GL_QUADS);
    glVertex2i(x0, layout->height - y0);
    glVertex2i(x1, layout->height - y0);
    glVertex2i(x1, layout->height - y1);
    glVertex2i(x0, layout->height - y1);
    glEnd();
}

// Draws the outline of a rectangle given from the top left.
static void outline(const TrackEditorLayout *layout, int x0, int y0, int x1, int y1, const float colour[4])
{
    fill(layout, x0, y0, x1, y0 + 1, colour);
    fill(layout, x0, y1 - 1, x1, y1, colour);
    fill(layout, x0, y0, x0 + 1, y1, colour);
    fill(layout, x1 - 1, y0, x1, y1, colour);
}

// Queues text with its top-left corner at x, y (from the top), at most maxWidth pixels of it.
static void label(const TrackEditorLayout *layout, const char *line, int x, int y, int maxWidth, const float colour[4])
{
    int fit = maxWidth / GLYPH_ADVANCE;
    int bottom = layout->height - y - FONT_DEFAULT_HEIGHT;
    for (int i = 0; i < fit && line[i]; i++) {
        int code = (unsigned char)line[i];
        if (code > FONT_FIRST_CHARACTER && code <= FONT_LAST_CHARACTER) {
            text.quads.push_back({code - FONT_FIRST_CHARACTER, x + i * GLYPH_ADVANCE, bottom, colour});
        }
    }
}

// Draws the row lines: faint at every beat, strong at every bar; the selection, demo row and cursor.
static void drawGridShapes(const TrackEditorView *view, const TrackEditorLayout *layout)
{
    int right = panelRight(layout);
    int bar = view->rowsPerBeat * TRACK_EDITOR_BEATS_PER_BAR;
    for (int i = 0; i < layout->rows; i++) {
        int row = layout->topRow + i;
        if (row >= 0 && row % view->rowsPerBeat == 0) {
            int y = rowY(layout, row);
            fill(layout, 0, y, right, y + (row % bar == 0 ? 2 : 1), row % bar == 0 ? BAR_LINE : BEAT_LINE);
        }
    }
    int x0 = layout->gridLeft;
    if (view->selecting) {
        int t0 = std::min(view->anchorTrack, view->cursorTrack), t1 = std::max(view->anchorTrack, view->cursorTrack);
        int r0 = std::min(view->anchorRow, view->cursorRow), r1 = std::max(view->anchorRow, view->cursorRow);
        int left = x0 + (std::max(t0, layout->firstTrack) - layout->firstTrack) * TRACK_EDITOR_COLUMN_WIDTH;
        int rightEdge = x0 + (std::min(t1, layout->firstTrack + layout->columns - 1) - layout->firstTrack + 1) *
                                 TRACK_EDITOR_COLUMN_WIDTH;
        int top = std::max(layout->gridTop, rowY(layout, r0));
        int bottom = std::min(layout->gridTop + layout->rows * TRACK_EDITOR_ROW_HEIGHT, rowY(layout, r1 + 1));
        if (left < rightEdge && top < bottom) {
            fill(layout, left, top, rightEdge, bottom, SELECTION);
        }
    }
    int demoRow = (int)floor(view->demoRow + 1e-3);
    if (demoRow >= layout->topRow && demoRow < layout->topRow + layout->rows) {
        fill(layout, 0, rowY(layout, demoRow), right, rowY(layout, demoRow + 1), DEMO_ROW);
    }
    if (layout->columns > 0) {
        int cx = x0 + (view->cursorTrack - layout->firstTrack) * TRACK_EDITOR_COLUMN_WIDTH;
        int cy = rowY(layout, view->cursorRow);
        outline(layout, cx, cy, cx + TRACK_EDITOR_COLUMN_WIDTH, cy + TRACK_EDITOR_ROW_HEIGHT, CURSOR);
    }
}

// Draws the music column: each row's loudness as a bar, its onsets and beats as marks; and bookmarks.
static void drawMusic(const TrackEditorView *view, const TrackEditorLayout *layout)
{
    int x0 = TRACK_EDITOR_NUMBER_WIDTH, width = TRACK_EDITOR_MUSIC_WIDTH - 2 * MARK_WIDTH - 2;
    for (int i = 0; i < layout->rows; i++) {
        int row = layout->topRow + i;
        if (row < 0) {
            continue;
        }
        int y = rowY(layout, row);
        float start = (float)(row * view->secondsPerRow), end = (float)((row + 1) * view->secondsPerRow);
        float loud = std::max(analysisGetLoudness(start), analysisGetLoudness((start + end) / 2));
        int bar = (int)lround(std::min(1.0f, std::max(0.0f, loud)) * width);
        if (bar > 0) {
            fill(layout, x0 + 1, y + 3, x0 + 1 + bar, y + TRACK_EDITOR_ROW_HEIGHT - 3, LOUDNESS);
        }
        float onset = analysisGetTimeSinceOnset(end), beat = analysisGetTimeSinceBeat(end);
        int right = x0 + TRACK_EDITOR_MUSIC_WIDTH;
        if (onset >= 0 && onset < end - start) {
            fill(layout, right - 2 * MARK_WIDTH - 1, y + 1, right - MARK_WIDTH - 1, y + TRACK_EDITOR_ROW_HEIGHT - 1, ONSET);
        }
        if (beat >= 0 && beat < end - start) {
            fill(layout, right - MARK_WIDTH, y + 1, right, y + TRACK_EDITOR_ROW_HEIGHT - 1, BEAT);
        }
        if (std::binary_search(view->bookmarks->begin(), view->bookmarks->end(), row)) {
            fill(layout, 0, y + 1, MARK_WIDTH, y + TRACK_EDITOR_ROW_HEIGHT - 1, BOOKMARK);
        }
    }
}

// Draws the cursor track's interpolation between its keys as a strip at the right of its column:
// a line for linear, a curve for smooth, a step for hold, a ramp.
static void drawStrip(const TrackEditorView *view, const TrackEditorLayout *layout)
{
    const sync_track *t = syncEditorGetTrackAt(view->cursorTrack);
    if (!t || t->key_count < 2 || layout->columns == 0) {
        return;
    }
    float low = 0, high = 1;
    trackEditorViewCurveRange(view->cursorTrack, layout, &low, &high);
    int x1 = layout->gridLeft + (view->cursorTrack - layout->firstTrack + 1) * TRACK_EDITOR_COLUMN_WIDTH - 2;
    int x0 = x1 - STRIP_WIDTH;
    glColor4fv(STRIP);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= layout->rows * CURVE_STEPS_PER_ROW; i++) {
        double row = layout->topRow + (double)i / CURVE_STEPS_PER_ROW;
        if (row < t->keys[0].row || row > t->keys[t->key_count - 1].row) {
            continue;
        }
        float fraction = ((float)sync_get_val(t, row) - low) / (high - low);
        double y = layout->gridTop + (row - layout->topRow) * TRACK_EDITOR_ROW_HEIGHT;
        glVertex2d(x0 + fraction * STRIP_WIDTH, layout->height - y);
    }
    glEnd();
}

// Draws the curve of the cursor's track over the rows shown, its keys as squares.
static void drawCurve(const TrackEditorView *view, const TrackEditorLayout *layout)
{
    int left = layout->gridLeft, right = panelRight(layout);
    fill(layout, left, layout->curveTop, right, layout->curveBottom, CURVE_BACK);
    const sync_track *t = syncEditorGetTrackAt(view->cursorTrack);
    if (!t) {
        return;
    }
    float low = 0, high = 1;
    trackEditorViewCurveRange(view->cursorTrack, layout, &low, &high);
    int cx = trackEditorViewCurveX(layout, view->cursorRow);
    fill(layout, cx, layout->curveTop, cx + 1, layout->curveBottom, CURSOR);
    glColor4fv(CURVE);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= layout->rows * CURVE_STEPS_PER_ROW; i++) {
        double row = layout->topRow - 0.5 + (double)i / CURVE_STEPS_PER_ROW;
        int y = trackEditorViewCurveY(layout, (float)sync_get_val(t, row), low, high);
        glVertex2i(trackEditorViewCurveX(layout, row), layout->height - y);
    }
    glEnd();
    int at = sync_find_key(t, layout->topRow);
    for (at = at < 0 ? -at - 1 : at; at < t->key_count && t->keys[at].row < layout->topRow + layout->rows; at++) {
        int x = trackEditorViewCurveX(layout, t->keys[at].row);
        int y = trackEditorViewCurveY(layout, t->keys[at].value, low, high);
        fill(layout, x - KEY_DOT, y - KEY_DOT, x + KEY_DOT + 1, y + KEY_DOT + 1, KEY_TEXT);
    }
}

// Draws the title, the track names, the row numbers and the key values.
static void drawTexts(const TrackEditorView *view, const TrackEditorLayout *layout)
{
    char line[TEXT_SIZE];
    int right = panelRight(layout);
    snprintf(line, sizeof(line), "Tracks%s  row %d%s  %s%s  %s", view->readOnly ? " (read-only: outside editor)" : "",
             view->cursorRow, view->changedTracks ? "  unsaved" : "", view->entry[0] ? "> " : "", view->entry,
             view->status);
    label(layout, line, TEXT_INSET, 1, right - TEXT_INSET, view->readOnly ? READ_ONLY_TEXT : TEXT);
    for (int c = 0; c < layout->columns; c++) {
        const sync_track *t = syncEditorGetTrackAt(layout->firstTrack + c);
        int x = layout->gridLeft + c * TRACK_EDITOR_COLUMN_WIDTH;
        label(layout, t->name, x + TEXT_INSET, TRACK_EDITOR_TITLE_HEIGHT + 1, TRACK_EDITOR_COLUMN_WIDTH - TEXT_INSET,
              TEXT);
        int at = sync_find_key(t, layout->topRow);
        for (at = at < 0 ? -at - 1 : at; at < t->key_count && t->keys[at].row < layout->topRow + layout->rows; at++) {
            snprintf(line, sizeof(line), "%.3f", (double)t->keys[at].value);
            label(layout, line, x + TEXT_INSET, rowY(layout, t->keys[at].row), TRACK_EDITOR_COLUMN_WIDTH - 2 * TEXT_INSET,
                  KEY_TEXT);
        }
    }
    for (int i = 0; i < layout->rows; i++) {
        int row = layout->topRow + i;
        if (row >= 0) {
            snprintf(line, sizeof(line), "%5d", row);
            label(layout, line, 0, rowY(layout, row), TRACK_EDITOR_NUMBER_WIDTH, row % view->rowsPerBeat ? DIM_TEXT : TEXT);
        }
    }
}

void trackEditorViewDraw(const TrackEditorView *view, const TrackEditorLayout *layout)
{
    GlStateSnapshot saved;
    overlayStateBegin(&saved, layout->width, layout->height);
    fill(layout, 0, 0, panelRight(layout), layout->height, BACKGROUND);
    if (layout->columns == 0) {
        label(layout, "Tracks: the demo has asked for none (syncEditorGetTrack)", TEXT_INSET, 1, layout->width, TEXT);
        flushText();
        overlayStateEnd(&saved);
        return;
    }
    drawGridShapes(view, layout);
    drawMusic(view, layout);
    drawStrip(view, layout);
    drawCurve(view, layout);
    drawTexts(view, layout);
    flushText();
    overlayStateEnd(&saved);
}
