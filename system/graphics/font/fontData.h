// The built-in font's glyph shapes, shared by the bitmap text and the start-up menu.
#pragma once

#include <cstdint>

constexpr int FONT_FIRST_CHARACTER = 32;   // code of the first glyph (space)
constexpr int FONT_LAST_CHARACTER = 126;   // code of the last glyph (tilde)
constexpr int FONT_CHARACTER_COUNT = FONT_LAST_CHARACTER - FONT_FIRST_CHARACTER + 1;
constexpr int FONT_BITMAP_ROWS = 13;       // pixel rows of a glyph, one byte each
constexpr int FONT_BITMAP_COLUMNS = 8;     // pixel columns stored per row (most significant bit leftmost)
constexpr int FONT_BITMAP_SIZE = FONT_CHARACTER_COUNT * FONT_BITMAP_ROWS;  // bytes of the whole table

// 13 bytes per character from code 32 to 126, the first byte the bottom pixel row.
extern const uint8_t FONT_BITMAP[FONT_BITMAP_SIZE];
