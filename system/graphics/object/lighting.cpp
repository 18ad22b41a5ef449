#include "system/graphics/object/lighting.h"

void lightingInit() {}
