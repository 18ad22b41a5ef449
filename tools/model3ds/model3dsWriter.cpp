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

// Copies a name into a fixed-size field, cut to fit.
static void copyName(char *field, size_t size, const char *name)
{
    strncpy(field, name, size - 1);
    field[size - 1] = 0;
}

Lib3dsFile *modelWriterNew(int frames)
{
    Lib3dsFile *file = lib3ds_file_new();
    file->frames = frames;
    return file;
}

Lib3dsMesh *modelWriterAddMesh(Lib3dsFile *file, const char *name, const ModelPoint *points, int pointCount,
                               const ModelTexel *texels, const ModelFace *faces, int faceCount)
{
    Lib3dsMesh *mesh = lib3ds_mesh_new(name);
    lib3ds_mesh_new_point_list(mesh, pointCount);
    for (int i = 0; i < pointCount; i++) {
        mesh->pointL[i].pos[0] = points[i].x;
        mesh->pointL[i].pos[1] = points[i].y;
        mesh->pointL[i].pos[2] = points[i].z;
    }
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
    key->angle = (float)(degrees * M_PI / 180.0);
    lib3ds_quat_track_insert(track, key);
}

Lib3dsNode *modelWriterAddNode(Lib3dsFile *file, const char *meshName, int id, int parentId, ModelPoint from,
                               ModelPoint to, int lastFrame, float degrees)
{
    Lib3dsNode *node = lib3ds_node_new_object();
    copyName(node->name, sizeof(node->name), meshName);
    node->node_id = (Lib3dsWord)id;
    node->parent_id = (Lib3dsWord)parentId;
    Lib3dsObjectData &object = node->data.object;
    addPositionKey(&object.pos_track, 0, from);
    addPositionKey(&object.pos_track, lastFrame, to);
    object.pos_track.flags = 0;
    lib3ds_lin3_track_setup(&object.pos_track);
    addRotationKey(&object.rot_track, 0, 0);
    addRotationKey(&object.rot_track, lastFrame, degrees);
    lib3ds_quat_track_setup(&object.rot_track);
    lib3ds_file_insert_node(file, node);
    return node;
}

int modelWriterSave(Lib3dsFile *file, const char *path)
{
    return lib3ds_file_save(file, path) ? 1 : 0;
}
