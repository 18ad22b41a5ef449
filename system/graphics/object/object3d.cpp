/*
 * Finds 3D object records and fills them in; the setters store values without any OpenGL call, so
 * a new transform or colour shows when the object is next drawn.
 */
#include "system/graphics/object/object3d.h"

#include <cstring>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"

Object3d *memoryAllocateObject(Object3d *object)
{
    return (Object3d *)memoryAllocateRecord(KIND_OBJECT, object, sizeof(Object3d));
}

Object3d *getObjectFromMemory(const char *name)
{
    return (Object3d *)memoryFindByName(KIND_OBJECT, name);
}

ObjectVector objectHandlePosition(Handle handle)
{
    const Object3d *object = handleGet<Object3d>(handle, KIND_OBJECT);
    return object ? object->position : ObjectVector{0, 0, 0};
}

void objectSetDefaults(Object3d *object)
{
    // Zeroing also clears the name, handle and owned pointers, so the record must not hold
    // anything yet. The type becomes OBJECT_TYPE_MODEL, which is 0.
    memset(object, 0, sizeof(Object3d));
    object->useCamera = 1;
    object->useLighting = 1;
    object->scale = {1, 1, 1};
    object->color = {1, 1, 1, 1};
}

void useObjectCamera(Object3d *object, int flag)
{
    engineAssert(object != nullptr);
    object->useCamera = flag;
}

void setObjectPosition(Object3d *object, float x, float y, float z)
{
    engineAssert(object != nullptr);
    object->position = {x, y, z};
}

void setObjectScale(Object3d *object, float x, float y, float z)
{
    engineAssert(object != nullptr);
    object->scale = {x, y, z};
}

void setObjectPivot(Object3d *object, float x, float y, float z)
{
    engineAssert(object != nullptr);
    object->pivot = {x, y, z};
}

void setObjectRotation(Object3d *object, float degreesX, float degreesY, float degreesZ, float x, float y, float z)
{
    engineAssert(object != nullptr);
    object->rotation = {degreesX, degreesY, degreesZ};
    // A zero factor switches its axis off whatever the angle: degrees 0, 0, 90 turn the object
    // about z with factors 0, 0, 1, but not at all with 0, 0, 0.
    object->rotationAxis = {x, y, z};
}

void setObjectColor(Object3d *object, float r, float g, float b, float a)
{
    engineAssert(object != nullptr);
    object->color = {r, g, b, a};
}

