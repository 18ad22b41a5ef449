/*
 * Builds GLSL programs from declared shader files. The add functions only fill the lists in
 * shading; initShaders then creates the GL objects, compiles in worker jobs, waits, reads the
 * results, and does the same for linking. deinitShaders frees the declarations along with the GL
 * objects, so shaders must be declared again before the next initShaders. With keepLastGood set,
 * it puts aside the programs that built, and the next initShaders gives them by name to programs
 * that failed. Activation records the program in which getUniformLocation then looks names up.
 */
#include "system/graphics/shader/shader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/debug/hooks.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/glState.h"
#include "system/graphics/shader/shaderEs.h"
#include "system/io/assetWatch.h"
#include "system/io/fileSystem.h"
#include "system/io/io.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"

constexpr GLenum GL_GEOMETRY_SHADER_TYPE = 0x8DD9;
// NOTE: records are heap blocks listed by pointer, so programs keep valid references as the tables grow.
// A program that built, kept through a rebuild in case its new version fails.
struct KeptProgram {
    // A copy of its own, because freePrograms frees the program record and its name right after
    // filling this.
    std::string name;
    uint32_t id;
};

static struct {
    std::vector<Shader *> shaders;
    std::vector<ShaderProgram *> programs;
    // Borrowed from programs, null when none is selected. It can point to a program that did not
    // build, so users test built as well.
    ShaderProgram *activeShaderProgram;
    // freePrograms reads it, so it must be set before deinitShaders for programs to be kept.
    int keepLastGood;
    std::vector<KeptProgram> kept;  // at most one per program of the last build
} shading;

// Returns 1 when the shader entry points can be called; else reports the operation once.
static int shaderCallsReady(const char *operation)
{
    // The list covers the GL shader calls made in this file, so one test at the start of an
    // operation guards the calls that follow it.
    return openGlCanCall(operation, GL_GROUP_SHADER, glCreateShaderObjectARB, glShaderSourceARB,
                         glCompileShaderARB, glCreateProgramObjectARB, glAttachObjectARB, glLinkProgramARB,
                         glUseProgramObjectARB, glGetObjectParameterivARB, glGetInfoLogARB,
                         glGetUniformLocationARB, glDeleteObjectARB);
}

// Copies a text; allocation failure is fatal.
static char *copyText(const char *text)
{
    // The text must not be null; the copy is released with free.
    char *copy = strdup(text);
    engineAssert(copy);
    return copy;
}

// The shader type of a file by its ending, or SHADER_TYPE_NONE after reporting it.
static unsigned getShaderType(const char *filename)
{
    if (fileNameEndsWith(filename, ".vs")) {
        return SHADER_TYPE_VERTEX;
    }
    if (fileNameEndsWith(filename, ".fs")) {
        return SHADER_TYPE_FRAGMENT;
    }
    if (fileNameEndsWith(filename, ".gs")) {
        return SHADER_TYPE_GEOMETRY;
    }
    debugLog(LOG_ERROR, "Shader type not recognized for file '%s'. Please use file extension '.vs' or '.fs'.",
             filename);
    return SHADER_TYPE_NONE;
}

// Returns the shader declared under name, or null.
static Shader *findShaderByName(const char *name)
{
    // Names are not checked for uniqueness when shaders are added; if two share one, the first
    // added is found.
    for (Shader *shader : shading.shaders) {
        if (strcmp(shader->name, name) == 0) {
            return shader;
        }
    }
    return nullptr;
}

ShaderProgram *getShaderProgram(const char *name)
{
    for (ShaderProgram *program : shading.programs) {
        // A null name matches nothing and gives null, which lets activateShaderProgram(nullptr)
        // switch programs off.
        if (name && strcmp(program->name, name) == 0) {
            return program;
        }
    }
    return nullptr;
}

ShaderProgram *addShaderProgram(const char *name)
{
    ShaderProgram *program = getShaderProgram(name);
    if (program) {
        return program;
    }
    // The zeroed record matters: id 0 means no GL object yet, built 0 means not usable, and a null
    // shaders list lets the first realloc allocate it.
    program = (ShaderProgram *)calloc(1, sizeof(ShaderProgram));
    engineAssert(program);
    program->name = copyText(name);
    shading.programs.push_back(program);
    return program;
}

