#include "system/graphics/shader/shader.h"

void initShaders() {}

void deinitShaders() {}

void disableShaderProgram() {}

void checkAllShaderProgramsUpdate() {}
