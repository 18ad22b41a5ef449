#include "system/player/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "scene_globals.h"
#include "system/audio/analysis.h"
#include "system/debug/debug.h"
#include "system/graphics/font/font.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/texture.h"
#include "system/player/overlayState.h"
#include "system/player/player.h"
#include "system/player/trackEditor.h"
#include "system/rocket/synceditor.h"
#include "system/timer/loop.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

constexpr int PADDING = 2;                 // window pixels between the panel's rows
constexpr int TEXT_INSET = 2;              // window pixels from a bar's or row's edge to its text
constexpr int LABEL_MIN_PIXELS = 48;       // tick labels at least this far apart
constexpr int TEXT_BUFFER_SIZE = 160;      // bytes of one line of text, terminator included
constexpr int TIME_TEXT_SIZE = 16;         // bytes of a time string, terminator included
constexpr float LABEL_STEPS[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600};  // seconds between tick labels
constexpr float PANEL_ALPHA = 0.6f;

// Colours of the panel's parts, r, g, b, a.
constexpr float BACKGROUND[4] = {0, 0, 0, PANEL_ALPHA};
constexpr float AXIS[4] = {0.75f, 0.75f, 0.75f, 1};
constexpr float STRIP[4] = {0.3f, 0.8f, 0.45f, 1};
constexpr float PLAYHEAD[4] = {1, 0.2f, 0.15f, 1};
constexpr float LOOP_FILL[4] = {1, 0.85f, 0.2f, 0.25f};
constexpr float LOOP_EDGE[4] = {1, 0.85f, 0.2f, 1};
constexpr float TEXT[4] = {1, 1, 1, 1};
constexpr float BOOKMARK[4] = {0.95f, 0.3f, 0.9f, 1};
constexpr float BAR_COLOURS[][4] = {
    {0.25f, 0.45f, 0.85f, 1}, {0.85f, 0.45f, 0.25f, 1}, {0.3f, 0.65f, 0.35f, 1}, {0.65f, 0.35f, 0.75f, 1}};
constexpr int BAR_COLOUR_COUNT = sizeof(BAR_COLOURS) / sizeof(BAR_COLOURS[0]);
static_assert(BAR_COLOUR_COUNT == 4, "four bar colours, by the scene's place in the timeline");

// One scene's bar: the scene, its lane and its place among the bars.
struct TimelineBar {
    const PlayerScene *scene;
    int lane;
};

// Where everything goes this frame, in window pixels from the bottom left.
struct TimelineLayout {
    int width, height;
    int axisLeft, axisRight;
    float length;
    int axisY, stripY, lanesY, laneCount, tracksY, trackLines, statusY, top;
    std::vector<TimelineBar> bars;
};

static struct {
    int shown = 0;
} timeline;

// Returns 1 for a scene the timeline shows: not the built-in one, active for some time.
static int sceneIsShown(const PlayerScene *scene)
{
    return strcmp(scene->name, GLOBALS_SCENE_NAME) != 0 && scene->endTime > scene->startTime;
}

// Places a scene in the lowest lane free at its start.
static void placeBar(TimelineLayout *layout, std::vector<float> *laneEnds, const PlayerScene *scene)
{
    if (!sceneIsShown(scene)) {
        return;
    }
    size_t lane = 0;
    while (lane < laneEnds->size() && (*laneEnds)[lane] > scene->startTime) {
        lane++;
    }
    if (lane == laneEnds->size() && lane < (size_t)TIMELINE_MAX_LANES) {
        laneEnds->push_back(scene->endTime);
    } else {
        lane = std::min(lane, laneEnds->size() - 1);
        (*laneEnds)[lane] = std::max((*laneEnds)[lane], scene->endTime);
    }
    layout->bars.push_back({scene, (int)lane});
}

// Returns the axis length: the demo's end, else the last scene end or the music's end, else a minute.
static float axisLength(const TimelineLayout *layout)
{
    float end = timerGetEndTime();
    if (end > 0) {
        return end;
    }
    for (const TimelineBar &bar : layout->bars) {
        end = std::max(end, bar.scene->endTime);
    }
    const MusicAnalysis *music = analysisGet();
    if (music) {
        end = std::max(end, (float)(music->frameCount * music->hopSeconds));
    }
    return end > 0 ? end : TIMELINE_DEFAULT_SECONDS;
}

