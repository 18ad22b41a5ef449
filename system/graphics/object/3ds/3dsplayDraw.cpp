// Drawing of 3DS models: camera, lights, nodes, and each mesh compiled once when the model loads
// into a display list, or into interleaved vertex buffers drawn run by run when no list can be made.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/object/3ds/3dsplay.h"
#include "system/graphics/object/object3d.h"
#include "system/graphics/object/vbo.h"
#include "system/graphics/screen.h"
#include "system/graphics/texture.h"

constexpr float MODEL_NEAR = 1.0f;        // near plane of a model camera
constexpr float MODEL_FAR = 10000.0f;     // far plane of a model camera
constexpr float SHININESS_MAX = 128.0f;   // the largest specular exponent GL takes
constexpr double ROLL_REACH = 0.6;        // how close a target must be for the half-turn roll
constexpr const char *DUMMY_NODE = "$$$DUMMY";

// Look-ups by name of one model's meshes and materials, made when it is prepared at load.
struct ModelIndex {
    std::unordered_map<std::string, Lib3dsMesh *> meshes;
    std::unordered_map<std::string, Lib3dsMaterial *> materials;
};

static struct {
    std::unordered_map<const Lib3dsFile *, ModelIndex> indexes;
    int forceVertexBuffers;  // meshes compiled from now on use vertex buffers
} modelDraw;

// Returns the index of a model, making it on first use (the first of equal names wins).
static ModelIndex &modelIndex(Lib3dsFile *file)
{
    auto found = modelDraw.indexes.find(file);
    if (found != modelDraw.indexes.end()) {
        return found->second;
    }
    ModelIndex &index = modelDraw.indexes[file];
    for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
        index.meshes.emplace(mesh->name, mesh);
    }
    for (Lib3dsMaterial *material = file->materials; material; material = material->next) {
        index.materials.emplace(material->name, material);
    }
    return index;
}

void model3dsForget(const Lib3dsFile *file)
{
    modelDraw.indexes.erase(file);
}

void model3dsForceVertexBuffers(int force)
{
    modelDraw.forceVertexBuffers = force;
}

void model3dsEvaluate(Object3d *object, float time)
{
    Lib3dsFile *file = object->data.file;
    float t = 0;
    // NOTE: a model without frames, or a time that is not a number, shows its first frame.
    if (file->frames > 0 && std::isfinite(time)) {
        t = fmodf(time, (float)file->frames);
    }
    lib3ds_file_eval(file, t);
}

// The textures a found material draws with.
struct MaterialTextures {
    Texture *texture1, *texture2, *reflection;
    bool any() const { return texture1 || texture2 || reflection; }
};

static MaterialTextures materialTextures(const Lib3dsMaterial *material)
{
    return {model3dsMapTexture(&material->texture1_map), model3dsMapTexture(&material->texture2_map),
            model3dsMapTexture(&material->reflection_map)};
}

// Sets the state of a run of faces of a found material: colours, blending and textures.
static void beginFoundRun(Object3d *object, const Lib3dsMaterial *material)
{
    glStateEnable(GL_CULL_FACE, 0);
    if (object->useLighting) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material->ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material->diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material->specular);
        float exponent = powf(2.0f, 10.0f * material->shininess);
        // NOTE: GL refuses exponents above 128, and a shininess of 1 asks for 1024.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::isfinite(exponent) && exponent < SHININESS_MAX
                                                         ? fmaxf(exponent, 0.0f)
                                                         : SHININESS_MAX);
    }
    MaterialTextures textures = materialTextures(material);
    object->texturesInUse = textures.any();
    glColor4f(1, 1, 1, 1);
    if (!object->texturesInUse) {
        glColor3f(material->ambient[0], material->ambient[1], material->ambient[2]);
    }
    if (material->additive) {
        glStateBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glStateEnable(GL_BLEND, 1);
        glColor4f(1, 1, 1, 1 - material->transparency);
    }
    if (textures.reflection) {
        glStateBindTexture(textures.reflection->id);
        glStateEnable(GL_TEXTURE_2D, 1);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        glStateEnable(GL_TEXTURE_GEN_T, 1);
        glStateEnable(GL_TEXTURE_GEN_S, 1);
    } else {
        for (Texture *texture : {textures.texture1, textures.texture2}) {
            if (texture) {
                glStateBindTexture(texture->id);
                glStateEnable(GL_TEXTURE_2D, 1);
            }
        }
    }
}

