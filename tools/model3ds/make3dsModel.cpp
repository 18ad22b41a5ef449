// Writes the bundled demo's 3DS model, or the fuzzing seeds of the 3DS chunk check.
//   make3dsModel data/models/beacon.3ds     the demo's model
//   make3dsModel --seeds fuzz/3ds/corpus    small models of each kind the check meets
//   make3dsModel --help                     prints the usage and writes nothing
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <lib3ds/file.h>

#include "model3dsWriter.h"

constexpr int SIDES = 12;         // sides of the tower and its roof
constexpr int DEMO_FRAMES = 100;  // frames of the demo model's animation

// Adds a textured prism of SIDES sides from z0 to z1 with the given radius, material on every face.
static void addTower(Lib3dsFile *file, const char *name, float radius, float z0, float z1, const char *material)
{
    std::vector<ModelPoint> points;
    std::vector<ModelTexel> texels;
    for (int ring = 0; ring < 2; ring++) {
        for (int i = 0; i <= SIDES; i++) {
            double angle = 2 * M_PI * i / SIDES;
            points.push_back({(float)(radius * cos(angle)), (float)(radius * sin(angle)), ring ? z1 : z0});
            texels.push_back({(float)i / SIDES * 3, (float)ring * 2});
        }
    }
    std::vector<ModelFace> faces;
    for (int i = 0; i < SIDES; i++) {
        uint16_t a = (uint16_t)i, b = (uint16_t)(i + 1), c = (uint16_t)(i + SIDES + 2), d = (uint16_t)(i + SIDES + 1);
        faces.push_back({a, b, c, material});
        faces.push_back({a, c, d, material});
    }
    modelWriterAddMesh(file, name, points.data(), (int)points.size(), texels.data(), faces.data(), (int)faces.size());
}

// Adds a cone roof of SIDES sides from z0 up to the apex at z1.
static void addRoof(Lib3dsFile *file, const char *name, float radius, float z0, float z1, const char *material)
{
    std::vector<ModelPoint> points = {{0, 0, z1}};
    for (int i = 0; i < SIDES; i++) {
        double angle = 2 * M_PI * i / SIDES;
        points.push_back({(float)(radius * cos(angle)), (float)(radius * sin(angle)), z0});
    }
    std::vector<ModelFace> faces;
    for (int i = 0; i < SIDES; i++) {
        faces.push_back({(uint16_t)(1 + i), (uint16_t)(1 + (i + 1) % SIDES), 0, material});
    }
    modelWriterAddMesh(file, name, points.data(), (int)points.size(), nullptr, faces.data(), (int)faces.size());
}

// The demo's beacon: a tiled tower with a turning starry lamp under a red roof, lit by two lights.
static Lib3dsFile *makeBeacon()
{
    Lib3dsFile *file = modelWriterNew(DEMO_FRAMES);
    modelWriterAddMaterial(file, "walls", 0.9f, 0.9f, 0.9f, "tiles.png");
    modelWriterAddMaterial(file, "roof", 0.8f, 0.15f, 0.1f, nullptr);
    modelWriterAddMaterial(file, "lamp", 1.0f, 0.9f, 0.5f, "star.png");
    addTower(file, "tower", 0.5f, 0, 2.4f, "walls");
    addRoof(file, "roof", 0.7f, 2.8f, 3.6f, "roof");
    addTower(file, "lamp", 0.4f, -0.2f, 0.2f, "lamp");
    modelWriterAddNode(file, "tower", 0, 0xFFFF, {0, 0, 0}, {0, 0, 0}, DEMO_FRAMES, 0);
    modelWriterAddNode(file, "roof", 1, 0, {0, 0, 0}, {0, 0, 0}, DEMO_FRAMES, 0);
    modelWriterAddNode(file, "lamp", 2, 0, {0, 0, 2.6f}, {0, 0, 2.6f}, DEMO_FRAMES, 360);
    modelWriterAddCamera(file, "Camera01", {5, -6, 3}, {0, 0, 1.4f}, 45);
    modelWriterAddLight(file, "sun", {6, -8, 8}, 0.9f);
    modelWriterAddLight(file, "fill", {-6, 4, 2}, 0.35f);
    return file;
}

// A single square of two faces, with or without a texture, nodes, camera and lights.
static Lib3dsFile *makeSquare(bool textured, bool animated, bool lit)
{
    Lib3dsFile *file = modelWriterNew(animated ? 10 : 0);
    ModelPoint points[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    ModelTexel texels[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ModelFace faces[] = {{0, 1, 2, "paint"}, {0, 2, 3, ""}};
    modelWriterAddMaterial(file, "paint", 0.2f, 0.6f, 0.9f, textured ? "tiles.png" : nullptr);
    modelWriterAddMesh(file, "square", points, 4, textured ? texels : nullptr, faces, 2);
    if (animated) {
        modelWriterAddNode(file, "square", 0, 0xFFFF, {0, 0, 0}, {1, 0, 0}, 10, 90);
    }
    if (lit) {
        modelWriterAddCamera(file, "Camera01", {0, -4, 2}, {0, 0, 0}, 50);
        modelWriterAddLight(file, "light", {0, -3, 3}, 0.8f);
    }
    return file;
}

// Writes the seeds of the chunk check's fuzz target into dir.
static int writeSeeds(const std::string &dir)
{
    struct Seed {
        const char *name;
        Lib3dsFile *file;
    } seeds[] = {
        {"square.3ds", makeSquare(false, false, false)},
        {"texturedSquare.3ds", makeSquare(true, false, true)},
        {"animatedSquare.3ds", makeSquare(true, true, true)},
        {"beacon.3ds", makeBeacon()},
        {"everyPart.3ds", modelWriterEveryPart()},
    };
    int failures = 0;
    for (const Seed &seed : seeds) {
        std::string path = dir + "/" + seed.name;
        if (!modelWriterSave(seed.file, path.c_str())) {
            fprintf(stderr, "cannot write '%s'\n", path.c_str());
            failures++;
        }
        lib3ds_file_free(seed.file);
    }
    return failures ? 1 : 0;
}

// Prints how the tool is called.
static void printUsage(FILE *out, const char *program)
{
    fprintf(out,
            "usage: %s <model.3ds>          writes the bundled demo's model\n"
            "       %s --seeds <directory>  writes the seeds of the 3DS fuzz target\n"
            "       %s --help               prints this text\n",
            program, program, program);
}

int main(int argc, char **argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout, argv[0]);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "--seeds") == 0) {
        return writeSeeds(argv[2]);
    }
    // NOTE: a file name that starts with a dash is a mistyped switch, never a model to write.
    if (argc != 2 || argv[1][0] == '-') {
        printUsage(stderr, argv[0]);
        return 2;
    }
    Lib3dsFile *file = makeBeacon();
    int saved = modelWriterSave(file, argv[1]);
    lib3ds_file_free(file);
    if (!saved) {
        fprintf(stderr, "cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
