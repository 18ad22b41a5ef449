// Shaders and shader programs declared by scripts, built in one batch.
#pragma once

// Compiles and links every declared shader program.
void initShaders();
// Releases every shader and program.
void deinitShaders();
// Returns to the fixed-function pipeline.
void disableShaderProgram();
// Requests a shallow refresh when a shader file changed.
void checkAllShaderProgramsUpdate();
