// The lighthouse: a 3DS model of our own making (tools/model3ds writes
// data/models/lighthouse.3ds), lit by its own lights, its lamp turning through the model's
// keyframes. The camera flies along a spline through the points below; the sync track
// flight.position says how far along it is (eased in the editor) and flight.lift raises it.
// From the peak of the song on, the beams flash on every beat the music's analysis finds.
var Beacon = {
    framesPerSecond: 25,
    lamp: [0, 0, 3.35],
    fov: 45,
    drop: 7,  // the scene's second where the song's peak begins
    // The flight: out at sea, round the island, up to the lamp and away again (x, y, z; z is up).
    path: [[-15, -17, 1.6], [-7, -13, 1.4], [3, -10, 2.0], [7.5, -4, 3.2], [5, 3.5, 4.0],
           [-1.5, 6.5, 3.9], [-7, 3, 3.2], [-11, -4, 2.6], [-14, -12, 2.4]]
};

// The point at fraction u (0 to 1) of the flight: a Catmull-Rom spline through the path's points.
Beacon.along = function (u) {
    var last = Beacon.path.length - 1;
    var f = Math.max(0, Math.min(0.99999, u)) * last, i = Math.floor(f), t = f - i;
    var p0 = Beacon.path[Math.max(0, i - 1)], p1 = Beacon.path[i];
    var p2 = Beacon.path[i + 1], p3 = Beacon.path[Math.min(last, i + 2)];
    var point = [];
    for (var k = 0; k < 3; k++) {
        point.push(0.5 * (2 * p1[k] + (p2[k] - p0[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t * t +
                          (3 * p1[k] - p0[k] - 3 * p2[k] + p3[k]) * t * t * t));
    }
    return point;
};

// Where the horizon is on the screen for a camera at eye looking at target (no roll).
Beacon.horizon = function (eye, target) {
    var dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
    var pitch = Math.atan2(dz, Math.sqrt(dx * dx + dy * dy));
    return 0.5 - 0.5 * Math.tan(pitch) / Math.tan(Beacon.fov / 2 * Math.PI / 180);
};

// The two beams of the lamp, turning with it: additive fans that fade along their length.
Beacon.drawBeams = function (time, strength) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(false);
    glPushMatrix();
    glTranslatef(Beacon.lamp[0], Beacon.lamp[1], Beacon.lamp[2]);
    glRotatef(time * Beacon.framesPerSecond * 3.6, 0, 0, 1);
    for (var b = 0; b < 2; b++) {
        glRotatef(180, 0, 0, 1);
        glBegin(GL_TRIANGLES);
        for (var s = 0; s < 2; s++) {
            glColor4f(1, 0.9, 0.6, 0.45 * strength);
            glVertex3f(0, 0, 0);
            glColor4f(1, 0.85, 0.5, 0);
            glVertex3f(22, s ? 0 : -2.2, s ? -2.2 : 0);
            glVertex3f(22, s ? 0 : 2.2, s ? 2.2 : 0);
        }
        glEnd();
    }
    glPopMatrix();
    glDepthMask(true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
};

Effect.define({
    init: function (name) {
        Sky.init();
        Beacon.model = loadObject("data/models/lighthouse.3ds");
        if (Beacon.model) {
            useObjectCamera(Beacon.model.ptr, 0);
        }
        Beacon.position = syncEditorGetTrack("flight.position");
        Beacon.lift = syncEditorGetTrack("flight.lift");
    },

    run: function (name) {
        Fades.run(function () {
            var time = getSceneTimeFromStart();
            var eye = Beacon.along(syncEditorGetTrackCurrentValue(Beacon.position.ptr));
            eye[2] += syncEditorGetTrackCurrentValue(Beacon.lift.ptr);
            var look = Math.max(0, Math.min(1, (time - 3) / 4));
            var target = [0, 0, 1.6 + 1.7 * look];
            Sky.draw({time: time + 25, aurora: 0.35, glow: 0.1, moon: [0.8, 0.85], stars: 0.8,
                      horizon: Beacon.horizon(eye, target)});
            if (!Beacon.model) {
                return;
            }
            setCameraPerspective(Beacon.fov, getWindowScreenAreaAspectRatio(), 0.3, 100);
            setCameraPosition(eye[0], eye[1], eye[2]);
            setCameraLookAt(target[0], target[1], target[2]);
            setCameraUpVector(0, 0, 1);
            // The model sets its view up on top of the modelview matrix, so it starts from none.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glEnable(GL_DEPTH_TEST);
            drawObject(Beacon.model.ptr, "Camera01", time * Beacon.framesPerSecond, 1);
            viewReset();
            var sinceBeat = analysisGetTimeSinceBeat();
            var flash = time >= Beacon.drop && sinceBeat >= 0 ? Math.exp(-6 * sinceBeat) : 0;
            Beacon.drawBeams(time, Math.min(1, time / 2) * (0.6 + 0.5 * flash));
            setCameraUpVector(0, 1, 0);
        });
    }
});
