// What scripts see of each kind of engine record, said once per record type: the record's kind, how
// the reference names its ptr, and a script call that makes a live one (none for records only the
// engine makes or that scripts never hold). The binding tables' object arguments and the list the
// tests walk both come from here; a new kind gets its row here.
#pragma once

#include "system/datatypes/kind.h"
#include "system/javascript/bindings/scriptBinding.h"

struct Camera;
struct Fbo;
struct Object3d;
struct Particle;
struct ParticleContainer;
struct SplineContainer;
struct Texture;
struct sync_track;

// X(record type, kind, name, reference text, script call that makes one or nullptr); an empty reference
// text: scripts never hold one. The calls name files under data/ that a demo would have.
#define SCRIPT_KINDS(X)                                                                                              \
    X(Texture, KIND_TEXTURE, "texture", "ptr of a texture (imageLoadImage)", "imageLoadImage('data/image.png')")      \
    X(Fbo, KIND_FBO, "frame buffer", "ptr of a frame buffer (fboInit)", "fboInit('made')")                           \
    X(Object3d, KIND_OBJECT, "3D object", "ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape)",  \
      "loadObjectBasicShape('made', 'CUBE')")                                                                        \
    X(sync_track, KIND_SYNC_TRACK, "sync track", "the ptr of a syncEditorGetTrack object", "syncEditorGetTrack('made')") \
    X(ParticleContainer, KIND_PARTICLE_CONTAINER, "particle container",                                              \
      "ptr of a particle container (initParticleContainer)", "initParticleContainer()")                              \
    X(Particle, KIND_PARTICLE, "particle", "ptr of the particle given to a callback", nullptr)                        \
    X(SplineContainer, KIND_SPLINE_CONTAINER, "spline container",                                                    \
      "ptr of a spline container (loadSplineContainerFromFile)", "loadSplineContainerFromFile('data/spline.dat')")   \
    X(Camera, KIND_CAMERA, "camera", "", nullptr)

// The script side of record type T.
template <typename T>
struct ScriptKind;

#define SCRIPT_KIND_TRAIT(TYPE, KIND, NAME, TEXT, MAKE)                                                               \
    template <>                                                                                                      \
    struct ScriptKind<TYPE> {                                                                                        \
        static constexpr unsigned ID = KIND;                                                                         \
        static constexpr char TEXT_VALUE[] = TEXT;                                                                   \
        static constexpr char OPTIONAL_TEXT[] = "ptr of a " NAME ", or null";                                       \
    };
SCRIPT_KINDS(SCRIPT_KIND_TRAIT)
#undef SCRIPT_KIND_TRAIT

// A live engine object of record type T, passed as its ptr.
template <typename T>
using ScriptObject = ObjectArgument<T, ScriptKind<T>::ID, ScriptKind<T>::TEXT_VALUE>;
// An engine object of record type T, or null or missing for none.
template <typename T>
using OptionalScriptObject = OptionalObjectArgument<T, ScriptKind<T>::ID, ScriptKind<T>::OPTIONAL_TEXT>;

// One row of the list: what a test or a generator needs without the record types.
struct ScriptKindRow {
    unsigned kind;
    const char *name;
    const char *text;  // empty: scripts never hold one
    const char *make;  // null: scripts cannot make one
};

#define SCRIPT_KIND_ROW(TYPE, KIND, NAME, TEXT, MAKE) {KIND, NAME, TEXT, MAKE},
inline constexpr ScriptKindRow SCRIPT_KIND_ROWS[] = {SCRIPT_KINDS(SCRIPT_KIND_ROW)};
#undef SCRIPT_KIND_ROW
static_assert(sizeof(SCRIPT_KIND_ROWS) / sizeof(SCRIPT_KIND_ROWS[0]) == KIND_COUNT - 1,
              "every kind of record but the general one has its row");
