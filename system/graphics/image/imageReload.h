// Image textures reloaded in place when their files change (tool mode): the new picture goes into
// the same GL texture, so every script and model holding the texture shows it at once.
#pragma once

// Decodes path again into the texture record target; 1, or 0 after one error line (the last good
// picture stays). The reload of the asset watch for image textures.
int imageReloadTexture(void *target, const char *path);
// Watches the texture's file in tool mode (called once the texture is made from path).
void imageWatchTexture(void *texture, const char *path);
