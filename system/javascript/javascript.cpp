#include "system/javascript/javascript.h"

int jsInit()
{
    return 0;
}

void jsRunPlayerScripts() {}

void jsDeinit() {}
