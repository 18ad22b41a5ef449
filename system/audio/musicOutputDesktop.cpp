// The music's output on Linux and Windows: SDL_mixer, with the song's file held in memory (a WAV
// song streams through the engine's own reader).
#include "system/audio/musicOutput.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <SDL/SDL_mixer.h>

#include "system/audio/sound.h"
#include "system/audio/wavStream.h"
#include "system/debug/debug.h"
#include "system/io/fileSystem.h"

constexpr long MUSIC_FILE_MAX = 512L << 20;  // bytes of a song file read into memory or streamed

static struct {
    int rate = 44100;  // samples per second
    Uint16 format = AUDIO_S16LSB;
    int channels = 2;
    Mix_Music *music = nullptr;    // the loaded song, or null
    std::vector<char> musicBytes;  // the loaded song's file, which the decoder reads from (not a WAV's)
} output;

// Loads a song from a stream the mixer closes; null after setting the mixer's error, never an empty one.
static Mix_Music *mixerLoad(SDL_RWops *stream, Mix_MusicType type)
{
    SDL_ClearError();
    Mix_Music *music = Mix_LoadMUSType_RW(stream, type, 1);
    if (!music && !*Mix_GetError()) {
        Mix_SetError("SDL_mixer cannot play it");
    }
    return music;
}

// Hands a WAV song to the mixer as the engine's reader streams it, so that a header that lies never
// reaches the mixer's own reader; null after setting the mixer's error.
static Mix_Music *loadWav(const char *path)
{
    const char *reason = nullptr;
    SDL_RWops *stream = wavStreamOpen(path, &reason);
    if (!stream) {
        Mix_SetError("%s", reason);
        return nullptr;
    }
    return mixerLoad(stream, MUS_WAV);
}

// Loads a song: a WAV file streams from its file, any other is read whole into bytes, so that the
// file stays free while the song plays (Windows refuses an editor's save over a file that a program
// holds open); null after setting the mixer's error, never an empty one.
static Mix_Music *loadMusic(const char *path, std::vector<char> *bytes)
{
    const char *problem = nullptr;
    FILE *file = fileOpenRegular(path, &problem);
    long size = -1;
    char signature[4] = {};
    if (file && fseek(file, 0, SEEK_END) == 0) {
        size = ftell(file);
    }
    if (!file || size < 0 || size > MUSIC_FILE_MAX || fseek(file, 0, SEEK_SET) != 0) {
        Mix_SetError("%s", problem                 ? problem
                           : !file                 ? "the file cannot be opened"
                           : size > MUSIC_FILE_MAX ? "the file is larger than 512 MiB"
                                                   : "the file cannot be read");
        if (file) {
            fclose(file);
        }
        return nullptr;
    }
    if (size >= 4 && fread(signature, 1, 4, file) == 4 && memcmp(signature, "RIFF", 4) == 0) {
        fclose(file);
        return loadWav(path);
    }
    bytes->resize((size_t)size);
    size_t read = size > 0 && fseek(file, 0, SEEK_SET) == 0 ? fread(bytes->data(), 1, (size_t)size, file) : 0;
    fclose(file);
    if (read != (size_t)size || size == 0) {
        Mix_SetError(size == 0 ? "the file is empty" : "the file cannot be read");
        return nullptr;
    }
    return mixerLoad(SDL_RWFromConstMem(bytes->data(), (int)size), MUS_NONE);
}

int musicOutputOpen()
{
    if (Mix_OpenAudio(output.rate, output.format, output.channels, SOUND_CHUNK_SIZE) < 0) {
        debugLog(LOG_ERROR,
                 "ERROR! Mix_OpenAudio failed in Sound::init(void)\n\tRate:\t\t%i\n\tFormat:\t\t%i\n\tChannels:\t%i"
                 "\n\tBuffer:\t\t%i",
                 output.rate, (int)output.format, output.channels, SOUND_CHUNK_SIZE);
        return 0;
    }
    Mix_QuerySpec(&output.rate, &output.format, &output.channels);
    debugLog(LOG_PLAIN, "Mix_OpenAudio success in Sound::init(void)\n\tRate:\t\t%i\n\tFormat:\t\t%i\n\tChannels:\t%i",
             output.rate, (int)output.format, output.channels);
    return 1;
}

void musicOutputClose()
{
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
}

void musicOutputFree()
{
    if (output.music) {
        Mix_HaltMusic();
        Mix_FreeMusic(output.music);
        output.music = nullptr;
    }
    std::vector<char>().swap(output.musicBytes);
}

int musicOutputLoad(const char *path)
{
    std::vector<char> bytes;
    Mix_Music *music = loadMusic(path, &bytes);
    if (!music) {
        return 0;
    }
    musicOutputFree();
    output.music = music;
    output.musicBytes.swap(bytes);
    return 1;
}

void musicOutputPrefetch(const char *)
{
    // NOTE: SDL_mixer decodes as it plays: there is nothing to do ahead.
}

int musicOutputPending()
{
    return 0;
}

void musicOutputPlay()
{
    if (output.music) {
        Mix_PlayMusic(output.music, 0);
    }
}

void musicOutputPause()
{
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void musicOutputResume()
{
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

void musicOutputSeek(float seconds)
{
    Mix_RewindMusic();
    Mix_SetMusicPosition(seconds);
}

const char *musicOutputError()
{
    return Mix_GetError();
}
