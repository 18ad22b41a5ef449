#include "system/graphics/particle/particle.h"

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/glState.h"
#include "system/graphics/screen.h"
#include "system/graphics/texture.h"
#include "system/math/general/random.h"
#include "system/timer/timer.h"

// The particle kinds: general blocks of the registry, named by their handles only.
const Kind PARTICLE_CONTAINER_KIND = {
    KIND_PARTICLE_CONTAINER, "particle container", nullptr, nullptr, offsetof(ParticleContainer, handle), 0,
};
const Kind PARTICLE_KIND = {KIND_PARTICLE, "particle", nullptr, nullptr, offsetof(Particle, handle), 0};

// Script callbacks run so far; a pass sets its state again after a particle whose callback ran.
static unsigned callbackRuns = 0;

// Who makes containers now: their generators are seeded from it.
static struct {
    uint64_t ownerHash = 0;
    uint32_t ownerCount = 0;
} seeding;

// Scrambles 64 bits (one step of a splitmix generator's output function).
static uint64_t mixBits(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// FNV-1a hash of a text.
static uint64_t hashText(const char *text)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
        hash = (hash ^ *c) * 0x100000001B3ull;
    }
    return hash;
}

void particleSeedOwner(const char *owner)
{
    seeding.ownerHash = hashText(owner ? owner : "");
    seeding.ownerCount = 0;
}

// One random draw from the container's own generator: 0 to 0.9999 in steps of 0.0001.
static float randomFraction(ParticleContainer *c)
{
    c->randomState += 0x9E3779B97F4A7C15ull;
    uint64_t value = mixBits(c->randomState);
    return (float)((double)(value % PARTICLE_RANDOM_STEPS) / (double)PARTICLE_RANDOM_STEPS);
}

// Returns base + (min + r * (max - min)) per component, one draw each for x, y and z in that order.
static ParticleVector randomOffset(ParticleContainer *c, ParticleVector base, ParticleVector min,
                                   ParticleVector max)
{
    float rx = randomFraction(c);
    float ry = randomFraction(c);
    float rz = randomFraction(c);
    return {base.x + (min.x + rx * (max.x - min.x)), base.y + (min.y + ry * (max.y - min.y)),
            base.z + (min.z + rz * (max.z - min.z))};
}

ParticleContainer *initParticleContainer(ParticleContainer *particleContainer)
{
    if (!particleContainer) {
        particleContainer =
            (ParticleContainer *)memoryAllocateGeneral(nullptr, sizeof(ParticleContainer), deinitParticleContainer);
        engineAssert(particleContainer);
        memset(particleContainer, 0, sizeof(ParticleContainer));
        particleContainer->handle = handleCreate(KIND_PARTICLE_CONTAINER, particleContainer);
        particleContainer->randomSeed = mixBits(seeding.ownerHash ^ mixBits(++seeding.ownerCount));
    }
    ParticleContainer *c = particleContainer;
    c->particleList = nullptr;
    c->particleCount = 0;
    c->particleDefaultTextureList = nullptr;
    c->particleDefaultTextureCount = 0;
    c->durationMin = 1;
    c->durationMax = 5;
    c->fadeInTime = 0.15f;
    c->fadeOutTime = 0.15f;
    c->initDelay = 0;
    c->lastEmitTime = -1;
    c->initCountMax = -1;
    c->positionRangeMin = {-1, -1, -1};
    c->positionRangeMax = {1, 1, 1};
    c->position = {0, 0, 0};
    c->scaleRangeMin = {1, 1, 1};
    c->scaleRangeMax = {1, 1, 1};
    c->angleRangeMin = {0, 0, 0};
    c->angleRangeMax = {0, 0, 0};
    c->pivot = {0, 0, 0};
    c->color = {1, 1, 1, 1};
    c->timeStart = 0;
    c->timeLength = -1;
    c->perspective3d = 1;
    c->initParticleFunction = nullptr;
    c->initParticleFunctionName = nullptr;
    c->updateParticleFunction = nullptr;
    c->updateParticleFunctionName = nullptr;
    c->updateParticleContainerFunction = nullptr;
    c->updateParticleContainerFunctionName = nullptr;
    c->busy = 0;
    c->randomState = c->randomSeed;
    c->simulated = 0;
    c->step = 0;
    c->lastEmitStep = -1;
    c->initRecords = nullptr;
    c->initRecordCount = 0;
    c->replayLimitReported = 0;
    c->snapshots = nullptr;
    c->snapshotCount = 0;
    c->snapshotSteps = PARTICLE_SNAPSHOT_STEPS;
    c->exact = 0;
    return c;
}

