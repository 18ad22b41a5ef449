/*
 * Builds 3DS models with the writer helpers, turns them into bytes through a temporary file, and
 * runs modelCheckChunks over those bytes. The damage tests start from a valid textured square,
 * find a chunk by its id, and overwrite a length, count or index in a copy. A refusal is judged by
 * the text of its reason; accepted bytes go on to the reader, so the tests also show that the
 * check and the model library agree.
 */
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lib3ds/chunk.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/node.h>

#include "model3dsWriter.h"
#include "system/graphics/object/3ds/3dsChunks.h"
#include "system/graphics/object/3ds/3dsRead.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Writes a model with the model library and returns the file's bytes.
Bytes modelBytes(Lib3dsFile *file)
{
    // A writable array, because mkstemp replaces the X's in place. The handle is closed at once
    // since the writer opens the file by its path.
    char path[] = "/tmp/demoengine-3ds-XXXXXX";
    int handle = mkstemp(path);
    close(handle);
    EXPECT_EQ(modelWriterSave(file, path), 1);
    // Takes ownership of the model: callers hand over a freshly built one and must not use it
    // afterwards.
    lib3ds_file_free(file);
    std::ifstream stream(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    unlink(path);
    return bytes;
}

// A textured, animated square with a camera and a light: every kind of chunk the check reads.
Bytes squareBytes()
{
    Lib3dsFile *file = modelWriterNew(10);
    ModelPoint points[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    ModelTexel texels[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ModelFace faces[] = {{0, 1, 2, "paint"}, {0, 2, 3, "paint"}};
    modelWriterAddMaterial(file, "paint", 0.2f, 0.6f, 0.9f, "tiles.png");
    modelWriterAddMesh(file, "square", points, 4, texels, faces, 2);
    modelWriterAddNode(file, "square", 0, 0xFFFF, {0, 0, 0}, {1, 0, 0}, 10, 90);
    modelWriterAddCamera(file, "Camera01", {0, -4, 2}, {0, 0, 0}, 50);
    modelWriterAddLight(file, "light", {0, -3, 3}, 0.8f);
    return modelBytes(file);
}

uint32_t dword(const Bytes &bytes, size_t at)
{
    // Little-endian, so 06 01 00 00 reads as 262. The top byte is cast before its shift because a
    // byte of 128 or more would run into the sign bit of an int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
}

// Overwrites two bytes in place, low byte first: 3000 (0x0BB8) is stored as B8 0B. Bits above the
// sixteenth are dropped.
void putWord(Bytes &bytes, size_t at, uint32_t value)
{
    bytes[at] = value & 255;
    bytes[at + 1] = value >> 8 & 255;
}

void putDword(Bytes &bytes, size_t at, uint32_t value)
{
    putWord(bytes, at, value & 0xFFFF);
    putWord(bytes, at + 2, value >> 16);
}

// Returns the offset of the first chunk of id, walking the containers that hold the chunks the tests change.
size_t findChunk(const Bytes &bytes, uint16_t id, size_t from = 0, size_t end = SIZE_MAX)
{
    // Chunks whose data starts directly with child chunks. Named objects and face arrays carry
    // data of their own first, so they are handled apart below.
    static const uint16_t containers[] = {LIB3DS_M3DMAGIC,   LIB3DS_MDATA,       LIB3DS_N_TRI_OBJECT,
                                          LIB3DS_MAT_ENTRY,  LIB3DS_KFDATA,      LIB3DS_OBJECT_NODE_TAG};
    // Only the outermost call leaves end at its default; the recursion passes the bounds of the
    // parent chunk.
    end = end == SIZE_MAX ? bytes.size() : end;
    // A chunk starts with six bytes, a 16-bit id and a 32-bit length that counts these six too.
    // The walk relies on well-formed lengths, since a length of 0 would never advance, so the
    // tests search the valid model and not a damaged copy.
    while (from + 6 <= end) {
        uint16_t chunk = (uint16_t)(bytes[from] | bytes[from + 1] << 8);
        size_t length = dword(bytes, from + 2);
        if (chunk == id) {
            return from;
        }
        size_t data = from + 6;
        if (chunk == LIB3DS_NAMED_OBJECT) {
            // Skips the name and its terminator: "square" takes 7 bytes, so its children start 13
            // bytes after the chunk does.
            data += strlen((const char *)&bytes[data]) + 1;
        } else if (chunk == LIB3DS_FACE_ARRAY) {
            // Skips the 16-bit count and 8 bytes per face: two faces take 2 + 16 = 18 bytes, so
            // the children start at offset 24.
            data += 2 + (size_t)(bytes[data] | bytes[data + 1] << 8) * 8;
        }
        for (uint16_t container : containers) {
            // The two special chunks match on the first pass of the loop, and the break below
            // keeps any container from being searched twice.
            if (chunk == container || chunk == LIB3DS_NAMED_OBJECT || chunk == LIB3DS_FACE_ARRAY) {
                size_t found = findChunk(bytes, id, data, from + length);
                if (found != SIZE_MAX) {
                    return found;
                }
                break;
            }
        }
        from += length;
    }
    // Zero can't mean "not found", because it is the offset of the top chunk.
    return SIZE_MAX;
}

// Returns the reason the check gives, or "" when it accepts the bytes.
std::string check(const Bytes &bytes)
{
    char reason[MODEL_CHECK_REASON_SIZE];
    return modelCheckChunks(bytes.data(), bytes.size(), reason) ? "" : reason;
}

TEST(Model3dsChunksTest, ModelsOfTheModelLibraryPassAndRead)
{
    Bytes bytes = squareBytes();
    EXPECT_EQ(check(bytes), "");
    char reason[MODEL_CHECK_REASON_SIZE];
    Lib3dsFile *file = modelReadMemory(bytes.data(), bytes.size(), reason);
    ASSERT_NE(file, nullptr) << reason;
    EXPECT_NE(file->meshes, nullptr);
    EXPECT_NE(file->nodes, nullptr);
    EXPECT_NE(file->cameras, nullptr);
    lib3ds_file_free(file);
    // The seeds of the fuzz target are models of the same library.
    for (const char *seed : {"square.3ds", "texturedSquare.3ds", "animatedSquare.3ds", "beacon.3ds", "everyPart.3ds"}) {
        std::ifstream stream(std::string(SOURCE_DIR) + "/fuzz/3ds/corpus/" + seed, std::ios::binary);
        Bytes seedBytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        // A seed that can't be opened also reads as no bytes, so this stops the test with the
        // seed's name.
        ASSERT_FALSE(seedBytes.empty()) << seed;
        EXPECT_EQ(check(seedBytes), "") << seed;
    }
}

TEST(Model3dsChunksTest, EveryPartTheModelLibraryWritesPassesAndReadsBack)
{
    Bytes bytes = modelBytes(modelWriterEveryPart());
    EXPECT_EQ(check(bytes), "");
    Lib3dsFile *file = modelReadChecked(bytes.data(), bytes.size());
    ASSERT_NE(file, nullptr);
    Lib3dsMaterial *material = lib3ds_file_material_by_name(file, "all");
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->reflection_mask.name, "map.png");
    EXPECT_NE(lib3ds_file_node_by_name(file, "spot", LIB3DS_SPOT_NODE), nullptr);
    EXPECT_NE(lib3ds_file_node_by_name(file, "Camera01", LIB3DS_TARGET_NODE), nullptr);
    lib3ds_file_free(file);
}

TEST(Model3dsChunksTest, HostileLengthsAndCountsAreRefusedNamingTheChunk)
{
    const Bytes valid = squareBytes();
    size_t points = findChunk(valid, LIB3DS_POINT_ARRAY), faces = findChunk(valid, LIB3DS_FACE_ARRAY);
    size_t texels = findChunk(valid, LIB3DS_TEX_VERTS), mesh = findChunk(valid, LIB3DS_N_TRI_OBJECT);
    size_t track = findChunk(valid, LIB3DS_POS_TRACK_TAG), header = findChunk(valid, LIB3DS_NODE_HDR);
    size_t group = findChunk(valid, LIB3DS_MSH_MAT_GROUP);
    // A missing chunk would leave SIZE_MAX as an offset, and the edits below would write outside
    // the buffer.
    for (size_t at : {points, faces, texels, mesh, track, header, group}) {
        ASSERT_NE(at, SIZE_MAX);
    }
    struct Case {
        const char *label;
        // Here at is the chunk's header, so its length is at + 2 and its data at + 6. In the
        // material group the name "paint" takes 6 bytes and the count 2, which puts the first face
        // number at + 14. The lambdas capture nothing, as a plain function pointer requires.
        void (*corrupt)(Bytes &bytes, size_t at);
        size_t at;
        const char *reason;
    } cases[] = {
        {"top chunk longer than the file", [](Bytes &b, size_t) { putDword(b, 2, (uint32_t)b.size() + 1); }, 0,
         "leaves the file"},
        {"mesh longer than its parent", [](Bytes &b, size_t at) { putDword(b, at + 2, dword(b, at + 2) + 400); },
         mesh, "leaves its parent"},
        {"chunk of length zero", [](Bytes &b, size_t at) { putDword(b, at + 2, 0); }, points,
         "length 0 leaves its parent"},
        {"more vertices than the chunk holds", [](Bytes &b, size_t at) { putWord(b, at + 6, 5); }, points,
         "5 vertices do not fit"},
        {"more faces than the chunk holds", [](Bytes &b, size_t at) { putWord(b, at + 6, 3000); }, faces,
         "3000 faces do not fit"},
        {"more texture coordinates than the chunk holds", [](Bytes &b, size_t at) { putWord(b, at + 6, 9); }, texels,
         "9 texture coordinates do not fit"},
        {"face of a vertex beyond the mesh", [](Bytes &b, size_t at) { putWord(b, at + 8, 4); }, faces,
         "face 0 uses vertex 4 of 4"},
        {"material group of a face beyond the array", [](Bytes &b, size_t at) { putWord(b, at + 6 + 6 + 2, 7); },
         group, "face 7 of 2"},
        {"track counting more keys than it holds", [](Bytes &b, size_t at) { putDword(b, at + 6 + 10, 3); }, track,
         "3 keys do not fit"},
        {"track of a million keys", [](Bytes &b, size_t at) { putDword(b, at + 6 + 10, 1000000); }, track,
         "1000000 keys, more than 4096"},
        {"node that is its own parent",
         [](Bytes &b, size_t at) { putWord(b, at + 6 + strlen((const char *)&b[at + 6]) + 1 + 4, 0); }, header,
         "parent 0 is not an earlier node"},
        {"not a 3DS file", [](Bytes &b, size_t) { putWord(b, 0, 0x1234); }, 0, "not a 3DS file"},
    };
    for (const Case &c : cases) {
        // Each case damages its own copy. The edits never resize it, so offsets found in the valid
        // model still hold.
        Bytes bytes = valid;
        c.corrupt(bytes, c.at);
        std::string reason = check(bytes);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.label << ": " << reason;
    }
}

TEST(Model3dsChunksTest, EveryTruncationAndRandomDamageIsRefusedOrReadSafely)
{
    const Bytes valid = squareBytes();
    // Stops one byte short of the whole file, so the top chunk's length always exceeds what is
    // left.
    for (size_t size = 0; size < valid.size(); size++) {
        Bytes bytes(valid.begin(), valid.begin() + size);
        EXPECT_NE(check(bytes), "") << "truncated to " << size;
    }
    // Whatever the damage, a file the check accepts is read by the model library.
    srand(7);
    // The fixed seed repeats the same damage on the same C library, so a reported number can be
    // reproduced.
    for (int i = 0; i < 3000; i++) {
        Bytes bytes = valid;
        // Overwrites one to four bytes. A position can repeat and a new value can equal the old
        // one, so some rounds may leave the model intact.
        for (int flips = 1 + rand() % 4; flips > 0; flips--) {
            bytes[rand() % bytes.size()] = (uint8_t)rand();
        }
        char reason[MODEL_CHECK_REASON_SIZE];
        if (modelCheckChunks(bytes.data(), bytes.size(), reason)) {
            Lib3dsFile *file = modelReadChecked(bytes.data(), bytes.size());
            EXPECT_NE(file, nullptr) << "damage " << i;
            if (file) {
                lib3ds_file_free(file);
            }
        }
    }
}

TEST(Model3dsChunksTest, FilesAboveTheSizeLimitAreRefusedUnread)
{
    // One byte over the limit. Zeros aren't a 3DS header either, so the test looks for the size
    // message and not just any refusal.
    Bytes bytes(MODEL_FILE_SIZE_MAX + 1, 0);
    EXPECT_NE(check(bytes).find("more than"), std::string::npos);
}

}  // namespace
