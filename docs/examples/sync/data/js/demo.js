// Music and sync tracks: a song, a tempo, and a track of values keyed to rows.
var Demo = {
    settings: function () {
        windowSetTitle("Sync");
        setPlaylistMusic("data/music/harbor.ogg");
        setPlaylistLength("0:03");
        // 120 beats a minute (the default) and 4 rows a beat: row 8 is at 1 second.
        timerSetBeatsPerMinute(120);
        syncEditorSetRowsPerBeat(4);
    },

    timeline: function () {
        addPlayerEffect("glow", "data/js/effects/glow.js");
        addPlayerScene("", "glow", "glow", "0:00", "0:03");
    }
};
