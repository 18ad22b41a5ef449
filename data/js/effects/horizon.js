// A sky that darkens over the scene, flashing on every beat.
var horizonBrightness, horizonPulse;
Effect.define({
    init: function (name) {
        horizonBrightness = syncEditorGetTrack("horizon.brightness");
        horizonPulse = syncEditorGetTrack("horizon.pulse");
    },
    run: function (name) {
        var p = getSceneProgressPercent();
        var brightness = syncEditorGetTrackCurrentValue(horizonBrightness.ptr);
        var pulse = syncEditorGetTrackCurrentValue(horizonPulse.ptr);
        debugPrint("horizon " + p + " brightness " + brightness.toFixed(3) + " pulse " + pulse.toFixed(3));
    }
});
