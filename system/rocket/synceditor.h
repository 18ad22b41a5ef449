// The sync editor integration: tracks from the editor in tool mode, from files otherwise.
#pragma once

// Creates the sync device and connects or loads the tracks; 1, or -1 on failure.
int syncEditorInit();
// Follows the editor once per frame.
void syncEditorUpdate();
// Saves the tracks when connected and releases the device.
void syncEditorDeinit();
