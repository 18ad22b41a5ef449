// Pillars on a floor, seen by a camera whose position and target are six sync tracks. In tool mode,
// with the track editor hidden, the arrow keys fly the camera (up/down forward and back, left/right
// turn), the mouse looks around while its left button is held, and K keys where the camera is now
// on all six tracks at the current row; then the camera follows its tracks again.
var CAMERA_TRACKS = ["cam.x", "cam.y", "cam.z", "look.x", "look.y", "look.z"];
var Camera = {tracks: [], flying: null, keyHeld: false, mouse: null};
var STEP = 0.08;   // units a frame forward or back
var TURN = 0.03;   // radians a frame
var LOOK = 0.005;  // radians a pixel of mouse motion

// The camera of the tracks at the current row: eye and target.
function trackedCamera() {
    var v = [];
    for (var i = 0; i < 6; i++) { v.push(syncEditorGetTrackCurrentValue(Camera.tracks[i].ptr)); }
    return {eye: {x: v[0], y: v[1], z: v[2]}, target: {x: v[3], y: v[4], z: v[5]}};
}

// Keys where the camera is now: eye and target are {x, y, z}.
function keyCamera(eye, target) {
    var place = [eye.x, eye.y, eye.z, target.x, target.y, target.z];
    for (var i = 0; i < 6; i++) { syncEditorSetKey(Camera.tracks[i].ptr, place[i]); }
    debugPrint("Camera keyed: eye " + [eye.x, eye.y, eye.z].join(", ") + ", target " +
               [target.x, target.y, target.z].join(", "));
}

// Turns the target around the eye by yaw (about the vertical) and pitch.
function turn(camera, yaw, pitch) {
    var e = camera.eye, t = camera.target;
    var dx = t.x - e.x, dy = t.y - e.y, dz = t.z - e.z;
    var distance = Math.sqrt(dx * dx + dy * dy + dz * dz) || 1;
    var heading = Math.atan2(dx, dz) + yaw;
    var slope = Math.max(-1.5, Math.min(1.5, Math.asin(dy / distance) + pitch));
    camera.target = {x: e.x + Math.sin(heading) * Math.cos(slope) * distance, y: e.y + Math.sin(slope) * distance,
                     z: e.z + Math.cos(heading) * Math.cos(slope) * distance};
}

// Moves eye and target together along the view by step.
function fly(camera, step) {
    var e = camera.eye, t = camera.target;
    var dx = t.x - e.x, dy = t.y - e.y, dz = t.z - e.z;
    var distance = Math.sqrt(dx * dx + dy * dy + dz * dz) || 1;
    var f = step / distance;
    camera.eye = {x: e.x + dx * f, y: e.y + dy * f, z: e.z + dz * f};
    camera.target = {x: t.x + dx * f, y: t.y + dy * f, z: t.z + dz * f};
}

// Applies the keys and the mouse of this frame to the flown camera (started from the tracks').
function steer() {
    var forward = inputIsKeyDown("up") - inputIsKeyDown("down");
    var sideways = inputIsKeyDown("right") - inputIsKeyDown("left");
    var mouse = inputGetMouse();
    var dragged = mouse.left && Camera.mouse && Camera.mouse.left;
    if (forward || sideways || dragged) {
        Camera.flying = Camera.flying || trackedCamera();
        fly(Camera.flying, forward * STEP);
        turn(Camera.flying, -sideways * TURN, 0);
        if (dragged) { turn(Camera.flying, -(mouse.x - Camera.mouse.x) * LOOK, -(mouse.y - Camera.mouse.y) * LOOK); }
    }
    Camera.mouse = mouse;
    var k = inputIsKeyDown("k");
    if (k && !Camera.keyHeld && Camera.flying) {
        keyCamera(Camera.flying.eye, Camera.flying.target);
        Camera.flying = null;
    }
    Camera.keyHeld = k;
}

// A box from (x0, 0, z0) to (x1, height, z1), its sides in one colour.
function pillar(x0, z0, x1, z1, height) {
    var corners = [[x0, z0], [x1, z0], [x1, z1], [x0, z1], [x0, z0]];
    glBegin(GL_QUAD_STRIP);
    for (var i = 0; i < corners.length; i++) {
        glVertex3f(corners[i][0], 0, corners[i][1]);
        glVertex3f(corners[i][0], height, corners[i][1]);
    }
    glEnd();
}

Effect.define({
    init: function (name) {
        for (var i = 0; i < CAMERA_TRACKS.length; i++) { Camera.tracks.push(syncEditorGetTrack(CAMERA_TRACKS[i])); }
    },

    run: function (name) {
        steer();
        var camera = Camera.flying || trackedCamera();
        setCameraPerspective(50, getWindowScreenAreaAspectRatio(), 0.1, 100);
        setCameraPosition(camera.eye.x, camera.eye.y, camera.eye.z);
        setCameraLookAt(camera.target.x, camera.target.y, camera.target.z);
        viewReset();
        glEnable(GL_DEPTH_TEST);
        glColor3f(0.2, 0.25, 0.3);
        glBegin(GL_QUADS);
        glVertex3f(-10, 0, -10); glVertex3f(-10, 0, 10); glVertex3f(10, 0, 10); glVertex3f(10, 0, -10);
        glEnd();
        for (var x = -2; x <= 2; x++) {
            for (var z = -2; z <= 2; z++) {
                glColor3f(0.5 + 0.1 * x, 0.4 + 0.1 * z, 0.7);
                pillar(x * 3 - 0.4, z * 3 - 0.4, x * 3 + 0.4, z * 3 + 0.4, 1 + (x + z + 4) * 0.3);
            }
        }
    }
});
