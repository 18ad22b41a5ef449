// Loading, texture handling and release of 3DS models.
#include "system/graphics/object/3ds/3dsplay.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/image/image.h"
#include "system/graphics/object/3ds/3dsChunks.h"
#include "system/graphics/object/3ds/3dsRead.h"
#include "system/graphics/object/object3d.h"
#include "system/graphics/object/vbo.h"
#include "system/graphics/texture.h"
#include "system/io/assetWatch.h"

// Turns 3DS files into registered model objects, fills in what a file lacks, loads its textures,
// swaps in changed files and frees old ones. Loading and reloading both read through
// modelReadFile, then run prepareModel and model3dsPrepare on the object. The model structures
// carry the shared state in their user.p fields: a texture map holds its Texture there, a mesh its
// MeshRenderData. Render data must therefore be released before the file that owns the meshes, and
// again whenever a texture is replaced.
constexpr size_t NODE_NAME_SIZE = 64;  // bytes of a node name

// The box of a model's meshes, its size, largest extent and centre.
struct ModelBox {
    // Stay float because lib3ds fills these arrays itself; the values derived from them are
    // double.
    float min[3], max[3];
    double size[3];
    double maxSize;
    double centre[3];
};

// Gives every mesh a top-level object node of its name, for files that have none.
static void createDummyNodes(Object3d *object, Lib3dsFile *file)
{
    debugLog(LOG_PLAIN, "No nodes in '%s'", object->name);
    // Nodes refer to meshes by name, and the box is measured over nodes, so without these nodes a
    // file's meshes would count for nothing there.
    for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
        Lib3dsNode *node = lib3ds_node_new_object();
        engineAssert(node);
        strncpy(node->name, mesh->name, NODE_NAME_SIZE - 1);
        // strncpy writes no terminator when the mesh name fills the limit, so the last byte is set
        // by hand.
        node->name[NODE_NAME_SIZE - 1] = 0;
        // Must be set before the insertion, which uses parent_id to find where in the tree the
        // node goes.
        node->parent_id = LIB3DS_NO_PARENT;
        lib3ds_file_insert_node(file, node);
        debugLog(LOG_PLAIN, "Creating dummy node '%s'", node->name);
    }
}

// Measures the meshes of the model's nodes at frame 1 and logs the box.
static ModelBox measureModel(Object3d *object, Lib3dsFile *file)
{
    ModelBox box = {};
    // The box comes from node matrices, which exist only after an evaluation. This leaves the
    // model posed at frame 1 until prepareModel evaluates frame 0.
    lib3ds_file_eval(file, 1.0f);
    // The three flags include meshes and leave out cameras and lights, which would otherwise
    // stretch the box.
    lib3ds_file_bounding_box_of_nodes(file, 1, 0, 0, box.min, box.max);
    // NOTE: a model without meshes has no box; it is taken as a point at the origin.
    if (!(box.min[0] <= box.max[0] && box.min[1] <= box.max[1] && box.min[2] <= box.max[2])) {
        // The condition is a negated "min <= max" on each axis, so a NaN bound fails it as well
        // and ends up as the zero box.
        memset(box.min, 0, sizeof(box.min));
        memset(box.max, 0, sizeof(box.max));
    }
    debugLog(LOG_PLAIN, "%s bounding box - min x:%.2f, y:%.2f, z:%.2f max x:%.2f, y:%.2f, z:%.2f", object->name,
             box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2]);
    for (int i = 0; i < 3; i++) {
        // With bounds -2 and 4 on an axis, the size is 6 and the centre 1.
        box.size[i] = box.max[i] - box.min[i];
        box.centre[i] = (box.min[i] + box.max[i]) * 0.5;
    }
    box.maxSize = fmax(box.size[0], fmax(box.size[1], box.size[2]));
    return box;
}

// Inserts one generated camera looking at the centre of the box from position.
static void insertCamera(Lib3dsFile *file, const char *name, const ModelBox &box, const double position[3],
                         double nearRange, double farRange)
{
    Lib3dsCamera *camera = lib3ds_camera_new(name);
    engineAssert(camera);
    for (int i = 0; i < 3; i++) {
        camera->position[i] = (float)position[i];
        camera->target[i] = (float)box.centre[i];
    }
    camera->near_range = (float)nearRange;
    camera->far_range = (float)farRange;
    // lib3ds keeps cameras sorted by name, so the order of these calls does not decide which
    // camera heads the list.
    lib3ds_file_insert_camera(file, camera);
}