// Computes this frame's layout from the window, the scenes and the tracks.
static TimelineLayout computeLayout()
{
    TimelineLayout layout = {};
    layout.width = windowGetWidth();
    layout.height = windowGetHeight();
    layout.axisLeft = TIMELINE_MARGIN;
    layout.axisRight = std::max(layout.axisLeft + 1, layout.width - TIMELINE_MARGIN);
    std::vector<float> laneEnds;
    for (const PlayerScene *scene = getPlayerScenes(); scene; scene = scene->next) {
        placeBar(&layout, &laneEnds, scene);
        for (const PlayerScene *child = scene->firstChild; child; child = child->next) {
            placeBar(&layout, &laneEnds, child);
        }
    }
    layout.length = axisLength(&layout);
    layout.laneCount = (int)laneEnds.size();
    layout.trackLines = std::min(syncEditorGetTrackCount(), TIMELINE_MAX_TRACK_LINES);
    layout.axisY = PADDING;
    layout.stripY = layout.axisY + TIMELINE_AXIS_HEIGHT + PADDING;
    layout.lanesY = layout.stripY + TIMELINE_STRIP_HEIGHT + PADDING;
    layout.tracksY = layout.lanesY + layout.laneCount * TIMELINE_LANE_HEIGHT + PADDING;
    layout.statusY = layout.tracksY + layout.trackLines * TIMELINE_TEXT_HEIGHT;
    layout.top = layout.statusY + TIMELINE_TEXT_HEIGHT + PADDING;
    return layout;
}

// Returns the window x of a time on a layout's axis.
static int xOf(const TimelineLayout *layout, float seconds)
{
    return layout->axisLeft + (int)lround(seconds / layout->length * (layout->axisRight - layout->axisLeft));
}

// Returns the time at a window x on a layout's axis, clamped to it.
static float timeAt(const TimelineLayout *layout, int x)
{
    float fraction = (float)(x - layout->axisLeft) / (float)(layout->axisRight - layout->axisLeft);
    return std::min(1.0f, std::max(0.0f, fraction)) * layout->length;
}

// Returns a bar's rectangle.
static TimelineRect barRect(const TimelineLayout *layout, const TimelineBar &bar)
{
    int y0 = layout->lanesY + bar.lane * TIMELINE_LANE_HEIGHT;
    int x0 = std::max(layout->axisLeft, xOf(layout, bar.scene->startTime));
    int x1 = std::min(layout->axisRight, xOf(layout, bar.scene->endTime));
    return {x0, y0, std::max(x0 + 1, x1 - 1), y0 + TIMELINE_LANE_HEIGHT - 1};
}

// Fills a rectangle in a colour.
static void fillRect(int x0, int y0, int x1, int y1, const float colour[4])
{
    glColor4fv(colour);
    glBegin(GL_QUADS);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
}

// Draws a line of text with its lower-left corner at x, y, cut to fit maxWidth pixels.
static void drawLabel(const char *text, int x, int y, int maxWidth)
{
    char line[TEXT_BUFFER_SIZE];
    snprintf(line, sizeof(line), "%s", text);
    setTextDefaults();
    setTextSize(1, 1);
    for (size_t length = strlen(line); length > 0; line[--length] = '\0') {
        setDrawTextString(line);
        if (getTextStringWidth() <= maxWidth) {
            break;
        }
    }
    if (line[0] != '\0') {
        setTextPosition(x, y, 0);
        glColor4fv(TEXT);
        drawText2d();
        glStateEnable(GL_TEXTURE_2D, 0);  // text leaves its atlas on; the panel's fills are plain
    }
    setTextDefaults();
}

