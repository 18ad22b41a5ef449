#include "system/player/frameTimes.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <GL/gl.h>

#include "system/debug/debug.h"
#include "system/graphics/glState.h"

constexpr int NAME_SIZE = 64;                 // bytes of the name of what took a phase
constexpr double STRIP_HEIGHT_FRACTION = 0.25;  // of the window, for three frames' budgets
constexpr double STRIP_BUDGETS = 3.0;           // budgets the strip's height shows
constexpr const char *PHASE_NAMES[FRAME_PHASE_COUNT] = {"scripts", "engine work", "driver and swap"};
// Colours of the phases in the strip: scripts amber, engine blue, driver grey.
constexpr float PHASE_COLOURS[FRAME_PHASE_COUNT][3] = {{1.0f, 0.7f, 0.1f}, {0.2f, 0.5f, 1.0f}, {0.6f, 0.6f, 0.6f}};

static struct {
    FrameTime frames[FRAME_TIME_HISTORY];
    int count, next;                   // frames recorded; the slot of the next one
    int open;                          // a frame is open
    double begin;                      // when the open frame began
    FrameTime current;                 // spans added to the open frame
    double largest[FRAME_PHASE_COUNT];  // the largest named span of each phase
    char largestName[FRAME_PHASE_COUNT][NAME_SIZE];
    double totals[FRAME_PHASE_COUNT];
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

// Opens a frame at a given time, forgetting the spans of any earlier one.
static void openFrame(double now)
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
        openFrame(frameTimesNow());
    }
}

void frameTimesAdd(FramePhase phase, const char *name, double seconds)
{
    if (!frameTimes.open || phase < 0 || phase >= FRAME_PHASE_COUNT || !(seconds > 0)) {
        return;
    }
    frameTimes.current.seconds[phase] += seconds;
    if (seconds > frameTimes.largest[phase]) {
        frameTimes.largest[phase] = seconds;
        snprintf(frameTimes.largestName[phase], NAME_SIZE, "%s", name ? name : "");
    }
}

// Logs one line for a frame whose scripts or engine work passed the budget, at most once a second.
static void logOverBudget(const FrameTime &frame, double now)
{
    if (frameTimes.logged && now - frameTimes.lastLog < OVER_BUDGET_LOG_SECONDS) {
        return;
    }
    for (int phase : {FRAME_PHASE_SCRIPTS, FRAME_PHASE_ENGINE}) {
        if (frame.seconds[phase] <= FRAME_BUDGET_SECONDS) {
            continue;
        }
        const char *name = frameTimes.largestName[phase];
        double unnamed = frame.seconds[phase] - frameTimes.largest[phase];
        if (phase == FRAME_PHASE_ENGINE && (!name[0] || unnamed > frameTimes.largest[phase])) {
            name = "the player";
        }
        debugLog(LOG_WARNING, "Frame over budget: %s took %.1f ms of %.1f ms, most in '%s' (%.1f ms)",
                 PHASE_NAMES[phase], 1000 * frame.seconds[phase], 1000 * FRAME_BUDGET_SECONDS, name,
                 1000 * (strcmp(name, "the player") == 0 ? unnamed : frameTimes.largest[phase]));
        frameTimes.logged = 1;
        frameTimes.lastLog = now;
        return;
    }
}

void frameTimesEnd(int drawn)
{
    if (!frameTimes.open) {
        return;
    }
    double now = frameTimesNow();
    frameTimes.open = 0;
    if (!drawn) {
        return;
    }
    FrameTime frame = frameTimes.current;
    double total = now - frameTimes.begin;
    double engine = total - frame.seconds[FRAME_PHASE_SCRIPTS] - frame.seconds[FRAME_PHASE_SWAP];
    frame.seconds[FRAME_PHASE_ENGINE] = engine > 0 ? engine : 0;
    frameTimes.frames[frameTimes.next] = frame;
    frameTimes.next = (frameTimes.next + 1) % FRAME_TIME_HISTORY;
    frameTimes.count += frameTimes.count < FRAME_TIME_HISTORY;
    for (int phase = 0; phase < FRAME_PHASE_COUNT; phase++) {
        frameTimes.totals[phase] += frame.seconds[phase];
    }
    frameTimes.totalFrames++;
    logOverBudget(frame, now);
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

void frameTimesTotals(double seconds[FRAME_PHASE_COUNT], int *frames)
{
    memcpy(seconds, frameTimes.totals, sizeof(frameTimes.totals));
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

// Sets a pixel projection of the window from the scene's base state, with no depth test, through
// the engine's state layer; the boundary gives back what was there before.
static void beginStripState(int width, int height, GlStateSnapshot *saved)
{
    glStateBegin(saved);
    glStateEnable(GL_DEPTH_TEST, 0);
    glStateMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glStateMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width, height);
}

void frameTimesDraw(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    GlStateSnapshot saved;
    beginStripState(width, height, &saved);
    double stripHeight = height * STRIP_HEIGHT_FRACTION;
    double pixelsPerSecond = stripHeight / (STRIP_BUDGETS * FRAME_BUDGET_SECONDS);
    double barWidth = (double)width / FRAME_TIME_HISTORY;
    glBegin(GL_QUADS);
    for (int age = 0; age < frameTimes.count; age++) {
        FrameTime frame = frameTimesAt(age);
        double x = width - (age + 1) * barWidth, y = 0;
        for (int phase = 0; phase < FRAME_PHASE_COUNT; phase++) {
            double top = y + frame.seconds[phase] * pixelsPerSecond;
            top = top < stripHeight ? top : stripHeight;
            glColor3fv(PHASE_COLOURS[phase]);
            glVertex2d(x, y);
            glVertex2d(x + barWidth, y);
            glVertex2d(x + barWidth, top);
            glVertex2d(x, top);
            y = top;
        }
    }
    glEnd();
    // The budget line.
    double budget = FRAME_BUDGET_SECONDS * pixelsPerSecond;
    glColor3f(1, 0.2f, 0.2f);
    glBegin(GL_LINES);
    glVertex2d(0, budget);
    glVertex2d(width, budget);
    glEnd();
    glStateEnd(&saved);
}