// Gives a model without cameras five cameras around its box; "Camera01" sorts first.
static void createCameras(Object3d *object, Lib3dsFile *file, const ModelBox &box)
{
    debugLog(LOG_PLAIN, "No cameras in '%s'", object->name);
    // The generated cameras are there to be chosen, but are not switched on. A reload puts the
    // previous value back afterwards.
    object->useCamera = 0;
    const float *min = box.min, *max = box.max;
    const double *size = box.size;
    double x[3] = {box.centre[0], box.centre[1], box.centre[2]};
    // The camera stands off the max x face by 1.5 times the larger of the two extents it faces.
    // For x from 0 to 10, y size 4 and z size 6, it sits at 10 + 9 = 19, with near range 4.5 and
    // far range 38.
    x[0] = max[0] + 1.5 * fmax(size[1], size[2]);
    insertCamera(file, "Camera_X", box, x, (x[0] - max[0]) * 0.5, (x[0] - min[0]) * 2);
    double y[3] = {box.centre[0], box.centre[1], box.centre[2]};
    // This one stands on the min side, so the distances are taken as bound minus position to stay
    // positive. For y from 0 to 4 with x size 10 and z size 6, it sits at -15, with near range 7.5
    // and far range 38.
    y[1] = min[1] - 1.5 * fmax(size[0], size[2]);
    insertCamera(file, "Camera_Y", box, y, (min[1] - y[1]) * 0.5, (max[1] - y[1]) * 2);
    double z[3] = {box.centre[0], box.centre[1], box.centre[2]};
    z[2] = max[2] + 1.5 * fmax(size[0], size[1]);
    insertCamera(file, "Camera_Z", box, z, (z[2] - max[2]) * 0.5, (z[2] - min[2]) * 2);
    // Same view from above as Camera_Z, under a name that sorts ahead because '0' comes before
    // '_'. prepareModel takes the head of the list, so this becomes the default camera.
    insertCamera(file, "Camera01", box, z, (z[2] - max[2]) * 0.5, (z[2] - min[2]) * 2);
    // The offset applies on all three axes, but the ranges are measured along x alone. For a cube
    // of side 10 the offset is 7.5, near is 3.75 and far is 17.5 * 3 = 52.5. The larger factor
    // covers the diagonal, about 30 to the far corner here.
    double m = 0.75 * box.maxSize;
    double iso[3] = {max[0] + m, min[1] - m, max[2] + m};
    insertCamera(file, "Camera_ISO", box, iso, (iso[0] - max[0]) * 0.5, (iso[0] - min[0]) * 3);
}

// Gives a model without lights three point lights around its box.
static void createLights(Object3d *object, Lib3dsFile *file, const ModelBox &box)
{
    debugLog(LOG_PLAIN, "No lights in '%s'", object->name);
    // As with generated cameras, generated lights do not turn lighting on; a reload restores the
    // earlier setting.
    object->useLighting = 0;
    double size = box.maxSize;
    const double *c = box.centre;
    // Positions scale with the largest extent, so the lights keep their arrangement around a model
    // of any size.
    struct {
        const char *name;
        float level;
        double position[3];
    } lights[] = {
        {"light0", 0.6f, {c[0] + 0.75 * size, c[1] - size, c[2] + 1.5 * size}},
        {"light1", 0.3f, {c[0] - size, c[1] - size, c[2] + 0.75 * size}},
        {"light2", 0.3f, {c[0], c[1] + size, c[2] + size}},
    };
    for (const auto &generated : lights) {
        Lib3dsLight *light = lib3ds_light_new(generated.name);
        engineAssert(light);
        light->spot_light = 0;
        light->see_cone = 0;
        light->outer_range = 100;
        light->inner_range = 10;
        light->multiplier = 1.0f;
        for (int i = 0; i < 3; i++) {
            // One level for all three channels gives white light: 0.6 from the first light and 0.3
            // from each of the others.
            light->color[i] = generated.level;
            light->position[i] = (float)generated.position[i];
        }
        lib3ds_file_insert_light(file, light);
    }
}

// Logs every material and loads its textures.
static void loadModelTextures(Object3d *object, Lib3dsFile *file)
{
    for (Lib3dsMaterial *m = file->materials; m; m = m->next) {
        debugLog(LOG_PLAIN,
                 "Object '%s': material '%s':\n\tambient: r:%.2f, g:%.2f, b:%.2f, a:%.2f\n\tdiffuse: r:%.2f, g:%.2f, "
                 "b:%.2f, a:%.2f\n\tspecular: r:%.2f, g:%.2f, b:%.2f, a:%.2f\n\tshininess:%.2f, shin_strength:%.2f, "
                 "transparency:%.2f, shading:%d",
                 object->name, m->name, m->ambient[0], m->ambient[1], m->ambient[2], m->ambient[3], m->diffuse[0],
                 m->diffuse[1], m->diffuse[2], m->diffuse[3], m->specular[0], m->specular[1], m->specular[2],
                 m->specular[3], m->shininess, m->shin_strength, m->transparency, (int)m->shading);
        loadMaterialTextures(object, m);
    }
}

