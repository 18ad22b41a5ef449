// Fuzz target of the 3DS chunk check: every input is checked, and every input the check
// accepts must be read by the model library without failing and put through what the engine does with a model
// before drawing it (animation, bounding box, normals, texture coordinates by face corner).
#include <cstddef>
#include <cstdint>
#include <vector>

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include "system/graphics/object/3ds/3dsChunks.h"
#include "system/graphics/object/3ds/3dsRead.h"

// Touches every corner of every face as the renderer does; returns a sum so nothing is optimised away.
static float walkCorners(Lib3dsMesh *mesh)
{
    std::vector<float> normals((size_t)mesh->faces * 9);
    if (mesh->faces > 0) {
        lib3ds_mesh_calculate_normals(mesh, (Lib3dsVector *)normals.data());
    }
    float sum = 0;
    for (unsigned face = 0; face < mesh->faces; face++) {
        for (int corner = 0; corner < 3; corner++) {
            unsigned point = mesh->faceL[face].points[corner];
            sum += mesh->pointL[point].pos[0];
            sum += point < mesh->texels ? mesh->texelL[point][0] : 0;
        }
    }
    return sum;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char reason[MODEL_CHECK_REASON_SIZE];
    if (!modelCheckChunks(data, size, reason)) {
        return 0;
    }
    // The reader must take whatever the check accepts: each of its failures leaves it closer to an overflow.
    Lib3dsFile *file = modelReadChecked(data, size);
    if (!file) {
        __builtin_trap();
    }
    volatile float sum = 0;
    lib3ds_file_eval(file, 1.0f);
    Lib3dsVector min, max;
    lib3ds_file_bounding_box_of_nodes(file, 1, 0, 0, min, max);
    for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
        sum = sum + walkCorners(mesh);
    }
    lib3ds_file_eval(file, 0.0f);
    lib3ds_file_free(file);
    return 0;
}
