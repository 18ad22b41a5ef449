/*
 * Drives particle containers along a paused clock and checks that the particles at a given time
 * are the same however that time was reached, along with their fades, pixels, callbacks, limits
 * and handles. A test sets the time with at(), starts particles with
 * initParticleContainerParticles, and lets drawParticleContainer bring the container to that time
 * in fixed steps, replaying from a snapshot when time went back. Random ranges are set before the
 * particles start, because a start draws its values from them. The callbacks report through the
 * global calls record, which SetUp clears before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../graphicsFixture.h"
#include "system/debug/debug.h"
#include "system/graphics/particle/particle.h"
#include "system/timer/timer.h"

namespace
{

// Calls made by the test callbacks.
struct CallbackLog {
    int init = 0, update = 0, container = 0;
    // Addresses inside a container's particle list, to be compared while that list has not grown.
    std::vector<Particle *> updated;
} calls;

void countInit(ParticleContainer *, Particle *)
{
    calls.init++;
}

void countUpdate(ParticleContainer *, Particle *particle)
{
    calls.update++;
    calls.updated.push_back(particle);
}

void countContainer(ParticleContainer *)
{
    calls.container++;
}

// Fixture with a clock that moves only through at(), so the speed of the machine can't change
// which steps a draw plays.
class ParticleTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the GL calls in TearDown still run
        // inside its lifetime.
        GraphicsTest::SetUp();
        calls = CallbackLog();
        srand(1);
        timerPause();
        at(0);
    }

    void TearDown() override
    {
        // Drawing points leaves smoothing on, and GL state would carry over into the next test, so
        // smoothing, size and colour go back to GL's defaults.
        glDisable(GL_POINT_SMOOTH);
        glPointSize(1);
        glColor4f(1, 1, 1, 1);
        GraphicsTest::TearDown();
    }

    // Moves the paused clock to a demo time.
    static void at(float seconds)
    {
        timerSetTime(seconds);
        // A failing assertion here leaves only at(); the calling test goes on with the failure
        // recorded.
        ASSERT_NEAR(timerGetTime(), seconds, 1e-5);
    }

    // A container whose particles neither move nor grow and show at once: good for pixels.
    static ParticleContainer *steadyContainer(ParticleVector position, ParticleVector scale)
    {
        ParticleContainer *c = initParticleContainer(nullptr);
        setParticleContainerPosition(c, position);
        // The range is an offset to the container's position, so a zero range makes each particle
        // end where it starts.
        setParticleContainerPositionRange(c, {0, 0, 0}, {0, 0, 0});
        setParticleContainerParticleScaleRange(c, scale, scale);
        // Without this the default fade-in would leave a particle fully transparent at the moment
        // it starts, and the tests that draw at time 0 would see nothing.
        setParticleContainerParticleFadeTimeRange(c, 0, 0);
        setParticleContainerParticleDurationRange(c, 5, 5);
        return c;
    }
};

// The particle fields a restart sets, without the handle.
std::vector<unsigned char> particleBytes(const Particle &particle)
{
    Particle copy = particle;
    // Handles differ between otherwise equal particles. The rest is compared exactly, pointers
    // included, so equal bytes also mean the same texture object.
    copy.handle = 0;
    const unsigned char *bytes = (const unsigned char *)&copy;
    return std::vector<unsigned char>(bytes, bytes + sizeof(copy));
}

// The particle bytes of a whole container, without the handles.
std::vector<std::vector<unsigned char>> containerBytes(const ParticleContainer *c)
{
    std::vector<std::vector<unsigned char>> bytes;
    for (uint32_t i = 0; i < c->particleCount; i++) {
        // One entry per particle, so comparing two results also compares the particle counts.
        bytes.push_back(particleBytes(c->particleList[i]));
    }
    return bytes;
}

// A container set up with every random range in use, made for owner.
ParticleContainer *rangedContainer(const char *owner, Texture *const *textures)
{
    // Comes before the container is made, since the container's seed depends on the owner named
    // last. Naming an owner again starts its numbering anew, so its next container gets the first
    // place and repeats the first seed.
    particleSeedOwner(owner);
    ParticleContainer *c = initParticleContainer(nullptr);
    setParticleContainerDefaultTextureList(c, textures, 3);
    setParticleContainerPosition(c, {1, 2, 3});
    setParticleContainerPositionRange(c, {-2, -3, -4}, {2, 3, 4});
    setParticleContainerParticleScaleRange(c, {0.5f, 1, 2}, {1.5f, 3, 2});
    setParticleContainerParticleAngleRange(c, {0, 10, 20}, {90, 10, 40});
    setParticleContainerParticleDurationRange(c, 2, 4);
    setParticleContainerParticlePivot(c, {5, 6, 7});
    setParticleContainerParticleColor(c, {0.1f, 0.2f, 0.3f, 0.4f});
    return c;
}

// Restarts draw from the container's own generator, seeded from its owner and its place among
// the owner's containers: neither the C library's generator nor other containers change them.
TEST_F(ParticleTest, RestartsDrawFromTheContainersOwnGenerator)
{
    Texture *textures[3] = {makeQuadrantTexture("a"), makeQuadrantTexture("b"), makeQuadrantTexture("c")};
    // A time other than zero, so that the start time checked below can't pass by being left at its
    // initial value.
    at(7);
    ParticleContainer *c = rangedContainer("scene", textures);
    initParticleContainerParticles(c, 0, 4);
    for (uint32_t i = 0; i < 4; i++) {
        const Particle &p = c->particleList[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(p.texture == textures[0] || p.texture == textures[1] || p.texture == textures[2]);
        // The end position is the container's position plus a draw from the range: 1 - 2 = -1 up
        // to 1 + 2 = 3.
        EXPECT_GE(p.positionEnd.x, -1);
        EXPECT_LE(p.positionEnd.x, 3);
        // The scale starts at the low end of its range and the draw is added to that: for y 1 + 1
        // = 2 up to 1 + 3 = 4, and for z, whose range is the single value 2, 2 + 2 = 4.
        EXPECT_GE(p.scaleEnd.y, 2);
        EXPECT_LE(p.scaleEnd.y, 4);
        EXPECT_EQ(p.scaleEnd.z, 4);
        EXPECT_GE(p.duration, 2);
        EXPECT_LE(p.duration, 4);
        EXPECT_EQ(p.position.x, 1);
        EXPECT_EQ(p.scale.y, 1);
        EXPECT_EQ(p.angle.z, 20);
        EXPECT_EQ(p.pivot.y, 6);
        EXPECT_EQ(p.color.a, 0.4f);
        // 0 marks a particle that was restarted but not yet taken through a draw, which turns it
        // to 1; -1 marks one that is off.
        EXPECT_EQ(p.active, 0);
        EXPECT_EQ(p.startTime, 7);
    }
    // Particles started in the same call must still draw different values.
    EXPECT_NE(particleBytes(c->particleList[0]), particleBytes(c->particleList[1]));

    // The same owner and place give the same particles, whatever rand() and others drew meanwhile.
    auto first = containerBytes(c);
    // Moves the C library's generator to another place, so a container that used it would now give
    // other particles.
    srand(42);
    for (int i = 0; i < 10; i++) {
        (void)rand();
    }
    ParticleContainer *other = rangedContainer("other scene", textures);
    initParticleContainerParticles(other, 0, 4);
    EXPECT_NE(containerBytes(other), first) << "another owner draws other values";
    ParticleContainer *again = rangedContainer("scene", textures);
    initParticleContainerParticles(again, 0, 4);
    EXPECT_EQ(containerBytes(again), first);
    // Made without naming the owner again, so it takes the second place under "scene".
    ParticleContainer *second = initParticleContainer(nullptr);
    EXPECT_NE(second->randomSeed, again->randomSeed) << "the owner's second container has a seed of its own";
}

TEST_F(ParticleTest, DefaultRangesGrowFromOneToTwo)
{
    ParticleContainer *c = initParticleContainer(nullptr);
    initParticleContainerParticles(c, 0, 1);
    EXPECT_EQ(c->particleList[0].scaleStart.x, 1);
    EXPECT_EQ(c->particleList[0].scaleEnd.x, 2);
    // A container without textures leaves the pointer null, and such particles are drawn as
    // points.
    EXPECT_EQ(c->particleList[0].texture, nullptr);
}

TEST_F(ParticleTest, RestartsAreLimitedByInitCountMax)
{
    // The limit works as a highest index: -1 means no limit, n from 0 up restarts n + 1 particles
    // but no more than asked for, and lower values restart none. So 2 gives 3, 20 gives the 10
    // requested and -3 gives 0. The last case starts at 10 and leaves the ten slots before it
    // switched off.
    struct Case {
        int initCountMax;
        uint32_t first, count;
        uint32_t restarted;  // particles restarted from first
    } cases[] = {{-1, 0, 10, 10}, {0, 0, 10, 1}, {2, 0, 10, 3}, {20, 0, 10, 10}, {-3, 0, 10, 0}, {-1, 10, 5, 5}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.initCountMax);
        ParticleContainer *c = initParticleContainer(nullptr);
        setParticleContainerParticleInitCountMax(c, k.initCountMax);
        initParticleContainerParticles(c, k.first, k.count);
        // The list grows to first + count even when the limit restarts fewer, or none.
        ASSERT_EQ(getParticleContainerParticleCount(c), k.first + k.count);
        for (uint32_t i = 0; i < c->particleCount; i++) {
            const Particle &p = c->particleList[i];
            bool restarted = i >= k.first && i < k.first + k.restarted;
            EXPECT_EQ(p.active, restarted ? 0 : -1) << i;
            if (!restarted) {
                // A slot that was never started is all zero apart from its off mark.
                Particle off = {};
                off.active = -1;
                EXPECT_EQ(particleBytes(p), particleBytes(off)) << i;
            }
        }
    }
}

TEST_F(ParticleTest, GrowingKeepsTheParticlesThere)
{
    ParticleContainer *c = initParticleContainer(nullptr);
    initParticleContainerParticles(c, 0, 10);
    // Keeps copies rather than pointers, because growing the list may move it.
    std::vector<std::vector<unsigned char>> before;
    for (uint32_t i = 0; i < 10; i++) {
        before.push_back(particleBytes(c->particleList[i]));
    }
    // The later time tells the new particles, with reset time 1, from the old ones, which must
    // keep 0.
    at(1);
    initParticleContainerParticles(c, 10, 5);
    ASSERT_EQ(c->particleCount, 15u);
    for (uint32_t i = 0; i < 10; i++) {
        EXPECT_EQ(particleBytes(c->particleList[i]), before[i]) << i;
    }
    for (uint32_t i = 10; i < 15; i++) {
        EXPECT_EQ(c->particleList[i].resetTime, 1) << i;
    }
}

// The particles at a time are the same however the frames went there: many frames, one frame,
// or a frame later on and then back. Restarts land on the fixed steps.
TEST_F(ParticleTest, ParticlesAtATimeDoNotDependOnTheFramesBefore)
{
    struct Case {
        int initCountMax;
        float initDelay;
    } cases[] = {{0, 0.5f}, {1, 0.5f}, {-1, 0.5f}, {2, 0}, {-1, 0}};
    // Uneven gaps, some shorter than the delay and one of a single step, ending at the time that
    // is compared.
    const float frames[] = {0.3f, 0.9f, 1.2f, 1.21f, 1.5f, 1.8f, 2.0f, 2.4f, 3.1f, 3.35f};
    for (const Case &k : cases) {
        SCOPED_TRACE(::testing::Message() << k.initCountMax << " " << k.initDelay);
        std::vector<std::vector<std::vector<unsigned char>>> results;
        // Path 0 plays the many frames, 1 jumps straight to the end, 2 draws once at 9 and comes
        // back, and 3 plays the frames, goes on to 4 and comes back.
        for (int path = 0; path < 4; path++) {
            at(0);
            // Each path names the owner again and so gets a container with the same seed;
            // otherwise the paths would differ from the first draw on.
            particleSeedOwner("emission");
            ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
            setParticleContainerParticleDurationRange(c, 0.5f, 1);
            setParticleContainerParticleInitDelay(c, k.initDelay);
            initParticleContainerParticles(c, 0, 6);
            // Set after the first start, so all six particles begin together and the limit holds
            // only for the emissions that follow.
            setParticleContainerParticleInitCountMax(c, k.initCountMax);
            if (path == 0 || path == 3) {
                for (float t : frames) {
                    at(t);
                    drawParticleContainer(c);
                }
            }
            if (path == 2 || path == 3) {
                at(path == 2 ? 9 : 4);
                drawParticleContainer(c);
            }
            at(3.35f);
            drawParticleContainer(c);
            results.push_back(containerBytes(c));
            for (uint32_t i = 0; i < c->particleCount; i++) {
                // A restart on a step gives a whole number here; the tolerance covers float
                // rounding of the time.
                float steps = c->particleList[i].resetTime * PARTICLE_STEPS_PER_SECOND;
                EXPECT_NEAR(steps, std::round(steps), 1e-3) << "particle " << i << " restarted between steps";
            }
        }
        EXPECT_EQ(results[1], results[0]) << "one frame against many";
        EXPECT_EQ(results[2], results[0]) << "a frame later on, then back";
        EXPECT_EQ(results[3], results[0]) << "played on, then back to a snapshot taken while playing";
    }
}

// Each emission restarts at most initCountMax + 1 expired particles, and emissions are at least
// the delay apart.
TEST_F(ParticleTest, EmissionFollowsTheDelayAndCount)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    setParticleContainerParticleDurationRange(c, 1, 1);
    setParticleContainerParticleInitDelay(c, 0.5f);
    initParticleContainerParticles(c, 0, 3);
    // 0 lets each emission restart one particle. All three expire together after 1 second, so they
    // have to queue for emissions half a second apart.
    setParticleContainerParticleInitCountMax(c, 0);
    std::vector<float> restarts;
    for (int step = 1; step <= 300; step++) {
        at(step / 100.0f);
        drawParticleContainer(c);
        for (uint32_t i = 0; i < 3; i++) {
            float t = c->particleList[i].resetTime;
            // Skips the common first start at time 0 and notes each restart time once, since a
            // particle keeps its reset time over many frames.
            if (t > 0 && std::find(restarts.begin(), restarts.end(), t) == restarts.end()) {
                restarts.push_back(t);
            }
        }
    }
    ASSERT_GE(restarts.size(), 3u);
    for (size_t i = 1; i < restarts.size(); i++) {
        EXPECT_GT(restarts[i] - restarts[i - 1], 0.5f - 1e-4) << "one restart per emission, emissions 0.5 s apart";
    }
}

TEST_F(ParticleTest, ContainerWindowEndsTheParticlesAndTheDrawing)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    c->updateParticleContainerFunction = countContainer;
    c->updateParticleFunction = countUpdate;
    // The window opens at 10 and lasts 5 seconds, so it closes at 15.
    setParticleContainerTime(c, 10, 5);
    setParticleContainerParticleDurationRange(c, 2, 2);
    at(12);
    initParticleContainerParticles(c, 0, 1);
    at(14);
    initParticleContainerParticles(c, 1, 1);
    // 12 + 2 = 14 lies within the window, so this one is started.
    EXPECT_EQ(c->particleList[0].active, 0);
    EXPECT_EQ(c->particleList[1].active, -1);  // 14 + 2 is past 10 + 5
    drawParticleContainer(c);
    EXPECT_EQ(calls.container, 200) << "one container callback per step from 12 to 14";
    // Particles are updated once per draw rather than once per step, and the second one is off.
    // The first still counts at 14, exactly at the end of its duration.
    EXPECT_EQ(calls.update, 1);
    EXPECT_EQ(c->particleList[1].active, -1);
    at(15.01f);
    drawParticleContainer(c);
    // Steps go on past the end of the window, 301 of them from 12 to 15.01, while the particle
    // callback is no longer reached.
    EXPECT_EQ(calls.container, 301);
    EXPECT_EQ(calls.update, 1);
}

// Going back before an initialisation undoes it: the script makes it again when the time comes.
TEST_F(ParticleTest, SeekingBackUndoesLaterInitialisations)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    setParticleContainerParticleInitCountMax(c, 0);
    at(5);
    initParticleContainerParticles(c, 0, 1);
    // Time goes back behind the start made at 5, so the record of that start must be dropped
    // before a new one is added at 2.
    at(2);
    initParticleContainerParticles(c, 1, 1);
    at(3);
    drawParticleContainer(c);
    // At time 3 the start at 5 has not happened, so its slot exists but is off.
    EXPECT_EQ(c->particleList[0].active, -1);
    EXPECT_EQ(c->particleList[1].active, 1);
    EXPECT_EQ(c->particleList[1].resetTime, 2);
    EXPECT_EQ(c->initRecordCount, 1u);
}

// A seek replays from the nearest snapshot, and the snapshots a long run keeps stay within their
// count and bytes, the spacing growing as they thin out.
TEST_F(ParticleTest, SeeksReplayFromBoundedSnapshots)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    setParticleContainerParticleDurationRange(c, 0.5f, 1);
    initParticleContainerParticles(c, 0, 500);
    // One draw covers 140 seconds, 14000 steps at 100 a second, so all the snapshots come from
    // this single long run.
    at(140);
    drawParticleContainer(c);
    auto later = containerBytes(c);
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < c->snapshotCount; i++) {
        // Counts the particle data held by the snapshots, which is what the byte limit is compared
        // with.
        bytes += c->snapshots[i].count * sizeof(Particle);
        EXPECT_EQ(c->snapshots[i].step % c->snapshotSteps, 0) << "on the spacing";
    }
    EXPECT_GT(c->snapshotCount, 8u);
    EXPECT_LE(c->snapshotCount, PARTICLE_SNAPSHOTS_MAX);
    EXPECT_LE(bytes, PARTICLE_SNAPSHOT_BYTES_MAX);
    // The spacing has grown beyond its initial value, so the run did reach a limit and the checks
    // above test the thinning.
    EXPECT_GT(c->snapshotSteps, PARTICLE_SNAPSHOT_STEPS) << "thinned out";
    // Back near the end, then to the end again: the same particles as the first way there.
    at(139.5f);
    drawParticleContainer(c);
    at(140);
    drawParticleContainer(c);
    EXPECT_EQ(containerBytes(c), later);
}

// A replay beyond the work limit says so once and starts from a later step, the same for the
// same time.
TEST_F(ParticleTest, ReplaysBeyondTheLimitStartLaterAndSaySoOnce)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    setParticleContainerParticleDurationRange(c, 0.5f, 1);
    // 20000 particles over the 10000 steps to time 100 make 200 million particle steps, more than
    // a single replay may do.
    initParticleContainerParticles(c, 0, 20000);
    logCaptureStart();
    at(100);
    drawParticleContainer(c);
    auto first = containerBytes(c);
    // Going back and forth forces fresh replays. The second arrival at 100 must begin at the same
    // later step as the first, or the particles would differ.
    at(50);
    drawParticleContainer(c);
    at(100);
    drawParticleContainer(c);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "exceeds the limit of"), 1) << log;
    EXPECT_EQ(containerBytes(c), first);
}

TEST_F(ParticleTest, FadeInAndOut)
{
    // With the default fade of 0.15 seconds and a life of 5, alpha is 0.075 / 0.15 = 0.5 halfway
    // in. At 4.925 another 0.075 seconds remain, which gives 0.5 again, and 4.85 is the last
    // moment at full alpha.
    struct Case {
        float now;
        float alpha;
    } cases[] = {{0.075f, 0.5f}, {0.15f, 1}, {2, 1}, {4.925f, 0.5f}, {5, 0}, {4.85f, 1}};
    for (const Case &k : cases) {
        // Each case starts a new container at 0, so the order of the times in the table doesn't
        // matter.
        at(0);
        ParticleContainer *c = initParticleContainer(nullptr);
        setParticleContainerParticleDurationRange(c, 5, 5);
        initParticleContainerParticles(c, 0, 1);
        at(k.now);
        drawParticleContainer(c);
        EXPECT_NEAR(c->particleList[0].alpha, k.alpha, 1e-4) << k.now;
        // Progress is age over duration: 2 / 5 = 0.4, and 1 at time 5, where the particle has not
        // been restarted yet.
        EXPECT_NEAR(c->particleList[0].progress, k.now / 5, 1e-6) << k.now;
    }
}

TEST_F(ParticleTest, PointsAreSmoothAndSizedByTheMeanScale)
{
    // The mean of the three scales is 12 and gives a radius of 6 pixels, so 4 pixels from the
    // centre is inside and 8 is outside.
    ParticleContainer *c = steadyContainer({32, 32, 0}, {12, 12, 12});
    setParticleContainerPerspective3d(c, 0);
    initParticleContainerParticles(c, 0, 1);
    drawParticleContainer(c);
    // Drawn at the particle position (which starts at the container's), 12 pixels across.
    expectPixels("point", {{32, 32, WHITE}, {36, 32, WHITE}, {32, 28, WHITE}, {40, 32, BLACK}, {16, 16, BLACK}});
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The pass leaves the 2D projection it entered, so the nesting count is back at 0.
    EXPECT_EQ(perspective2dGetCount(), 0);
}

TEST_F(ParticleTest, FlatQuadsCoverTheirTexturePixels)
{
    Texture *green = makeTexture("green", 16, 8, [](int, int) { return imageWord(0, 255, 0); });
    ParticleContainer *c = steadyContainer({10, 20, 0}, {1, 1, 1});
    setParticleContainerDefaultTextureList(c, &green, 1);
    // In the flat projection a scale of 1 maps one texel to one pixel, so the 16 by 8 texture
    // covers x 10 to 25 and y 20 to 27.
    setParticleContainerPerspective3d(c, 0);
    initParticleContainerParticles(c, 0, 1);
    drawParticleContainer(c);
    expectPixels("quad",
                 {{10, 20, GREEN}, {25, 27, GREEN}, {9, 20, BLACK}, {10, 19, BLACK}, {26, 27, BLACK}, {25, 28, BLACK}});
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Starts at a value GL would not report, so a query that wrote nothing can't pass for an
    // unbound texture.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(ParticleTest, BillboardedQuadsIgnoreTheViewRotation)
{
    Texture *green = makeTexture("green", 16, 8, [](int, int) { return imageWord(0, 255, 0); });
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    setParticleContainerDefaultTextureList(c, &green, 1);
    initParticleContainerParticles(c, 0, 1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // 8 units over 64 pixels.
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // If the turn reached the quad, one of the same size would cover (33, 41) and (31, 33) and
    // miss (47, 39), the reverse of what is checked.
    glRotatef(45, 0, 0, 1);
    glScalef(2, 2, 2);
    drawParticleContainer(c);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Popping the projection left its matrix mode selected; later code expects modelview.
    glMatrixMode(GL_MODELVIEW);
    // 2 units wide and 1 high at 8 pixels a unit, from the view's origin.
    expectPixels("billboard", {{33, 33, GREEN}, {47, 39, GREEN}, {49, 33, BLACK}, {33, 41, BLACK}, {31, 33, BLACK}});
}

TEST_F(ParticleTest, CallbacksRunForEachRestartParticleAndPass)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    c->initParticleFunction = countInit;
    c->updateParticleFunction = countUpdate;
    c->updateParticleContainerFunction = countContainer;
    initParticleContainerParticles(c, 0, 3);
    EXPECT_EQ(calls.init, 3);
    at(1);
    drawParticleContainer(c);
    // Same time as the draw before, so no step is played, yet the particles are drawn and updated
    // again: 3 particles in 2 draws make 6 updates.
    drawParticleContainer(c);
    EXPECT_EQ(calls.container, 100) << "one container callback per step, none again within a step";
    EXPECT_EQ(calls.update, 6);
    // The updates follow the order of the list.
    EXPECT_EQ(calls.updated[0], &c->particleList[0]);
    EXPECT_EQ(calls.updated[2], &c->particleList[2]);
    at(6);  // every particle expired: restarted in the pass
    drawParticleContainer(c);
    EXPECT_EQ(calls.init, 6);
}

// Tries from within an update to restart and grow the list, to draw the container again and to
// switch its projection, each of which would pull state from under the running pass.
void growFromInside(ParticleContainer *container, Particle *)
{
    initParticleContainerParticles(container, 0, 100);
    drawParticleContainer(container);
    setParticleContainerPerspective3d(container, !container->perspective3d);
}

TEST_F(ParticleTest, ACallbackCannotMoveTheListOrTheProjectionUnderItsPass)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    // Two particles call the callback twice in one draw, so each refusal is raised twice: once
    // printed, once counted as a repeat.
    initParticleContainerParticles(c, 0, 2);
    c->updateParticleFunction = growFromInside;
    at(1);
    // Writes out repeats still held from earlier messages, so they don't end up in this capture.
    debugFlushRepeats();
    logCaptureStart();
    drawParticleContainer(c);
    // The held repeat counts must be written before the capture stops, or they would be missing
    // from the log.
    debugFlushRepeats();
    std::string log = logCaptureStop();
    EXPECT_EQ(c->particleCount, 2u);
    // Each refusal once, then its repeat counted.
    EXPECT_EQ(countOccurrences(log, "ERROR: Particle container"), 2) << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: repeated 1 times: Particle container"), 2) << log;
    EXPECT_EQ(countOccurrences(log, "is in its own pass, its particles are not changed!"), 2) << log;
    EXPECT_EQ(countOccurrences(log, "is already in its own pass, not drawn again!"), 2) << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 4) << log;  // the 2D projection was left as it was set up
    EXPECT_EQ(perspective2dGetCount(), 0);
}

TEST_F(ParticleTest, CountsAboveTheCapAreRefused)
{
    ParticleContainer *c = initParticleContainer(nullptr);
    logCaptureStart();
    // One particle beyond the cap.
    initParticleContainerParticles(c, PARTICLE_COUNT_MAX, 1);
    // In 32 bits 1 + 0xffffffff wraps to 0, so a check on the plain sum would let this through.
    initParticleContainerParticles(c, 1, 0xffffffffu);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: Particles "), 2) << log;
    EXPECT_EQ(c->particleCount, 0u);
}

TEST_F(ParticleTest, ReleasedContainerEndsItsHandles)
{
    ParticleContainer *c = initParticleContainer(nullptr);
    initParticleContainerParticles(c, 0, 2);
    Handle container = c->handle;
    // Stored in the particle itself, which is where the release looks for the handles it has to
    // end.
    c->particleList[1].handle = handleCreate(KIND_PARTICLE, &c->particleList[1]);
    Handle particle = c->particleList[1].handle;
    EXPECT_EQ(handleGet(container, KIND_PARTICLE_CONTAINER), c);
    // The container's memory belongs to this kind, so c dangles from here on and only the handles
    // may be used.
    memoryDeinitType(KIND_GENERAL);
    EXPECT_EQ(handleGet(container, KIND_PARTICLE_CONTAINER), nullptr);
    EXPECT_EQ(handleGet(particle, KIND_PARTICLE), nullptr);
}

}  // namespace
