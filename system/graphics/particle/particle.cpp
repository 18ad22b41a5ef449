#include "system/graphics/particle/particle.h"

#include <cstdlib>
#include <cstring>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/graphics.h"
#include "system/graphics/texture.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

// Script callbacks run so far; a pass sets its state again after a particle whose callback ran.
static unsigned callbackRuns = 0;

// One random draw from the engine's seeded generator: 0 to 0.9999 in steps of 0.0001.
static float randomFraction()
{
    return (float)((double)(rand() % PARTICLE_RANDOM_STEPS) / (double)PARTICLE_RANDOM_STEPS);
}

// Returns base + (min + r * (max - min)) per component, one draw each for x, y and z in that order.
static ParticleVector randomOffset(ParticleVector base, ParticleVector min, ParticleVector max)
{
    float rx = randomFraction();
    float ry = randomFraction();
    float rz = randomFraction();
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
        particleContainer->handle = handleCreate(HANDLE_KIND_PARTICLE_CONTAINER, particleContainer);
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
    return c;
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

void initParticleContainerParticles(ParticleContainer *particleContainer, uint32_t first, uint32_t count)
{
    engineAssert(particleContainer);
    if (particleContainer->busy) {
        debugLog(LOG_ERROR, "Particle container %p is in its own pass, its particles are not changed!",
                 (void *)particleContainer);
        return;
    }
    if (first > PARTICLE_COUNT_MAX || count > PARTICLE_COUNT_MAX - first) {
        debugLog(LOG_ERROR, "Particles %u to %u refused: a container holds at most %u particles", first, first + count,
                 PARTICLE_COUNT_MAX);
        return;
    }
    if (particleContainer->particleCount < first + count) {
        growParticleList(particleContainer, first + count);
    }
    particleContainer->busy = 1;
    int restarts = 0;
    for (uint32_t i = first; i < first + count; i++) {
        if (particleContainer->initCountMax == -1 || particleContainer->initCountMax >= restarts) {
            setParticleDefaultValues(particleContainer, &particleContainer->particleList[i]);
            restarts++;
        }
    }
    particleContainer->busy = 0;
}

void setParticleDefaultValues(ParticleContainer *particleContainer, Particle *particle)
{
    engineAssert(particleContainer);
    engineAssert(particle);
    const ParticleContainer *c = particleContainer;
    particle->texture = nullptr;
    if (c->particleDefaultTextureCount > 0) {
        particle->texture = c->particleDefaultTextureList[(unsigned)rand() % c->particleDefaultTextureCount];
    }
    particle->positionStart = c->position;
    particle->positionEnd = randomOffset(particle->positionStart, c->positionRangeMin, c->positionRangeMax);
    particle->position = particle->positionStart;
    particle->scaleStart = c->scaleRangeMin;
    particle->scaleEnd = randomOffset(particle->scaleStart, c->scaleRangeMin, c->scaleRangeMax);
    particle->scale = particle->scaleStart;
    particle->angleStart = c->angleRangeMin;
    particle->angleEnd = randomOffset(particle->angleStart, c->angleRangeMin, c->angleRangeMax);
    particle->angle = particle->angleStart;
    particle->pivot = c->pivot;
    particle->color = c->color;
    particle->active = 0;
    particle->progress = 0;
    particle->alpha = 0;
    particle->startTime = particle->resetTime = timerGetTime();
    particle->duration = c->durationMin + randomFraction() * (c->durationMax - c->durationMin);
    if (c->initParticleFunction) {
        c->initParticleFunction(particleContainer, particle);
        callbackRuns++;
    }
    if (c->timeLength >= 0 && particle->startTime + particle->duration > c->timeStart + c->timeLength) {
        particle->active = -1;
    }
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
    glEnable(GL_BLEND);
    if (mode.textured) {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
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
        glEnable(GL_POINT_SMOOTH);
    }
    if (!mode.perspective3d) {
        perspective2dBegin(getScreenWidth(), getScreenHeight());
    }
}

// Sets again what a pass relies on after a script callback, which may have changed any of it
// (a texture it drew is settled first, which gives back blending, matrices and depth testing).
static void reapplyPass(PassMode mode, const PassState &state)
{
    textureFlushState();
    glBlendFunc((GLenum)state.blendSrc, (GLenum)state.blendDst);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(state.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(state.modelview);
    if (state.depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glEnable(GL_BLEND);
    if (mode.textured) {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
    } else {
        glEnable(GL_POINT_SMOOTH);
    }
}

// Puts back what beginPass changed (smooth points stay enabled).
static void endPass(PassMode mode)
{
    if (mode.textured) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glDisable(GL_BLEND);
    if (!mode.perspective3d) {
        perspective2dEnd();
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
    glPointSize(size);
    glBegin(GL_POINTS);
    glVertex3f(particle->position.x, particle->position.y, particle->position.z);
    glEnd();
}

// boundTexture is the GL texture bound by the previous quad, or -1 when unknown.
static void drawParticleQuad(PassMode mode, const Particle *particle, int64_t *boundTexture)
{
    const Texture *texture = particle->texture;
    if (!texture) {
        return;
    }
    if ((int64_t)texture->id != *boundTexture) {
        glBindTexture(GL_TEXTURE_2D, texture->id);
        *boundTexture = texture->id;
    }
    double w = mode.perspective3d ? (double)texture->width / (double)texture->height : (double)texture->width;
    double h = mode.perspective3d ? 1.0 : (double)texture->height;
    double width = w * particle->scale.x, height = h * particle->scale.y;
    double x0 = particle->pivot.x - 0.5 * width, y0 = particle->pivot.y - 0.5 * height;
    glPushMatrix();
    glTranslated(particle->position.x - x0, particle->position.y - y0, 0);
    glRotated(-particle->angle.z, 0, 0, 1);
    glBegin(GL_QUADS);
    glMultiTexCoord2f(GL_TEXTURE0, 1, 1);
    glVertex2d(x0 + width, y0 + height);
    glMultiTexCoord2f(GL_TEXTURE0, 0, 1);
    glVertex2d(x0, y0 + height);
    glMultiTexCoord2f(GL_TEXTURE0, 0, 0);
    glVertex2d(x0, y0);
    glMultiTexCoord2f(GL_TEXTURE0, 1, 0);
    glVertex2d(x0 + width, y0);
    glEnd();
    glPopMatrix();
}

// Restarts a particle in a pass; returns 0 when the restart switched it off.
static int restartInPass(ParticleContainer *c, Particle *particle, int *restarts)
{
    setParticleDefaultValues(c, particle);
    *restarts += 1;
    return particle->active != -1;
}

// Updates one particle of a pass; returns 1 when it is to be drawn.
static int updateParticle(ParticleContainer *c, Particle *particle, float now, int emission, int *restarts)
{
    if (particle->resetTime > now && (c->initCountMax >= *restarts || c->initCountMax == -1)) {
        restartInPass(c, particle, restarts);
    }
    if (particle->active == -1) {
        return 0;
    }
    float elapsed = now - particle->startTime;
    float p = elapsed / particle->duration;
    if (p > 1 && ((emission && *restarts <= c->initCountMax) || c->initCountMax == -1)) {
        if (!restartInPass(c, particle, restarts)) {
            return 0;
        }
        elapsed = now - particle->startTime;
        p = elapsed / particle->duration;
    }
    if (elapsed < 0) {
        return 0;
    }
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
        debugLog(LOG_ERROR, "Particle container %p is already in its own pass, not drawn again!", (void *)c);
        return;
    }
    c->busy = 1;
    if (c->updateParticleContainerFunction) {
        c->updateParticleContainerFunction(c);
    }
    float now = timerGetTime();
    if (c->timeLength >= 0 && now > c->timeStart + c->timeLength) {
        c->busy = 0;
        return;
    }
    PassMode mode = {c->particleDefaultTextureCount > 0, c->perspective3d};
    beginPass(mode);
    int callbacks = c->initParticleFunction || c->updateParticleFunction;
    PassState state;
    if (callbacks) {
        savePassState(&state);
    }
    int emission = 0;
    // NOTE: after the clock went back, emission goes on from the new time.
    if (now > c->lastEmitTime + c->initDelay || c->lastEmitTime < 0 || now < c->lastEmitTime) {
        c->lastEmitTime = now;
        emission = 1;
    }
    int restarts = 0;
    int64_t boundTexture = -1;
    for (uint32_t i = 0; i < c->particleCount; i++) {
        Particle *particle = &c->particleList[i];
        unsigned runsBefore = callbackRuns;
        int drawn = updateParticle(c, particle, now, emission, &restarts);
        if (callbackRuns != runsBefore) {
            boundTexture = -1;  // a script callback may have bound a texture of its own
            reapplyPass(mode, state);
        }
        if (!drawn) {
            continue;
        }
        glColor4f(particle->color.r, particle->color.g, particle->color.b, particle->alpha * particle->color.a);
        if (mode.textured) {
            drawParticleQuad(mode, particle, &boundTexture);
        } else {
            drawParticlePoint(particle);
        }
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
