// The clear colour, the nested 2D projection, and the engine's one 3D camera.
#pragma once

#include "system/datatypes/handle.h"

struct Object3d;

struct CameraVector {
    float x, y, z;
};

struct Camera {
    CameraVector position;     // eye
    CameraVector lookAt;       // point looked at
    CameraVector up;           // up vector
    Handle positionObject;  // the object whose position is added to the eye, or 0
    Handle targetObject;    // the object whose position is added to the point looked at, or 0
    double fov;                // vertical field of view in degrees
    double aspect;             // width / height
    double near, far;          // clipping distances
};

// Sets the colour the player clears each frame with.
void setClearColor(float r, float g, float b, float a);
// Reads the clear colour into rgba[4].
void getClearColor(float *rgba);
// Enters (or nests) the 2D canvas projection of width x height units: a hold of the GL state layer's canvas.
void perspective2dBegin(int width, int height);
// Leaves one nesting level; the outermost level restores the 3D view.
void perspective2dEnd();
// Returns the nesting depth of the 2D projection (negative after unpaired ends).
int perspective2dGetCount();
// Puts the engine camera to its defaults.
void cameraInit();
// Sets the viewport, and the projection and modelview matrices from the engine camera.
void viewReset();
// Sets the eye position.
void setCameraPosition(float x, float y, float z);
// Sets the point looked at.
void setCameraLookAt(float x, float y, float z);
// Sets the up vector.
void setCameraUpVector(float x, float y, float z);
// Sets the field of view in degrees, the aspect ratio and the clipping distances.
void setCameraPerspective(double fov, double aspect, double near, double far);
// Sets (or clears with null) the object whose position offsets the eye.
void setCameraPositionObject(Object3d *object);
// Sets (or clears with null) the object whose position offsets the point looked at.
void setCameraTargetObject(Object3d *object);
// Returns the engine camera.
Camera *getCamera();
// The camera kind: scripts hold the one camera by a handle; it is never released.
extern const Kind CAMERA_KIND;