// Registers a new model object for a loaded file.
static Object3d *createModelObject(const char *path, Lib3dsFile *file)
{
    Object3d *object = (Object3d *)malloc(sizeof(Object3d));
    engineAssert(object);
    // malloc leaves the fields undefined, so the defaults must go in before any field is set or
    // read. prepareModel later frees cameraName, which relies on this.
    objectSetDefaults(object);
    object->type = OBJECT_TYPE_MODEL;
    // The object gets its own copy of the path, since the caller's string may not outlive it. This
    // name is also what a later load of the same path is looked up by.
    object->name = strdup(path);
    engineAssert(object->name);
    object->data.file = file;
    // Callers go on with the pointer returned here, not with the one allocated above.
    return memoryAllocateObject(object);
}

// Gives a read file what drawing needs: nodes, cameras and lights where it has none, the first
// camera, the pose at frame 0 and the textures of its materials.
static void prepareModel(Object3d *object, Lib3dsFile *file)
{
    // Nodes come first because the box is measured over them, and the box in turn places the
    // cameras and lights.
    if (!file->nodes) {
        createDummyNodes(object, file);
    }
    ModelBox box = measureModel(object, file);
    if (!file->cameras) {
        createCameras(object, file, box);
    }
    if (!file->lights) {
        createLights(object, file, box);
    }
    engineAssert(file->cameras);
    // On a reload this is the name from the previous model; freeing null is harmless.
    free(object->cameraName);
    object->cameraName = strdup(file->cameras->name);
    engineAssert(object->cameraName);
    // Replaces the frame 1 pose left by the measuring.
    lib3ds_file_eval(file, 0.0f);
    loadModelTextures(object, file);
}

// Returns the object already registered under this path, without reading the file again, or null
// when the file is refused. A null path trips the assertion.
Object3d *load_model_3ds(const char *path)
{
    engineAssert(path);
    Object3d *object = getObjectFromMemory(path);
    if (object) {
        return object;
    }
    debugLog(LOG_PLAIN, "Loading object '%s'", path);
    // NOTE: the object is registered only once its file has been read, so a refused file leaves no
    // object behind that a later look-up by name would find.
    char reason[MODEL_CHECK_REASON_SIZE];
    Lib3dsFile *file = modelReadFile(path, reason);
    if (!file) {
        debugLog(LOG_ERROR, "Loading of 3DS file '%s' failed. Reason: %s", path, reason);
        return nullptr;
    }
    object = createModelObject(path, file);
    prepareModel(object, file);
    model3dsPrepare(object);
    // The object is handed over as the target that model3dsReload later receives.
    assetWatchAdd(object, path, model3dsReload);
    return object;
}

// Returns 1 when the new model is in place and 0 when it was refused. The read happens before the
// object is touched, so a refusal leaves it exactly as it was.
int model3dsReload(void *target, const char *path)
{
    Object3d *object = (Object3d *)target;
    char reason[MODEL_CHECK_REASON_SIZE];
    // Taken before the read, so it does not include errors logged by this attempt.
    unsigned errors = debugErrorCount();
    Lib3dsFile *file = modelReadFile(path, reason);
    if (!file) {
        assetReloadRefused(errors, "Model '%s' changed but cannot be loaded (%s): the last good model stays", path,
                           reason);
        return 0;
    }
    // The script's choices of camera and lighting stay; a camera the new file lacks falls back to its first.
    int useCamera = object->useCamera, useLighting = object->useLighting;
    // A copy is needed because prepareModel frees the object's string and puts the new file's
    // first camera in its place.
    char *cameraName = object->cameraName ? strdup(object->cameraName) : nullptr;
    // The old file is remembered here because the object's only pointer to it is overwritten next;
    // it is freed once the new one is prepared.
    Lib3dsFile *old = object->data.file;
    object->data.file = file;
    prepareModel(object, file);
    // prepareModel clears these flags when it has to generate cameras or lights, so they are
    // restored after it, not before.
    object->useCamera = useCamera;
    object->useLighting = useLighting;
    if (cameraName && lib3ds_file_camera_by_name(file, cameraName)) {
        free(object->cameraName);
        // Ownership of the copy passes to the object here; in the other branch the copy is freed
        // and the new file's first camera stays.
        object->cameraName = cameraName;
    } else {
        free(cameraName);
    }
    if (old) {
        free_model_3ds(old);
    }
    model3dsPrepare(object);  // the new model draws at once, as a loaded one does
    debugLog(LOG_PLAIN, "Reloaded model '%s'", path);
    return 1;
}

