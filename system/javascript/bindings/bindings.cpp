/*
 * Collects the groups of script functions in one constant table, which a caller walks to run each
 * row's function with its Duktape context.
 */
#include "system/javascript/bindings/bindings.h"

#include "system/javascript/bindings/analysis.h"
#include "system/javascript/bindings/anttweakbar.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/bindings/miscellaneous.h"
#include "system/javascript/bindings/opengl.h"
#include "system/javascript/bindings/sound.h"
#include "system/javascript/bindings/ui.h"
#include "system/javascript/javascript.h"

// The groups of script functions in the order they are registered; the script reference
// (tools/scriptdoc) lists them in this order too.
static const JsFunctionGroup FUNCTION_GROUPS[] = {
    {"Utilities", bindingsUtilitiesRegister},
    {"Shaders", bindingsShaderRegister},
    {"Tweak variables", bindingsAntTweakBarRegister},
    {"Sound and sync", bindingsSoundRegister},
    {"Graphics", bindingsGraphicsRegister},
    {"Window and menu", bindingsUiRegister},
    {"Keyboard and mouse", bindingsInputRegister},
    {"Player", bindingsPlayerRegister},
    {"Timer", bindingsTimerRegister},
    {"Sync editor", bindingsSyncRegister},
    {"Music analysis", bindingsAnalysisRegister},
    {"OpenGL", bindingsOpenGlRegister},
};

// The table is static, so the caller may keep the pointer and must not free it. count must not be
// null, since it is written on every call. The number comes from the table's size, 12 with the
// rows above, so a new row needs no other change here.
const JsFunctionGroup *bindingsFunctionGroups(size_t *count)
{
    *count = sizeof(FUNCTION_GROUPS) / sizeof(FUNCTION_GROUPS[0]);
    return FUNCTION_GROUPS;
}
