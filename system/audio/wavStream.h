// A WAV song handed to the mixer as a stream that only the engine's WAV reader has parsed: the
// mixer reads a plain 16-bit header written here and the samples converted as it asks for them,
// straight from the file. The file is opened for each read and closed again, so an editor can save
// over it while the song plays; once it has changed, the rest reads as silence until it reloads.
#pragma once

#include <SDL/SDL.h>

constexpr int WAV_STREAM_BLOCK_FRAMES = 1024;  // sample frames converted per step of a read

// Opens a WAV file as a stream of 16-bit samples (one or two channels, the file's rate) for
// Mix_LoadMUSType_RW, which closes it; null with a reason for one log line.
SDL_RWops *wavStreamOpen(const char *path, const char **reason);
