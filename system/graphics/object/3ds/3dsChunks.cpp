#include "system/graphics/object/3ds/3dsChunks.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_map>

#include <lib3ds/chunk.h>

constexpr size_t CHUNK_HEADER_SIZE = 6;    // id word and length dword
constexpr size_t NAME_SIZE_MAX = 64;       // bytes of a name with its terminator, as the reader stores it
constexpr uint32_t PARENT_FILE = 0x10000;  // the parent of the top chunk: the file itself
constexpr unsigned KEY_FLAG_FLOATS = 5;    // tension, continuity, bias, ease to, ease from
constexpr uint16_t NO_PARENT = 0xFFFF;     // the parent id of a top-level node

// How the data before a container's sub-chunks is measured.
enum PrefixKind {
    PREFIX_FIXED,  // a fixed number of bytes
    PREFIX_NAME,   // a zero-terminated name
    PREFIX_FACES,  // a face count and the faces (8 bytes each)
};

// A chunk that the reader walks into when it meets it under parent, with the data it reads first.
struct Container {
    uint32_t parent;
    uint16_t id;
    PrefixKind prefix;
    uint32_t bytes;  // PREFIX_FIXED: bytes of the prefix
};

// The containers follow the reader's own walk; every other chunk is skipped by its length.
static const uint16_t MAGICS[] = {LIB3DS_M3DMAGIC, LIB3DS_MLIBMAGIC, LIB3DS_CMAGIC};
static const uint16_t NODE_TAGS[] = {
    LIB3DS_AMBIENT_NODE_TAG,  LIB3DS_OBJECT_NODE_TAG,   LIB3DS_CAMERA_NODE_TAG,    LIB3DS_TARGET_NODE_TAG,
    LIB3DS_LIGHT_NODE_TAG,    LIB3DS_L_TARGET_NODE_TAG, LIB3DS_SPOTLIGHT_NODE_TAG,
};
static const uint16_t MATERIAL_CONTAINERS[] = {
    LIB3DS_MAT_AMBIENT,  LIB3DS_MAT_DIFFUSE,  LIB3DS_MAT_SPECULAR,  LIB3DS_MAT_SHININESS, LIB3DS_MAT_SHIN2PCT,
    LIB3DS_MAT_TRANSPARENCY, LIB3DS_MAT_XPFALL, LIB3DS_MAT_REFBLUR, LIB3DS_MAT_SELF_ILPCT, LIB3DS_MAT_TEXMAP,
    LIB3DS_MAT_TEXMASK,  LIB3DS_MAT_TEX2MAP,  LIB3DS_MAT_TEX2MASK,  LIB3DS_MAT_OPACMAP,   LIB3DS_MAT_OPACMASK,
    LIB3DS_MAT_BUMPMAP,  LIB3DS_MAT_BUMPMASK, LIB3DS_MAT_SPECMAP,   LIB3DS_MAT_SPECMASK,  LIB3DS_MAT_SHINMAP,
    LIB3DS_MAT_SHINMASK, LIB3DS_MAT_SELFIMAP, LIB3DS_MAT_SELFIMASK, LIB3DS_MAT_REFLMAP,   LIB3DS_MAT_REFLMASK,
};
static const Container CONTAINERS[] = {
    {PARENT_FILE, LIB3DS_MDATA, PREFIX_FIXED, 0},
    {LIB3DS_MDATA, LIB3DS_NAMED_OBJECT, PREFIX_NAME, 0},
    {LIB3DS_MDATA, LIB3DS_MAT_ENTRY, PREFIX_FIXED, 0},
    {LIB3DS_MDATA, LIB3DS_AMBIENT_LIGHT, PREFIX_FIXED, 0},
    {LIB3DS_MDATA, LIB3DS_SOLID_BGND, PREFIX_FIXED, 0},
    {LIB3DS_MDATA, LIB3DS_V_GRADIENT, PREFIX_FIXED, 4},
    {LIB3DS_MDATA, LIB3DS_FOG, PREFIX_FIXED, 16},
    {LIB3DS_MDATA, LIB3DS_LAYER_FOG, PREFIX_FIXED, 16},
    {LIB3DS_MDATA, LIB3DS_DISTANCE_CUE, PREFIX_FIXED, 16},
    {LIB3DS_MDATA, LIB3DS_VIEWPORT_LAYOUT, PREFIX_FIXED, 14},
    {LIB3DS_MDATA, LIB3DS_DEFAULT_VIEW, PREFIX_FIXED, 0},
    {LIB3DS_KFDATA, LIB3DS_VIEWPORT_LAYOUT, PREFIX_FIXED, 14},
    {LIB3DS_KFDATA, LIB3DS_DEFAULT_VIEW, PREFIX_FIXED, 0},
    {LIB3DS_NAMED_OBJECT, LIB3DS_N_TRI_OBJECT, PREFIX_FIXED, 0},
    {LIB3DS_NAMED_OBJECT, LIB3DS_N_CAMERA, PREFIX_FIXED, 32},
    {LIB3DS_NAMED_OBJECT, LIB3DS_N_DIRECT_LIGHT, PREFIX_FIXED, 12},
    {LIB3DS_N_DIRECT_LIGHT, LIB3DS_DL_SPOTLIGHT, PREFIX_FIXED, 20},
    {LIB3DS_N_TRI_OBJECT, LIB3DS_FACE_ARRAY, PREFIX_FACES, 0},
};

