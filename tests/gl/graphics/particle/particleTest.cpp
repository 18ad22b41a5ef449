#include <gtest/gtest.h>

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

class ParticleTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        calls = CallbackLog();
        srand(1);
        timerPause();
        at(0);
    }

    void TearDown() override
    {
        glDisable(GL_POINT_SMOOTH);
        glPointSize(1);
        glColor4f(1, 1, 1, 1);
        GraphicsTest::TearDown();
    }

    // Moves the paused clock to a demo time.
    static void at(float seconds)
    {
        timerSetTime(seconds);
        ASSERT_NEAR(timerGetTime(), seconds, 1e-5);
    }

    // A container whose particles neither move nor grow and show at once: good for pixels.
    static ParticleContainer *steadyContainer(ParticleVector position, ParticleVector scale)
    {
        ParticleContainer *c = initParticleContainer(nullptr);
        setParticleContainerPosition(c, position);
        setParticleContainerPositionRange(c, {0, 0, 0}, {0, 0, 0});
        setParticleContainerParticleScaleRange(c, scale, scale);
        setParticleContainerParticleFadeTimeRange(c, 0, 0);
        setParticleContainerParticleDurationRange(c, 5, 5);
        return c;
    }
};

// The particle fields a restart sets, without the handle.
std::vector<unsigned char> particleBytes(const Particle &particle)
{
    Particle copy = particle;
    copy.handle = 0;
    const unsigned char *bytes = (const unsigned char *)&copy;
    return std::vector<unsigned char>(bytes, bytes + sizeof(copy));
}

float draw()
{
    return (float)((double)(rand() % 10000) / 10000.0);
}

TEST_F(ParticleTest, RestartDrawsItsRandomValuesInOrder)
{
    Texture *textures[3] = {makeQuadrantTexture("a"), makeQuadrantTexture("b"), makeQuadrantTexture("c")};
    ParticleContainer *c = initParticleContainer(nullptr);
    setParticleContainerDefaultTextureList(c, textures, 3);
    setParticleContainerPosition(c, {1, 2, 3});
    setParticleContainerPositionRange(c, {-2, -3, -4}, {2, 3, 4});
    setParticleContainerParticleScaleRange(c, {0.5f, 1, 2}, {1.5f, 3, 2});
    setParticleContainerParticleAngleRange(c, {0, 10, 20}, {90, 10, 40});
    setParticleContainerParticleDurationRange(c, 2, 4);
    setParticleContainerParticlePivot(c, {5, 6, 7});
    setParticleContainerParticleColor(c, {0.1f, 0.2f, 0.3f, 0.4f});
    at(7);
    srand(42);
    initParticleContainerParticles(c, 0, 4);

    srand(42);
    for (uint32_t i = 0; i < 4; i++) {
        const Particle &p = c->particleList[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.texture, textures[(unsigned)rand() % 3]);
        float r[3] = {draw(), draw(), draw()};
        EXPECT_EQ(p.positionEnd.x, 1 + (-2 + r[0] * 4));
        EXPECT_EQ(p.positionEnd.y, 2 + (-3 + r[1] * 6));
        EXPECT_EQ(p.positionEnd.z, 3 + (-4 + r[2] * 8));
        for (float &v : r) {
            v = draw();
        }
        EXPECT_EQ(p.scaleEnd.x, 0.5f + (0.5f + r[0] * 1));
        EXPECT_EQ(p.scaleEnd.y, 1 + (1 + r[1] * 2));
        EXPECT_EQ(p.scaleEnd.z, 2 + (2 + r[2] * 0));
        for (float &v : r) {
            v = draw();
        }
        EXPECT_EQ(p.angleEnd.x, 0 + (0 + r[0] * 90));
        EXPECT_EQ(p.angleEnd.y, 10 + (10 + r[1] * 0));
        EXPECT_EQ(p.angleEnd.z, 20 + (20 + r[2] * 20));
        EXPECT_EQ(p.duration, 2 + draw() * 2);
        EXPECT_EQ(p.position.x, 1);
        EXPECT_EQ(p.scale.y, 1);
        EXPECT_EQ(p.angle.z, 20);
        EXPECT_EQ(p.pivot.y, 6);
        EXPECT_EQ(p.color.a, 0.4f);
        EXPECT_EQ(p.active, 0);
        EXPECT_EQ(p.startTime, 7);
        EXPECT_EQ(p.resetTime, 7);
    }

    // The same seed gives the same particles.
    std::vector<std::vector<unsigned char>> first;
    for (uint32_t i = 0; i < 4; i++) {
        first.push_back(particleBytes(c->particleList[i]));
    }
    srand(42);
    initParticleContainerParticles(c, 0, 4);
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(particleBytes(c->particleList[i]), first[i]) << i;
    }
}