// Frees the snapshots taken after step (every one for -1).
static void dropSnapshots(ParticleContainer *c, int64_t step)
{
    while (c->snapshotCount > 0 && c->snapshots[c->snapshotCount - 1].step > step) {
        free(c->snapshots[--c->snapshotCount].particles);
    }
    if (c->snapshotCount == 0) {
        c->snapshotSteps = PARTICLE_SNAPSHOT_STEPS;
    }
}

// The bytes the snapshots hold.
static uint64_t snapshotBytes(const ParticleContainer *c)
{
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < c->snapshotCount; i++) {
        bytes += (uint64_t)c->snapshots[i].count * sizeof(Particle);
    }
    return bytes;
}

// Keeps every other snapshot and doubles the spacing of the next ones.
static void thinSnapshots(ParticleContainer *c, int64_t first)
{
    c->snapshotSteps *= 2;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < c->snapshotCount; i++) {
        if ((c->snapshots[i].step - first) % c->snapshotSteps == 0) {
            c->snapshots[kept++] = c->snapshots[i];
        } else {
            free(c->snapshots[i].particles);
        }
    }
    c->snapshotCount = kept;
    if (kept == 0) {
        c->snapshotSteps = PARTICLE_SNAPSHOT_STEPS;  // a lone large snapshot went: start the spacing again
    }
}

// Keeps the simulation after step when it is on the snapshot spacing from the first step and
// simulated from there; records is how many initialisations it holds.
static void takeSnapshot(ParticleContainer *c, int64_t step, uint32_t records)
{
    if (!c->exact || c->initRecordCount == 0 || c->particleCount == 0) {
        return;
    }
    int64_t first = c->initRecords[0].step;
    uint64_t size = (uint64_t)c->particleCount * sizeof(Particle);
    if (step <= first || (step - first) % c->snapshotSteps != 0 || size > PARTICLE_SNAPSHOT_BYTES_MAX ||
        (c->snapshotCount > 0 && c->snapshots[c->snapshotCount - 1].step >= step)) {
        return;
    }
    while (c->snapshotCount > 0 && (c->snapshotCount >= PARTICLE_SNAPSHOTS_MAX ||
                                    snapshotBytes(c) + size > PARTICLE_SNAPSHOT_BYTES_MAX)) {
        thinSnapshots(c, first);
    }
    if ((step - first) % c->snapshotSteps != 0) {
        return;
    }
    if (!c->snapshots) {
        c->snapshots = (ParticleSnapshot *)calloc(PARTICLE_SNAPSHOTS_MAX, sizeof(ParticleSnapshot));
        engineAssert(c->snapshots);
    }
    ParticleSnapshot *snapshot = &c->snapshots[c->snapshotCount++];
    snapshot->particles = (Particle *)malloc(size);
    engineAssert(snapshot->particles);
    memcpy(snapshot->particles, c->particleList, size);
    snapshot->step = step;
    snapshot->records = records;
    snapshot->count = c->particleCount;
    snapshot->randomState = c->randomState;
    snapshot->lastEmitStep = c->lastEmitStep;
    snapshot->lastEmitTime = c->lastEmitTime;
}

// Puts the simulation back as a snapshot holds it; the particles' handles stay.
static void restoreSnapshot(ParticleContainer *c, const ParticleSnapshot *snapshot)
{
    for (uint32_t i = 0; i < c->particleCount; i++) {
        Handle handle = c->particleList[i].handle;
        if (i < snapshot->count) {
            c->particleList[i] = snapshot->particles[i];
        } else {
            memset(&c->particleList[i], 0, sizeof(Particle));
            c->particleList[i].active = -1;
        }
        c->particleList[i].handle = handle;
    }
    c->randomState = snapshot->randomState;
    c->lastEmitStep = snapshot->lastEmitStep;
    c->lastEmitTime = snapshot->lastEmitTime;
    c->simulated = 1;
    c->exact = 1;
}

// The latest snapshot at or before step, or null.
static const ParticleSnapshot *snapshotBefore(const ParticleContainer *c, int64_t step)
{
    for (uint32_t i = c->snapshotCount; i-- > 0;) {
        if (c->snapshots[i].step <= step) {
            return &c->snapshots[i];
        }
    }
    return nullptr;
}

// Ends the handles of every particle (they are made again at their next callback).
static void releaseParticleHandles(ParticleContainer *particleContainer)
{
    for (uint32_t i = 0; i < particleContainer->particleCount; i++) {
        if (particleContainer->particleList[i].handle) {
            handleRelease(particleContainer->particleList[i].handle);
            particleContainer->particleList[i].handle = 0;
        }
    }
}

