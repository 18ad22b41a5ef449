#include "system/rocket/synceditor.h"

int syncEditorInit()
{
    return 1;
}

void syncEditorUpdate() {}

void syncEditorDeinit() {}
