#include "system/player/frameTimes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <GL/gl.h>

#include "system/debug/debug.h"
#include "system/graphics/font/font.h"
#include "system/graphics/glState.h"
#include "system/player/overlayState.h"
#include "system/timer/threadClock.h"

constexpr int NAME_SIZE = 64;                   // bytes of the name of what took a phase
constexpr int TEXT_SIZE = 160;                  // bytes of one line of the strip's text
constexpr double STRIP_HEIGHT_FRACTION = 0.25;  // of the window, for three frames' budgets
constexpr int STRIP_BUDGETS = 3;                // budgets the strip's height shows, one scale line each
constexpr int TEXT_LINE_HEIGHT = 15;            // window pixels of one line of text
constexpr int TEXT_LINES = 2;                   // the figures and the legend, above the strip
constexpr int TEXT_INSET = 4;                   // window pixels from the left edge to the text
constexpr int SWATCH_SIZE = 9;                  // window pixels of a colour square in the legend
constexpr float WAIT_SHADE = 0.4f;              // a phase's waiting in its colour darkened this much
constexpr const char *PHASE_NAMES[FRAME_PHASE_COUNT] = {"scripts", "engine work", "driver and swap"};
// Colours of the phases' work in the strip: scripts amber, engine blue, driver grey.
constexpr float PHASE_COLOURS[FRAME_PHASE_COUNT][3] = {{1.0f, 0.7f, 0.1f}, {0.2f, 0.5f, 1.0f}, {0.6f, 0.6f, 0.6f}};
constexpr float BUDGET_COLOUR[4] = {1.0f, 0.2f, 0.2f, 1.0f};  // the line at one budget
constexpr float SCALE_COLOUR[4] = {0.5f, 0.5f, 0.5f, 1.0f};   // the lines at two and three budgets
constexpr float PANEL_COLOUR[4] = {0.0f, 0.0f, 0.0f, 0.6f};   // behind the figures and the legend
constexpr float TEXT_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};

static struct {
    FrameTime frames[FRAME_TIME_HISTORY];
    int count, next;                   // frames recorded; the slot of the next one
    int open;                          // a frame is open
    FrameClock begin;                  // when the open frame began
    FrameTime current;                 // spans added to the open frame
    double largest[FRAME_PHASE_COUNT];  // the largest named work of each phase
    char largestName[FRAME_PHASE_COUNT][NAME_SIZE];
    FrameTime totals;
    int totalFrames;
    int logged;                        // an over-budget line was printed …
    double lastLog;                    // … at this time
    int shown;
} frameTimes;

void frameTimesReset()
{
    memset(&frameTimes, 0, sizeof(frameTimes));
}

double frameTimesNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

FrameClock frameTimesClock()
{
    return {frameTimesNow(), threadClockSeconds()};
}

// Opens a frame at a given time, forgetting the spans of any earlier one.
static void openFrame(FrameClock now)
{
    frameTimes.open = 1;
    frameTimes.begin = now;
    frameTimes.current = {};
    memset(frameTimes.largest, 0, sizeof(frameTimes.largest));
    memset(frameTimes.largestName, 0, sizeof(frameTimes.largestName));
}

void frameTimesBegin()
{
    if (!frameTimes.open) {
        openFrame(frameTimesClock());
    }
}

void frameTimesAdd(FramePhase phase, const char *name, double seconds, double workSeconds)
{
    if (!frameTimes.open || phase < 0 || phase >= FRAME_PHASE_COUNT || !(seconds > 0)) {
        return;
    }
    // NOTE: a coarse CPU clock may book a whole tick to a shorter span; work never exceeds the span.
    double work = workSeconds > 0 ? (workSeconds < seconds ? workSeconds : seconds) : 0;
    frameTimes.current.seconds[phase] += seconds;
    frameTimes.current.workSeconds[phase] += work;
    if (work > frameTimes.largest[phase] || !frameTimes.largestName[phase][0]) {
        frameTimes.largest[phase] = work;
        snprintf(frameTimes.largestName[phase], NAME_SIZE, "%s", name ? name : "");
    }
}

void frameTimesAddSince(FramePhase phase, const char *name, FrameClock begin)
{
    FrameClock now = frameTimesClock();
    frameTimesAdd(phase, name, now.wall - begin.wall, now.cpu - begin.cpu);
}

// The name of what worked most in a phase; engine work nobody named is the player's own.
static const char *busiestName(const FrameTime &frame, int phase, double *work)
{
    const char *name = frameTimes.largestName[phase];
    *work = frameTimes.largest[phase];
    double unnamed = frame.workSeconds[phase] - frameTimes.largest[phase];
    if (phase == FRAME_PHASE_ENGINE && (!name[0] || unnamed > frameTimes.largest[phase])) {
        *work = unnamed;
        return "the player";
    }
    return name;
}