// Undoes the texturing and blending of a run of faces of a found material.
static void endFoundRun(Object3d *object, const Lib3dsMaterial *material)
{
    MaterialTextures textures = materialTextures(material);
    if (textures.any()) {
        glStateBindTexture(0);
        glStateEnable(GL_TEXTURE_2D, 0);
        if (textures.reflection) {
            glStateEnable(GL_TEXTURE_GEN_S, 0);
            glStateEnable(GL_TEXTURE_GEN_T, 0);
        }
    }
    object->texturesInUse = 0;
    if (material->additive) {
        glStateEnable(GL_BLEND, 0);
        glColor4f(1, 1, 1, 1);
    }
}

// Sets the grey material of faces that name a material the file does not have.
static void beginMissingRun(Object3d *object)
{
    if (!object->useLighting) {
        return;
    }
    static const GLfloat AMBIENT[] = {0.7f, 0.7f, 0.7f, 1}, DIFFUSE[] = {0.7f, 0.7f, 0.7f, 1},
                         SPECULAR[] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT, AMBIENT);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, DIFFUSE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, SPECULAR);
    glMaterialf(GL_FRONT, GL_SHININESS, 32);
}

// Finds the material of a face: none for an empty name, missing for a name the file lacks.
static MeshRun faceMaterial(ModelIndex &index, const Lib3dsFace &face)
{
    if (!face.material[0]) {
        return {0, 0, MATERIAL_NONE, nullptr};
    }
    auto found = index.materials.find(std::string(face.material, strnlen(face.material, sizeof(face.material))));
    if (found == index.materials.end()) {
        return {0, 0, MATERIAL_MISSING, nullptr};
    }
    return {0, 0, MATERIAL_FOUND, found->second};
}

// The corners of a mesh's faces: positions, smoothed normals and texture coordinates.
struct MeshCorners {
    std::vector<float> normals;  // 9 per face
    Lib3dsMesh *mesh;

    const float *position(unsigned face, int corner) const
    {
        return mesh->pointL[mesh->faceL[face].points[corner]].pos;
    }
    const float *normal(unsigned face, int corner) const { return &normals[(size_t)face * 9 + corner * 3]; }
    // NOTE: a point without its own texture coordinate reads (0, 0).
    void texel(unsigned face, int corner, float st[2]) const
    {
        unsigned point = mesh->faceL[face].points[corner];
        st[0] = point < mesh->texels ? mesh->texelL[point][0] : 0;
        st[1] = point < mesh->texels ? mesh->texelL[point][1] : 0;
    }
};

// Writes the inverse of the mesh matrix into inverse (the identity for a matrix without one).
static void meshInverse(Lib3dsMesh *mesh, Lib3dsMatrix inverse)
{
    lib3ds_matrix_copy(inverse, mesh->matrix);
    if (!lib3ds_matrix_inv(inverse)) {
        lib3ds_matrix_identity(inverse);
    }
}

// Starts the state of a new run.
static void beginRun(Object3d *object, const MeshRun &run)
{
    if (run.kind == MATERIAL_FOUND) {
        beginFoundRun(object, run.material);
    } else if (run.kind == MATERIAL_MISSING) {
        beginMissingRun(object);
    }
}

