// 3DS models: loading a checked file with its generated nodes, cameras and lights and its
// material textures; drawing it through a model camera or the engine camera, each mesh
// compiled once into a display list, with vertex buffers where no list can be made.
#pragma once

#include <vector>

struct Object3d;
struct Vbo;
struct Lib3dsFile;
struct Lib3dsMaterial;
struct Lib3dsNode;
struct Lib3dsTextureMap;
struct Texture;

// One run of faces that share a material, in the vertex buffers of the fallback path.
struct MeshRun {
    unsigned first;            // first index of the run
    unsigned count;            // indices of the run (3 per face)
    int kind;                  // MATERIAL_NONE, MATERIAL_MISSING or MATERIAL_FOUND
    Lib3dsMaterial *material;  // the found material, else null
};

constexpr int MATERIAL_NONE = 0;     // faces with an empty material name
constexpr int MATERIAL_MISSING = 1;  // faces naming a material the file does not have
constexpr int MATERIAL_FOUND = 2;

// What a mesh needs to be drawn, made when the model loads and owned by the model.
struct MeshRenderData {
    Vbo *vbo;                  // the fallback path's buffers, else null
    Lib3dsMaterial *material;  // the material of the mesh's last face
    int displayList;           // GL display list, 0 none
    std::vector<MeshRun> runs; // the fallback path's runs of faces
};

// Loads the model of an already resolved path, or returns the object of that name; null when refused.
Object3d *load_model_3ds(const char *path);
// Reads path again into the model object target (tool mode); 1, or 0 after one error line (the last
// good model stays). The reload of the asset watch for models.
int model3dsReload(void *target, const char *path);
// Logs the unsupported features of a material and loads the textures of its supported maps.
void loadMaterialTextures(Object3d *object, Lib3dsMaterial *material);
// Handles one map of loadMaterialTextures: logs it when unsupported, else loads its texture into its slot.
void handleTexture(Object3d *object, int *texturesInUse, Lib3dsMaterial *material, Lib3dsTextureMap *map,
                   Lib3dsTextureMap *mask, const char *kindName, int supported);
// Gives every texture1, texture2 and reflection map using oldName the texture newName; returns the count.
int replace_model_3ds_material_texture(Object3d *object, const char *oldName, const char *newName);
// Replaces the texture of one map when it uses oldName (or oldTexture); returns 1 when it did.
int check_replace_material_texture(Object3d *object, Lib3dsMaterial *material, const char *kindLabel,
                                   Lib3dsTextureMap *map, const char *oldName, Texture *oldTexture,
                                   Texture *newTexture);
// Releases a model with the render data, display lists and vertex buffers of its meshes.
void free_model_3ds(Lib3dsFile *file);
// Deletes the meshes' display lists and vertex buffers (model3dsPrepare makes them again).
void model3dsForgetRenderData(Lib3dsFile *file);
// Evaluates the model's animation at time in its frames, wrapped into its frame count.
void model3dsEvaluate(Object3d *object, float time);
// Makes everything the model's meshes need to be drawn (normals, display lists or vertex buffers,
// textures) now, on the thread that owns the GL context, so that no draw has to.
void model3dsPrepare(Object3d *object);
// Draws the model of a type-0 object under the current modelview matrix.
void display3ds(Object3d *object);
// Draws one node of the model and its children.
void render_node(Object3d *object, Lib3dsNode *node);
// Returns the texture a map's slot holds when it is still a live texture, else null.
Texture *model3dsMapTexture(const Lib3dsTextureMap *map);
// Forgets what the drawing code keeps about a model that is being released.
void model3dsForget(const Lib3dsFile *file);
// Forces the vertex-buffer path for meshes compiled from now on (1), or the display lists (0).
void model3dsForceVertexBuffers(int force);
