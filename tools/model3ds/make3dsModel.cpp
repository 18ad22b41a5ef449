// Writes the 3DS models of the bundled demo and of the guide's examples, or the fuzzing seeds of
// the 3DS chunk check.
//   make3dsModel --lighthouse data/models/lighthouse.3ds   the bundled demo's lighthouse
//   make3dsModel data/models/beacon.3ds     the guide's example model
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

// Adds a textured prism of SIDES sides from z0 (radius r0) to z1 (radius r1), material on every
// face, its texture repeated sRepeat times around and tRepeat times up.
static void addTaperedTower(Lib3dsFile *file, const char *name, float r0, float r1, float z0, float z1,
                            const char *material, float sRepeat, float tRepeat)
{
    std::vector<ModelPoint> points;
    std::vector<ModelTexel> texels;
    for (int ring = 0; ring < 2; ring++) {
        for (int i = 0; i <= SIDES; i++) {
            double angle = 2 * M_PI * i / SIDES;
            float radius = ring ? r1 : r0;
            points.push_back({(float)(radius * cos(angle)), (float)(radius * sin(angle)), ring ? z1 : z0});
            texels.push_back({(float)i / SIDES * sRepeat, (float)ring * tRepeat});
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

// Adds a textured prism of SIDES sides from z0 to z1 with the given radius, material on every face.
static void addTower(Lib3dsFile *file, const char *name, float radius, float z0, float z1, const char *material)
{
    addTaperedTower(file, name, radius, radius, z0, z1, material, 3, 2);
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

// The bundled demo's lighthouse on its island: a tapering tower painted in red and white bands, a
// gallery, a lamp house whose glass turns once every 100 frames, and a dark red roof, lit by a
// cold moon light and a warm light at the lamp.
static Lib3dsFile *makeLighthouse()
{
    Lib3dsFile *file = modelWriterNew(DEMO_FRAMES);
    modelWriterAddMaterial(file, "bands", 0.95f, 0.95f, 0.95f, "bands.png");
    modelWriterAddMaterial(file, "rock", 0.9f, 0.9f, 0.9f, "rock.png");
    modelWriterAddMaterial(file, "stone", 0.42f, 0.38f, 0.33f, nullptr);
    modelWriterAddMaterial(file, "iron", 0.18f, 0.2f, 0.22f, nullptr);
    modelWriterAddMaterial(file, "roof", 0.55f, 0.1f, 0.08f, nullptr);
    modelWriterAddMaterial(file, "glass", 1.0f, 0.95f, 0.8f, "lamp.png");
    addTaperedTower(file, "island", 3.2f, 1.3f, -0.6f, 0.3f, "rock", 4, 1);
    addRoof(file, "shore", 1.3f, 0.3f, 0.45f, "stone");
    addTaperedTower(file, "tower", 0.75f, 0.5f, 0.3f, 3.1f, "bands", 3, 1);
    addRoof(file, "gallery", 0.85f, 3.1f, 3.1f, "iron");
    addTaperedTower(file, "lamp", 0.42f, 0.42f, -0.25f, 0.25f, "glass", 2, 1);
    addRoof(file, "roof", 0.58f, 3.6f, 4.15f, "roof");
    const char *still[] = {"island", "shore", "tower", "gallery", "roof"};
    for (int i = 0; i < 5; i++) {
        modelWriterAddNode(file, still[i], i, 0xFFFF, {0, 0, 0}, {0, 0, 0}, DEMO_FRAMES, 0);
    }
    modelWriterAddNode(file, "lamp", 5, 0xFFFF, {0, 0, 3.35f}, {0, 0, 3.35f}, DEMO_FRAMES, 360);
    modelWriterAddCamera(file, "Camera01", {7, -8, 3}, {0, 0, 2}, 45);
    modelWriterAddLight(file, "moon", {-8, -6, 9}, 0.75f);
    modelWriterAddLight(file, "glow", {0, 0, 3.35f}, 0.3f);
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
            "usage: %s <model.3ds>          writes the guide's example model (beacon.3ds)\n"
            "       %s --lighthouse <model.3ds>  writes the bundled demo's lighthouse\n"
            "       %s --seeds <directory>  writes the seeds of the 3DS fuzz target\n"
            "       %s --help               prints this text\n",
            program, program, program, program);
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
    bool lighthouse = argc == 3 && strcmp(argv[1], "--lighthouse") == 0;
    if (lighthouse) {
        argv++;
        argc--;
    }
    // NOTE: a file name that starts with a dash is a mistyped switch, never a model to write.
    if (argc != 2 || argv[1][0] == '-') {
        printUsage(stderr, argv[0]);
        return 2;
    }
    Lib3dsFile *file = lighthouse ? makeLighthouse() : makeBeacon();
    int saved = modelWriterSave(file, argv[1]);
    lib3ds_file_free(file);
    if (!saved) {
        fprintf(stderr, "cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
