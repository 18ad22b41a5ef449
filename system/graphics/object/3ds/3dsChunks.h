// The check a 3DS file passes before the model reader sees it: its chunk tree is walked,
// and lengths and counts that the reader would trust blindly are held against their chunks.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t MODEL_FILE_SIZE_MAX = 32u << 20;  // bytes of the largest 3DS file read
constexpr unsigned MODEL_OBJECTS_MAX = 8192;       // named objects (meshes, cameras, lights) of one file
constexpr unsigned MODEL_MATERIALS_MAX = 4096;     // materials of one file
constexpr unsigned MODEL_NODES_MAX = 4096;         // keyframe nodes of one file (their tree is walked recursively)
constexpr unsigned MODEL_NODE_DEPTH_MAX = 256;     // nesting of keyframe nodes
constexpr unsigned MODEL_TRACK_KEYS_MAX = 4096;    // keys of one animation track
constexpr unsigned MODEL_KEYS_MAX = 262144;        // keys of all tracks of one file
constexpr unsigned MODEL_VIEWS_MAX = 16;           // views of one viewport layout
constexpr int MODEL_CHECK_REASON_SIZE = 160;       // bytes of the text saying why a file was refused

// Returns 1 when the size bytes at data form a chunk tree that the model reader can read
// within bounds; else 0 with reason (MODEL_CHECK_REASON_SIZE bytes) naming the chunk and the fault.
int modelCheckChunks(const uint8_t *data, size_t size, char *reason);
