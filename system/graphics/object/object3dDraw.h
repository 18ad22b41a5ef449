// 3D objects loaded and drawn: 3DS models and basic shapes placed in the scene, drawn through the
// camera, and released with their model or quadric.
#pragma once

#include "system/datatypes/kind.h"
#include "system/graphics/object/object3d.h"

// The 3D object kind (registered at start-up).
extern const Kind OBJECT_KIND;

// Resolves path and returns its 3DS model (the object of that name when there is one); null when refused.
Object3d *loadObject(const char *path);
// Gives the model's maps that use texture oldName the texture newName; returns how many changed.
int replaceObjectTexture(Object3d *object, const char *oldName, const char *newName);
// Sets whether a model uses its own lights and materials.
void useObjectLighting(Object3d *object, int flag);
// Draws the object with its transform and colour (a custom object leaves the transform in place).
void drawObject(Object3d *object, const char *cameraName, int clearDepth, float time);
// Releases what an object holds; the registry frees the record.
void objectDeinit(Object3d *object);