// Asks for the shallow refresh that builds the shaders again once a shader's file changed.
static int shaderFileChanged(void *target, const char *path)
{
    debugLog(LOG_PLAIN, "Shader '%s' has been modified, requesting refresh", path);
    (void)target;
    engineRequestRefresh(0);
    return 1;
}

Shader *addShader(const char *name, const char *path)
{
    // The resolved file, not the name, identifies a shader. Adding x.vs as "a" and then as "b"
    // returns the record named "a" both times, and a lookup of "b" finds nothing.
    const char *filename = getFilePath(path);
    for (Shader *shader : shading.shaders) {
        if (strcmp(shader->filename, filename) == 0) {
            return shader;
        }
    }
    Shader *shader = (Shader *)calloc(1, sizeof(Shader));
    engineAssert(shader);
    shader->name = copyText(name);
    shader->filename = copyText(filename);
    // The watch is registered under the record's address, so deinitShaders has to forget it before
    // freeing the record.
    assetWatchAdd(shader, shader->filename, shaderFileChanged);
    shading.shaders.push_back(shader);
    return shader;
}

void addShaderToProgram(ShaderProgram *program, Shader *shader)
{
    if (!program || !shader) {
        debugLog(LOG_ERROR, "Shader program '" LOG_POINTER "' or shader '" LOG_POINTER "' must not be NULL "
                 "when attaching shader!",
                 (uintptr_t)program, (uintptr_t)shader);
        return;
    }
    // The list grows by one and holds borrowed pointers. Duplicates are not filtered: a shader
    // added twice counts 2 here, while GL attaches it once, so checkLinkStatus fails the program.
    Shader **grown = (Shader **)realloc(program->shaders, sizeof(Shader *) * (program->shaderCount + 1));
    engineAssert(grown);
    program->shaders = grown;
    program->shaders[program->shaderCount++] = shader;
}

void addShaderToProgramByName(const char *programName, const char *shaderName)
{
    ShaderProgram *program = getShaderProgram(programName);
    Shader *shader = findShaderByName(shaderName);
    if (!program || !shader) {
        debugLog(LOG_ERROR, "Can't add shader '%s' to program '%s': %s is not declared", shaderName, programName,
                 program ? "the shader" : "the program");
        return;
    }
    addShaderToProgram(program, shader);
}

void createShaderId(Shader *shader)
{
    engineAssert(shader);
    // Creating a second object would lose the only reference to the first one.
    if (shader->id) {
        debugLog(LOG_ERROR, "Shader must not have existing id! id:'%d', shader:'%s'", shader->id, shader->filename);
        return;
    }
    unsigned type = getShaderType(shader->filename);
    // The id stays 0, so compileShader gives up and checkCompileStatus later counts the shader as
    // failed.
    if (type == SHADER_TYPE_NONE) {
        debugLog(LOG_ERROR, "Shader type not recognized! shader:'%s'", shader->filename);
        return;
    }
    // Indexed by the SHADER_TYPE values, so the order must follow those constants;
    // SHADER_TYPE_NONE has already returned above.
    static const GLenum GL_TYPES[] = {0, GL_VERTEX_SHADER_ARB, GL_FRAGMENT_SHADER_ARB, GL_GEOMETRY_SHADER_TYPE};
    shader->id = glCreateShaderObjectARB(GL_TYPES[type]);
    shader->type = type;
}

int compileShader(Shader *shader)
{
    if (!shader) {
        debugLog(LOG_PLAIN, "Shader '" LOG_POINTER "' must exist when compiling!", (uintptr_t)shader);
        return 0;
    }
    // initShaders has normally created the object before the job starts; this serves direct
    // callers and gives a failed creation a second try.
    if (!shader->id) {
        createShaderId(shader);
    }
    if (!shader->id) {
        return 0;
    }
    unsigned length = 0;
    const char *refusal = nullptr;
    // Opened only to test the file and to learn a reason for refusing it; the text itself is read
    // by readResolvedFile after the probe is closed.
    FILE *probe = fileOpenRegular(shader->filename, &refusal);
    if (probe) {
        fclose(probe);
    }
    char *source = probe ? readResolvedFile(shader->filename, &length) : nullptr;
    // The browser's GL compiles GLSL ES 1.00: the source goes through the translation first.
    std::string browserSource;
    // On failure browserSource holds the translator's message instead of a shader, which is why it
    // is what gets logged.
    if (source && openGlIsWebGl() && !shaderEsTranslate(source, shader->type, &browserSource)) {
        debugLog(LOG_ERROR, "Shader '%s' %s", shader->filename, browserSource.c_str());
        free(source);
        return 1;  // not compiled: checkCompileStatus reports the shader as failed
    }
    if (source) {
        // The null length array tells GL that the text ends at its zero byte, so length is not
        // passed on. GL copies the source during the call, so it can be freed before compiling.
        const GLcharARB *sources[] = {openGlIsWebGl() ? browserSource.c_str() : source};
        glShaderSourceARB(shader->id, 1, sources, nullptr);
        free(source);
        glCompileShaderARB(shader->id);
    } else {
        debugLog(LOG_ERROR, "Shader file '%s' could not be read%s%s", shader->filename, refusal ? ": " : "",
                 refusal ? refusal : "");
    }
    // NOTE: whether it compiled is told by checkCompileStatus, once the compiler's answer is read.
    return 1;
}

