// Bitmap text with the built-in font or data/font.png.
#pragma once

// Loads the font.
void fontInit();
// Releases the font.
void fontDeinit();