// One counted array of a mesh: its chunk, the bytes of its count and of each element.
struct CountedArray {
    uint32_t parent;
    uint16_t id;
    uint32_t elementBytes;
    const char *what;
};

static const CountedArray COUNTED_ARRAYS[] = {
    {LIB3DS_N_TRI_OBJECT, LIB3DS_POINT_ARRAY, 12, "vertices"},
    {LIB3DS_N_TRI_OBJECT, LIB3DS_POINT_FLAG_ARRAY, 2, "vertex flags"},
    {LIB3DS_N_TRI_OBJECT, LIB3DS_TEX_VERTS, 8, "texture coordinates"},
};

// A chunk the reader reads names from: where the first starts, how many follow each other, and the
// bytes the reader keeps for each (a longer name makes it refuse the whole file).
struct NamedLeaf {
    uint32_t parent;  // 0: any material map
    uint16_t id;
    uint32_t offset;
    unsigned names;
    size_t size;
};

static const NamedLeaf NAMED_LEAVES[] = {
    {LIB3DS_MAT_ENTRY, LIB3DS_MAT_NAME, 0, 1, 64},
    {0, LIB3DS_MAT_MAPNAME, 0, 1, 64},
    {LIB3DS_MDATA, LIB3DS_BIT_MAP, 0, 1, 64},
    {LIB3DS_DL_SPOTLIGHT, LIB3DS_DL_SPOT_PROJECTOR, 0, 1, 64},
    {LIB3DS_N_DIRECT_LIGHT, LIB3DS_DL_EXCLUDE, 0, 1, 64},
    {LIB3DS_DEFAULT_VIEW, LIB3DS_VIEW_CAMERA, 0, 1, 11},
    {LIB3DS_KFDATA, LIB3DS_KFHDR, 2, 1, 13},
    {LIB3DS_FACE_ARRAY, LIB3DS_MSH_BOXMAP, 0, 6, 64},
};

// An animation track and the bytes of each key's value (a morph key holds a name instead).
struct Track {
    uint16_t id;
    uint32_t valueBytes;
};

static const Track TRACKS[] = {
    {LIB3DS_POS_TRACK_TAG, 12}, {LIB3DS_ROT_TRACK_TAG, 16}, {LIB3DS_SCL_TRACK_TAG, 12},
    {LIB3DS_FOV_TRACK_TAG, 4},  {LIB3DS_ROLL_TRACK_TAG, 4}, {LIB3DS_COL_TRACK_TAG, 12},
    {LIB3DS_MORPH_TRACK_TAG, 0}, {LIB3DS_HOT_TRACK_TAG, 4}, {LIB3DS_FALL_TRACK_TAG, 4},
    {LIB3DS_HIDE_TRACK_TAG, 0},
};
constexpr size_t TRACK_HEADER_SIZE = 14;  // flags word, two unused dwords, key count

// The walk's state: the file, the counts so far, the mesh being read and the reason of a refusal.
struct Walk {
    const uint8_t *data;
    size_t size;
    char *reason;
    unsigned objects, materials, nodes, keys;
    int meshHasPoints;
    uint32_t meshPoints;  // vertices of the mesh being read
    uint32_t faces;       // faces of the face array being read
    uint16_t nodeId, nodeParent;  // id and parent id of the node being read
    std::unordered_map<uint16_t, unsigned> nodeDepths;  // depth of every node read so far, by id
};

