#include "system/graphics/object/object3d.h"

#include <cstdlib>

#include "system/debug/debug.h"

void objectDeinit(Object3d *object)
{
    if (!object) {
        return;
    }
    free(object->name);
    object->name = nullptr;
}