void deinitParticleContainer(void *pointer)
{
    ParticleContainer *particleContainer = (ParticleContainer *)pointer;
    engineAssert(particleContainer);
    releaseParticleHandles(particleContainer);
    handleRelease(particleContainer->handle);
    particleContainer->handle = 0;
    free(particleContainer->particleList);
    free(particleContainer->particleDefaultTextureList);
    free(particleContainer->initParticleFunctionName);
    free(particleContainer->updateParticleFunctionName);
    free(particleContainer->updateParticleContainerFunctionName);
    free(particleContainer->initRecords);
    dropSnapshots(particleContainer, -1);
    free(particleContainer->snapshots);
    particleContainer->snapshots = nullptr;
    particleContainer->initRecords = nullptr;
    particleContainer->initRecordCount = 0;
    particleContainer->particleList = nullptr;
    particleContainer->particleDefaultTextureList = nullptr;
    particleContainer->initParticleFunctionName = nullptr;
    particleContainer->updateParticleFunctionName = nullptr;
    particleContainer->updateParticleContainerFunctionName = nullptr;
    particleContainer->particleCount = 0;
    particleContainer->particleDefaultTextureCount = 0;
}

// Grows the list to count particles; the new ones are off with every field zero.
static void growParticleList(ParticleContainer *particleContainer, uint32_t count)
{
    releaseParticleHandles(particleContainer);  // the records move
    Particle *list = (Particle *)realloc(particleContainer->particleList, sizeof(Particle) * count);
    engineAssert(list);
    memset(list + particleContainer->particleCount, 0, sizeof(Particle) * (count - particleContainer->particleCount));
    for (uint32_t i = particleContainer->particleCount; i < count; i++) {
        list[i].active = -1;
    }
    particleContainer->particleList = list;
    particleContainer->particleCount = count;
}

// The simulation step a demo time falls in.
static int64_t stepOf(float seconds)
{
    return (int64_t)floor((double)seconds * PARTICLE_STEPS_PER_SECOND + 1e-6);
}

// The demo time a simulation step starts at.
static float stepTime(int64_t step)
{
    return (float)((double)step / PARTICLE_STEPS_PER_SECOND);
}

// Restarts a particle from the container's templates at demo time now.
static void restartParticle(ParticleContainer *c, Particle *particle, float now)
{
    particle->texture = nullptr;
    if (c->particleDefaultTextureCount > 0) {
        uint32_t pick = (uint32_t)(randomFraction(c) * PARTICLE_RANDOM_STEPS);
        particle->texture = c->particleDefaultTextureList[pick % c->particleDefaultTextureCount];
    }
    particle->positionStart = c->position;
    particle->positionEnd = randomOffset(c, particle->positionStart, c->positionRangeMin, c->positionRangeMax);
    particle->position = particle->positionStart;
    particle->scaleStart = c->scaleRangeMin;
    particle->scaleEnd = randomOffset(c, particle->scaleStart, c->scaleRangeMin, c->scaleRangeMax);
    particle->scale = particle->scaleStart;
    particle->angleStart = c->angleRangeMin;
    particle->angleEnd = randomOffset(c, particle->angleStart, c->angleRangeMin, c->angleRangeMax);
    particle->angle = particle->angleStart;
    particle->pivot = c->pivot;
    particle->color = c->color;
    particle->active = 0;
    particle->progress = 0;
    particle->alpha = 0;
    particle->startTime = particle->resetTime = now;
    particle->duration = c->durationMin + randomFraction(c) * (c->durationMax - c->durationMin);
    if (c->initParticleFunction) {
        float previous = timerEnterStepTime(now);
        c->initParticleFunction(c, particle);
        timerLeaveStepTime(previous);
        callbackRuns++;
    }
    if (c->timeLength >= 0 && particle->startTime + particle->duration > c->timeStart + c->timeLength) {
        particle->active = -1;
    }
}

void setParticleDefaultValues(ParticleContainer *particleContainer, Particle *particle)
{
    engineAssert(particleContainer);
    engineAssert(particle);
    restartParticle(particleContainer, particle, timerGetTime());
}

// Restarts the particles of one recorded initialisation at its step.
// NOTE: the callbacks of a step or an initialisation draw time-based random numbers of their own
// (keyed by the container and the step), so they draw the same when replayed within a later frame.
static void applyInitRecord(ParticleContainer *c, const ParticleInitRecord &record, float now)
{
    RandomTimeState effectDraws = randomTimeGet();
    randomTimeBeginKey(c->randomSeed ^ (uint64_t)record.step ^ ((uint64_t)record.first << 40));
    for (uint32_t i = record.first; i < record.first + record.count && i < c->particleCount; i++) {
        restartParticle(c, &c->particleList[i], now);
    }
    randomTimeSet(effectDraws);
}