// Loads the textures of the materials of a mesh's runs, before anything is compiled.
static void loadMeshTextures(Object3d *object, Lib3dsMesh *mesh)
{
    ModelIndex &index = modelIndex(object->data.file);
    // NOTE: faces may alternate between materials; each material is loaded once.
    std::unordered_set<const Lib3dsMaterial *> loaded;
    for (unsigned face = 0; face < mesh->faces; face++) {
        MeshRun run = faceMaterial(index, mesh->faceL[face]);
        if (run.kind == MATERIAL_FOUND && loaded.insert(run.material).second) {
            loadMaterialTextures(object, run.material);
        }
    }
}

// Records the faces into the open display list, one glBegin per run of a found material.
static void compileFaces(Object3d *object, Lib3dsMesh *mesh, const MeshCorners &corners, MeshRenderData *data)
{
    ModelIndex &index = modelIndex(object->data.file);
    MeshRun previous = {0, 0, MATERIAL_NONE, nullptr};
    for (unsigned face = 0; face < mesh->faces; face++) {
        MeshRun run = faceMaterial(index, mesh->faceL[face]);
        if (run.kind != previous.kind || run.material != previous.material) {
            if (previous.kind == MATERIAL_FOUND) {
                glEnd();
                endFoundRun(object, previous.material);
            }
            beginRun(object, run);
            if (run.kind == MATERIAL_FOUND) {
                glBegin(GL_TRIANGLES);
            }
            data->material = run.material;
            previous = run;
        }
        if (run.kind != MATERIAL_FOUND) {
            glBegin(GL_TRIANGLES);
        }
        for (int corner = 0; corner < 3; corner++) {
            glNormal3fv(corners.normal(face, corner));
            if (object->texturesInUse) {
                float st[2];
                corners.texel(face, corner, st);
                glTexCoord2f(st[0], st[1]);
            }
            glVertex3fv(corners.position(face, corner));
        }
        if (run.kind != MATERIAL_FOUND) {
            glEnd();
        }
    }
    if (previous.kind == MATERIAL_FOUND) {
        glEnd();
        endFoundRun(object, previous.material);
    }
}

// One corner of a face as it goes into the interleaved vertex buffer: position, normal, texture coordinate.
struct InterleavedVertex {
    float v[VBO_INTERLEAVED_FLOATS];
    bool operator==(const InterleavedVertex &other) const { return memcmp(v, other.v, sizeof(v)) == 0; }
};

// Hashes the bytes of an interleaved vertex.
struct InterleavedVertexHash {
    size_t operator()(const InterleavedVertex &vertex) const
    {
        uint64_t hash = 1469598103934665603ull;
        const unsigned char *bytes = (const unsigned char *)vertex.v;
        for (size_t i = 0; i < sizeof(vertex.v); i++) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
        return (size_t)hash;
    }
};

// Puts the faces into one interleaved buffer of shared corners with an index buffer, and records the
// runs of faces that share a material (in indices).
static void buildVertexBuffers(Object3d *object, Lib3dsMesh *mesh, const MeshCorners &corners, MeshRenderData *data)
{
    ModelIndex &index = modelIndex(object->data.file);
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    indices.reserve((size_t)mesh->faces * 3);
    // NOTE: corners equal in position, normal and texture coordinate are stored once, so the driver
    // transforms each shared corner once, as it does for a display list.
    std::unordered_map<InterleavedVertex, uint32_t, InterleavedVertexHash> shared;
    for (unsigned face = 0; face < mesh->faces; face++) {
        MeshRun run = faceMaterial(index, mesh->faceL[face]);
        if (data->runs.empty() || run.kind != data->runs.back().kind || run.material != data->runs.back().material) {
            run.first = face * 3;
            data->runs.push_back(run);
            data->material = run.material;
        }
        data->runs.back().count += 3;
        for (int corner = 0; corner < 3; corner++) {
            InterleavedVertex vertex;
            memcpy(&vertex.v[0], corners.position(face, corner), 3 * sizeof(float));
            memcpy(&vertex.v[3], corners.normal(face, corner), 3 * sizeof(float));
            corners.texel(face, corner, &vertex.v[6]);
            auto found = shared.emplace(vertex, (uint32_t)shared.size());
            if (found.second) {
                vertices.insert(vertices.end(), vertex.v, vertex.v + VBO_INTERLEAVED_FLOATS);
            }
            indices.push_back(found.first->second);
        }
    }
    object->texturesInUse = 0;
    data->vbo = vboInit(nullptr);
    engineAssert(data->vbo->id > 0);
    if (!indices.empty()) {
        vboLoadInterleaved(data->vbo, vertices.data(), (uint32_t)shared.size(), indices.data(),
                           (uint32_t)indices.size());
    }
}

