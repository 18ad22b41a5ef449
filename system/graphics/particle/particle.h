// Particle systems: containers of particles restarted from templates with seeded random
// values, moved, scaled, turned and faded over their lifetime, and drawn as textured quads
// (billboarded in 3D or flat in 2D) or smooth points, with optional script callbacks.
#pragma once

#include <cstdint>

#include "system/datatypes/handle.h"

struct Texture;
struct ParticleContainer;
struct Particle;

constexpr uint32_t PARTICLE_COUNT_MAX = 131072;   // particles of one container
constexpr uint32_t PARTICLE_TEXTURES_MAX = 1024;  // default textures of one container
constexpr int PARTICLE_RANDOM_STEPS = 10000;      // a random draw is (next mod this) / this
constexpr int PARTICLE_STEPS_PER_SECOND = 100;    // restarts and emission happen on these steps
constexpr uint64_t PARTICLE_REPLAY_WORK_MAX = 8000000;  // particle steps one frame may replay
constexpr uint32_t PARTICLE_INIT_RECORDS_MAX = 4096;    // particle initialisations a container replays
constexpr int64_t PARTICLE_SNAPSHOT_STEPS = 100;        // steps between two snapshots at first (doubles when full)
constexpr uint32_t PARTICLE_SNAPSHOTS_MAX = 64;         // snapshots one container keeps
constexpr uint64_t PARTICLE_SNAPSHOT_BYTES_MAX = 16u << 20;  // bytes of snapshots one container keeps

typedef void (*ParticleFunction)(ParticleContainer *container, Particle *particle);
typedef void (*ParticleContainerFunction)(ParticleContainer *container);

struct ParticleVector {
    float x, y, z;
};

struct ParticleColor {
    float r, g, b, a;
};

struct Particle {
    Texture *texture;  // of the quad, or null
    int active;        // 0 restarted and not drawn yet, 1 live, -1 off (not drawn)
    float startTime;   // demo time at which the lifetime begins
    float duration;    // lifetime in seconds
    float progress;    // (now - startTime) / duration of the last pass
    float resetTime;   // demo time of the last restart
    float alpha;       // fade factor of the last pass
    ParticleVector position, positionStart, positionEnd;
    ParticleVector scale, scaleStart, scaleEnd;
    ParticleVector angle, angleStart, angleEnd;  // degrees
    ParticleVector pivot;
    ParticleColor color;
    Handle handle;  // how script callbacks refer to the particle, made at its first callback; 0 none
};

// The simulation of a container after one step, kept so that a seek replays from the nearest one.
struct ParticleSnapshot {
    int64_t step;
    uint32_t records;      // initialisations applied by then
    uint32_t count;        // particles kept
    Particle *particles;   // owned
    uint64_t randomState;
    int64_t lastEmitStep;
    float lastEmitTime;
};

// One initParticleContainerParticles call, replayed when the container is simulated again.
struct ParticleInitRecord {
    int64_t step;
    uint32_t first, count;
};

struct ParticleContainer {
    Particle *particleList;
    uint32_t particleCount;
    Texture **particleDefaultTextureList;  // textures restarted particles pick from (not owned)
    uint32_t particleDefaultTextureCount;  // 0: draw points
    float durationMin, durationMax;
    float fadeInTime, fadeOutTime;
    float initDelay;     // seconds between two emission passes
    float lastEmitTime;  // of the last emission pass; negative: none yet
    int initCountMax;    // restarts per pass: at most initCountMax + 1; -1 no limit
    ParticleVector positionRangeMin, positionRangeMax;
    ParticleVector position;
    ParticleVector scaleRangeMin, scaleRangeMax;
    ParticleVector angleRangeMin, angleRangeMax;
    ParticleVector pivot;
    ParticleVector direction;  // stored only
    ParticleColor color;
    float timeStart, timeLength;  // life window; timeLength < 0: unlimited
    int perspective3d;            // 1 the current 3D view, 0 the 2D screen
    ParticleFunction initParticleFunction;
    char *initParticleFunctionName;
    ParticleFunction updateParticleFunction;
    char *updateParticleFunctionName;
    ParticleContainerFunction updateParticleContainerFunction;
    char *updateParticleContainerFunctionName;
    Handle handle;  // how scripts refer to the container
    int busy;       // 1 while the container's own pass or restarts run (the list must not move)
    uint64_t randomSeed, randomState;  // the container's own generator, seeded from its owner
    int64_t step;                      // last simulated step; valid when simulated
    int simulated;
    int64_t lastEmitStep;              // of the last emission; -1 none
    ParticleInitRecord *initRecords;   // the initialisations, in step order
    uint32_t initRecordCount;
    int replayLimitReported;
    ParticleSnapshot *snapshots;       // in step order, taken while simulating from the first step
    uint32_t snapshotCount;
    int64_t snapshotSteps;             // steps between two snapshots
    int exact;                         // simulated from the first step (not from a limited replay)
};

// The kinds of particle containers and particles: registry general blocks, so only their handles use them.
extern const Kind PARTICLE_CONTAINER_KIND;
extern const Kind PARTICLE_KIND;

