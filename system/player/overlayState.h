// The state the tool overlays (timeline, track editor) draw with: window pixels with the origin at
// the bottom left, flat shading, no depth, smoothing, texture or program, blending by alpha.
#pragma once

struct GlStateSnapshot;

// Saves the state into saved, puts the scene base and the overlay's state over the window of
// width x height pixels.
void overlayStateBegin(GlStateSnapshot *saved, int width, int height);
// Puts back the state saved by overlayStateBegin.
void overlayStateEnd(const GlStateSnapshot *saved);
