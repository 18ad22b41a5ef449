// A camera on six sync tracks, flown by hand in tool mode and keyed with one key press.
var Demo = {
    settings: function () {
        windowSetTitle("Camera");
        setPlaylistLength("0:04");
        timerSetBeatsPerMinute(120);
        syncEditorSetRowsPerBeat(4);
    },

    timeline: function () {
        addPlayerEffect("camera", "data/js/effects/camera.js");
        addPlayerScene("", "camera", "camera", "0:00", "0:04");
    }
};
