// The clear colour, the camera reset and the nested 2D projection.
#pragma once

// Sets the colour the player clears each frame with.
void setClearColor(float r, float g, float b, float a);
// Reads the clear colour into rgba[4].
void getClearColor(float *rgba);
// Puts the engine camera to its defaults.
void cameraInit();
// Resets viewport, projection and modelview to the engine camera.
void viewReset();
