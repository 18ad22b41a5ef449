// The 3D object record: a 3DS model or a basic shape with its placement and colour, and its place
// in the registry. Loading and drawing are in object3dDraw.
#pragma once

#include <cstddef>

#include "system/datatypes/handle.h"

struct Lib3dsFile;
struct GLUquadric;

constexpr int OBJECT_TYPE_MODEL = 0;     // a 3DS model
constexpr int OBJECT_TYPE_CYLINDER = 1;  // gluCylinder
constexpr int OBJECT_TYPE_DISK = 2;      // gluDisk
constexpr int OBJECT_TYPE_SPHERE = 3;    // gluSphere
constexpr int OBJECT_TYPE_CUBE = 4;      // the unit cube
constexpr int OBJECT_TYPE_CUSTOM = 5;    // only the transform, for the script's own drawing
constexpr int OBJECT_NAME_SIZE = 128;    // bytes of the name buffer of the shape-data setters

struct ObjectVector {
    float x, y, z;
};

struct ObjectColor {
    float r, g, b, a;
};

// What an object owns. Kept apart, so that a basic shape created with the model type
// holds a quadric that is never taken for a model.
struct ObjectData {
    Lib3dsFile *file;     // the loaded 3DS model, or null
    GLUquadric *quadric;  // the quadric of a basic shape, or null
};

struct CylinderData {
    double baseRadius, topRadius, height;
    int slices, stacks;
};

struct DiskData {
    double innerRadius, outerRadius;
    int slices, loops;
};

struct SphereData {
    double radius;
    int slices, stacks;
};

struct Object3d {
    char *name;  // registry key (for models the resolved path); the kind's name look-up reads it
    int texturesInUse;        // set while a textured 3DS material is drawn
    int clearDepth;           // last clear-depth flag given to drawObject
    int type;                 // OBJECT_TYPE_*
    int useCamera;            // models: 1 the model's own camera, 0 the engine camera
    int useLighting;          // models: 1 the model's lights and materials
    char *cameraName;         // the 3DS camera to view through, an own copy
    ObjectVector position;    // translation
    ObjectVector scale;       // scale factors
    ObjectVector pivot;       // rotation centre
    ObjectVector rotation;    // degrees about x, y, z
    ObjectVector rotationAxis;  // each rotation turns about its own axis scaled by the negated factor
    ObjectColor color;          // set before the geometry is drawn
    ObjectData data;
    CylinderData cylinder;
    DiskData disk;
    SphereData sphere;
    int refusalReported;  // the object's refusal to draw has been logged
    Handle handle;        // what scripts, lights and the camera hold; ends when the object is released
};

// Sets the defaults of a new object record.
void objectSetDefaults(Object3d *object);
// Registers a 3D object record with its handle, allocating one when null.
Object3d *memoryAllocateObject(Object3d *object);
// Returns the oldest live 3D object registered under name, or null.
Object3d *getObjectFromMemory(const char *name);
// Returns the position of the live object behind handle, or {0, 0, 0} when there is none.
ObjectVector objectHandlePosition(Handle handle);
// Sets whether a model uses its own camera.
void useObjectCamera(Object3d *object, int flag);
// Sets the translation.
void setObjectPosition(Object3d *object, float x, float y, float z);
// Sets the scale factors.
void setObjectScale(Object3d *object, float x, float y, float z);
// Sets the rotation centre.
void setObjectPivot(Object3d *object, float x, float y, float z);
// Sets the angles in degrees and the axis factors.
void setObjectRotation(Object3d *object, float degreesX, float degreesY, float degreesZ, float x, float y, float z);
// Sets the colour.
void setObjectColor(Object3d *object, float r, float g, float b, float a);