// Makes a mesh's render data: a display list, else vertex buffers.
static void generateRenderData(Object3d *object, Lib3dsNode *node, Lib3dsMesh *mesh)
{
    debugLog(LOG_PLAIN, "Generating vertex data. file:'%s', node:'%s', faces:'%d'", object->name, node->name,
             (int)mesh->faces);
    MeshRenderData *data = new MeshRenderData();
    mesh->user.p = data;
    // NOTE: the browser's display lists hold vertices, not the material state a mesh's list sets.
    if (!modelDraw.forceVertexBuffers && !openGlIsWebGl()) {
        data->displayList = (int)glGenLists(1);
    }
    MeshCorners corners = {std::vector<float>((size_t)mesh->faces * 9), mesh};
    // NOTE: image uploads must not land in a display list being compiled, so textures load first.
    loadMeshTextures(object, mesh);
    if (mesh->faces > 0) {
        lib3ds_mesh_calculate_normals(mesh, (Lib3dsVector *)corners.normals.data());
    }
    if (data->displayList) {
        glStateNewList((GLuint)data->displayList, GL_COMPILE);
        Lib3dsMatrix inverse;
        meshInverse(mesh, inverse);
        glMultMatrixf(&inverse[0][0]);
        compileFaces(object, mesh, corners, data);
        glStateEndList();
    } else if (openGlCanCall("3DS model vertex buffers", GL_GROUP_VBO, glGenBuffersARB, glBindBufferARB,
                             glBufferDataARB)) {
        buildVertexBuffers(object, mesh, corners, data);
    }
}

