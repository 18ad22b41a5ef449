// The bundled demo, "Tidelight": its settings and its timeline. A night at the lighthouse in five
// scenes, cut to the song's sections (data/music/tidelight.ogg, 120 beats a minute, bars of 2 s):
//   0:00 title     the night sea under northern lights; the title and the makers (intro)
//   0:13 coast     the coast drawn line by line, the waves on the beat (intro, the build from 0:16)
//   0:25 beacon    a flight along a spline around the lit lighthouse model (build, the peak at 0:32)
//   0:37.5 fireworks  fireworks over the harbour on every beat, glowing (peak)
//   0:51 credits   the moon over a calm sea and the credits (outro), fading out at the end
// Each scene hands over to the next through a frame buffer: see data/js/fades.js.
var Demo = {
    settings: function () {
        windowSetTitle("Tidelight");
        setWindowScreenAreaAspectRatio(16, 9);
        setPlaylistMusic("data/music/tidelight.ogg");
        setPlaylistLength("1:04");
        timerSetBeatsPerMinute(120);
        syncEditorSetRowsPerBeat(4);
    },

    timeline: function () {
        Images.preload(["star.png", "spark.png", "moon.png", "harbor.png", "bands.png", "lamp.png", "rock.png"]);
        evalFile("data/js/shaders.js");
        DemoShaders.declare();
        evalFile("data/js/fades.js");
        evalFile("data/js/sky.js");
        evalFile("data/js/lettering.js");
        evalFile("data/js/glow.js");
        var scenes = [
            ["title", "0:00", "#0:14.5"],
            ["coast", "0:13", "#0:26.5"],
            ["beacon", "0:25", "#0:38"],
            ["fireworks", "0:37.5", "#0:52.5"],
            ["credits", "0:51", "#1:04"]
        ];
        for (var i = 0; i < scenes.length; i++) {
            var s = scenes[i];
            addPlayerEffect(s[0], "data/js/effects/" + s[0] + ".js");
            addPlayerScene("", s[0], s[0], s[1], s[2]);
        }
        // The hand-overs, drawn over both scenes: the one that leaves, from its frame buffer.
        addPlayerEffect("fade", "data/js/effects/fade.js");
        for (var j = 0; j < Fades.handovers.length; j++) {
            var h = Fades.handovers[j];
            addPlayerScene("", "fade." + h.to, "fade", h.at, "0:0" + h.length);
        }
    }
};
