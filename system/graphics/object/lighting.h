// Fixed-function lighting: eight lights.
#pragma once

// Resets the lights.
void lightingInit();
