// Fixed-function lighting: eight light records applied to OpenGL when switched on.
#pragma once

#include <GL/gl.h>

#include "system/datatypes/handle.h"

struct Object3d;

constexpr unsigned LIGHT_COUNT = 8;  // records, GL_LIGHT0 ... GL_LIGHT7

struct LightVector {
    float x, y, z;
};

struct LightColor {
    float r, g, b, a;
};

struct Light {
    GLenum id;  // GL_LIGHT0 + index
    int enabled;
    LightVector position;  // sent as a direction (w 0)
    LightVector spotDirection;
    float constantAttenuation, linearAttenuation, quadraticAttenuation;
    float spotExponent, spotCutoff;
    LightColor ambient, diffuse, specular;
    Handle positionObject;  // the object whose position is added to position, or 0
};

// Resets the eight records to OpenGL's light defaults.
void lightingInit();
// Resets one record to the defaults, giving it its GL light.
void lightInit(unsigned id);
// Sets every field but the GL light to OpenGL's defaults for that light.
void lightSetDefaults(Light *light);
// Stores a light's ambient colour.
void lightSetAmbientColor(unsigned id, float r, float g, float b, float a);
// Stores a light's diffuse colour.
void lightSetDiffuseColor(unsigned id, float r, float g, float b, float a);
// Stores a light's specular colour.
void lightSetSpecularColor(unsigned id, float r, float g, float b, float a);
// Stores a light's position (a direction).
void lightSetPosition(unsigned id, float x, float y, float z);
// Makes a light's position follow an object (null: none).
void lightSetPositionObject(unsigned id, Object3d *object);
// Switches a light on and sends its record to OpenGL.
void lightSetOn(unsigned id);
// Switches a light off, resetting the GL light; lighting goes off with the last light.
void lightSetOff(unsigned id);
// Returns 1 when any light is on.
int isLightingEnabled();
// Sends a record to OpenGL.
void lightCalculate(const Light *light);
// Sets four float values of a GL light parameter directly.
void setLight4f(GLenum light, GLenum parameter, float a, float b, float c, float d);
// Sets four byte values (divided by 255) of a GL light parameter directly.
void setLight4ub(GLenum light, GLenum parameter, unsigned a, unsigned b, unsigned c, unsigned d);
// Returns the record of a light, or null.
const Light *lightGet(unsigned id);