static uint16_t readWord(const Walk &walk, size_t at)
{
    return (uint16_t)(walk.data[at] | walk.data[at + 1] << 8);
}

static uint32_t readDword(const Walk &walk, size_t at)
{
    return (uint32_t)readWord(walk, at) | (uint32_t)readWord(walk, at + 2) << 16;
}

// Writes the reason of a refusal, naming the chunk and its offset; returns 0.
static int refuse(Walk &walk, uint16_t id, size_t at, const char *format, ...)
{
    int written = snprintf(walk.reason, MODEL_CHECK_REASON_SIZE, "chunk 0x%04X at byte %zu: ", (unsigned)id, at);
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(walk.reason + written, MODEL_CHECK_REASON_SIZE - written, format, arguments);
    va_end(arguments);
    return 0;
}

template <size_t N>
static int isOneOf(uint32_t id, const uint16_t (&ids)[N])
{
    for (uint16_t one : ids) {
        if (one == id) {
            return 1;
        }
    }
    return 0;
}

// Returns the container entry of id under parent, or null for a chunk the reader skips or reads whole.
static const Container *findContainer(uint32_t parent, uint16_t id)
{
    static const Container magic = {PARENT_FILE, 0, PREFIX_FIXED, 0};
    static const Container plain = {0, 0, PREFIX_FIXED, 0};
    if (parent == PARENT_FILE && isOneOf(id, MAGICS)) {
        return &magic;
    }
    if (isOneOf(parent, MAGICS) && (id == LIB3DS_MDATA || id == LIB3DS_KFDATA)) {
        return &plain;
    }
    if (parent == LIB3DS_KFDATA && isOneOf(id, NODE_TAGS)) {
        return &plain;
    }
    if (parent == LIB3DS_MAT_ENTRY &&
        isOneOf(id, MATERIAL_CONTAINERS)) {
        return &plain;
    }
    for (const Container &container : CONTAINERS) {
        if (container.parent == parent && container.id == id) {
            return &container;
        }
    }
    return nullptr;
}

// Returns the bytes of a zero-terminated name at [at, end) with its terminator, or 0 when none fits
// in limit bytes.
static size_t nameBytes(const Walk &walk, size_t at, size_t end, size_t limit = NAME_SIZE_MAX)
{
    for (size_t i = at; i < end && i - at < limit; i++) {
        if (walk.data[i] == 0) {
            return i - at + 1;
        }
    }
    return 0;
}

static int walkChildren(Walk &walk, uint16_t parent, size_t from, size_t end);
static int placeNode(Walk &walk, uint16_t id, size_t begin);

// Checks the faces of a face array against the vertices of its mesh; sets *bytes to their size.
static int checkFaces(Walk &walk, uint16_t id, size_t at, size_t end, size_t *bytes)
{
    if (end - at < 2) {
        return refuse(walk, id, at, "no room for its face count");
    }
    uint32_t faces = readWord(walk, at);
    *bytes = 2 + (size_t)faces * 8;
    if (*bytes > end - at) {
        return refuse(walk, id, at, "%u faces do not fit its %zu bytes", (unsigned)faces, end - at);
    }
    for (uint32_t face = 0; face < faces; face++) {
        for (int corner = 0; corner < 3; corner++) {
            uint16_t point = readWord(walk, at + 2 + (size_t)face * 8 + (size_t)corner * 2);
            if (point >= walk.meshPoints) {
                return refuse(walk, id, at, "face %u uses vertex %u of %u", (unsigned)face, (unsigned)point,
                              (unsigned)walk.meshPoints);
            }
        }
    }
    walk.faces = faces;
    return 1;
}