// Logs one line for a frame whose scripts or engine work passed the budget, at most once a second.
// A phase is named only for its own work; a frame over the budget by waiting says so and names none.
static void logOverBudget(const FrameTime &frame, double now)
{
    if (frameTimes.logged && now - frameTimes.lastLog < OVER_BUDGET_LOG_SECONDS) {
        return;
    }
    const int phases[] = {FRAME_PHASE_SCRIPTS, FRAME_PHASE_ENGINE};
    double span = 0, work = 0;
    for (int phase : phases) {
        span += frame.seconds[phase];
        work += frame.workSeconds[phase];
        if (frame.workSeconds[phase] <= FRAME_BUDGET_SECONDS) {
            continue;
        }
        double busiest = 0;
        const char *name = busiestName(frame, phase, &busiest);
        debugLog(LOG_WARNING, "Frame over budget: the main thread worked %.1f ms of %.1f ms in %s, most in '%s' "
                 "(%.1f ms); %.1f ms more waiting", 1000 * frame.workSeconds[phase], 1000 * FRAME_BUDGET_SECONDS,
                 PHASE_NAMES[phase], name, 1000 * busiest, 1000 * (frame.seconds[phase] - frame.workSeconds[phase]));
        frameTimes.logged = 1;
        frameTimes.lastLog = now;
        return;
    }
    if (span > FRAME_BUDGET_SECONDS) {
        debugLog(LOG_WARNING, "Frame over budget: scripts and engine work took %.1f ms of %.1f ms, %.1f ms of it "
                 "waiting (the main thread worked %.1f ms in scripts, %.1f ms in engine work)", 1000 * span,
                 1000 * FRAME_BUDGET_SECONDS, 1000 * (span - work), 1000 * frame.workSeconds[FRAME_PHASE_SCRIPTS],
                 1000 * frame.workSeconds[FRAME_PHASE_ENGINE]);
        frameTimes.logged = 1;
        frameTimes.lastLog = now;
    }
}

void frameTimesEnd(int drawn)
{
    if (!frameTimes.open) {
        return;
    }
    FrameClock now = frameTimesClock();
    frameTimes.open = 0;
    if (!drawn) {
        return;
    }
    FrameTime frame = frameTimes.current;
    double total = now.wall - frameTimes.begin.wall;
    double totalWork = now.cpu - frameTimes.begin.cpu;
    double engine = total - frame.seconds[FRAME_PHASE_SCRIPTS] - frame.seconds[FRAME_PHASE_SWAP];
    double engineWork = totalWork - frame.workSeconds[FRAME_PHASE_SCRIPTS] - frame.workSeconds[FRAME_PHASE_SWAP];
    frame.seconds[FRAME_PHASE_ENGINE] = engine > 0 ? engine : 0;
    engineWork = engineWork < frame.seconds[FRAME_PHASE_ENGINE] ? engineWork : frame.seconds[FRAME_PHASE_ENGINE];
    frame.workSeconds[FRAME_PHASE_ENGINE] = engineWork > 0 ? engineWork : 0;
    frameTimes.frames[frameTimes.next] = frame;
    frameTimes.next = (frameTimes.next + 1) % FRAME_TIME_HISTORY;
    frameTimes.count += frameTimes.count < FRAME_TIME_HISTORY;
    for (int phase = 0; phase < FRAME_PHASE_COUNT; phase++) {
        frameTimes.totals.seconds[phase] += frame.seconds[phase];
        frameTimes.totals.workSeconds[phase] += frame.workSeconds[phase];
    }
    frameTimes.totalFrames++;
    logOverBudget(frame, now.wall);
}

int frameTimesCount()
{
    return frameTimes.count;
}

FrameTime frameTimesAt(int age)
{
    if (age < 0 || age >= frameTimes.count) {
        return {};
    }
    return frameTimes.frames[(frameTimes.next - 1 - age + 2 * FRAME_TIME_HISTORY) % FRAME_TIME_HISTORY];
}

void frameTimesTotals(FrameTime *sums, int *frames)
{
    *sums = frameTimes.totals;
    *frames = frameTimes.totalFrames;
}

void frameTimesToggleView()
{
    frameTimes.shown = !frameTimes.shown;
}

int frameTimesViewShown()
{
    return frameTimes.shown;
}

// A frame's whole span and whole work.
static void frameSums(const FrameTime &frame, double *seconds, double *work)
{
    *seconds = *work = 0;
    for (int phase = 0; phase < FRAME_PHASE_COUNT; phase++) {
        *seconds += frame.seconds[phase];
        *work += frame.workSeconds[phase];
    }
}

void frameTimesDescribe(char *text, int size)
{
    double sum = 0, sumWork = 0, worst = 0, worstWork = 0;
    for (int age = 0; age < frameTimes.count; age++) {
        double seconds, work;
        frameSums(frameTimesAt(age), &seconds, &work);
        sum += seconds;
        sumWork += work;
        if (seconds > worst) {
            worst = seconds;
            worstWork = work;
        }
    }
    int frames = frameTimes.count > 0 ? frameTimes.count : 1;
    int length = snprintf(text, size, "%d frames: average %.1f ms (work %.1f ms), worst %.1f ms (work %.1f ms)",
                          frameTimes.count, 1000 * sum / frames, 1000 * sumWork / frames, 1000 * worst,
                          1000 * worstWork);
    double tick = threadClockResolution();
    if (tick > THREAD_CLOCK_COARSE_SECONDS && length > 0 && length < size) {
        snprintf(text + length, size - length, "; CPU clock ticks %.1f ms", 1000 * tick);
    }
}

