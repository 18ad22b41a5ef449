// Writing small 3DS models with the model library: meshes, materials, cameras, lights and
// animated nodes. The demo's model and the tests' models are made with it.
#pragma once

#include <cstdint>

struct Lib3dsFile;
struct Lib3dsMesh;
struct Lib3dsMaterial;
struct Lib3dsNode;

struct ModelPoint {
    float x, y, z;
};

struct ModelTexel {
    float s, t;
};

struct ModelFace {
    uint16_t a, b, c;
    const char *material;  // material name, or "" for none
};

// Returns an empty model of the given frame count.
Lib3dsFile *modelWriterNew(int frames);
// Adds a mesh of pointCount points (texels null or one per point) and faceCount faces.
Lib3dsMesh *modelWriterAddMesh(Lib3dsFile *file, const char *name, const ModelPoint *points, int pointCount,
                               const ModelTexel *texels, const ModelFace *faces, int faceCount);
// Adds a material of one colour (ambient and diffuse), with a texture1 map when textureName is given.
Lib3dsMaterial *modelWriterAddMaterial(Lib3dsFile *file, const char *name, float r, float g, float b,
                                       const char *textureName);
// Adds a camera at position looking at target with a field of view in degrees.
void modelWriterAddCamera(Lib3dsFile *file, const char *name, ModelPoint position, ModelPoint target, float fov);
// Adds a point light of a grey level at position.
void modelWriterAddLight(Lib3dsFile *file, const char *name, ModelPoint position, float level);
// Adds an object node of a mesh (id and parent id as in the file) moving linearly between two positions
// over frames 0 to lastFrame, and turning by degrees about z on the way.
Lib3dsNode *modelWriterAddNode(Lib3dsFile *file, const char *meshName, int id, int parentId, ModelPoint from,
                               ModelPoint to, int lastFrame, float degrees);
// Returns a model with nearly every part the model library writes: settings, viewports, every map of a
// material, a spot light, and nodes of every kind.
Lib3dsFile *modelWriterEveryPart();
// Saves the model; 1 on success.
int modelWriterSave(Lib3dsFile *file, const char *path);