// Counts the named objects, materials and nodes, and starts a new mesh; 0 past a limit.
static int countContainer(Walk &walk, uint32_t parent, uint16_t id, size_t at)
{
    struct Limit {
        unsigned *count;
        unsigned maximum;
        const char *what;
    } limit = {nullptr, 0, nullptr};
    if (id == LIB3DS_NAMED_OBJECT) {
        limit = {&walk.objects, MODEL_OBJECTS_MAX, "named objects"};
    } else if (id == LIB3DS_MAT_ENTRY) {
        limit = {&walk.materials, MODEL_MATERIALS_MAX, "materials"};
    } else if (parent == LIB3DS_KFDATA && isOneOf(id, NODE_TAGS)) {
        limit = {&walk.nodes, MODEL_NODES_MAX, "nodes"};
        // The reader numbers the nodes in file order until a node id chunk says otherwise.
        // NOTE: a node without a header keeps the reader's zeroed parent id: node 0.
        walk.nodeId = (uint16_t)walk.nodes;
        walk.nodeParent = 0;
    } else if (id == LIB3DS_N_TRI_OBJECT) {
        walk.meshHasPoints = 0;
        walk.meshPoints = 0;
    }
    if (limit.count && ++*limit.count > limit.maximum) {
        return refuse(walk, id, at, "more than %u %s", limit.maximum, limit.what);
    }
    return 1;
}

// Checks a container: its prefix, then its sub-chunks.
static int checkContainer(Walk &walk, uint32_t parent, const Container &container, uint16_t id, size_t begin,
                          size_t end)
{
    size_t data = begin + CHUNK_HEADER_SIZE;
    size_t prefix = container.bytes;
    if (!countContainer(walk, parent, id, begin)) {
        return 0;
    }
    if (container.prefix == PREFIX_NAME) {
        prefix = nameBytes(walk, data, end);
        if (prefix == 0) {
            return refuse(walk, id, begin, "its name has no end within %zu bytes", NAME_SIZE_MAX);
        }
    } else if (container.prefix == PREFIX_FACES) {
        if (!checkFaces(walk, id, data, end, &prefix)) {
            return 0;
        }
    } else if (prefix > end - data) {
        return refuse(walk, id, begin, "its %zu bytes of data do not fit its %zu bytes", prefix, end - data);
    }
    if (!walkChildren(walk, id, data + prefix, end)) {
        return 0;
    }
    int isNode = parent == LIB3DS_KFDATA && isOneOf(id, NODE_TAGS);
    return isNode ? placeNode(walk, id, begin) : 1;
}

// Checks a vertex, vertex-flag or texture-coordinate array of a mesh.
static int checkCountedArray(Walk &walk, const CountedArray &array, size_t begin, size_t end)
{
    size_t data = begin + CHUNK_HEADER_SIZE;
    if (end - data < 2) {
        return refuse(walk, array.id, begin, "no room for its count of %s", array.what);
    }
    uint32_t count = readWord(walk, data);
    if (2 + (size_t)count * array.elementBytes > end - data) {
        return refuse(walk, array.id, begin, "%u %s do not fit its %zu bytes", (unsigned)count, array.what,
                      end - data);
    }
    if (array.id == LIB3DS_POINT_ARRAY) {
        // A second vertex array would replace the first under faces checked against it.
        if (walk.meshHasPoints) {
            return refuse(walk, array.id, begin, "a second vertex array in one mesh");
        }
        walk.meshHasPoints = 1;
        walk.meshPoints = count;
    }
    return 1;
}

// Checks the material group of a face array: its faces must be faces of the array.
static int checkMaterialGroup(Walk &walk, size_t begin, size_t end)
{
    size_t data = begin + CHUNK_HEADER_SIZE;
    size_t name = nameBytes(walk, data, end);
    if (name == 0) {
        return refuse(walk, LIB3DS_MSH_MAT_GROUP, begin, "its material name has no end within %zu bytes",
                      NAME_SIZE_MAX);
    }
    data += name;
    if (end - data < 2) {
        return refuse(walk, LIB3DS_MSH_MAT_GROUP, begin, "no room for its face count");
    }
    uint32_t count = readWord(walk, data);
    if (2 + (size_t)count * 2 > end - data) {
        return refuse(walk, LIB3DS_MSH_MAT_GROUP, begin, "%u faces do not fit its %zu bytes", (unsigned)count,
                      end - data);
    }
    for (uint32_t i = 0; i < count; i++) {
        uint16_t face = readWord(walk, data + 2 + (size_t)i * 2);
        if (face >= walk.faces) {
            return refuse(walk, LIB3DS_MSH_MAT_GROUP, begin, "face %u of %u", (unsigned)face, (unsigned)walk.faces);
        }
    }
    return 1;
}

