#include "system/io/io.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include <sys/stat.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/io/fileSystem.h"

constexpr const char *DATA_DIRECTORY = "data/";  // the data directory's name beside the executable
constexpr size_t DATA_PREFIX_LENGTH = 5;          // characters of "data/"
constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;

static struct {
    char startPath[PATH_SIZE];
    int dataGiven;              // --data named the data directory
    char dataPath[PATH_SIZE];   // the data directory with its last '/'
    char dataRoot[PATH_SIZE];   // the folder holding it, with its last '/': stands for the start path
} io;

// Returns 1 when a file or directory of that name exists.
static int pathExists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0;
}


// Returns 1 when a path names a directory.
static int isDirectory(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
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

// Writes base and name into path (PATH_SIZE bytes) with every run of slashes inside the name made
// one, so messages show the path an author would type.
static void joinPath(char *path, const char *base, const char *name)
{
    size_t length = (size_t)snprintf(path, PATH_SIZE, "%s", base);
    length = length < PATH_SIZE ? length : PATH_SIZE - 1;
    for (const char *c = name; *c && length + 1 < PATH_SIZE; c++) {
        if (*c == '/' && length > 0 && path[length - 1] == '/') {
            continue;
        }
        path[length++] = *c;
    }
    path[length] = '\0';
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

int setDataPath(const char *directory)
{
    char absolute[PATH_MAX];
    if (!directory[0] || !isDirectory(directory) || !pathAbsolute(directory, absolute, sizeof(absolute))) {
        debugLog(LOG_ERROR, "Demo folder '%s' refused: it is not a directory that can be read", directory);
        return 0;
    }
    size_t length = strlen(absolute);
    if (length + 2 > PATH_SIZE) {
        debugLog(LOG_ERROR, "Demo folder '%s' refused: its path is longer than %d characters", directory,
                 PATH_SIZE - 2);
        return 0;
    }
    snprintf(io.dataPath, sizeof(io.dataPath), "%s%s", absolute, absolute[length - 1] == '/' ? "" : "/");
    snprintf(io.dataRoot, sizeof(io.dataRoot), "%s", io.dataPath);
    // The folder's parent; the root ("/", "C:/") is its own parent.
    int rootLength = pathRootLength(io.dataRoot);
    char *root = io.dataRoot + (rootLength > 0 ? rootLength - 1 : 0);
    char *parentEnd = strrchr(io.dataRoot, '/');
    while (parentEnd && parentEnd > root && parentEnd[1] == '\0') {
        *parentEnd = '\0';
        parentEnd = strrchr(io.dataRoot, '/');
    }
    if (parentEnd) {
        parentEnd[1] = '\0';
    }
    io.dataGiven = 1;
    debugLog(LOG_PLAIN, "Demo folder: '%s'", io.dataPath);
    return 1;
}

void clearDataPath()
{
    io.dataGiven = 0;
    io.dataPath[0] = io.dataRoot[0] = '\0';
}

int isDataPathGiven()
{
    return io.dataGiven;
}

const char *getDataPath()
{
    if (!io.dataGiven) {
        snprintf(io.dataPath, sizeof(io.dataPath), "%s%s", io.startPath, DATA_DIRECTORY);
    }
    return io.dataPath;
}

// Splits a relative name into the directory it is taken from and the name under it: bare names
// and names under data/ go into the data directory, other names with a directory part beside it.
static const char *nameBase(const char *filename, char *name, size_t size)
{
    int hasDirectory = strchr(filename, '/') != nullptr;
    if (!io.dataGiven) {
        snprintf(name, size, "%s%s", hasDirectory ? "" : DATA_DIRECTORY, filename);
        return io.startPath;
    }
    int underData = strncmp(filename, DATA_DIRECTORY, DATA_PREFIX_LENGTH) == 0;
    snprintf(name, size, "%s", underData ? filename + DATA_PREFIX_LENGTH : filename);
    return underData || !hasDirectory ? io.dataPath : io.dataRoot;
}

char *getFilePath(const char *filename)
{
    if (!filename) {
        return nullptr;
    }
    // NOTE: with --data a relative name never comes from the working directory, which may hold
    // another demo's data/ (the engine's own source tree, say).
    if ((!io.dataGiven || pathRootLength(filename) > 0) && pathExists(filename)) {
        return (char *)filename;
    }
    if (strchr(filename, '\\')) {
        // NOTE: returned unresolved so that the caller's open fails and reports the name.
        debugLog(LOG_ERROR, "File path must not contains backslashes!");
        return (char *)filename;
    }
    char name[PATH_SIZE];
    const char *base = nameBase(filename, name, sizeof(name));
    char *path = (char *)memoryAllocateGeneral(nullptr, PATH_SIZE, nullptr);
    joinPath(path, base, name);
    if (!pathExists(path)) {
        applyNameFallbacks(name);
        joinPath(path, base, name);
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
    FileStamp stamp;
    if (!path || !fileStampRead(path, &stamp)) {
        *storedTime = 0;
        return -1;
    }
    int64_t fileTime = stamp.seconds * NANOSECONDS_PER_SECOND + stamp.nanoseconds;
    int modified = *storedTime < fileTime;
    *storedTime = fileTime;
    return modified;
}

FILE *fileOpenForReading(const char *path)
{
    const char *refusal = nullptr;
    FILE *file = path ? fileOpenRegular(path, &refusal) : nullptr;
    if (refusal) {
        debugLog(LOG_ERROR, "File '%s' refused: %s", path, refusal);
    }
    return file;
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
    FILE *file = fileOpenForReading(path);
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