// Draws the loudness strip: for each pixel column the loudest frame it covers, against the file's loudest.
static void drawLoudness(const TimelineLayout *layout)
{
    const MusicAnalysis *music = analysisGet();
    if (!music || music->frameCount == 0) {
        return;
    }
    float loudest = *std::max_element(music->loudness.begin(), music->loudness.end());
    if (!(loudest > 0)) {
        return;
    }
    glColor4fv(STRIP);
    glBegin(GL_QUADS);
    for (int x = layout->axisLeft; x < layout->axisRight; x++) {
        int first = (int)(timeAt(layout, x) / music->hopSeconds);
        int last = std::max(first + 1, (int)(timeAt(layout, x + 1) / music->hopSeconds));
        float value = 0;
        for (int frame = first; frame < last && frame < music->frameCount; frame++) {
            value = std::max(value, music->loudness[(size_t)frame]);
        }
        int top = layout->stripY + (int)lround(value / loudest * TIMELINE_STRIP_HEIGHT);
        if (top > layout->stripY) {
            glVertex2i(x, layout->stripY);
            glVertex2i(x + 1, layout->stripY);
            glVertex2i(x + 1, top);
            glVertex2i(x, top);
        }
    }
    glEnd();
}

// Returns the seconds between tick labels: the first step that keeps labels apart.
static float labelStep(const TimelineLayout *layout)
{
    float pixelsPerSecond = (layout->axisRight - layout->axisLeft) / layout->length;
    for (float step : LABEL_STEPS) {
        if (step * pixelsPerSecond >= LABEL_MIN_PIXELS) {
            return step;
        }
    }
    return layout->length;
}

// Draws the axis: a line, a short tick every second when they fit, a long one at each label.
static void drawAxis(const TimelineLayout *layout)
{
    int top = layout->axisY + TIMELINE_AXIS_HEIGHT;
    fillRect(layout->axisLeft, top - 1, layout->axisRight, top, AXIS);
    float step = labelStep(layout);
    int everySecond = (layout->axisRight - layout->axisLeft) / layout->length >= 4;
    for (int second = 0; second <= (int)layout->length; second++) {
        int label = fmodf((float)second, step) == 0;
        if (label || everySecond) {
            int x = xOf(layout, (float)second);
            fillRect(x, label ? layout->axisY : top - 4, x + 1, top, AXIS);
        }
    }
}

// Draws the loop range when both its ends are set: a light band with solid edges.
static void drawLoop(const TimelineLayout *layout)
{
    float start = 0, end = 0;
    if (!loopGetRange(&start, &end)) {
        return;
    }
    int x0 = xOf(layout, start), x1 = xOf(layout, end);
    int y1 = layout->lanesY + layout->laneCount * TIMELINE_LANE_HEIGHT;
    fillRect(x0, layout->axisY, x1, y1, LOOP_FILL);
    fillRect(x0, layout->axisY, x0 + 1, y1, LOOP_EDGE);
    fillRect(x1 - 1, layout->axisY, x1, y1, LOOP_EDGE);
}

// Draws the track editor's bookmarks as ticks through the loudness strip.
static void drawBookmarks(const TimelineLayout *layout)
{
    int count = 0;
    const int *rows = trackEditorBookmarks(&count);
    double secondsPerRow = 60.0 / timerGetBeatsPerMinute() / syncEditorGetRowsPerBeat();
    for (int i = 0; i < count; i++) {
        int x = xOf(layout, (float)(rows[i] * secondsPerRow));
        fillRect(x, layout->stripY, x + 2, layout->stripY + TIMELINE_STRIP_HEIGHT, BOOKMARK);
    }
}

// Draws every shape of the panel; the texts come after, on top.
static void drawShapes(const TimelineLayout *layout)
{
    fillRect(0, 0, layout->width, layout->top, BACKGROUND);
    drawLoop(layout);
    drawLoudness(layout);
    drawBookmarks(layout);
    drawAxis(layout);
    for (size_t i = 0; i < layout->bars.size(); i++) {
        TimelineRect rect = barRect(layout, layout->bars[i]);
        fillRect(rect.x0, rect.y0, rect.x1, rect.y1, BAR_COLOURS[i % BAR_COLOUR_COUNT]);
    }
    int x = xOf(layout, timerGetTime());
    fillRect(x - 1, layout->axisY, x + 1, layout->lanesY + layout->laneCount * TIMELINE_LANE_HEIGHT, PLAYHEAD);
}

