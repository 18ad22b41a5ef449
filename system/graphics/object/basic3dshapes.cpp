/*
 * Creates simple shapes under a name and draws them in immediate mode. A setter looks up its
 * object by name, creates it if none is found, and stores the dimensions in it. The matching draw
 * function reads those dimensions on each call, so setting them again under the same name changes
 * the next draw. Disk, cylinder and sphere go through the GLU quadric held by the object, while
 * the cube comes from a constant table and takes its size from the current matrix.
 */
#include "system/graphics/object/basic3dshapes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <GL/glu.h>

#include "system/debug/debug.h"
#include "system/graphics/object/object3d.h"

// One face of the unit cube: its normal and four corners, each with its texture coordinate.
struct CubeFace {
    float normal[3];
    // Counter-clockwise seen from outside, so the winding agrees with the normal. In the +Y face
    // the edges (-1,0,0) and (0,0,1) have the cross product (0,1,0).
    float corners[4][3];
};

// Texture coordinates of the four corners of every face.
static const float CUBE_CORNER_UV[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};

static const CubeFace CUBE_FACES_TABLE[] = {
    {{0, 1, 0}, {{0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}},
    {{0, -1, 0}, {{0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}}},
    {{0, 0, 1}, {{0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}}},
    {{0, 0, -1}, {{0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}}},
    {{-1, 0, 0}, {{-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}}},
    {{1, 0, 0}, {{0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}}},
};
static_assert(sizeof(CUBE_FACES_TABLE) / sizeof(CUBE_FACES_TABLE[0]) == CUBE_FACES, "the cube has six faces");

// The type counts only for a new object: one already in memory is returned as it is, with the type
// it was created with.
Object3d *loadObjectBasicShape(const char *name, int type)
{
    engineAssert(name);
    Object3d *object = getObjectFromMemory(name);
    if (object) {
        return object;
    }
    object = (Object3d *)malloc(sizeof(Object3d));
    engineAssert(object);
    // malloc leaves the fields undefined, so the defaults must go in before name, type and quadric
    // are set.
    objectSetDefaults(object);
    object->name = strdup(name);
    engineAssert(object->name);
    debugLog(LOG_PLAIN, "Loading basic 3D shape '%s'", name);
    object->type = type;
    object->data.quadric = gluNewQuadric();
    engineAssert(object->data.quadric);
    return memoryAllocateObject(object);
}

// Finds or creates the shape of that name, using at most the first 127 characters of the name.
static Object3d *findShape(const char *name, int type)
{
    char shortName[OBJECT_NAME_SIZE];
    // A null name becomes the empty name. Names that differ only after the cut share one object,
    // because the shortened name is used for both lookup and storage.
    snprintf(shortName, sizeof(shortName), "%s", name ? name : "");
    return loadObjectBasicShape(shortName, type);
}

Object3d *setObjectDiskData(const char *name, double innerRadius, double outerRadius, int slices, int loops)
{
    Object3d *object = findShape(name, OBJECT_TYPE_DISK);
    object->disk = {innerRadius, outerRadius, slices, loops};
    return object;
}

Object3d *setObjectCylinderData(const char *name, double baseRadius, double topRadius, double height, int slices,
                                int stacks)
{
    Object3d *object = findShape(name, OBJECT_TYPE_CYLINDER);
    // The values fill the struct by position, so their order must match its fields.
    object->cylinder = {baseRadius, topRadius, height, slices, stacks};
    return object;
}

Object3d *setObjectSphereData(const char *name, double radius, int slices, int stacks)
{
    Object3d *object = findShape(name, OBJECT_TYPE_SPHERE);
    object->sphere = {radius, slices, stacks};
    return object;
}

Object3d *setObjectCubeData(const char *name)
{
    return findShape(name, OBJECT_TYPE_CUBE);
}

// Prepares the object's quadric: flat normals and texture coordinates.
static GLUquadric *prepareQuadric(Object3d *object)
{
    engineAssert(object);
    engineAssert(object->data.quadric);
    // Set again before every draw, since the quadric keeps its modes between calls. Flat gives one
    // normal per facet.
    gluQuadricNormals(object->data.quadric, GLU_FLAT);
    gluQuadricTexture(object->data.quadric, GL_TRUE);
    return object->data.quadric;
}

void drawObjectCylinder(Object3d *object)
{
    GLUquadric *quadric = prepareQuadric(object);
    const CylinderData &c = object->cylinder;
    // GLU builds it along +z from z = 0 to the height; a top radius of 0 gives a cone.
    gluCylinder(quadric, c.baseRadius, c.topRadius, c.height, c.slices, c.stacks);
}

void drawObjectDisk(Object3d *object)
{
    GLUquadric *quadric = prepareQuadric(object);
    const DiskData &d = object->disk;
    gluDisk(quadric, d.innerRadius, d.outerRadius, d.slices, d.loops);
}

void drawObjectSphere(Object3d *object)
{
    GLUquadric *quadric = prepareQuadric(object);
    const SphereData &s = object->sphere;
    gluSphere(quadric, s.radius, s.slices, s.stacks);
}

void drawObjectCube(Object3d *object)
{
    engineAssert(object);
    glBegin(GL_QUADS);
    for (const CubeFace &face : CUBE_FACES_TABLE) {
        for (int corner = 0; corner < 4; corner++) {
            // Normal and texture coordinate must precede the vertex, which takes the current
            // values of both.
            glNormal3f(face.normal[0], face.normal[1], face.normal[2]);
            glTexCoord2d(CUBE_CORNER_UV[corner][0], CUBE_CORNER_UV[corner][1]);
            glVertex3f(face.corners[corner][0], face.corners[corner][1], face.corners[corner][2]);
        }
    }
    glEnd();
}