// Measures one key of a track at [at, end): its frame, flags, flagged floats and value; 0 when it does not fit.
static size_t keyBytes(const Walk &walk, const Track &track, size_t at, size_t end)
{
    if (end - at < 6) {
        return 0;
    }
    uint16_t flags = readWord(walk, at + 4);
    size_t bytes = 6;
    for (unsigned bit = 0; bit < KEY_FLAG_FLOATS; bit++) {
        bytes += flags & (1u << bit) ? 4 : 0;
    }
    if (bytes > end - at) {
        return 0;
    }
    if (track.id == LIB3DS_MORPH_TRACK_TAG) {
        size_t name = nameBytes(walk, at + bytes, end);
        return name ? bytes + name : 0;
    }
    return track.valueBytes <= end - at - bytes ? bytes + track.valueBytes : 0;
}

// Checks an animation track: every key it counts must fit in it, within the key limits.
static int checkTrack(Walk &walk, const Track &track, size_t begin, size_t end)
{
    size_t at = begin + CHUNK_HEADER_SIZE;
    if (end - at < TRACK_HEADER_SIZE) {
        return refuse(walk, track.id, begin, "no room for its track header");
    }
    int32_t keys = (int32_t)readDword(walk, at + 10);
    at += TRACK_HEADER_SIZE;
    if (keys > (int32_t)MODEL_TRACK_KEYS_MAX) {
        return refuse(walk, track.id, begin, "%d keys, more than %u", (int)keys, MODEL_TRACK_KEYS_MAX);
    }
    for (int32_t key = 0; key < keys; key++) {
        size_t bytes = keyBytes(walk, track, at, end);
        if (bytes == 0) {
            return refuse(walk, track.id, begin, "%d keys do not fit its %zu bytes", (int)keys, end - begin);
        }
        at += bytes;
    }
    walk.keys += keys > 0 ? (unsigned)keys : 0;
    if (walk.keys > MODEL_KEYS_MAX) {
        return refuse(walk, track.id, begin, "more than %u keys in the file", MODEL_KEYS_MAX);
    }
    return 1;
}

// Reads the id or the parent id of the node being read.
static int readNodeHeader(Walk &walk, uint16_t id, size_t begin, size_t end)
{
    size_t data = begin + CHUNK_HEADER_SIZE;
    if (id == LIB3DS_NODE_ID) {
        if (end - data < 2) {
            return refuse(walk, id, begin, "no room for its node id");
        }
        walk.nodeId = readWord(walk, data);
        return 1;
    }
    size_t name = nameBytes(walk, data, end);
    if (name == 0 || end - data - name < 6) {
        return refuse(walk, id, begin, "its name and parent do not fit its %zu bytes", end - data);
    }
    walk.nodeParent = readWord(walk, data + name + 4);
    return 1;
}

// Checks where a node hangs: nodes form a tree only when each names no parent or an earlier node.
static int placeNode(Walk &walk, uint16_t id, size_t begin)
{
    unsigned depth = 1;
    if (walk.nodeParent != NO_PARENT) {
        auto parent = walk.nodeDepths.find(walk.nodeParent);
        if (parent == walk.nodeDepths.end()) {
            return refuse(walk, id, begin, "parent %u is not an earlier node", (unsigned)walk.nodeParent);
        }
        depth = parent->second + 1;
    }
    if (depth > MODEL_NODE_DEPTH_MAX) {
        return refuse(walk, id, begin, "nodes nested deeper than %u", MODEL_NODE_DEPTH_MAX);
    }
    if (walk.nodeId != NO_PARENT && !walk.nodeDepths.emplace(walk.nodeId, depth).second) {
        return refuse(walk, id, begin, "a second node of id %u", (unsigned)walk.nodeId);
    }
    return 1;
}

// Checks the names of a chunk: each must end within the bytes the reader keeps for it.
static int checkNames(Walk &walk, const NamedLeaf &leaf, size_t begin, size_t end)
{
    size_t at = begin + CHUNK_HEADER_SIZE + leaf.offset;
    for (unsigned i = 0; i < leaf.names; i++) {
        size_t bytes = at < end ? nameBytes(walk, at, end, leaf.size) : 0;
        if (bytes == 0) {
            return refuse(walk, leaf.id, begin, "name %u does not end within %zu bytes", i + 1, leaf.size);
        }
        at += bytes;
    }
    return 1;
}