TEST_F(ParticleTest, DefaultRangesGrowFromOneToTwo)
{
    ParticleContainer *c = initParticleContainer(nullptr);
    initParticleContainerParticles(c, 0, 1);
    EXPECT_EQ(c->particleList[0].scaleStart.x, 1);
    EXPECT_EQ(c->particleList[0].scaleEnd.x, 2);
    EXPECT_EQ(c->particleList[0].texture, nullptr);
}

TEST_F(ParticleTest, RestartsAreLimitedByInitCountMax)
{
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
        ASSERT_EQ(getParticleContainerParticleCount(c), k.first + k.count);
        for (uint32_t i = 0; i < c->particleCount; i++) {
            const Particle &p = c->particleList[i];
            bool restarted = i >= k.first && i < k.first + k.restarted;
            EXPECT_EQ(p.active, restarted ? 0 : -1) << i;
            if (!restarted) {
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
    std::vector<std::vector<unsigned char>> before;
    for (uint32_t i = 0; i < 10; i++) {
        before.push_back(particleBytes(c->particleList[i]));
    }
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

TEST_F(ParticleTest, EmissionPassesFollowTheDelayAndCount)
{
    struct Case {
        int initCountMax;
        float initDelay;
        float passes[4];
        float resetTimes[4][3];  // of the three particles after each pass
    } cases[] = {
        {0, 0.5f, {1.2f, 1.5f, 1.8f, 2.0f}, {{1.2f, 0, 0}, {1.2f, 0, 0}, {1.2f, 1.8f, 0}, {1.2f, 1.8f, 0}}},
        {1, 0.5f, {1.2f, 1.5f, 1.8f, 2.4f}, {{1.2f, 1.2f, 0}, {1.2f, 1.2f, 0}, {1.2f, 1.2f, 1.8f}, {2.4f, 2.4f, 1.8f}}},
        {-1,
         0.5f,
         {1.2f, 1.5f, 2.3f, 2.4f},
         {{1.2f, 1.2f, 1.2f}, {1.2f, 1.2f, 1.2f}, {2.3f, 2.3f, 2.3f}, {2.3f, 2.3f, 2.3f}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.initCountMax);
        at(0);
        ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
        setParticleContainerParticleDurationRange(c, 1, 1);
        setParticleContainerParticleInitDelay(c, k.initDelay);
        initParticleContainerParticles(c, 0, 3);
        setParticleContainerParticleInitCountMax(c, k.initCountMax);
        for (int pass = 0; pass < 4; pass++) {
            at(k.passes[pass]);
            drawParticleContainer(c);
            for (int i = 0; i < 3; i++) {
                EXPECT_NEAR(c->particleList[i].resetTime, k.resetTimes[pass][i], 1e-5) << "pass " << pass << " " << i;
            }
        }
    }
}

TEST_F(ParticleTest, ContainerWindowEndsTheParticlesAndTheDrawing)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    c->updateParticleContainerFunction = countContainer;
    c->updateParticleFunction = countUpdate;
    setParticleContainerTime(c, 10, 5);
    setParticleContainerParticleDurationRange(c, 2, 2);
    at(12);
    initParticleContainerParticles(c, 0, 1);
    at(14);
    initParticleContainerParticles(c, 1, 1);
    EXPECT_EQ(c->particleList[0].active, 0);
    EXPECT_EQ(c->particleList[1].active, -1);  // 14 + 2 is past 10 + 5
    drawParticleContainer(c);
    EXPECT_EQ(calls.container, 1);
    EXPECT_EQ(calls.update, 1);
    EXPECT_EQ(c->particleList[1].active, -1);
    at(15.01f);
    drawParticleContainer(c);
    EXPECT_EQ(calls.container, 2);
    EXPECT_EQ(calls.update, 1);
}

TEST_F(ParticleTest, SeekingBackRestartsLaterParticles)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    setParticleContainerParticleInitCountMax(c, 0);
    at(5);
    initParticleContainerParticles(c, 0, 1);
    at(2);
    initParticleContainerParticles(c, 1, 1);
    at(3);
    drawParticleContainer(c);
    EXPECT_EQ(c->particleList[0].resetTime, 3);
    EXPECT_EQ(c->particleList[0].active, 1);
    EXPECT_EQ(c->particleList[1].resetTime, 2);
}

// After the clock went back, emission goes on from the new time instead of waiting for the old one.
TEST_F(ParticleTest, SeekingBackKeepsEmitting)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    setParticleContainerParticleInitDelay(c, 1);
    at(10);
    drawParticleContainer(c);
    EXPECT_EQ(c->lastEmitTime, 10);
    at(2);
    drawParticleContainer(c);
    EXPECT_EQ(c->lastEmitTime, 2);
}

TEST_F(ParticleTest, FadeInAndOut)
{
    struct Case {
        float now;
        float alpha;
    } cases[] = {{0.075f, 0.5f}, {0.15f, 1}, {2, 1}, {4.925f, 0.5f}, {5, 0}, {4.85f, 1}};
    for (const Case &k : cases) {
        at(0);
        ParticleContainer *c = initParticleContainer(nullptr);
        setParticleContainerParticleDurationRange(c, 5, 5);
        initParticleContainerParticles(c, 0, 1);
        at(k.now);
        drawParticleContainer(c);
        EXPECT_NEAR(c->particleList[0].alpha, k.alpha, 1e-4) << k.now;
        EXPECT_NEAR(c->particleList[0].progress, k.now / 5, 1e-6) << k.now;
    }
}

TEST_F(ParticleTest, PointsAreSmoothAndSizedByTheMeanScale)
{
    ParticleContainer *c = steadyContainer({32, 32, 0}, {12, 12, 12});
    setParticleContainerPerspective3d(c, 0);
    initParticleContainerParticles(c, 0, 1);
    drawParticleContainer(c);
    // Drawn at the particle position (which starts at the container's), 12 pixels across.
    expectPixels("point", {{32, 32, WHITE}, {36, 32, WHITE}, {32, 28, WHITE}, {40, 32, BLACK}, {16, 16, BLACK}});
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(perspective2dGetCount(), 0);
}

TEST_F(ParticleTest, FlatQuadsCoverTheirTexturePixels)
{
    Texture *green = makeTexture("green", 16, 8, [](int, int) { return imageWord(0, 255, 0); });
    ParticleContainer *c = steadyContainer({10, 20, 0}, {1, 1, 1});
    setParticleContainerDefaultTextureList(c, &green, 1);
    setParticleContainerPerspective3d(c, 0);
    initParticleContainerParticles(c, 0, 1);
    drawParticleContainer(c);
    expectPixels("quad",
                 {{10, 20, GREEN}, {25, 27, GREEN}, {9, 20, BLACK}, {10, 19, BLACK}, {26, 27, BLACK}, {25, 28, BLACK}});
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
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
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(45, 0, 0, 1);
    glScalef(2, 2, 2);
    drawParticleContainer(c);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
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
    drawParticleContainer(c);
    EXPECT_EQ(calls.container, 2);
    EXPECT_EQ(calls.update, 6);
    EXPECT_EQ(calls.updated[0], &c->particleList[0]);
    EXPECT_EQ(calls.updated[2], &c->particleList[2]);
    at(6);  // every particle expired: restarted in the pass
    drawParticleContainer(c);
    EXPECT_EQ(calls.init, 6);
}

void growFromInside(ParticleContainer *container, Particle *)
{
    initParticleContainerParticles(container, 0, 100);
    drawParticleContainer(container);
    setParticleContainerPerspective3d(container, !container->perspective3d);
}

TEST_F(ParticleTest, ACallbackCannotMoveTheListOrTheProjectionUnderItsPass)
{
    ParticleContainer *c = steadyContainer({0, 0, 0}, {1, 1, 1});
    initParticleContainerParticles(c, 0, 2);
    c->updateParticleFunction = growFromInside;
    at(1);
    debugFlushRepeats();
    logCaptureStart();
    drawParticleContainer(c);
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
    initParticleContainerParticles(c, PARTICLE_COUNT_MAX, 1);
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
    c->particleList[1].handle = handleCreate(HANDLE_KIND_PARTICLE, &c->particleList[1]);
    Handle particle = c->particleList[1].handle;
    EXPECT_EQ(handleGet(container, HANDLE_KIND_PARTICLE_CONTAINER), c);
    memoryDeinitType(MEMORY_TYPE_GENERAL);
    EXPECT_EQ(handleGet(container, HANDLE_KIND_PARTICLE_CONTAINER), nullptr);
    EXPECT_EQ(handleGet(particle, HANDLE_KIND_PARTICLE), nullptr);
}

}  // namespace