// One unsupported material feature: whether it is on, its message, its value (or none) and its map (or none).
struct MaterialFeature {
    bool used;
    const char *message;
    // Kept apart from the value because 0 is a valid setting that should still be logged.
    bool hasValue;
    float value;
    Lib3dsTextureMap *map, *mask;
};

// Works in two passes: features that are only warned about, then the texture maps, of which
// texture1 and reflection are loaded.
void loadMaterialTextures(Object3d *object, Lib3dsMaterial *material)
{
    engineAssert(object && material);
    Lib3dsMaterial *m = material;
    const MaterialFeature features[] = {
        {m->use_blur != 0, "Blur is not supported!", true, m->blur, nullptr, nullptr},
        {m->use_falloff != 0, "Falloff is not supported!", true, m->falloff, nullptr, nullptr},
        {m->self_illum != 0, "Self illumination is not supported!", true, m->self_ilpct, &m->self_illum_map,
         &m->self_illum_mask},
        {m->soften != 0, "Soften is not supported!", false, 0, nullptr, nullptr},
        {m->face_map != 0, "Face map is not supported!", false, 0, nullptr, nullptr},
        {m->map_decal != 0, "Map decal is not supported!", false, 0, nullptr, nullptr},
        {m->use_wire != 0, "Wire is not supported!", true, m->wire_size, nullptr, nullptr},
        {m->use_wire_abs != 0, "Wire abs is not supported!", true, m->wire_size, nullptr, nullptr},
    };
    for (const MaterialFeature &feature : features) {
        if (!feature.used) {
            continue;
        }
        if (feature.hasValue) {
            debugLog(LOG_WARNING, "Object '%s': material '%s' - %s value:'%.2f'", object->name, m->name,
                     feature.message, feature.value);
        } else {
            debugLog(LOG_WARNING, "Object '%s': material '%s' - %s", object->name, m->name, feature.message);
        }
        if (feature.map) {
            // Passed as unsupported, so handleTexture at most logs a warning and loads nothing.
            // Only self illumination has a map in the table.
            handleTexture(object, &object->texturesInUse, m, feature.map, feature.mask, "self_illum", 0);
        }
    }
    struct {
        Lib3dsTextureMap *map, *mask;
        const char *kind;
        int supported;
    } maps[] = {
        {&m->texture1_map, &m->texture1_mask, "texture1", 1}, {&m->texture2_map, &m->texture2_mask, "texture2", 0},
        {&m->opacity_map, &m->opacity_mask, "opacity", 0},    {&m->bump_map, &m->bump_mask, "bump", 0},
        {&m->specular_map, &m->specular_mask, "specular", 0}, {&m->shininess_map, &m->shininess_mask, "shininess", 0},
        {&m->reflection_map, &m->reflection_mask, "reflection", 1},
    };
    for (const auto &entry : maps) {
        handleTexture(object, &object->texturesInUse, m, entry.map, entry.mask, entry.kind, entry.supported);
    }
}

// Loads the texture of one map and stores it in the map's user.p. An unsupported map is logged and
// left alone, without marking textures as in use.
void handleTexture(Object3d *object, int *texturesInUse, Lib3dsMaterial *material, Lib3dsTextureMap *map,
                   Lib3dsTextureMap *mask, const char *kindName, int supported)
{
    engineAssert(material && map && mask);
    // An empty name means the material has no such map, which is the common case and not worth a
    // message.
    if (!map->name[0]) {
        return;
    }
    if (!supported) {
        debugLog(LOG_WARNING, "Object '%s': material '%s': %s texture not supported! name:'%s', mask:'%s'",
                 object->name, material->name, kindName, map->name, mask->name);
        return;
    }
    // A mask does not stop the load: the texture is used as if it had none.
    if (mask->name[0]) {
        debugLog(LOG_WARNING, "Object '%s': material '%s': %s texture mask not supported! name:'%s', mask:'%s'",
                 object->name, material->name, kindName, map->name, mask->name);
    }
    *texturesInUse = 1;
    // A map that already has a live texture keeps it, so running this again on the same material
    // does not load it twice.
    if (!model3dsMapTexture(map)) {
        debugLog(LOG_PLAIN, "Object '%s': material '%s' - loading %s texture name:'%s'", object->name,
                 material->name, kindName, map->name);
        map->user.p = imageProcessImageData(map->name);
    }
}