// Reads a shader or program object's info log into a heap text the caller frees.
static char *readInfoLog(GLhandleARB object)
{
    // Stays 0 if GL rejects the object, for instance id 0, and the caller then gets an empty text.
    GLint length = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length < 0) {
        length = 0;
    }
    // The extra byte keeps the text terminated in every case: a length of 0 allocates 1 byte,
    // which is a valid empty string to log.
    char *log = (char *)calloc((size_t)length + 1, 1);
    engineAssert(log);
    if (length > 0) {
        glGetInfoLogARB(object, length, nullptr, log);
    }
    return log;
}

int checkCompileStatus(Shader *shader)
{
    // Starting from 0 makes a shader without a GL object count as failed.
    GLint status = 0;
    char *log = readInfoLog(shader->id);
    if (shader->id) {
        glGetObjectParameterivARB(shader->id, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    }
    if (!status) {
        engineRaiseErrorFlag(WINDOW_ERROR_GLSL);
        debugLog(LOG_ERROR, "Failed to successfully compile shader '%s/%s', log: %s", shader->name, shader->filename,
                 log);
    } else {
        debugLog(LOG_PLAIN, "Shader '%s' (%d) compiled! type:'%d'", shader->name, shader->id, shader->type);
    }
    free(log);
    return status ? 1 : 0;
}

void createShaderProgramId(ShaderProgram *program)
{
    engineAssert(program);
    if (program->id) {
        debugLog(LOG_ERROR, "Shader program '%s' must not have exiting ID! id:'%d'", program->name, program->id);
        return;
    }
    program->id = glCreateProgramObjectARB();
    if (!program->id) {
        debugLog(LOG_ERROR, "Shader program '%s' could not be created!", program->name);
    }
}

void shaderProgramAttachShader(ShaderProgram *program, Shader *shader)
{
    if (!program || !shader) {
        debugLog(LOG_ERROR, "Shader program '" LOG_POINTER "' or shader '" LOG_POINTER "' must not be NULL "
                 "when attaching shader!",
                 (uintptr_t)program, (uintptr_t)shader);
        return;
    }
    if (!program->id) {
        createShaderProgramId(program);
    }
    // The program then has fewer attached objects than shaderCount, which checkLinkStatus detects.
    if (!shader->id) {
        debugLog(LOG_ERROR, "Shader '%s' (ptr:" LOG_POINTER ", id:%d, type:%d) must be compiled before "
                 "attaching to program '%s'!",
                 shader->name, (uintptr_t)shader, 0, shader->type, program->name);
        return;
    }
    debugLog(LOG_PLAIN, "Attaching shader '%s' (%d) to program '%s' (%d)", shader->name, shader->id, program->name,
             program->id);
    glAttachObjectARB(program->id, shader->id);
}

void shaderProgramLink(ShaderProgram *program)
{
    if (!program) {
        debugLog(LOG_ERROR, "Shader program '" LOG_POINTER "' must not be NULL when linking!", (uintptr_t)program);
        return;
    }
    if (program->shaderCount == 0) {
        debugLog(LOG_ERROR, "Shader program '" LOG_POINTER "' must contain shaders '%d' before linking!",
                 (uintptr_t)program, 0);
        return;
    }
    debugLog(LOG_PLAIN, "Linking '%s' (%d) (attached shaders:%d)", program->name, program->id, program->shaderCount);
    // The outcome is not read here; checkLinkStatus asks for it once the link jobs are done.
    glLinkProgramARB(program->id);
}

// Logs a program without shaders under the step that attaches them.
static void attachShadersToProgram(ShaderProgram *program)
{
    if (program->shaderCount == 0) {
        debugLog(LOG_ERROR, "No shaders belong to the program '%s'!", program->name);
        return;
    }
    for (uint32_t i = 0; i < program->shaderCount; i++) {
        shaderProgramAttachShader(program, program->shaders[i]);
    }
}

void shaderProgramAttachAndLinkThread(ShaderProgram *program)
{
    engineAssert(program);
    // Attaching comes first because linking uses the objects attached at that moment.
    attachShadersToProgram(program);
    shaderProgramLink(program);
    if (engineResourceLoaded()) {
        hookLoadingWait();
    }
}

int checkLinkStatus(ShaderProgram *program)
{
    GLint attached = 0;
    if (program->id) {
        glGetObjectParameterivARB(program->id, GL_OBJECT_ATTACHED_OBJECTS_ARB, &attached);
    }
    // Catches shaders that were skipped while attaching: with two declared and one lacking an
    // object, 1 differs from 2 and the link status is not even asked for. A program without
    // shaders passes as 0 equals 0, but fails below because it was not linked.
    if ((uint32_t)attached != program->shaderCount) {
        engineRaiseErrorFlag(WINDOW_ERROR_GLSL);
        debugLog(LOG_ERROR, "Could not attached shaders properly to the shader program '%s', %d<>%d", program->name,
                 attached, program->shaderCount);
        return 0;
    }
    GLint status = 0;
    char *log = readInfoLog(program->id);
    glGetObjectParameterivARB(program->id, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (!status) {
        engineRaiseErrorFlag(WINDOW_ERROR_GLSL);
        debugLog(LOG_ERROR, "Failed to successfully link shader program '%s', log: %s", program->name, log);
    }
    free(log);
    return status ? 1 : 0;
}

// Worker job: compiles one shader.
static void compileShaderJob(void *shader)
{
    // The return value is dropped; checkCompileStatus reads the real outcome from GL after the
    // wait.
    compileShader((Shader *)shader);
}

// Worker job: attaches and links one program.
static void linkProgramJob(void *program)
{
    shaderProgramAttachAndLinkThread((ShaderProgram *)program);
}

// Deletes the kept programs that no failed build took.
static void deleteKeptPrograms()
{
    for (const KeptProgram &kept : shading.kept) {
        // initShaders also comes here when the entry points are missing, so the pointer is tested
        // before use.
        if (glDeleteObjectARB) {
            glDeleteObjectARB(kept.id);
        }
    }
    shading.kept.clear();
}

// Gives each program that failed to build the kept program of its name, if there is one.
static void useKeptPrograms()
{
    for (ShaderProgram *program : shading.programs) {
        // Stops once built is set, so programs that linked are passed over and a failed one takes
        // a single entry.
        for (size_t i = 0; i < shading.kept.size() && !program->built; i++) {
            if (shading.kept[i].name != program->name) {
                continue;
            }
            // The failed program's own object has to go before its id is overwritten, or nothing
            // could delete it later.
            if (program->id) {
                glDeleteObjectARB(program->id);
            }
            program->id = shading.kept[i].id;
            program->built = 1;
            // Ownership has moved to the program; an entry left in the list would let
            // deleteKeptPrograms delete the object now in use.
            shading.kept.erase(shading.kept.begin() + (long)i);
            debugLog(LOG_WARNING, "Shader program '%s' keeps its last good version until its shaders build without error",
                     program->name);
        }
    }
    // What remains are old versions of programs that built again, and names that are no longer
    // declared.
    deleteKeptPrograms();
}

void shaderKeepLastGood(int on)
{
    shading.keepLastGood = on;
    if (!on) {
        deleteKeptPrograms();
    }
}

int initShaders()
{
    // Nothing will be built in this case, so the kept versions have no program to go to and are
    // dropped; the result is still 1.
    if (shading.shaders.empty() || !shaderCallsReady("initShaders")) {
        deleteKeptPrograms();
        return 1;
    }
    TimerCounter *counter = timerCounterStart("initShaders");
    engineResourcesAnnounce((int)(shading.programs.size() + shading.shaders.size()));
    debugLog(LOG_PLAIN, "Initializing shaders");
    for (Shader *shader : shading.shaders) {
        // Objects are created on the calling thread, so the job finds an id and only has to load
        // and compile. The jobs hold record pointers, so no shader may be freed before the wait.
        createShaderId(shader);
        threadAsyncCall(compileShaderJob, shader);
    }
    // Both the status queries and the links need finished compiles; a query made before its
    // compile ran would report a failure.
    threadWaitAsyncCalls();
    for (Shader *shader : shading.shaders) {
        checkCompileStatus(shader);
    }
    for (ShaderProgram *program : shading.programs) {
        createShaderProgramId(program);
        threadAsyncCall(linkProgramJob, program);
    }
    threadWaitAsyncCalls();
    for (ShaderProgram *program : shading.programs) {
        // The one place where a new build sets built; activation and uniform lookup rely on it.
        program->built = checkLinkStatus(program);
    }
    // Must follow the link checks: until then built is 0 in new records, and good programs would
    // be replaced by their old versions.
    useKeptPrograms();
    timerCounterEnd(counter);
    return 1;
}

// Frees every program record, deleting its GL object when it has one (or keeping it when it built
// and the last good versions are kept).
static void freePrograms(int glReady)
{
    for (ShaderProgram *program : shading.programs) {
        // A program running on a kept version also has built set, so it is kept again and survives
        // several failed rebuilds in a row.
        if (glReady && program->id && program->built && shading.keepLastGood) {
            shading.kept.push_back({program->name, program->id});
        } else if (glReady && program->id) {
            glDeleteObjectARB(program->id);
        }
        // Frees only the array of pointers; the shaders belong to shading.shaders and may be
        // shared between programs.
        free(program->shaders);
        free(program->name);
        free(program);
    }
    shading.programs.clear();
}

int deinitShaders()
{
    if (shading.shaders.empty()) {
        // NOTE: programs declared without shaders own no GL object, but their records are freed all the same.
        freePrograms(0);
        return 1;
    }
    debugLog(LOG_PLAIN, "Deinitializing shaders");
    int glReady = shaderCallsReady("deinitShaders");
    if (!shading.programs.empty()) {
        // Cleared before the records are freed, so it does not point to freed memory.
        shading.activeShaderProgram = nullptr;
        if (glReady) {
            // GL only marks a program for deletion while it is in use, so it is unbound first.
            glStateUseProgram(0);
        }
        freePrograms(glReady);
    }
    for (Shader *shader : shading.shaders) {
        if (glReady && shader->id) {
            // GL holds a deleted shader until the programs it is attached to let go of it, so kept
            // programs stay usable.
            glDeleteObjectARB(shader->id);
        }
        assetWatchForget(shader);
        free(shader->name);
        free(shader->filename);
        free(shader);
    }
    shading.shaders.clear();
    return 1;
}

void activateShaderProgram(const char *name)
{
    shaderProgramActivate(getShaderProgram(name));
}

void shaderProgramActivate(ShaderProgram *program)
{
    if (!shaderCallsReady("shaderProgramActivate")) {
        return;
    }
    // Recorded before the built test, so uniform lookups for a failed program return -1 instead of
    // answering for the previous one.
    shading.activeShaderProgram = program;
    if (!program) {
        glStateUseProgram(0);
        return;
    }
    // Unbinding first means the previous program is not left in use when the new one turns out not
    // to have built.
    glStateUseProgram(0);
    if (!program->built) {
        // NOTE: a program that did not link would make every use an OpenGL error; it draws without one.
        debugLog(LOG_ERROR, "Shader program '%s' did not build: drawing without a program", program->name);
        return;
    }
    glStateUseProgram(program->id);
}

void disableShaderProgram()
{
    shading.activeShaderProgram = nullptr;
    // Tests only the pointer this call depends on, so switching off without shader support passes
    // without a report.
    if (glUseProgramObjectARB) {
        glStateUseProgram(0);
    }
}

int getUniformLocation(const char *uniformName)
{
    ShaderProgram *program = shading.activeShaderProgram;
    if (!program) {
        debugLog(LOG_ERROR, "No active shader program to look uniform '%s' up in", uniformName);
        return -1;
    }
    if (!program->built || !shaderCallsReady("getUniformLocation")) {
        // GL ignores uniform writes to location -1, so a caller can go on setting values for a
        // program that did not build.
        return -1;
    }
    // Also gives -1 for a name the linked program does not use, even if the source declares it.
    return glGetUniformLocationARB(program->id, uniformName);
}

