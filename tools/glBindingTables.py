#!/usr/bin/env python3
"""Prints the starting point of the OpenGL 1.1 script binding tables from a gl.h.

The engine's tables live in system/javascript/bindings/openGl*.cpp and are kept
by hand from then on; this script only shows how their lists were made and lets
a developer compare them with another gl.h:

    tools/glBindingTables.py [/usr/include/GL/gl.h] functions
    tools/glBindingTables.py [/usr/include/GL/gl.h] constants

The OpenGL 1.1 part of the header is the text between its "Constants" and
"OpenGL 1.2" banners. Functions whose parameters include a pointer get the rule
ARRAY_RULE, to be replaced by the element count the entry point really reads or
writes; functions with GLboolean parameters get Scalars<mask>.
"""
import re
import sys

# Entry points that take client memory of a size set by other arguments, or a string.
EXCLUDED = {
    "glCallLists", "glColorPointer", "glDrawElements", "glDrawPixels", "glEdgeFlagPointer",
    "glGetPointerv", "glGetString", "glGetTexImage", "glIndexPointer", "glInterleavedArrays",
    "glNormalPointer", "glReadPixels", "glTexCoordPointer", "glTexImage1D", "glTexImage2D",
    "glTexSubImage1D", "glTexSubImage2D", "glVertexPointer",
}
# Aliases of the header that are not OpenGL 1.1 names.
EXCLUDED_CONSTANTS = {"GL_ALL_CLIENT_ATTRIB_BITS"}


def version11Text(header):
    """Returns the constants and the functions part of OpenGL 1.1 in the header."""
    start = header.index(" * Constants")
    middle = header.index(" * Miscellaneous")
    end = header.index(" * OpenGL 1.2")
    return header[start:middle], header[middle:end]


def constants(text):
    names = re.findall(r"^#define (GL_\w+)\s", text, re.M)
    return sorted(set(names) - EXCLUDED_CONSTANTS)


def functions(text):
    declarations = re.findall(r"GLAPIENTRY (gl\w+)\s*\(([^;]*)\)\s*;", text)
    result = []
    for name, parameters in sorted(declarations):
        if name in EXCLUDED:
            continue
        parameters = [p.strip() for p in parameters.split(",")]
        if "*" in "".join(parameters):
            rule = "ARRAY_RULE"
        else:
            mask = sum(1 << i for i, p in enumerate(parameters) if p.startswith("GLboolean"))
            rule = "Scalars<0x%x>" % mask if mask else "Plain"
        result.append((name, rule))
    return result


def main():
    path = sys.argv[1] if len(sys.argv) > 2 else "/usr/include/GL/gl.h"
    what = sys.argv[-1]
    with open(path) as file:
        constantText, functionText = version11Text(file.read())
    if what == "constants":
        names = constants(constantText)
        for name in names:
            print("    SCRIPT_CONSTANT(%s)," % name)
        print("// %d constants" % len(names), file=sys.stderr)
    else:
        entries = functions(functionText)
        for name, rule in entries:
            print("    SCRIPT_FUNCTION(%s, %s)," % (name, rule))
        print("// %d functions" % len(entries), file=sys.stderr)


if __name__ == "__main__":
    main()