// The body of a step, with the step's own time-based random numbers.
static void simulateStepDraws(ParticleContainer *c, int64_t step)
{
    float now = stepTime(step);
    if (c->updateParticleContainerFunction) {
        float previous = timerEnterStepTime(now);
        c->updateParticleContainerFunction(c);
        timerLeaveStepTime(previous);
        callbackRuns++;
    }
    if (c->timeLength >= 0 && now > c->timeStart + c->timeLength) {
        return;
    }
    int emission = 0;
    if (c->lastEmitStep < 0 || now > stepTime(c->lastEmitStep) + c->initDelay) {
        c->lastEmitStep = step;
        c->lastEmitTime = now;
        emission = 1;
    }
    int restarts = 0;
    for (uint32_t i = 0; i < c->particleCount; i++) {
        Particle *particle = &c->particleList[i];
        if (particle->active == -1 || (now - particle->startTime) / particle->duration <= 1) {
            continue;
        }
        if ((emission && restarts <= c->initCountMax) || c->initCountMax == -1) {
            restartParticle(c, particle, now);
            restarts++;
        }
    }
}

// Runs one simulation step: the container callback at the step's time, then emission, which
// restarts expired particles.
static void simulateStep(ParticleContainer *c, int64_t step)
{
    RandomTimeState effectDraws = randomTimeGet();
    randomTimeBeginKey(c->randomSeed ^ (uint64_t)step);
    simulateStepDraws(c, step);
    randomTimeSet(effectDraws);
}

// Puts the container back as it was before its first initialisation, with the generator seeded
// from seedStep (its own seed for a replay from the start).
static void resetSimulation(ParticleContainer *c, int64_t seedStep)
{
    for (uint32_t i = 0; i < c->particleCount; i++) {
        Handle handle = c->particleList[i].handle;
        memset(&c->particleList[i], 0, sizeof(Particle));
        c->particleList[i].active = -1;
        c->particleList[i].handle = handle;
    }
    c->randomState = seedStep < 0 ? c->randomSeed : mixBits(c->randomSeed ^ mixBits((uint64_t)seedStep));
    c->lastEmitStep = -1;
    c->lastEmitTime = -1;
    c->simulated = 1;
    c->exact = seedStep < 0;
}

// Replays the recorded initialisations and steps up to target, from the nearest snapshot before
// it or from the first step.
static void replayTo(ParticleContainer *c, int64_t target)
{
    uint32_t kept = 0;
    while (kept < c->initRecordCount && c->initRecords[kept].step <= target) {
        kept++;
    }
    if (kept < c->initRecordCount) {
        dropSnapshots(c, target);  // they hold initialisations the script will make again, or not
    }
    c->initRecordCount = kept;  // what comes later is recorded again when the script makes it again
    if (kept == 0) {
        dropSnapshots(c, -1);
        c->simulated = 0;
        return;
    }
    int64_t first = c->initRecords[0].step;
    uint32_t next = 0;
    const ParticleSnapshot *snapshot = snapshotBefore(c, target);
    uint64_t perStep = (uint64_t)c->particleCount + 64;
    int64_t from = snapshot ? snapshot->step : first;
    uint64_t work = (uint64_t)(target - from + 1) * perStep;
    if (work > PARTICLE_REPLAY_WORK_MAX) {
        if (!c->replayLimitReported) {
            debugLog(LOG_WARNING,
                     "Particle container " LOG_POINTER ": replaying %.2f seconds of %u particles exceeds the "
                     "limit of %llu particle steps; it is simulated from %.2f seconds before the time instead",
                     (uintptr_t)c, (double)(target - from) / PARTICLE_STEPS_PER_SECOND, c->particleCount,
                     (unsigned long long)PARTICLE_REPLAY_WORK_MAX,
                     (double)(PARTICLE_REPLAY_WORK_MAX / perStep) / PARTICLE_STEPS_PER_SECOND);
            c->replayLimitReported = 1;
        }
        int64_t start = target - (int64_t)(PARTICLE_REPLAY_WORK_MAX / perStep) + 1;
        resetSimulation(c, start);
        first = start;
    } else if (snapshot) {
        restoreSnapshot(c, snapshot);
        first = snapshot->step;
        next = snapshot->records;
    } else {
        resetSimulation(c, -1);
    }
    // The first step only starts particles; later steps simulate, then start what was made then.
    // NOTE: the target step is not kept: the script may still start particles at it this frame.
    for (int64_t step = first; step <= target; step++) {
        if (step > first) {
            simulateStep(c, step);
        }
        for (; next < kept && c->initRecords[next].step <= step; next++) {
            applyInitRecord(c, c->initRecords[next], stepTime(step));
        }
        if (step < target) {
            takeSnapshot(c, step, next);
        }
    }
    c->step = target;
}