// Draws a mesh from its vertex buffers, bound once, each run with its own material state.
static void drawVertexBuffers(Object3d *object, Lib3dsMesh *mesh, MeshRenderData *data)
{
    if (!data->vbo || data->vbo->count == 0) {
        return;
    }
    Lib3dsMatrix inverse;
    meshInverse(mesh, inverse);
    glMultMatrixf(&inverse[0][0]);
    vboDisableClientArrays();
    vboBindInterleaved(data->vbo, 1);
    for (const MeshRun &run : data->runs) {
        beginRun(object, run);
        int textured = object->texturesInUse;
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        vboDrawIndexed(data->vbo, run.first, run.count);
        if (textured) {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        if (run.kind == MATERIAL_FOUND) {
            endFoundRun(object, run.material);
        }
    }
    vboBindInterleaved(data->vbo, 0);
}

// Returns the mesh an object node draws: by its morph name, else by its own name.
static Lib3dsMesh *nodeMesh(Lib3dsFile *file, Lib3dsNode *node)
{
    ModelIndex &index = modelIndex(file);
    for (const char *name : {node->data.object.morph, node->name}) {
        auto found = index.meshes.find(std::string(name, strnlen(name, sizeof(node->name))));
        if (found != index.meshes.end()) {
            return found->second;
        }
    }
    return nullptr;
}

void render_node(Object3d *object, Lib3dsNode *node)
{
    engineAssert(object && node);
    for (Lib3dsNode *child = node->childs; child; child = child->next) {
        render_node(object, child);
    }
    if (node->type != LIB3DS_OBJECT_NODE || strcmp(node->name, DUMMY_NODE) == 0) {
        return;
    }
    Lib3dsMesh *mesh = nodeMesh(object->data.file, node);
    if (!mesh) {
        return;
    }
    // NOTE: made when the model loads; only a caller that forgot it without preparing again lands here.
    if (!mesh->user.p) {
        generateRenderData(object, node, mesh);
    }
    MeshRenderData *data = (MeshRenderData *)mesh->user.p;
    const float *pivot = node->data.object.pivot;
    glPushMatrix();
    glMultMatrixf(&node->matrix[0][0]);
    glTranslatef(-pivot[0], -pivot[1], -pivot[2]);
    if (data->displayList) {
        glStateCallList((GLuint)data->displayList);
    } else {
        drawVertexBuffers(object, mesh, data);
    }
    glPopMatrix();
}

// Makes the render data of the meshes that a list of nodes and their children draw.
static void prepareNodes(Object3d *object, Lib3dsNode *node)
{
    for (; node; node = node->next) {
        prepareNodes(object, node->childs);
        if (node->type != LIB3DS_OBJECT_NODE || strcmp(node->name, DUMMY_NODE) == 0) {
            continue;
        }
        Lib3dsMesh *mesh = nodeMesh(object->data.file, node);
        if (mesh && !mesh->user.p) {
            generateRenderData(object, node, mesh);
        }
    }
}

void model3dsPrepare(Object3d *object)
{
    engineAssert(object && object->data.file);
    prepareNodes(object, object->data.file->nodes);
}

// Where a model is seen from: eye, target and field of view.
struct ModelView {
    float eye[3], target[3];
    float fov;
};

// Finds the view of the object's camera, from its nodes where it has them; 0 when the file lacks it.
static int findView(Object3d *object, Lib3dsFile *file, ModelView *view)
{
    const char *name = object->cameraName ? object->cameraName : file->cameras ? file->cameras->name : "";
    Lib3dsCamera *camera = lib3ds_file_camera_by_name(file, name);
    if (!camera) {
        if (!object->refusalReported) {
            object->refusalReported = 1;
            debugLog(LOG_ERROR, "Object '%s' not drawn: no camera '%s' in the model", object->name, name);
        }
        return 0;
    }
    Lib3dsNode *cameraNode = lib3ds_file_node_by_name(file, name, LIB3DS_CAMERA_NODE);
    Lib3dsNode *targetNode = lib3ds_file_node_by_name(file, name, LIB3DS_TARGET_NODE);
    view->fov = cameraNode ? cameraNode->data.camera.fov : camera->fov;
    memcpy(view->eye, cameraNode ? cameraNode->data.camera.pos : camera->position, sizeof(view->eye));
    memcpy(view->target, targetNode ? targetNode->data.target.pos : camera->target, sizeof(view->target));
    return 1;
}

// Sets the projection of the model camera, or of the engine camera whose eye and target replace the model's.
static void applyProjection(Object3d *object, ModelView *view)
{
    glStateMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float aspect = (float)getWindowScreenAreaAspectRatio();
    if (object->useCamera) {
        gluPerspective(view->fov, aspect, MODEL_NEAR, MODEL_FAR);
    } else {
        const Camera *camera = getCamera();
        view->eye[0] = camera->position.x;
        view->eye[1] = camera->position.y;
        view->eye[2] = camera->position.z;
        view->target[0] = camera->lookAt.x;
        view->target[1] = camera->lookAt.y;
        view->target[2] = camera->lookAt.z;
        gluPerspective((float)camera->fov, (float)camera->aspect, (float)camera->near, (float)camera->far);
    }
    glStateMatrixMode(GL_MODELVIEW);
}

// Multiplies the view of the model camera onto the modelview matrix (the model's z axis up).
static void applyView(const ModelView &view)
{
    glRotatef(-90, 1, 0, 0);
    const float *eye = view.eye, *target = view.target;
    bool turned = target[0] > eye[0] && eye[0] + ROLL_REACH >= target[0] && target[1] > eye[1] &&
                  eye[1] + ROLL_REACH >= target[1];
    Lib3dsMatrix matrix;
    lib3ds_matrix_camera(matrix, (float *)eye, (float *)target, turned ? (float)M_PI : 0.0f);
    glMultMatrixf(&matrix[0][0]);
}

// Switches on the model's lights with their evaluated colours and positions; returns how many.
static int applyLights(Lib3dsFile *file)
{
    static GLint maximum = 0;  // the driver's lights, the same for every context
    if (maximum == 0) {
        glGetIntegerv(GL_MAX_LIGHTS, &maximum);
    }
    int count = 0;
    for (Lib3dsLight *light = file->lights; light && count < maximum; light = light->next, count++) {
        GLenum id = GL_LIGHT0 + count;
        glStateEnable(id, 1);
        if (Lib3dsNode *node = lib3ds_file_node_by_name(file, light->name, LIB3DS_LIGHT_NODE)) {
            memcpy(light->color, node->data.light.col, sizeof(light->color));
            memcpy(light->position, node->data.light.pos, sizeof(light->position));
        }
        if (Lib3dsNode *spot = lib3ds_file_node_by_name(file, light->name, LIB3DS_SPOT_NODE)) {
            memcpy(light->spot, spot->data.spot.pos, sizeof(light->spot));
        }
        GLfloat colour[4] = {light->color[0], light->color[1], light->color[2], 1};
        GLfloat position[4] = {light->position[0], light->position[1], light->position[2], 1};
        glLightfv(id, GL_AMBIENT, colour);
        glLightfv(id, GL_DIFFUSE, colour);
        glLightfv(id, GL_SPECULAR, colour);
        glLightfv(id, GL_POSITION, position);
        if (light->spot_light) {
            GLfloat direction[4] = {light->spot[0] - light->position[0], light->spot[1] - light->position[1],
                                    light->spot[2] - light->position[2], 1};
            glLightfv(id, GL_SPOT_DIRECTION, direction);
        }
    }
    return count;
}

void display3ds(Object3d *object)
{
    engineAssert(object != ((void *)0));
    engineAssert(object->data.file != ((void *)0));
    Lib3dsFile *file = object->data.file;
    if (object->useLighting) {
        glStateEnable(GL_LIGHTING, 1);
    }
    glStateEnable(GL_BLEND, 0);
    if (file->background.solid.use) {
        glClearColor(file->background.solid.col[0], file->background.solid.col[1], file->background.solid.col[2], 1);
    }
    // NOTE: polygon smoothing is for the model alone; what follows it in the frame is drawn as before.
    GLboolean smooth = glIsEnabled(GL_POLYGON_SMOOTH);
    glStateEnable(GL_POLYGON_SMOOTH, 1);
    if (object->useLighting) {
        GLfloat ambient[4] = {file->ambient[0], file->ambient[1], file->ambient[2], 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    }
    ModelView view;
    if (!findView(object, file, &view)) {
        glStateEnable(GL_LIGHTING, 0);
        if (!smooth) {
            glStateEnable(GL_POLYGON_SMOOTH, 0);
        }
        return;
    }
    applyProjection(object, &view);
    applyView(view);
    int lights = object->useLighting ? applyLights(file) : 0;
    for (Lib3dsNode *node = file->nodes; node; node = node->next) {
        render_node(object, node);
    }
    if (object->useLighting) {
        for (int i = 0; i < lights; i++) {
            glStateEnable(GL_LIGHT0 + i, 0);
        }
        glStateEnable(GL_LIGHTING, 0);
    }
    if (!smooth) {
        glStateEnable(GL_POLYGON_SMOOTH, 0);
    }
}
