#include "system/extensions/gl/extensions.h"

void openGlExtensionsInit() {}
