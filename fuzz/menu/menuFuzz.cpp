// Feeds arbitrary text to the menu's resolution reader and to a radio button's label: a text is
// either a whole resolution of 1 to 9999 both ways, which the button then shows, or refused with
// the button disabled and its old label kept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "system/debug/debug.h"
#include "system/ui/window/menu.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setVerbose(0);
    menuInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);  // stops at an embedded terminator, as a C string does
    int width = -1, height = -1;
    int accepted = menuParseResolution(text.c_str(), &width, &height);
    if (accepted) {
        if (width < 1 || width > 9999 || height < 1 || height > 9999 || strlen(text.c_str()) > 15) {
            __builtin_trap();
        }
    }
    MenuComponent *radio = menuGetComponent(0);
    std::string before = radio->text;
    menuSetComponentText(radio, text.c_str());
    if (accepted != radio->visible || (!accepted && before != radio->text) ||
        (accepted && strcmp(radio->text, text.c_str()) != 0)) {
        __builtin_trap();
    }
    return 0;
}