// Brings the container's simulation to target: the steps since the last one, or a replay when
// the clock went back or jumped further than a replay costs.
static void advanceTo(ParticleContainer *c, int64_t target)
{
    if (c->initRecordCount == 0) {
        return;
    }
    uint64_t perStep = (uint64_t)c->particleCount + 64;
    if (!c->simulated || target < c->step || (uint64_t)(target - c->step) * perStep > PARTICLE_REPLAY_WORK_MAX) {
        replayTo(c, target);
        return;
    }
    for (int64_t step = c->step + 1; step <= target; step++) {
        simulateStep(c, step);
        if (step < target) {
            takeSnapshot(c, step, c->initRecordCount);
        }
    }
    c->step = target;
}

void initParticleContainerParticles(ParticleContainer *particleContainer, uint32_t first, uint32_t count)
{
    engineAssert(particleContainer);
    ParticleContainer *c = particleContainer;
    if (c->busy) {
        debugLog(LOG_ERROR, "Particle container " LOG_POINTER " is in its own pass, its particles are not "
                 "changed!", (uintptr_t)c);
        return;
    }
    if (first > PARTICLE_COUNT_MAX || count > PARTICLE_COUNT_MAX - first) {
        debugLog(LOG_ERROR, "Particles %u to %u refused: a container holds at most %u particles", first, first + count,
                 PARTICLE_COUNT_MAX);
        return;
    }
    if (c->initRecordCount >= PARTICLE_INIT_RECORDS_MAX) {
        debugLog(LOG_ERROR, "Particle container " LOG_POINTER " already holds %u initialisations, particles "
                 "%u to %u refused",
                 (uintptr_t)c, PARTICLE_INIT_RECORDS_MAX, first, first + count);
        return;
    }
    if (c->particleCount < first + count) {
        growParticleList(c, first + count);
    }
    c->busy = 1;
    int64_t step = stepOf(timerGetTime());
    advanceTo(c, step);
    if (c->initRecordCount == 0) {
        resetSimulation(c, -1);
        c->step = step;
    }
    ParticleInitRecord *records =
        (ParticleInitRecord *)realloc(c->initRecords, sizeof(ParticleInitRecord) * (c->initRecordCount + 1));
    engineAssert(records);
    c->initRecords = records;
    // The record keeps how many particles the limit let restart, so replays restart as many.
    uint32_t restarted = count;
    if (c->initCountMax != -1) {
        uint32_t limit = c->initCountMax < 0 ? 0 : (uint32_t)c->initCountMax + 1;
        restarted = count < limit ? count : limit;
    }
    c->initRecords[c->initRecordCount++] = {step, first, restarted};
    applyInitRecord(c, c->initRecords[c->initRecordCount - 1], stepTime(step));
    c->busy = 0;
}

// How a pass draws, fixed at its start (callbacks may change the container's settings meanwhile).
struct PassMode {
    int textured;       // quads of textures, else points
    int perspective3d;  // the current 3D view, else the 2D screen
};

// What a pass draws with besides its own switches, kept to be set again after a script callback
// whose drawing the engine had to settle (which gives back blending, matrices and depth testing).
struct PassState {
    GLint blendSrc, blendDst;
    GLfloat modelview[16], projection[16];
    GLboolean depthTest;
};

// Reads the state the pass draws with.
static void savePassState(PassState *state)
{
    glGetIntegerv(GL_BLEND_SRC, &state->blendSrc);
    glGetIntegerv(GL_BLEND_DST, &state->blendDst);
    glGetFloatv(GL_MODELVIEW_MATRIX, state->modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, state->projection);
    state->depthTest = glIsEnabled(GL_DEPTH_TEST);
}

