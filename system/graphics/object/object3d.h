// 3D objects: 3DS models and basic shapes placed in the scene.
#pragma once

#include <cstddef>

struct Object3d {
    char *name;  // registry key; first field for name look-ups
    int type;    // 0 a 3DS model, 1 to 5 a basic shape
};
static_assert(offsetof(Object3d, name) == 0, "the registry finds objects by their first field");

// Releases what an object holds; the registry frees the record.
void objectDeinit(Object3d *object);
