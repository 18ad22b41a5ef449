// The music's output in the browser: Web Audio. The song's file is decoded in the background by
// the browser (decodeAudioData) into a buffer that an AudioBufferSourceNode plays from the position
// the demo clock gives; pausing stops the node and resuming starts a new one at the kept position.
// The page makes the audio context on the visitor's click (the autoplay rule) and hands it over as
// Module.audioContext; without one, one is made here, and stays silent until the page is clicked.
// The page and its tests read the song's position with Module.demoMusic.position().
#include "system/audio/musicOutput.h"

#include <cstdio>

#include <emscripten.h>

#include "system/debug/debug.h"

constexpr int ERROR_TEXT_SIZE = 256;  // bytes of the last load's reason, terminator included

static struct {
    char error[ERROR_TEXT_SIZE] = "";
} output;

// Makes the player's record (Module.demoMusic) once; 1 when the browser has Web Audio.
EM_JS(int, webMusicSetUp, (), {
    if (Module.demoMusic) {
        return 1;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Module.audioContext && !Context) {
        return 0;
    }
    var music = {
        context: Module.audioContext || new Context(),
        songs: {},        // path: {buffer (null while decoding), failed}
        current: null,    // the path of the loaded song
        source: null,     // the node that plays, or null
        playing: false,   // the song should sound
        offset: 0,        // the position when paused, or where the playing node started
        startedAt: 0      // the context's time when the playing node started
    };
    music.stopSource = function() {
        if (music.source) {
            try { music.source.stop(); } catch (e) {}
            music.source.disconnect();
            music.source = null;
        }
    };
    music.startSource = function() {
        music.stopSource();
        var song = music.current && music.songs[music.current];
        if (!music.playing || !song || !song.buffer || music.offset >= song.buffer.duration) {
            return;
        }
        music.source = music.context.createBufferSource();
        music.source.buffer = song.buffer;
        music.source.connect(music.context.destination);
        music.source.start(0, music.offset);
        music.startedAt = music.context.currentTime;
    };
    music.position = function() {
        return music.source ? music.offset + music.context.currentTime - music.startedAt : music.offset;
    };
    music.prefetch = function(path) {
        if (music.songs[path]) {
            return;
        }
        var song = {buffer: null, failed: false};
        music.songs[path] = song;
        var bytes;
        try {
            bytes = FS.readFile(path);
        } catch (e) {
            song.failed = true;
            return;
        }
        var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        var decoded = function(buffer) {
            song.buffer = buffer;
            if (music.current === path) {
                music.startSource();
            }
        };
        var refused = function() {
            song.failed = true;
            err("ERROR: the browser cannot decode the music '" + path + "': the demo plays without it");
        };
        var promise = music.context.decodeAudioData(copy, decoded, refused);
        if (promise && promise.catch) {
            promise.catch(function() {});
        }
    };
    Module.demoMusic = music;
    return 1;
});

// Starts decoding a file; 0 when it cannot be read.
EM_JS(int, webMusicPrefetch, (const char *path), {
    var name = UTF8ToString(path);
    Module.demoMusic.prefetch(name);
    return Module.demoMusic.songs[name].failed ? 0 : 1;
});

// Makes a decoded or decoding song the loaded one; 0 when it cannot be read or decoded.
EM_JS(int, webMusicLoad, (const char *path), {
    var name = UTF8ToString(path);
    var music = Module.demoMusic;
    music.prefetch(name);
    if (music.songs[name].failed) {
        delete music.songs[name];  // a later load reads the file again
        return 0;
    }
    music.stopSource();
    music.current = name;
    music.playing = false;
    music.offset = 0;
    return 1;
});

// Calls one of the player's actions: 0 play, 1 pause, 2 resume, 3 seek to seconds, 4 free.
EM_JS(void, webMusicAction, (int action, float seconds), {
    var music = Module.demoMusic;
    if (action == 0) {
        music.playing = true;
        music.offset = 0;
        music.startSource();
    } else if (action == 1 && music.playing) {
        music.offset = music.position();
        music.playing = false;
        music.stopSource();
    } else if (action == 2 && !music.playing) {
        music.playing = true;
        music.startSource();
    } else if (action == 3) {
        music.offset = seconds;
        music.startSource();
    } else if (action == 4) {
        music.stopSource();
        music.playing = false;
        music.current = null;
        music.offset = 0;
    }
});

// Returns 1 while a song is being decoded.
EM_JS(int, webMusicPending, (), {
    var music = Module.demoMusic;
    for (var path in music.songs) {
        if (!music.songs[path].buffer && !music.songs[path].failed) {
            return 1;
        }
    }
    return 0;
});

// The actions the player's record takes.
enum WebMusicAction { WEB_MUSIC_PLAY, WEB_MUSIC_PAUSE, WEB_MUSIC_RESUME, WEB_MUSIC_SEEK, WEB_MUSIC_FREE };

// Returns 1 when the player's record is there, logging once when the browser has no Web Audio.
static int webMusicReady()
{
    static int warned = 0;
    if (webMusicSetUp()) {
        return 1;
    }
    if (!warned) {
        warned = 1;
        debugLog(LOG_ERROR, "This browser has no Web Audio: the demo plays without music");
    }
    return 0;
}

int musicOutputOpen()
{
    if (!webMusicReady()) {
        return 0;
    }
    debugLog(LOG_PLAIN, "Music through Web Audio");
    return 1;
}

void musicOutputClose()
{
    musicOutputFree();
}

void musicOutputPrefetch(const char *path)
{
    if (webMusicReady()) {
        webMusicPrefetch(path);
    }
}

int musicOutputLoad(const char *path)
{
    if (!webMusicReady()) {
        snprintf(output.error, sizeof(output.error), "the browser has no Web Audio");
        return 0;
    }
    if (!webMusicLoad(path)) {
        snprintf(output.error, sizeof(output.error), "the file cannot be read or decoded");
        return 0;
    }
    return 1;
}

void musicOutputFree()
{
    if (webMusicReady()) {
        webMusicAction(WEB_MUSIC_FREE, 0);
    }
}

int musicOutputPending()
{
    return webMusicReady() && webMusicPending();
}

void musicOutputPlay()
{
    if (webMusicReady()) {
        webMusicAction(WEB_MUSIC_PLAY, 0);
    }
}

void musicOutputPause()
{
    if (webMusicReady()) {
        webMusicAction(WEB_MUSIC_PAUSE, 0);
    }
}

void musicOutputResume()
{
    if (webMusicReady()) {
        webMusicAction(WEB_MUSIC_RESUME, 0);
    }
}

void musicOutputSeek(float seconds)
{
    if (webMusicReady()) {
        webMusicAction(WEB_MUSIC_SEEK, seconds);
    }
}

const char *musicOutputError()
{
    return output.error;
}
