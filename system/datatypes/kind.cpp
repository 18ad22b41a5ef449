#include "system/datatypes/kind.h"

#include "system/debug/debug.h"

// NOTE: written at start-up before any worker thread exists, then only read.
static struct {
    const Kind *kinds[KIND_COUNT] = {};
} kinds;

void kindRegister(const Kind *kind)
{
    engineAssert(kind && kind->id > KIND_GENERAL && kind->id < KIND_COUNT && kind->name);
    kinds.kinds[kind->id] = kind;
}

const Kind *kindGet(unsigned id)
{
    return id < KIND_COUNT ? kinds.kinds[id] : nullptr;
}

const char *kindName(unsigned id)
{
    if (id == KIND_GENERAL) {
        return "general block";
    }
    const Kind *kind = kindGet(id);
    return kind ? kind->name : "unknown kind";
}
