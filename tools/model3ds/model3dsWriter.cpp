/*
 * Builds 3DS models in memory with lib3ds and saves them to disk. modelWriterNew returns a file
 * object, and the add functions each create a library object, fill it and insert it, after which
 * the file owns it; a returned pointer is only for further edits. Parts refer to each other by
 * name (a face to its material, a node to its mesh), and no code here checks that the names match.
 * modelWriterEveryPart runs the same path and sets further fields directly. Saving does not free
 * the file, so the caller still calls lib3ds_file_free, whether or not the save succeeded.
 */
#include "model3dsWriter.h"

#include <cmath>
#include <cstring>

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <lib3ds/tracks.h>
#include <lib3ds/viewport.h>

// Copies a name into a fixed-size field, cut to fit.
static void copyName(char *field, size_t size, const char *name)
{
    // With a size of 4, "tower" becomes "tow". A name that is cut here no longer equals the full
    // name used elsewhere. The size must be at least 1, or size - 1 wraps around.
    strncpy(field, name, size - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    field[size - 1] = 0;
}

Lib3dsFile *modelWriterNew(int frames)
{
    Lib3dsFile *file = lib3ds_file_new();
    // This length is independent of the nodes' keys: a caller passes the same number here and as
    // lastFrame to modelWriterAddNode, as modelWriterEveryPart does with 30.
    file->frames = frames;
    return file;
}

Lib3dsMesh *modelWriterAddMesh(Lib3dsFile *file, const char *name, const ModelPoint *points, int pointCount,
                               const ModelTexel *texels, const ModelFace *faces, int faceCount)
{
    // Points, texels and faces are copied element by element, so the caller's arrays may be
    // locals. Face indices are not compared with pointCount; the caller keeps them below it.
    Lib3dsMesh *mesh = lib3ds_mesh_new(name);
    lib3ds_mesh_new_point_list(mesh, pointCount);
    for (int i = 0; i < pointCount; i++) {
        mesh->pointL[i].pos[0] = points[i].x;
        mesh->pointL[i].pos[1] = points[i].y;
        mesh->pointL[i].pos[2] = points[i].z;
    }
    // Texels share the points' indices, so a point has just one texture position. Where a texture
    // wraps around, the caller repeats the seam points: the 12-sided tower passes 13 points per
    // ring, 26 in all.
    if (texels) {
        lib3ds_mesh_new_texel_list(mesh, pointCount);
        for (int i = 0; i < pointCount; i++) {
            mesh->texelL[i][0] = texels[i].s;
            mesh->texelL[i][1] = texels[i].t;
        }
    }
    lib3ds_mesh_new_face_list(mesh, faceCount);
    for (int i = 0; i < faceCount; i++) {
        Lib3dsFace &face = mesh->faceL[i];
        face.points[0] = faces[i].a;
        face.points[1] = faces[i].b;
        face.points[2] = faces[i].c;
        face.flags = 7;
        face.smoothing = 1;
        // A null material turns into "", the same as no material, because strncpy must not be
        // given null.
        copyName(face.material, sizeof(face.material), faces[i].material ? faces[i].material : "");
    }
    lib3ds_file_insert_mesh(file, mesh);
    return mesh;
}

Lib3dsMaterial *modelWriterAddMaterial(Lib3dsFile *file, const char *name, float r, float g, float b,
                                       const char *textureName)
{
    Lib3dsMaterial *material = lib3ds_material_new();
    copyName(material->name, sizeof(material->name), name);
    float colour[4] = {r, g, b, 1};
    memcpy(material->ambient, colour, sizeof(colour));
    memcpy(material->diffuse, colour, sizeof(colour));
    float specular[4] = {0.2f, 0.2f, 0.2f, 1};
    memcpy(material->specular, specular, sizeof(specular));
    material->shininess = 0.3f;
    material->shading = LIB3DS_GOURAUD;
    if (textureName) {
        copyName(material->texture1_map.name, sizeof(material->texture1_map.name), textureName);
        material->texture1_map.percent = 1;
        // A scale of 1 both ways leaves the repeat count to the mesh's texels, such as 3 around
        // and 2 up on the beacon's tower.
        material->texture1_map.scale[0] = material->texture1_map.scale[1] = 1;
    }
    lib3ds_file_insert_material(file, material);
    return material;
}

void modelWriterAddCamera(Lib3dsFile *file, const char *name, ModelPoint position, ModelPoint target, float fov)
{
    Lib3dsCamera *camera = lib3ds_camera_new(name);
    camera->position[0] = position.x;
    camera->position[1] = position.y;
    camera->position[2] = position.z;
    camera->target[0] = target.x;
    camera->target[1] = target.y;
    camera->target[2] = target.z;
    camera->fov = fov;
    camera->near_range = 0.1f;
    camera->far_range = 1000;
    lib3ds_file_insert_camera(file, camera);
}

void modelWriterAddLight(Lib3dsFile *file, const char *name, ModelPoint position, float level)
{
    Lib3dsLight *light = lib3ds_light_new(name);
    light->position[0] = position.x;
    light->position[1] = position.y;
    light->position[2] = position.z;
    // Equal channels make the light grey, and the multiplier of 1 leaves the level as given.
    light->color[0] = light->color[1] = light->color[2] = level;
    light->multiplier = 1;
    light->outer_range = 100;
    light->inner_range = 10;
    lib3ds_file_insert_light(file, light);
}

// Adds a position key at frame.
static void addPositionKey(Lib3dsLin3Track *track, int frame, ModelPoint at)
{
    Lib3dsLin3Key *key = lib3ds_lin3_key_new();
    key->tcb.frame = frame;
    key->value[0] = at.x;
    key->value[1] = at.y;
    key->value[2] = at.z;
    lib3ds_lin3_track_insert(track, key);
}

// Adds a rotation key at frame: degrees about z (relative to the previous key, as the file stores them).
static void addRotationKey(Lib3dsQuatTrack *track, int frame, float degrees)
{
    Lib3dsQuatKey *key = lib3ds_quat_key_new();
    key->tcb.frame = frame;
    key->axis[0] = 0;
    key->axis[1] = 0;
    key->axis[2] = 1;
    // The library takes radians: 90 degrees become about 1.571. A full turn is kept as about 6.283
    // and not reduced to 0, so it still turns the node.
    key->angle = (float)(degrees * M_PI / 180.0);
    lib3ds_quat_track_insert(track, key);
}

Lib3dsNode *modelWriterAddNode(Lib3dsFile *file, const char *meshName, int id, int parentId, ModelPoint from,
                               ModelPoint to, int lastFrame, float degrees)
{
    // The node places the mesh, and the turn is about the mesh's own origin. The beacon's lamp is
    // therefore modelled from z -0.2 to 0.2 and moved up by 2.6, which fills the gap from 2.4 to
    // 2.8 between tower and roof.
    Lib3dsNode *node = lib3ds_node_new_object();
    copyName(node->name, sizeof(node->name), meshName);
    node->node_id = (Lib3dsWord)id;
    node->parent_id = (Lib3dsWord)parentId;
    Lib3dsObjectData &object = node->data.object;
    addPositionKey(&object.pos_track, 0, from);
    addPositionKey(&object.pos_track, lastFrame, to);
    object.pos_track.flags = 0;
    // Setup computes its values from the keys already in the track, so it comes after both
    // inserts; the same holds for the rotation track below.
    lib3ds_lin3_track_setup(&object.pos_track);
    addRotationKey(&object.rot_track, 0, 0);
    // The first key is 0, so this one holds the whole turn: 360 degrees over 100 frames is 3.6
    // degrees a frame.
    addRotationKey(&object.rot_track, lastFrame, degrees);
    lib3ds_quat_track_setup(&object.rot_track);
    // The library looks up the parent by id during the insert, so both ids are set before it and a
    // parent must be added before its children.
    lib3ds_file_insert_node(file, node);
    return node;
}

int modelWriterSave(Lib3dsFile *file, const char *path)
{
    return lib3ds_file_save(file, path) ? 1 : 0;
}

// Switches on the settings a file can carry: background, atmosphere, shadows and viewports.
static void addEverySetting(Lib3dsFile *file)
{
    file->background.solid.use = 1;
    file->background.gradient.use = 1;
    file->background.bitmap.use = 1;
    strcpy(file->background.bitmap.name, "sky.png");
    file->atmosphere.fog.use = 1;
    file->atmosphere.layer_fog.use = 1;
    file->atmosphere.dist_cue.use = 1;
    file->shadow.map_size = 512;
    // This allocates the layout's views, so it must come before viewL[1] is written; that index
    // needs a count of at least 2.
    lib3ds_viewport_set_views(&file->viewport, 2);
    strcpy(file->viewport.layout.viewL[1].camera, "Camera01");
    file->viewport.default_view.type = LIB3DS_VIEW_TYPE_CAMERA;
    // Only the name is stored, so the camera itself can be added later, as modelWriterEveryPart
    // does.
    strcpy(file->viewport.default_view.camera, "Camera01");
    lib3ds_viewport_set_views(&file->viewport_keyf, 1);
}

// Adds the material "all" with every flag and every map and mask.
static void addEveryMaterialPart(Lib3dsFile *file)
{
    Lib3dsMaterial *material = lib3ds_material_new();
    strcpy(material->name, "all");
    material->use_blur = material->use_falloff = material->self_illum = material->soften = 1;
    material->face_map = material->two_sided = material->map_decal = material->additive = 1;
    material->use_wire = material->use_wire_abs = 1;
    // Eight maps, each with its mask. The array holds pointers into the material, so the loop
    // below fills the material in place.
    Lib3dsTextureMap *maps[] = {
        &material->texture1_map,  &material->texture1_mask,  &material->texture2_map,   &material->texture2_mask,
        &material->opacity_map,   &material->opacity_mask,   &material->bump_map,       &material->bump_mask,
        &material->specular_map,  &material->specular_mask,  &material->shininess_map,  &material->shininess_mask,
        &material->self_illum_map, &material->self_illum_mask, &material->reflection_map, &material->reflection_mask,
    };
    for (Lib3dsTextureMap *map : maps) {
        strcpy(map->name, "map.png");
        map->percent = 0.5f;
    }
    material->autorefl_map.flags = LIB3DS_USE_REFL_MAP;
    lib3ds_file_insert_material(file, material);
}

// Adds nodes of every kind beside the mesh's: ambient, camera and its target, light and spot.
static void addEveryNodeKind(Lib3dsFile *file)
{
    Lib3dsNode *nodes[] = {lib3ds_node_new_ambient(), lib3ds_node_new_camera(), lib3ds_node_new_target(),
                           lib3ds_node_new_light(),   lib3ds_node_new_spot()};
    const char *names[] = {"$AMBIENT$", "Camera01", "Camera01", "spot", "spot"};
    for (int i = 0; i < 5; i++) {
        strcpy(nodes[i]->name, names[i]);
        // Ids run from 1 to 5 because the mesh's node already has id 0.
        nodes[i]->node_id = (Lib3dsWord)(i + 1);
        nodes[i]->parent_id = i == 2 ? 1 : 0xFFFF;
        lib3ds_file_insert_node(file, nodes[i]);
    }
}

Lib3dsFile *modelWriterEveryPart()
{
    Lib3dsFile *file = modelWriterNew(30);
    addEverySetting(file);
    addEveryMaterialPart(file);
    ModelPoint points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ModelTexel texels[] = {{0, 0}, {1, 0}, {0, 1}};
    ModelFace faces[] = {{0, 1, 2, "all"}};
    // The returned mesh is kept to set the flag list, box map and mapping type, which
    // modelWriterAddMesh does not cover.
    Lib3dsMesh *mesh = modelWriterAddMesh(file, "tri", points, 3, texels, faces, 1);
    // One flag per point, so the count matches the three points above.
    lib3ds_mesh_new_flag_list(mesh, 3);
    strcpy(mesh->box_map.front, "front.png");
    mesh->map_data.maptype = LIB3DS_MAP_PLANAR;
    modelWriterAddCamera(file, "Camera01", {0, -4, 2}, {0, 0, 0}, 50);
    // Made directly with the library, since modelWriterAddLight sets no spot fields and returns no
    // pointer to set them on.
    Lib3dsLight *spot = lib3ds_light_new("spot");
    spot->spot_light = 1;
    // NOTE: no projector: the model library writes its chunk shorter than the name it holds.
    spot->shadowed = spot->see_cone = spot->rectangular_spot = 1;
    lib3ds_file_insert_light(file, spot);
    modelWriterAddNode(file, "tri", 0, 0xFFFF, {0, 0, 0}, {1, 0, 0}, 30, 90);
    addEveryNodeKind(file);
    return file;
}