// Names the owner of the containers made from now on (the scene whose effect initialises); each
// container's generator is seeded from its owner and its place among the owner's containers.
void particleSeedOwner(const char *owner);
// Sets every default (lists and callbacks none); allocates and registers a container when given null.
ParticleContainer *initParticleContainer(ParticleContainer *particleContainer);
// Frees the particle and texture lists, the callback names and the handles (the registry frees the record).
void deinitParticleContainer(void *particleContainer);
// Grows the list to first + count particles and restarts those from first, at most initCountMax + 1.
// The call is recorded at the current step and replayed whenever the container is simulated again.
void initParticleContainerParticles(ParticleContainer *particleContainer, uint32_t first, uint32_t count);
// Brings the container to the current demo time and draws it. Restarts and emission happen on
// fixed steps from the container's first initialisation (the container callback runs at each
// step, reading that step's time); after the clock went back or jumped, the steps are replayed
// from the nearest snapshot before the time (or the start), so the particles at a time do not
// depend on how playback got there. Snapshots are taken every PARTICLE_SNAPSHOT_STEPS steps while
// simulating, at most PARTICLE_SNAPSHOTS_MAX and PARTICLE_SNAPSHOT_BYTES_MAX of them per container
// (every other one goes and the spacing doubles when full). A replay costing more than
// PARTICLE_REPLAY_WORK_MAX particle steps starts from a later step instead.
void drawParticleContainer(ParticleContainer *particleContainer);
// Returns the number of particles.
uint32_t getParticleContainerParticleCount(const ParticleContainer *particleContainer);
// Draws in the current 3D view (nonzero) or on the 2D screen (0).
void setParticleContainerPerspective3d(ParticleContainer *particleContainer, int perspective3d);
// Replaces the default textures by a copy of count references from list (the caller keeps list).
void setParticleContainerDefaultTextureList(ParticleContainer *particleContainer, Texture *const *list, uint32_t count);
// Sets the life window of the container (length < 0: unlimited).
void setParticleContainerTime(ParticleContainer *particleContainer, float start, float length);
// Sets the range of particle lifetimes in seconds.
void setParticleContainerParticleDurationRange(ParticleContainer *particleContainer, float min, float max);
// Sets the fade-in and fade-out seconds.
void setParticleContainerParticleFadeTimeRange(ParticleContainer *particleContainer, float fadeIn, float fadeOut);
// Sets the minimum seconds between two emission passes.
void setParticleContainerParticleInitDelay(ParticleContainer *particleContainer, float seconds);
// Sets the restarts per pass to at most n + 1 (-1 no limit).
void setParticleContainerParticleInitCountMax(ParticleContainer *particleContainer, int n);
// Sets the emitter position.
void setParticleContainerPosition(ParticleContainer *particleContainer, ParticleVector position);
// Sets the pivot given to restarted particles.
void setParticleContainerParticlePivot(ParticleContainer *particleContainer, ParticleVector pivot);
// Stores a direction (nothing reads it).
void setParticleContainerDirection(ParticleContainer *particleContainer, ParticleVector direction);
// Sets the range of the random end offset of positions.
void setParticleContainerPositionRange(ParticleContainer *particleContainer, ParticleVector min, ParticleVector max);
// Sets the start scale and the range of the random scale increase.
void setParticleContainerParticleScaleRange(ParticleContainer *particleContainer, ParticleVector min,
                                            ParticleVector max);
// Sets the start angle and the range of the random angle increase (degrees).
void setParticleContainerParticleAngleRange(ParticleContainer *particleContainer, ParticleVector min,
                                            ParticleVector max);
// Sets the colour given to restarted particles.
void setParticleContainerParticleColor(ParticleContainer *particleContainer, ParticleColor color);

// Restarts a particle from the container's templates (random draws in their fixed order).
void setParticleDefaultValues(ParticleContainer *particleContainer, Particle *particle);
// Sets the texture of the quad (null: the particle is not drawn as a quad).
void setParticleTexture(Particle *particle, Texture *texture);
// Sets the state: 0 restarted, 1 live, -1 off.
void setParticleActive(Particle *particle, int active);
// Returns the progress of the last pass.
float getParticleProgress(const Particle *particle);
// Sets the start time and lifetime.
void setParticleTime(Particle *particle, float startTime, float duration);
// Sets the current position (drawn in this pass when set from the update callback).
void setParticlePosition(Particle *particle, ParticleVector position);
// Sets the current scale.
void setParticleScale(Particle *particle, ParticleVector scale);
// Sets the current angle (degrees).
void setParticleAngle(Particle *particle, ParticleVector angle);
// Sets the start and end position.
void setParticlePositionRange(Particle *particle, ParticleVector start, ParticleVector end);
// Sets the start and end scale.
void setParticleScaleRange(Particle *particle, ParticleVector start, ParticleVector end);
// Sets the start and end angle (degrees).
void setParticleAngleRange(Particle *particle, ParticleVector start, ParticleVector end);
// Sets the pivot of the quad.
void setParticlePivot(Particle *particle, ParticleVector pivot);
// Sets the colour.
void setParticleColor(Particle *particle, ParticleColor color);
