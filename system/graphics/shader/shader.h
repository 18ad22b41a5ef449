// Shaders and shader programs declared by scripts, built in one batch by the
// GLOBALS effect, used by name while drawing, watched for changes in tool mode (a changed file
// asks the player for a shallow refresh, which builds them again).
#pragma once

#include <cstdint>

constexpr unsigned SHADER_TYPE_NONE = 0;
constexpr unsigned SHADER_TYPE_VERTEX = 1;
constexpr unsigned SHADER_TYPE_FRAGMENT = 2;
constexpr unsigned SHADER_TYPE_GEOMETRY = 3;

struct Shader {
    char *name;      // the script's name for it
    char *filename;  // resolved source file; the shader's identity
    uint32_t id;     // GL shader object, 0 while not created
    uint32_t type;   // SHADER_TYPE_*
};

struct ShaderProgram {
    char *name;  // unique among programs
    uint32_t id;  // GL program object, 0 while not created
    Shader **shaders;  // to attach, in the order added
    uint32_t shaderCount;
    int built;  // 1 when id is a program that linked (this build's, or the last good one kept)
};

// Returns the program of that name, declaring it when new.
ShaderProgram *addShaderProgram(const char *name);
// Returns the shader of that file, declaring it under name when new.
Shader *addShader(const char *name, const char *path);
// Appends a shader to a program's list.
void addShaderToProgram(ShaderProgram *program, Shader *shader);
// Appends the shader named shaderName to the program named programName.
void addShaderToProgramByName(const char *programName, const char *shaderName);
// Returns the program of that name, or null.
ShaderProgram *getShaderProgram(const char *name);
// Compiles and links every declared shader and program; 1.
int initShaders();
// Deletes every shader and program and forgets them; 1.
int deinitShaders();
// With 1, deinitShaders keeps the programs that built, and the next initShaders uses each in place of
// a program of the same name that fails to build (the tool-mode rebuild keeps the last good version);
// the kept programs it does not use are deleted then. With 0, nothing is kept.
void shaderKeepLastGood(int on);
// Makes the program of that name active (none: the fixed-function pipeline).
void activateShaderProgram(const char *name);
// Makes a program active.
void shaderProgramActivate(ShaderProgram *program);
// Returns to the fixed-function pipeline.
void disableShaderProgram();
// Returns a uniform's location in the active program; -1 without one.
int getUniformLocation(const char *uniformName);
// Creates the GL shader object of the file's type.
void createShaderId(Shader *shader);
// Reads the file into the shader and compiles it; 0 for no shader.
int compileShader(Shader *shader);
// Returns 1 when the shader compiled, else reports its log and returns 0.
int checkCompileStatus(Shader *shader);
// Creates the GL program object.
void createShaderProgramId(ShaderProgram *program);
// Attaches a compiled shader to a program.
void shaderProgramAttachShader(ShaderProgram *program, Shader *shader);
// Links a program that lists shaders.
void shaderProgramLink(ShaderProgram *program);
// Attaches every listed shader, links and reports one loaded resource.
void shaderProgramAttachAndLinkThread(ShaderProgram *program);
// Returns 1 when the program linked with every shader attached, else reports and returns 0.
int checkLinkStatus(ShaderProgram *program);