// Checks a chunk that the reader reads whole: the names, arrays, groups and tracks it trusts.
static int checkLeaf(Walk &walk, uint32_t parent, uint16_t id, size_t begin, size_t end)
{
    for (const NamedLeaf &leaf : NAMED_LEAVES) {
        bool mapName = leaf.parent == 0 && isOneOf(parent, MATERIAL_CONTAINERS);
        if (leaf.id == id && (leaf.parent == parent || mapName)) {
            return checkNames(walk, leaf, begin, end);
        }
    }
    for (const CountedArray &array : COUNTED_ARRAYS) {
        if (array.parent == parent && array.id == id) {
            return checkCountedArray(walk, array, begin, end);
        }
    }
    if (parent == LIB3DS_FACE_ARRAY && id == LIB3DS_MSH_MAT_GROUP) {
        return checkMaterialGroup(walk, begin, end);
    }
    if (parent == LIB3DS_FACE_ARRAY && id == LIB3DS_SMOOTH_GROUP && (size_t)walk.faces * 4 > end - begin - 6) {
        return refuse(walk, id, begin, "%u smoothing groups do not fit its %zu bytes", (unsigned)walk.faces,
                      end - begin - 6);
    }
    if (parent == LIB3DS_VIEWPORT_LAYOUT && id == LIB3DS_VIEWPORT_DATA_3) {
        // NOTE: counted in the layout's own walk, which is the only place views occur.
        return 1;
    }
    if (isOneOf(parent, NODE_TAGS)) {
        if (id == LIB3DS_NODE_ID || id == LIB3DS_NODE_HDR) {
            return readNodeHeader(walk, id, begin, end);
        }
        if (id == LIB3DS_INSTANCE_NAME) {
            return checkNames(walk, {parent, id, 0, 1, NAME_SIZE_MAX}, begin, end);
        }
        for (const Track &track : TRACKS) {
            if (track.id == id) {
                return checkTrack(walk, track, begin, end);
            }
        }
    }
    return 1;
}

// Walks the sub-chunks of parent in [from, end): each must lie whole inside its parent.
static int walkChildren(Walk &walk, uint16_t parent, size_t from, size_t end)
{
    unsigned views = 0;
    while (from < end) {
        if (end - from < CHUNK_HEADER_SIZE) {
            return refuse(walk, parent, from, "%zu stray bytes at the end of its parent", end - from);
        }
        uint16_t id = readWord(walk, from);
        uint32_t length = readDword(walk, from + 2);
        if (length < CHUNK_HEADER_SIZE || length > end - from) {
            return refuse(walk, id, from, "length %u leaves its parent 0x%04X", (unsigned)length, (unsigned)parent);
        }
        if (parent == LIB3DS_VIEWPORT_LAYOUT && id == LIB3DS_VIEWPORT_DATA_3 && ++views > MODEL_VIEWS_MAX) {
            return refuse(walk, id, from, "more than %u views", MODEL_VIEWS_MAX);
        }
        const Container *container = findContainer(parent, id);
        int accepted = container ? checkContainer(walk, parent, *container, id, from, from + length)
                                 : checkLeaf(walk, parent, id, from, from + length);
        if (!accepted) {
            return 0;
        }
        from += length;
    }
    return 1;
}

int modelCheckChunks(const uint8_t *data, size_t size, char *reason)
{
    Walk walk = {};
    walk.data = data;
    walk.size = size;
    walk.reason = reason;
    reason[0] = 0;
    if (size > MODEL_FILE_SIZE_MAX) {
        snprintf(reason, MODEL_CHECK_REASON_SIZE, "%zu bytes, more than %zu", size, MODEL_FILE_SIZE_MAX);
        return 0;
    }
    if (size < CHUNK_HEADER_SIZE) {
        snprintf(reason, MODEL_CHECK_REASON_SIZE, "%zu bytes, too short for a chunk", size);
        return 0;
    }
    uint16_t id = readWord(walk, 0);
    uint32_t length = readDword(walk, 2);
    const Container *top = findContainer(PARENT_FILE, id);
    if (!top) {
        return refuse(walk, id, 0, "not a 3DS file");
    }
    if (length < CHUNK_HEADER_SIZE || length > size) {
        return refuse(walk, id, 0, "length %u leaves the file of %zu bytes", (unsigned)length, size);
    }
    // Bytes after the top chunk are never read.
    return walkChildren(walk, id, CHUNK_HEADER_SIZE, length);
}
