// Every shader of the bundled demo, of the guide's examples and of the new-demo template, as the
// browser build hands it to WebGL, checked by glslangValidator against GLSL ES 1.00 with WebGL's
// limits (constant array indices and simple loops in fragment shaders): a shader that would
// fail only in the browser fails here.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileBytes.h"
#include "system/graphics/shader/shader.h"
#include "system/graphics/shader/shaderEs.h"

namespace {

constexpr int BROWSER_TEXTURE_UNITS = 8;  // units whose built-ins the browser's GL layer renames

// One shader: where it comes from and its text.
struct ShaderSource {
    std::string origin;
    std::string text;
};

// Replaces every occurrence of from in text; returns whether there was one.
bool replaceAll(std::string *text, const std::string &from, const std::string &to)
{
    bool found = false;
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size())) {
        text->replace(at, from.size(), to);
        found = true;
    }
    return found;
}

// The GL 1.x built-ins the browser's GL layer (the toolchain's emulation) renames to attributes,
// varyings and uniforms it feeds, with the declarations it then puts in front: built-in name,
// its replacement, the declaration, and the stages it applies to (1 vertex, 2 fragment).
struct Renaming {
    const char *builtIn;
    const char *replacement;
    const char *declaration;
    int stages;
};
const Renaming RENAMINGS[] = {
    {"ftransform()", "(u_projection * u_modelView * a_position)",
     "uniform mat4 u_projection;\nuniform mat4 u_modelView;\nattribute vec4 a_position;\n", 1},
    {"gl_ModelViewProjectionMatrix", "(u_projection * u_modelView)",
     "uniform mat4 u_projection;\nuniform mat4 u_modelView;\n", 1},
    {"gl_ProjectionMatrix", "u_projection", "uniform mat4 u_projection;\n", 1},
    {"gl_ModelViewMatrix", "u_modelView", "uniform mat4 u_modelView;\n", 1},
    {"gl_Vertex", "a_position", "attribute vec4 a_position;\n", 1},
    {"gl_FrontColor", "v_color", "varying vec4 v_color;\n", 1},
    {"gl_Color", "a_color", "attribute vec4 a_color;\n", 1},
    {"gl_Normal", "a_normal", "attribute vec3 a_normal;\n", 1},
    {"gl_Color", "v_color", "varying vec4 v_color;\n", 2},
    {"gl_FogFragCoord", "v_fogFragCoord", "varying float v_fogFragCoord;\n", 3},
    {"gl_Fog.color", "u_fogColor", "uniform vec4 u_fogColor;\n", 2},
    {"gl_Fog.end", "u_fogEnd", "uniform float u_fogEnd;\n", 2},
    {"gl_Fog.scale", "u_fogScale", "uniform float u_fogScale;\n", 2},
    {"gl_Fog.density", "u_fogDensity", "uniform float u_fogDensity;\n", 2},
};

// The text WebGL compiles: the browser's GL layer renames the built-ins, puts its declarations
// (each once) in front and, in a fragment shader with no default float precision written with
// spaces, a precision on top.
std::string asWebGlSees(std::string source, unsigned type)
{
    int stage = type == SHADER_TYPE_VERTEX ? 1 : 2;
    std::string front;
    auto declare = [&](const std::string &declaration) {
        if (front.find(declaration) == std::string::npos) {
            front += declaration;
        }
    };
    for (const Renaming &renaming : RENAMINGS) {
        if ((renaming.stages & stage) && replaceAll(&source, renaming.builtIn, renaming.replacement)) {
            declare(renaming.declaration);
        }
    }
    for (int unit = 0; unit < BROWSER_TEXTURE_UNITS; unit++) {
        std::string u = std::to_string(unit);
        if (replaceAll(&source, "gl_TexCoord[" + u + "]", "v_texCoord" + u)) {
            declare("varying vec4 v_texCoord" + u + ";\n");
        }
        if (stage == 1 && replaceAll(&source, "gl_MultiTexCoord" + u, "a_texCoord" + u)) {
            declare("attribute vec4 a_texCoord" + u + ";\n");
        }
        if (stage == 1 && replaceAll(&source, "gl_TextureMatrix[" + u + "]", "u_textureMatrix" + u)) {
            declare("uniform mat4 u_textureMatrix" + u + ";\n");
        }
    }
    source = front + source;
    bool spacedPrecision = false;
    for (const char *qualifier : {"lowp", "mediump", "highp"}) {
        spacedPrecision |= source.find(std::string("precision ") + qualifier + " float") != std::string::npos;
    }
    if (stage == 2 && !spacedPrecision) {
        source = "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n" +
                 source;
    }
    return source;
}

