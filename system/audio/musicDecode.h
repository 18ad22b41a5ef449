// Reading a music file's samples in steps, mixed down to one channel of floats: OGG Vorbis
// through libvorbisfile, WAV files of integer or float samples as they are. For analysis;
// nothing here touches the audio device.
#pragma once

#include <cstdint>
#include <cstdio>

#include <vorbis/vorbisfile.h>

#include "system/audio/wav.h"

constexpr int MUSIC_DECODE_MIN_RATE = 4000;     // sample frames per second a file may have
constexpr int MUSIC_DECODE_MAX_RATE = 384000;
constexpr int MUSIC_DECODE_STEP_FRAMES = 4096;  // frames musicDecodeRead reads from the file per step

// An open music file; fill with musicDecodeOpen, read with musicDecodeRead, end with musicDecodeClose.
struct MusicDecoder {
    WavFormat format;    // rate and channels of the samples (an OGG stream's first link)
    FILE *wav;           // WAV source, or null
    uint64_t wavFramesLeft;  // frames of the WAV's data chunk not read yet
    OggVorbis_File ogg;  // OGG source while oggOpen
    int oggOpen;
    int failed;          // a read error ended the samples early
};

// Opens a music file by its signature; 1, or 0 with a reason for one log line (nothing to close).
int musicDecodeOpen(MusicDecoder *decoder, const char *path, const char **reason);
// Reads up to count frames mixed to mono floats in -1..1; the frames read, 0 at the end or after an error.
int musicDecodeRead(MusicDecoder *decoder, float *mono, int count);
// Closes the file.
void musicDecodeClose(MusicDecoder *decoder);
// Returns the sample rate of an open file.
int musicDecodeRate(const MusicDecoder *decoder);
