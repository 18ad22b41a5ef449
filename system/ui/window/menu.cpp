#include "system/ui/window/menu.h"

void menuInit() {}

void menuDraw() {}
