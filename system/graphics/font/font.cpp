#include "system/graphics/font/font.h"

void fontInit() {}

void fontDeinit() {}
