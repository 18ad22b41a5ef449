#include "system/io/io.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include <sys/stat.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/io/fileSystem.h"

static struct {
    char startPath[PATH_SIZE];
} io;

// Returns 1 when a file or directory of that name exists.
static int pathExists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0;
}


// Lower-cases the name and points JPEG and BMP names at PNG files.
static void applyNameFallbacks(char *name)
{
    for (char *c = name; *c; c++) {
        *c = (char)tolower((unsigned char)*c);
    }
    if (fileNameEndsWith(name, ".jpg") || fileNameEndsWith(name, ".bmp")) {
        debugLog(LOG_WARNING, "Image file type not supported for '%s'. Searching for PNG instead.", name);
        strcpy(name + strlen(name) - 4, ".png");
    }
}

int setStartPath(const char *executablePath)
{
    io.startPath[0] = '\0';
    char executable[PATH_SIZE * 2];
    snprintf(executable, sizeof(executable), "%s", executablePath ? executablePath : "");
    pathUseSlashes(executable);
    const char *lastSlash = strrchr(executable, '/');
    if (lastSlash) {
        size_t length = (size_t)(lastSlash - executable) + 1;
        if (length + 1 > PATH_SIZE) {
            debugLog(LOG_ERROR, "Executable directory is %zu characters long; at most %d are supported", length,
                     PATH_SIZE - 2);
            return -1;
        }
        memcpy(io.startPath, executable, length);
        io.startPath[length] = '\0';
    }
    debugLog(LOG_PLAIN, "Start path: '%s'", io.startPath);
    return 0;
}

const char *getStartPath()
{
    return io.startPath;
}

char *getFilePath(const char *filename)
{
    if (!filename) {
        return nullptr;
    }
    if (pathExists(filename)) {
        return (char *)filename;
    }
    if (strchr(filename, '\\')) {
        // NOTE: returned unresolved so that the caller's open fails and reports the name.
        debugLog(LOG_ERROR, "File path must not contains backslashes!");
        return (char *)filename;
    }
    char name[PATH_SIZE];
    if (strchr(filename, '/')) {
        snprintf(name, sizeof(name), "%s", filename);
    } else {
        snprintf(name, sizeof(name), "data/%s", filename);
    }
    char *path = (char *)memoryAllocateGeneral(nullptr, PATH_SIZE, nullptr);
    snprintf(path, PATH_SIZE, "%s%s", io.startPath, name);
    if (!pathExists(path)) {
        applyNameFallbacks(name);
        snprintf(path, PATH_SIZE, "%s%s", io.startPath, name);
        if (!pathExists(path)) {
            debugLog(LOG_WARNING, "Couldn't find file '%s'!", filename);
        }
    }
    return (char *)memoryAllocateGeneral(path, strlen(path) + 1, nullptr);
}

int fileNameEndsWith(const char *filename, const char *ending)
{
    size_t nameLength = strlen(filename), endingLength = strlen(ending);
    return nameLength >= endingLength && strcasecmp(filename + nameLength - endingLength, ending) == 0;
}

int fileIsModified(const char *path, int64_t *storedTime)
{
    struct stat info;
    if (!path || stat(path, &info) != 0) {
        *storedTime = 0;
        return -1;
    }
    int64_t fileTime = (int64_t)info.st_mtime;
    int modified = *storedTime < fileTime;
    *storedTime = fileTime;
    return modified;
}

char *readFile(const char *filename, unsigned *length)
{
    *length = 0;
    const char *path = getFilePath(filename);
    return path ? readResolvedFile(path, length) : nullptr;
}

int fileIsEmpty(const char *path)
{
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

char *readResolvedFile(const char *path, unsigned *length)
{
    *length = 0;
    // NOTE: binary mode: spline files are binary, and every platform must read the same bytes
    // (Windows' text mode would drop carriage returns and stop at a Ctrl+Z byte).
    FILE *file = fopen(path, "rb");
    if (!file) {
        return nullptr;
    }
    struct stat info;
    long expected = -1;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && fseek(file, 0, SEEK_END) == 0) {
        expected = ftell(file);
        rewind(file);
    }
    if (expected <= 0) {
        fclose(file);
        return nullptr;
    }
    char *text = (char *)malloc((size_t)expected + 1);
    if (!text) {
        debugLog(LOG_ERROR, "Out of memory reading '%s' (%ld bytes)", path, expected);
        fclose(file);
        return nullptr;
    }
    size_t read = fread(text, 1, (size_t)expected, file);
    text[read] = '\0';
    *length = (unsigned)read;
    fclose(file);
    return text;
}