// A scratch folder for the validator's files, removed with its files at the end.
struct Scratch {
    std::string path;
    std::vector<std::string> files;
    Scratch()
    {
        char name[] = "/tmp/demoengine-glsles-XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~Scratch()
    {
        for (const std::string &file : files) {
            unlink(file.c_str());
        }
        rmdir(path.c_str());
    }
    // Writes text to a file of the folder; returns its path.
    std::string write(const std::string &name, const std::string &text)
    {
        std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        files.push_back(file);
        return file;
    }
};

// Runs a command; returns its exit status and puts its output into output.
int runCommand(const std::string &command, std::string *output)
{
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output->append(buffer, n);
    }
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// WebGL's limits for glslangValidator: its own configuration with every general indexing and
// loop form switched off, as GLSL ES 1.00's minimum allows.
std::string webGlLimits(Scratch *scratch)
{
    std::string defaults;
    EXPECT_EQ(runCommand("glslangValidator -c", &defaults), 0) << "glslangValidator (Debian's glslang-tools) is needed";
    std::istringstream lines(defaults);
    std::string line, limits;
    const char *const SWITCHED_OFF[] = {"nonInductiveForLoops", "whileLoops", "doWhileLoops",
                                        "generalUniformIndexing", "generalAttributeMatrixVectorIndexing",
                                        "generalVaryingIndexing", "generalSamplerIndexing", "generalVariableIndexing",
                                        "generalConstantMatrixVectorIndexing"};
    while (std::getline(lines, line)) {
        for (const char *name : SWITCHED_OFF) {
            if (line == std::string(name) + " 1") {
                line = std::string(name) + " 0";
            }
        }
        limits += line + "\n";
    }
    return scratch->write("webgl.conf", limits);
}

// Checks one shader as the browser build passes it on; returns "" or what the validator said.
std::string validate(Scratch *scratch, const std::string &limits, const ShaderSource &shader, int index)
{
    bool vertex = shader.origin.size() > 3 && shader.origin.compare(shader.origin.size() - 3, 3, ".vs") == 0;
    unsigned type = vertex ? SHADER_TYPE_VERTEX : SHADER_TYPE_FRAGMENT;
    std::string translated;
    if (!shaderEsTranslate(shader.text.c_str(), type, &translated)) {
        return "refused: " + translated;
    }
    std::string file = scratch->write("shader" + std::to_string(index) + (vertex ? ".vert" : ".frag"),
                                      asWebGlSees(translated, type));
    std::string output;
    return runCommand("glslangValidator " + limits + " " + file, &output) == 0 ? "" : output;
}

// True when name ends in .vs or .fs.
bool isShaderName(const std::string &name)
{
    return name.size() > 3 && (name.compare(name.size() - 3, 3, ".vs") == 0 || name.compare(name.size() - 3, 3, ".fs") == 0);
}

// Adds every shader file under a folder (recursively).
void addShaderFiles(const std::string &folder, std::vector<ShaderSource> *shaders)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        return;
    }
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name, path = folder + "/" + name;
        struct stat info;
        if (name[0] == '.' || stat(path.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            addShaderFiles(path, shaders);
        } else if (isShaderName(name)) {
            shaders->push_back({path, readFileBytes(path)});
        }
    }
    closedir(dir);
}

// Adds the shaders written out in a text: a marker line naming the file (a guide's file comment
// or a script's here-document), the shader's lines, and a closing line.
void addInlineShaders(const std::string &path, const std::string &marker, const std::string &closing,
                      int skipLines, std::vector<ShaderSource> *shaders)
{
    std::istringstream lines(readFileBytes(path));
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        std::string name = line.substr(at + marker.size());
        name = name.substr(0, name.find_first_of(" \"'"));
        if (!isShaderName(name)) {
            continue;
        }
        for (int i = 0; i < skipLines; i++) {
            std::getline(lines, line);
        }
        std::string text;
        while (std::getline(lines, line) && line != closing) {
            text += line + "\n";
        }
        shaders->push_back({path + ": " + name, text});
    }
}

TEST(ShaderEsValidationTest, EveryShaderOfTheDemoTheGuideAndTheTemplatePassesTheEsProfile)
{
    std::string source = SOURCE_DIR;
    std::vector<ShaderSource> shaders;
    addShaderFiles(source + "/data/shaders", &shaders);
    addShaderFiles(source + "/docs/examples", &shaders);
    addInlineShaders(source + "/docs/authoring.md", "<!-- file: ", "```", 1, &shaders);
    addInlineShaders(source + "/tools/author/new-demo.sh", "cat > \"$target/shaders/", "EOF", 0, &shaders);
    EXPECT_GE(shaders.size(), 10u) << "the demo's, the guide's and the template's shaders were not all found";
    Scratch scratch;
    std::string limits = webGlLimits(&scratch);
    for (size_t i = 0; i < shaders.size(); i++) {
        EXPECT_EQ(validate(&scratch, limits, shaders[i], (int)i), "") << shaders[i].origin;
    }
}

TEST(ShaderEsValidationTest, ShadersThatFailOnlyInTheBrowserAreCaught)
{
    const struct {
        const char *name;
        const char *text;
        const char *said;
    } CASES[] = {
        {"index.fs", "uniform float bands[16];\nuniform float x;\nvoid main()\n{\n"
                     "    gl_FragColor = vec4(bands[int(x)]);\n}\n",
         "0:5: 'limitations' : Non-constant-index-expression"},
        {"while.fs", "void main()\n{\n    float f = 0.0;\n    while (f < 1.0) { f += 0.5; }\n    gl_FragColor = vec4(f);\n}\n",
         "0:4: 'limitation' : while loops not available"},
        {"light.vs", "void main()\n{\n    gl_Position = ftransform() + gl_LightSource[0].position;\n}\n",
         "0:3: 'gl_LightSource' : undeclared identifier"},
        {"newer.fs", "#version 130\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n",
         "refused: asks for GLSL 1.30"},
    };
    Scratch scratch;
    std::string limits = webGlLimits(&scratch);
    for (size_t i = 0; i < sizeof(CASES) / sizeof(CASES[0]); i++) {
        std::string said = validate(&scratch, limits, {CASES[i].name, CASES[i].text}, (int)i);
        EXPECT_NE(said.find(CASES[i].said), std::string::npos) << CASES[i].name << ": " << said;
    }
}

}  // namespace