// The map keeps its pointer even when the texture is released elsewhere, so the pointer is checked
// first and a stale one comes back as null.
Texture *model3dsMapTexture(const Lib3dsTextureMap *map)
{
    Texture *texture = (Texture *)map->user.p;
    return textureIsLive(texture) ? texture : nullptr;
}

// Points one map at the new texture if it uses the old one; returns 1 when it did and 0 otherwise,
// so the caller can add up the results.
int check_replace_material_texture(Object3d *object, Lib3dsMaterial *material, const char *kindLabel,
                                   Lib3dsTextureMap *map, const char *oldName, Texture *oldTexture,
                                   Texture *newTexture)
{
    // Matching goes by pointer when the old texture is available, and by the name from the file
    // otherwise. The name is not updated on replacement, so after a.png gives way to b.png, a
    // later replacement of b.png is found by pointer only.
    bool matches = oldTexture ? map->user.p == oldTexture : strcmp(map->name, oldName) == 0;
    if (!matches) {
        return 0;
    }
    map->user.p = newTexture;
    debugLog(LOG_PLAIN, "Object '%s': material '%s' %s '%s' replaced by '%s'!", object->name, material->name,
             kindLabel, oldName, newTexture->name);
    return 1;
}

// Returns how many maps were changed, up to three per material, or 0 when the new texture is
// missing or nothing matched.
int replace_model_3ds_material_texture(Object3d *object, const char *oldName, const char *newName)
{
    engineAssert(object);
    // May be null, which switches the comparison to names; that is not an error, unlike a missing
    // new texture.
    Texture *oldTexture = imageProcessImageData(oldName);
    Texture *newTexture = imageProcessImageData(newName);
    if (!newTexture) {
        debugLog(LOG_WARNING, "replaceTexture '%s' not found!", newName);
        return 0;
    }
    int count = 0;
    // Other object types get a null file, skip the loop and end in the warning below. A count
    // above 0 therefore implies a file, which model3dsForgetRenderData asserts.
    Lib3dsFile *file = object->type == OBJECT_TYPE_MODEL ? object->data.file : nullptr;
    for (Lib3dsMaterial *m = file ? file->materials : nullptr; m; m = m->next) {
        count += check_replace_material_texture(object, m, "texture1", &m->texture1_map, oldName, oldTexture,
                                                newTexture);
        count += check_replace_material_texture(object, m, "texture2", &m->texture2_map, oldName, oldTexture,
                                                newTexture);
        count += check_replace_material_texture(object, m, "reflection texture", &m->reflection_map, oldName,
                                                oldTexture, newTexture);
    }
    if (count > 0) {
        // The display lists hold the old texture: the meshes are compiled again now, not at a draw.
        model3dsForgetRenderData(file);
        model3dsPrepare(object);
        return count;
    }
    debugLog(LOG_WARNING, "Object '%s': Material with texture '%s' not found! Replaced by '%s' ignored.",
             object->name, oldName, newName);
    return 0;
}

// Frees the render data of a mesh with its display list and vertex buffers.
static void freeMeshRenderData(Lib3dsMesh *mesh)
{
    MeshRenderData *data = (MeshRenderData *)mesh->user.p;
    if (!data) {
        return;
    }
    if (data->displayList) {
        // Deleting a display list needs the GL context current, so this must run where drawing
        // could.
        glDeleteLists((GLuint)data->displayList, 1);
    }
    if (data->vbo) {
        // The buffers are released first, because the structure freed next is what refers to them.
        vboDeinit(data->vbo);
        free(data->vbo);
    }
    // The render data is released with delete but its vbo with free, so their allocations must
    // match these.
    delete data;
    // Clearing the pointer lets the function run again on the same mesh without freeing twice, as
    // happens when a file is freed after a texture replacement.
    mesh->user.p = nullptr;
}

// Drops only what was built for drawing; the meshes themselves stay, so model3dsPrepare can be
// called on the object afterwards.
void model3dsForgetRenderData(Lib3dsFile *file)
{
    engineAssert(file);
    for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
        freeMeshRenderData(mesh);
    }
}

// The order matters: the render data is reached through the meshes, so it has to go while the file
// still exists. The file pointer is invalid afterwards, and the caller must no longer hold it in
// an object.
void free_model_3ds(Lib3dsFile *file)
{
    model3dsForgetRenderData(file);
    model3dsForget(file);
    lib3ds_file_free(file);
}
