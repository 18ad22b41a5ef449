// The start-up menu: resolution, full screen and music before the window opens.
#pragma once

// Sets the menu's default components.
void menuInit();
// Runs the menu; returns when the user starts the demo.
void menuDraw();
