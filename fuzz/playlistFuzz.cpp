// Playlist files: any bytes give a playlist of whole songs within its limits,
// each with a file, a title and a length, or no songs.
#include <cstring>
#include <string>

#include "fuzzScratch.h"
#include "system/audio/sound.h"
#include "system/datatypes/memory.h"
#include "system/io/io.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    memoryInit();
    setStartPath((fuzzScratchDir() + "demoengine").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzzWriteFile("fuzz.pls", data, size);
    soundLoadPlaylist(path.c_str());
    int songs = soundGetPlaylistSize();
    fuzzCheck(songs >= 0 && songs <= MAX_PLAYLIST_SONGS, "the playlist keeps its limit");
    for (int i = 0; i < songs; i++) {
        const char *file = soundGetSongFilename(i);
        const char *title = soundGetSongName(i);
        fuzzCheck(file && title && file[0] && title[0], "a song has a file and a title");
        fuzzCheck(soundGetSongLength(i) != 0, "a song has a length");
    }
    soundClearPlaylist();
    // NOTE: song paths are resolved into the registry's general blocks, freed as a refresh does.
    memoryDeinitType(KIND_GENERAL);
    return 0;
}