// Sets up the GL state of a pass: blending, and texturing or smooth points, in 3D or 2D.
static void beginPass(PassMode mode)
{
    glPushMatrix();
    glStateEnable(GL_BLEND, 1);
    if (mode.textured) {
        glStateActiveTexture(0);
        glStateEnable(GL_TEXTURE_2D, 1);
        if (mode.perspective3d) {
            // NOTE: the rotation and scale of the view go; quads face the viewer where the view puts them.
            GLfloat matrix[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
            for (int column = 0; column < 3; column++) {
                for (int row = 0; row < 3; row++) {
                    matrix[column * 4 + row] = column == row ? 1.0f : 0.0f;
                }
            }
            glLoadMatrixf(matrix);
        }
    } else {
        glStateEnable(GL_POINT_SMOOTH, 1);
    }
    if (!mode.perspective3d) {
        glStateCanvasHold(getScreenWidth(), getScreenHeight());
    }
}

// Sets again what a pass relies on after a script callback, which may have changed any of it
// (a texture it drew is settled first, which gives back blending, matrices and depth testing).
static void reapplyPass(PassMode mode, const PassState &state)
{
    glStateSettle();
    glStateBlendFunc((GLenum)state.blendSrc, (GLenum)state.blendDst);
    glStateMatrixMode(GL_PROJECTION);
    glLoadMatrixf(state.projection);
    glStateMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(state.modelview);
    if (state.depthTest) {
        glStateEnable(GL_DEPTH_TEST, 1);
    } else {
        glStateEnable(GL_DEPTH_TEST, 0);
    }
    glStateEnable(GL_BLEND, 1);
    if (mode.textured) {
        glStateActiveTexture(0);
        glStateEnable(GL_TEXTURE_2D, 1);
    } else {
        glStateEnable(GL_POINT_SMOOTH, 1);
    }
}

// Puts back what beginPass changed (smooth points stay enabled).
static void endPass(PassMode mode)
{
    if (mode.textured) {
        glStateBindTexture(0);
        glStateEnable(GL_TEXTURE_2D, 0);
    }
    glStateEnable(GL_BLEND, 0);
    if (!mode.perspective3d) {
        glStateCanvasRelease();
    }
    glPopMatrix();
}

// Returns the fade factor of a particle elapsed seconds into its lifetime.
static float particleAlpha(const ParticleContainer *c, const Particle *particle, float elapsed)
{
    if (c->fadeInTime > elapsed) {
        float alpha = elapsed / c->fadeInTime;
        return alpha < 1 ? alpha : 1;
    }
    float fadeStart = particle->duration - c->fadeOutTime;
    if (elapsed < fadeStart) {
        return 1;
    }
    float alpha = 1 - (elapsed - fadeStart) / c->fadeOutTime;
    return alpha < 1 ? alpha : 1;
}

// Moves a particle to progress p of its lifetime.
static void interpolateParticle(Particle *particle, float p)
{
    auto lerp = [p](ParticleVector start, ParticleVector end) {
        return ParticleVector{start.x + (end.x - start.x) * p, start.y + (end.y - start.y) * p,
                              start.z + (end.z - start.z) * p};
    };
    particle->position = lerp(particle->positionStart, particle->positionEnd);
    particle->scale = lerp(particle->scaleStart, particle->scaleEnd);
    particle->angle = lerp(particle->angleStart, particle->angleEnd);
}

// Draws a particle as a smooth point of the mean scale at its position.
// NOTE: the position already starts at the emitter's, so the container position is not added again.
static void drawParticlePoint(const Particle *particle)
{
    float size = (particle->scale.x + particle->scale.y + particle->scale.z) / 3;
    if (!(size > 0)) {
        return;  // GL refuses sizes of 0 and below; nothing would show
    }
    glStatePointSize(size);
    glBegin(GL_POINTS);
    glVertex3f(particle->position.x, particle->position.y, particle->position.z);
    glEnd();
}

// The quads of a pass waiting to be drawn in one call, all with the texture bound last: per corner a
// position, a texture coordinate and a colour. Bounded by the largest container's particle count.
static struct {
    std::vector<float> positions, texels, colours;
    int quads;
    float lastColour[4];  // the colour of the last quad added, current after the pass as it was
} passQuads;

// Draws the quads waiting, if any.
static void flushParticleQuads()
{
    if (passQuads.quads > 0) {
        textureDrawQuads(passQuads.positions.data(), passQuads.texels.data(), passQuads.colours.data(), passQuads.quads);
        passQuads.quads = 0;
    }
}

// Adds a particle's quad to those waiting (drawn as a translation and a turn about z would place it);
// boundTexture is the GL texture bound for the quads waiting, or -1 when unknown. 1 when it was added.
static int addParticleQuad(PassMode mode, const Particle *particle, int64_t *boundTexture)
{
    const Texture *texture = particle->texture;
    if (!texture) {
        return 0;
    }
    if ((int64_t)texture->id != *boundTexture) {
        flushParticleQuads();
        glStateBindTexture(texture->id);
        *boundTexture = texture->id;
    }
    double w = mode.perspective3d ? (double)texture->width / (double)texture->height : (double)texture->width;
    double h = mode.perspective3d ? 1.0 : (double)texture->height;
    double width = w * particle->scale.x, height = h * particle->scale.y;
    double x0 = particle->pivot.x - 0.5 * width, y0 = particle->pivot.y - 0.5 * height;
    // NOTE: the corners turned by -angle.z degrees about the origin, then moved so that the pivot
    // lands on the particle's position: the matrices glTranslated and glRotated would make.
    double turn = -particle->angle.z * (M_PI / 180.0), c = cos(turn), s = sin(turn);
    double dx = particle->position.x - x0, dy = particle->position.y - y0;
    const double corners[4][2] = {{x0 + width, y0 + height}, {x0, y0 + height}, {x0, y0}, {x0 + width, y0}};
    const float texels[8] = {1, 1, 0, 1, 0, 0, 1, 0};
    const float colour[4] = {particle->color.r, particle->color.g, particle->color.b, particle->alpha * particle->color.a};
    size_t quad = (size_t)passQuads.quads++;
    passQuads.positions.resize((quad + 1) * 12);
    passQuads.texels.resize((quad + 1) * 8);
    passQuads.colours.resize((quad + 1) * 16);
    for (int k = 0; k < 4; k++) {
        double x = corners[k][0], y = corners[k][1];
        float *position = &passQuads.positions[quad * 12 + (size_t)k * 3];
        position[0] = (float)(dx + c * x - s * y);
        position[1] = (float)(dy + s * x + c * y);
        position[2] = 0;
        memcpy(&passQuads.colours[quad * 16 + (size_t)k * 4], colour, sizeof(colour));
    }
    memcpy(&passQuads.texels[quad * 8], texels, sizeof(texels));
    memcpy(passQuads.lastColour, colour, sizeof(colour));
    return 1;
}

// Updates one particle at demo time now for drawing; returns 1 when it is to be drawn.
static int updateParticle(ParticleContainer *c, Particle *particle, float now)
{
    if (particle->active == -1) {
        return 0;
    }
    float elapsed = now - particle->startTime;
    if (elapsed < 0) {
        return 0;
    }
    float p = elapsed / particle->duration;
    particle->active = 1;
    particle->progress = p;
    particle->alpha = particleAlpha(c, particle, elapsed);
    interpolateParticle(particle, p);
    if (c->updateParticleFunction) {
        c->updateParticleFunction(c, particle);
        callbackRuns++;
    }
    return 1;
}

void drawParticleContainer(ParticleContainer *particleContainer)
{
    engineAssert(particleContainer);
    ParticleContainer *c = particleContainer;
    if (c->busy) {
        debugLog(LOG_ERROR, "Particle container " LOG_POINTER " is already in its own pass, not drawn "
                 "again!", (uintptr_t)c);
        return;
    }
    c->busy = 1;
    float now = timerGetTime();
    advanceTo(c, stepOf(now));
    if (c->timeLength >= 0 && now > c->timeStart + c->timeLength) {
        c->busy = 0;
        return;
    }
    PassMode mode = {c->particleDefaultTextureCount > 0, c->perspective3d};
    // NOTE: the pass starts from the state engine draws give back, in the 3D view; a 2D pass
    // holds its canvas, so that a script callback's own drawing stays on it.
    glStateSettle();
    beginPass(mode);
    int callbacks = c->updateParticleFunction != nullptr;
    PassState state;
    if (callbacks) {
        savePassState(&state);
    }
    int64_t boundTexture = -1;
    passQuads.quads = 0;
    int quadsAdded = 0;
    for (uint32_t i = 0; i < c->particleCount; i++) {
        Particle *particle = &c->particleList[i];
        if (callbacks) {
            flushParticleQuads();  // a script callback may draw; what came before it is drawn first
        }
        unsigned runsBefore = callbackRuns;
        int drawn = updateParticle(c, particle, now);
        if (callbackRuns != runsBefore) {
            boundTexture = -1;  // a script callback may have bound a texture of its own
            reapplyPass(mode, state);
        }
        if (!drawn) {
            continue;
        }
        if (mode.textured) {
            quadsAdded |= addParticleQuad(mode, particle, &boundTexture);
        } else {
            glColor4f(particle->color.r, particle->color.g, particle->color.b, particle->alpha * particle->color.a);
            drawParticlePoint(particle);
        }
    }
    flushParticleQuads();
    if (quadsAdded) {
        // NOTE: the last particle's colour stays current, as when each quad was drawn on its own.
        glStateColor(passQuads.lastColour[0], passQuads.lastColour[1], passQuads.lastColour[2], passQuads.lastColour[3]);
    }
    endPass(mode);
    c->busy = 0;
}

uint32_t getParticleContainerParticleCount(const ParticleContainer *particleContainer)
{
    engineAssert(particleContainer);
    return particleContainer->particleCount;
}

void setParticleContainerPerspective3d(ParticleContainer *particleContainer, int perspective3d)
{
    engineAssert(particleContainer);
    particleContainer->perspective3d = perspective3d;
}

void setParticleContainerDefaultTextureList(ParticleContainer *particleContainer, Texture *const *list, uint32_t count)
{
    engineAssert(particleContainer);
    engineAssert(count == 0 || list);
    Texture **copy = nullptr;
    if (count > 0) {
        copy = (Texture **)malloc(sizeof(Texture *) * count);
        engineAssert(copy);
        memcpy(copy, list, sizeof(Texture *) * count);
    }
    free(particleContainer->particleDefaultTextureList);
    particleContainer->particleDefaultTextureList = copy;
    particleContainer->particleDefaultTextureCount = count;
}

void setParticleContainerTime(ParticleContainer *particleContainer, float start, float length)
{
    engineAssert(particleContainer);
    particleContainer->timeStart = start;
    particleContainer->timeLength = length;
}

void setParticleContainerParticleDurationRange(ParticleContainer *particleContainer, float min, float max)
{
    engineAssert(particleContainer);
    particleContainer->durationMin = min;
    particleContainer->durationMax = max;
}

void setParticleContainerParticleFadeTimeRange(ParticleContainer *particleContainer, float fadeIn, float fadeOut)
{
    engineAssert(particleContainer);
    particleContainer->fadeInTime = fadeIn;
    particleContainer->fadeOutTime = fadeOut;
}

void setParticleContainerParticleInitDelay(ParticleContainer *particleContainer, float seconds)
{
    engineAssert(particleContainer);
    particleContainer->initDelay = seconds;
}

void setParticleContainerParticleInitCountMax(ParticleContainer *particleContainer, int n)
{
    engineAssert(particleContainer);
    particleContainer->initCountMax = n;
}

void setParticleContainerPosition(ParticleContainer *particleContainer, ParticleVector position)
{
    engineAssert(particleContainer);
    particleContainer->position = position;
}

void setParticleContainerParticlePivot(ParticleContainer *particleContainer, ParticleVector pivot)
{
    engineAssert(particleContainer);
    particleContainer->pivot = pivot;
}

void setParticleContainerDirection(ParticleContainer *particleContainer, ParticleVector direction)
{
    engineAssert(particleContainer);
    particleContainer->direction = direction;
}

void setParticleContainerPositionRange(ParticleContainer *particleContainer, ParticleVector min, ParticleVector max)
{
    engineAssert(particleContainer);
    particleContainer->positionRangeMin = min;
    particleContainer->positionRangeMax = max;
}

void setParticleContainerParticleScaleRange(ParticleContainer *particleContainer, ParticleVector min,
                                            ParticleVector max)
{
    engineAssert(particleContainer);
    particleContainer->scaleRangeMin = min;
    particleContainer->scaleRangeMax = max;
}

void setParticleContainerParticleAngleRange(ParticleContainer *particleContainer, ParticleVector min,
                                            ParticleVector max)
{
    engineAssert(particleContainer);
    particleContainer->angleRangeMin = min;
    particleContainer->angleRangeMax = max;
}

void setParticleContainerParticleColor(ParticleContainer *particleContainer, ParticleColor color)
{
    engineAssert(particleContainer);
    particleContainer->color = color;
}

void setParticleTexture(Particle *particle, Texture *texture)
{
    engineAssert(particle);
    particle->texture = texture;
}

void setParticleActive(Particle *particle, int active)
{
    engineAssert(particle);
    particle->active = active;
}

float getParticleProgress(const Particle *particle)
{
    engineAssert(particle);
    return particle->progress;
}

void setParticleTime(Particle *particle, float startTime, float duration)
{
    engineAssert(particle);
    particle->startTime = startTime;
    particle->duration = duration;
}

void setParticlePosition(Particle *particle, ParticleVector position)
{
    engineAssert(particle);
    particle->position = position;
}

void setParticleScale(Particle *particle, ParticleVector scale)
{
    engineAssert(particle);
    particle->scale = scale;
}

void setParticleAngle(Particle *particle, ParticleVector angle)
{
    engineAssert(particle);
    particle->angle = angle;
}

void setParticlePositionRange(Particle *particle, ParticleVector start, ParticleVector end)
{
    engineAssert(particle);
    particle->positionStart = start;
    particle->positionEnd = end;
}

void setParticleScaleRange(Particle *particle, ParticleVector start, ParticleVector end)
{
    engineAssert(particle);
    particle->scaleStart = start;
    particle->scaleEnd = end;
}

void setParticleAngleRange(Particle *particle, ParticleVector start, ParticleVector end)
{
    engineAssert(particle);
    particle->angleStart = start;
    particle->angleEnd = end;
}

void setParticlePivot(Particle *particle, ParticleVector pivot)
{
    engineAssert(particle);
    particle->pivot = pivot;
}

void setParticleColor(Particle *particle, ParticleColor color)
{
    engineAssert(particle);
    particle->color = color;
}
