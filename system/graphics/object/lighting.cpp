/*
 * Keeps a record of each fixed-function light and copies it to OpenGL when the light is switched
 * on. The colour, position and follow-object setters change just the record, so a light that is
 * already on shows the new value after the next lightSetOn or lightCalculate. lightingInit has to
 * run first, since it gives the records their GL light names. setLight4f and setLight4ub write to
 * OpenGL directly and leave the records untouched, so the next lightSetOn can overwrite what they
 * set.
 */
#include "system/graphics/object/lighting.h"

#include "system/debug/debug.h"
#include "system/graphics/glState.h"
#include "system/graphics/object/object3d.h"

static struct {
    Light lights[LIGHT_COUNT];
} lighting;

// Returns the record of a light id, or null after reporting an id out of range.
static Light *getLightPtr(unsigned id)
{
    // A negative id wraps to a huge unsigned value and is refused here too; the cast in the
    // message prints it as negative again.
    if (id >= LIGHT_COUNT) {
        debugLog(LOG_ERROR, "Incorrect light id '%d'! Maximum lights:'%d'", (int)id, (int)LIGHT_COUNT);
        return nullptr;
    }
    return &lighting.lights[id];
}

void lightingInit()
{
    debugLog(LOG_PLAIN, "Initializing lighting");
    for (unsigned i = 0; i < LIGHT_COUNT; i++) {
        lightInit(i);
    }
}

void lightInit(unsigned id)
{
    Light *light = getLightPtr(id);
    if (light) {
        // The GL name goes in first because lightSetDefaults picks the diffuse and specular
        // defaults by it.
        light->id = GL_LIGHT0 + id;
        lightSetDefaults(light);
    }
}

void lightSetDefaults(Light *light)
{
    engineAssert(light);
    GLenum id = light->id;
    // OpenGL starts light 0 with white diffuse and specular and the other lights with black, so
    // GL_LIGHT0 gets 1 and GL_LIGHT1 gets 0.
    float full = id == GL_LIGHT0 ? 1.0f : 0.0f;
    *light = {};
    light->id = id;
    light->position = {0, 0, 1};
    light->spotDirection = {0, 0, -1};
    light->constantAttenuation = 1;
    light->spotCutoff = 180;
    light->ambient = {0, 0, 0, 1};
    light->diffuse = {full, full, full, 1};
    light->specular = {full, full, full, 1};
}

void lightSetAmbientColor(unsigned id, float r, float g, float b, float a)
{
    if (Light *light = getLightPtr(id)) {
        light->ambient = {r, g, b, a};
    }
}

void lightSetDiffuseColor(unsigned id, float r, float g, float b, float a)
{
    if (Light *light = getLightPtr(id)) {
        light->diffuse = {r, g, b, a};
    }
}

void lightSetSpecularColor(unsigned id, float r, float g, float b, float a)
{
    if (Light *light = getLightPtr(id)) {
        light->specular = {r, g, b, a};
    }
}

void lightSetPosition(unsigned id, float x, float y, float z)
{
    if (Light *light = getLightPtr(id)) {
        light->position = {x, y, z};
    }
}

void lightSetPositionObject(unsigned id, Object3d *object)
{
    if (Light *light = getLightPtr(id)) {
        // Keeping the handle instead of the pointer lets the object be released while the light
        // still refers to it; the offset then reads as 0, 0, 0.
        light->positionObject = object ? object->handle : 0;
    }
}

void lightCalculate(const Light *light)
{
    engineAssert(light);
    LightVector p = light->position;
    ObjectVector object = objectHandlePosition(light->positionObject);
    p.x += object.x;
    p.y += object.y;
    p.z += object.z;
    GLfloat position[4] = {p.x, p.y, p.z, 0};
    GLfloat direction[4] = {light->spotDirection.x, light->spotDirection.y, light->spotDirection.z, 0};
    // OpenGL transforms the position by the modelview matrix current at this call, so the matrix
    // has to be set up before. A record position of 0, 0, 1 with an object at 2, 0, 0 sends the
    // direction 2, 0, 1.
    glLightfv(light->id, GL_POSITION, position);
    glLightfv(light->id, GL_SPOT_DIRECTION, direction);
    glLightfv(light->id, GL_AMBIENT, &light->ambient.r);
    glLightfv(light->id, GL_DIFFUSE, &light->diffuse.r);
    glLightfv(light->id, GL_SPECULAR, &light->specular.r);
    glLightf(light->id, GL_CONSTANT_ATTENUATION, light->constantAttenuation);
    glLightf(light->id, GL_LINEAR_ATTENUATION, light->linearAttenuation);
    glLightf(light->id, GL_QUADRATIC_ATTENUATION, light->quadraticAttenuation);
    glLightf(light->id, GL_SPOT_EXPONENT, light->spotExponent);
    glLightf(light->id, GL_SPOT_CUTOFF, light->spotCutoff);
}

void lightSetOn(unsigned id)
{
    glStateSettle();
    Light *light = getLightPtr(id);
    if (!light) {
        return;
    }
    light->enabled = 1;
    glStateEnable(GL_LIGHTING, 1);
    glStateEnable(light->id, 1);
    lightCalculate(light);
}

void lightSetOff(unsigned id)
{
    glStateSettle();
    Light *light = getLightPtr(id);
    if (!light) {
        return;
    }
    light->enabled = 0;
    glStateEnable(light->id, 0);
    // The reset goes through a temporary record, so the light's own colours and position survive
    // for the next lightSetOn.
    Light defaults = {};
    defaults.id = light->id;
    lightSetDefaults(&defaults);
    lightCalculate(&defaults);
    // The enabled flag was cleared above, so this light no longer counts in the test.
    if (!isLightingEnabled()) {
        glStateEnable(GL_LIGHTING, 0);
    }
}

int isLightingEnabled()
{
    for (const Light &light : lighting.lights) {
        if (light.enabled) {
            return 1;
        }
    }
    return 0;
}

void setLight4f(GLenum light, GLenum parameter, float a, float b, float c, float d)
{
    glStateSettle();
    GLfloat values[4] = {a, b, c, d};
    glLightfv(light, parameter, values);
}

void setLight4ub(GLenum light, GLenum parameter, unsigned a, unsigned b, unsigned c, unsigned d)
{
    glStateSettle();
    GLfloat values[4] = {a / 255.0f, b / 255.0f, c / 255.0f, d / 255.0f};
    glLightfv(light, parameter, values);
}

const Light *lightGet(unsigned id)
{
    return id < LIGHT_COUNT ? &lighting.lights[id] : nullptr;
}