// Draws the texts: scene names in their bars, tick labels, the status line and the sync tracks.
static void drawTexts(const TimelineLayout *layout)
{
    char text[TEXT_BUFFER_SIZE], time[TIME_TEXT_SIZE], length[TIME_TEXT_SIZE];
    for (const TimelineBar &bar : layout->bars) {
        TimelineRect rect = barRect(layout, bar);
        drawLabel(bar.scene->name, rect.x0 + TEXT_INSET, rect.y0 + TEXT_INSET, rect.x1 - rect.x0 - 2 * TEXT_INSET);
    }
    float step = labelStep(layout);
    for (float second = 0; second <= layout->length; second += step) {
        convertSecondsToTime(time, second);
        *strrchr(time, '.') = '\0';
        drawLabel(time, xOf(layout, second) + TEXT_INSET, layout->axisY, LABEL_MIN_PIXELS - 2 * TEXT_INSET);
    }
    convertSecondsToTime(time, timerGetTime());
    convertSecondsToTime(length, layout->length);
    snprintf(text, sizeof(text), "%s / %s%s", time, length, timerIsPaused() ? "  paused" : "");
    drawLabel(text, layout->axisLeft, layout->statusY, layout->axisRight - layout->axisLeft);
    int tracks = syncEditorGetTrackCount();
    for (int line = 0; line < layout->trackLines; line++) {
        const sync_track *track = syncEditorGetTrackAt(line);
        if (line == layout->trackLines - 1 && tracks > layout->trackLines) {
            snprintf(text, sizeof(text), "... and %d more sync tracks", tracks - line);
        } else {
            snprintf(text, sizeof(text), "%s = %.3f", track->name, syncEditorGetTrackCurrentValue(track));
        }
        int y = layout->statusY - (line + 1) * TIMELINE_TEXT_HEIGHT;
        drawLabel(text, layout->axisLeft, y, layout->axisRight - layout->axisLeft);
    }
}

void timelineDraw()
{
    if (!timeline.shown) {
        return;
    }
    TimelineLayout layout = computeLayout();
    GlStateSnapshot saved;
    overlayStateBegin(&saved, layout.width, layout.height);
    drawShapes(&layout);
    drawTexts(&layout);
    overlayStateEnd(&saved);
}

void timelineReset()
{
    timeline = {};
}

void timelineToggle()
{
    timeline.shown = !timeline.shown;
    debugLog(LOG_PLAIN, timeline.shown ? "Timeline shown" : "Timeline hidden");
    playerForceRedraw();
}

int timelineIsShown()
{
    return timeline.shown;
}

int timelineClick(int x, int y)
{
    TimelineLayout layout = computeLayout();
    if (!timeline.shown || y < 0 || y >= layout.top || x < layout.axisLeft || x > layout.axisRight) {
        return 0;
    }
    float seconds = timeAt(&layout, x);
    char time[TIME_TEXT_SIZE];
    convertSecondsToTime(time, seconds);
    debugLog(LOG_PLAIN, "Timeline seek to %s", time);
    timerSetTime(seconds);
    playerForceRedraw();
    return 1;
}

float timelineLength()
{
    TimelineLayout layout = computeLayout();
    return layout.length;
}

int timelineXOf(float seconds)
{
    TimelineLayout layout = computeLayout();
    return xOf(&layout, seconds);
}

float timelineTimeAt(int x)
{
    TimelineLayout layout = computeLayout();
    return timeAt(&layout, x);
}

void timelinePanel(TimelineRect *rect)
{
    TimelineLayout layout = computeLayout();
    *rect = {0, 0, layout.width, layout.top};
}

int timelineSceneBar(const char *name, TimelineRect *rect)
{
    TimelineLayout layout = computeLayout();
    for (const TimelineBar &bar : layout.bars) {
        if (strcmp(bar.scene->name, name) == 0) {
            *rect = barRect(&layout, bar);
            return 1;
        }
    }
    return 0;
}
