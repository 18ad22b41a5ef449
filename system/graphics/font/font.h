// Bitmap text with the built-in font or data/font.png: one atlas texture holds the glyph of every
// printable ASCII character, and one string with its placement is drawn as one vertex array, on
// the 2D canvas or in 3D.
#pragma once

constexpr const char *FONT_CUSTOM_FILE = "data/font.png";  // font image, a grid of 10 x 10 cells
constexpr int FONT_GRID_CELLS = 10;                         // cells per row and per column of the font image
constexpr int FONT_DEFAULT_WIDTH = 9;                       // pixels of a built-in glyph cell, across
constexpr int FONT_DEFAULT_HEIGHT = 13;                     // pixels of a built-in glyph cell, up

// Resets the text placement and builds the glyph atlas from data/font.png or the built-in font
// (a font image whose atlas would pass the GL texture size limit is refused with one line).
void fontInit();
// Frees the vertex scratch; the atlas texture belongs to the registry.
void fontDeinit();
// Puts string, size, centring, position, rotation and pivot back to their defaults (wrapping kept).
void setTextDefaults();
// Keeps a copy of the string to draw and measures it in glyph pixels.
void setDrawTextString(const char *text);
// Returns the width of the string scaled by the horizontal size.
double getTextStringWidth();
// Returns the height of the string scaled by the vertical size.
double getTextStringHeight();
// Returns the height of one 2D line: the glyph height times the vertical size.
double getTextLineHeight();
// Sets the glyph scale (2D) or the glyph size in world units (3D).
void setTextSize(double x, double y);
// Sets the lower-left corner of the first line (canvas pixels in 2D, world units in 3D).
void setTextPosition(double x, double y, double z);
// Sets the rotation angles in degrees.
void setTextRotation(double x, double y, double z);
// Sets the offset of the rotation centre.
void setTextPivot(double x, double y, double z);
// Sets the 2D centring on the screen: 0 none, 1 both axes, 2 horizontal, 3 vertical.
void alignTextCenter(int alignment);
// Makes 2D text continue on a new line at the screen's right edge (1) or run off it (0).
void setTextWrap(int flag);
// Draws the string on the 2D screen canvas.
void drawText2d();
// Draws the string in the current 3D view.
void drawText3d();