int frameTimesDrawHeight(int height)
{
    return (int)(height * STRIP_HEIGHT_FRACTION) + TEXT_LINES * TEXT_LINE_HEIGHT;
}

// Fills a rectangle of window pixels in one colour.
static void fillRect(double x0, double y0, double x1, double y1, const float colour[3], float shade)
{
    glColor3f(colour[0] * shade, colour[1] * shade, colour[2] * shade);
    glBegin(GL_QUADS);
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
    glEnd();
}

// Draws a line of text with its lower-left corner at x, y; returns its width in pixels.
static double drawLabel(const char *text, double x, double y, const float colour[4])
{
    setTextDefaults();
    setTextSize(1, 1);
    setDrawTextString(text);
    double width = getTextStringWidth();
    setTextPosition(x, y, 0);
    glColor4fv(colour);
    drawText2d();
    glStateEnable(GL_TEXTURE_2D, 0);  // text leaves its atlas on; the strip's fills and lines are plain
    setTextDefaults();
    return width;
}

// Draws each recorded frame as a bar from bottom, newest at the right: per phase its work in the
// phase's colour, then its waiting darker, cut at the strip's top.
static void drawBars(int width, double bottom, double stripHeight)
{
    double pixelsPerSecond = stripHeight / (STRIP_BUDGETS * FRAME_BUDGET_SECONDS);
    double barWidth = (double)width / FRAME_TIME_HISTORY, top = bottom + stripHeight;
    for (int age = 0; age < frameTimes.count; age++) {
        FrameTime frame = frameTimesAt(age);
        double x = width - (age + 1) * barWidth, y = bottom;
        for (int phase = 0; phase < FRAME_PHASE_COUNT; phase++) {
            double parts[2] = {frame.workSeconds[phase], frame.seconds[phase] - frame.workSeconds[phase]};
            for (int part = 0; part < 2; part++) {
                double next = y + parts[part] * pixelsPerSecond;
                next = next < top ? next : top;
                if (next > y) {
                    fillRect(x, y, x + barWidth, next, PHASE_COLOURS[phase], part == 0 ? 1.0f : WAIT_SHADE);
                }
                y = next;
            }
        }
    }
}

// Draws the millisecond scale: a line at each budget (the first red), labelled at the left.
static void drawScale(int width, double bottom, double stripHeight)
{
    for (int budgets = 1; budgets <= STRIP_BUDGETS; budgets++) {
        // NOTE: a line through the middle of a pixel row, which it then lights whole.
        double y = floor(bottom + stripHeight * budgets / STRIP_BUDGETS) + 0.5;
        const float *colour = budgets == 1 ? BUDGET_COLOUR : SCALE_COLOUR;
        glColor4fv(colour);
        glBegin(GL_LINES);
        glVertex2d(0, y);
        glVertex2d(width, y);
        glEnd();
        char label[TEXT_SIZE];
        snprintf(label, sizeof(label), "%.1f ms", 1000 * FRAME_BUDGET_SECONDS * budgets);
        drawLabel(label, TEXT_INSET, y - TEXT_LINE_HEIGHT + 2, colour);
    }
}

// Draws the legend on one line from x, y: a square of each phase's work colour with its name,
// then what the darker shade means.
static void drawLegend(double x, double y)
{
    for (int phase = 0; phase < FRAME_PHASE_COUNT; phase++) {
        fillRect(x, y + 2, x + SWATCH_SIZE, y + 2 + SWATCH_SIZE, PHASE_COLOURS[phase], 1.0f);
        x += SWATCH_SIZE + 3;
        x += drawLabel(PHASE_NAMES[phase], x, y, TEXT_COLOUR) + 2 * TEXT_INSET;
    }
    drawLabel("(bright: main thread working, dark: waiting)", x, y, TEXT_COLOUR);
}

void frameTimesDraw(int width, int height, int bottom)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    GlStateSnapshot saved;
    overlayStateBegin(&saved, width, height);
    double stripHeight = height * STRIP_HEIGHT_FRACTION;
    double textBottom = bottom + stripHeight;
    glColor4fv(PANEL_COLOUR);
    glBegin(GL_QUADS);
    glVertex2d(0, textBottom);
    glVertex2d(width, textBottom);
    glVertex2d(width, textBottom + TEXT_LINES * TEXT_LINE_HEIGHT);
    glVertex2d(0, textBottom + TEXT_LINES * TEXT_LINE_HEIGHT);
    glEnd();
    drawBars(width, bottom, stripHeight);
    drawScale(width, bottom, stripHeight);
    char figures[TEXT_SIZE];
    frameTimesDescribe(figures, sizeof(figures));
    drawLabel(figures, TEXT_INSET, textBottom + TEXT_LINE_HEIGHT + 2, TEXT_COLOUR);
    drawLegend(TEXT_INSET, textBottom + 2);
    overlayStateEnd(&saved);
}
