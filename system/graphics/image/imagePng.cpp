// PNG decoding with libpng. libpng reports errors by jumping back to the setjmp in
// decodePng; that jump never leaves this file.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <png.h>

#include "system/debug/debug.h"
#include "system/graphics/image/image.h"
#include "system/io/io.h"
#include "system/thread/thread.h"

constexpr int RGBA_CHANNELS = 4;
constexpr png_alloc_size_t PNG_CHUNK_MALLOC_MAX = 4 << 20;  // bytes one ancillary chunk may take (text, profile)
constexpr png_uint_32 PNG_CHUNK_CACHE_MAX = 256;             // ancillary chunks of one file kept

static struct {
    uint64_t maxPixels;  // largest picture decoded, in pixels
} pngLimits = {IMAGE_MAX_PIXELS_DEFAULT};

// Everything one decode owns, kept outside the function that holds the jump target.
struct PngReader {
    const char *path;
    FILE *file;
    png_structp png;
    png_infop info;
    png_infop endInfo;
    ImageData *image;
    png_bytep *rows;
    char description[PNG_DESCRIPTION_SIZE];
};

// The header values the decoder works from.
struct PngHeader {
    png_uint_32 width, height;
    int bitDepth, colorType, interlace, compression, filter;
};

// Logs libpng's error and jumps back to decodePng.
static void pngError(png_structp png, png_const_charp message)
{
    const PngReader *reader = (const PngReader *)png_get_error_ptr(png);
    debugLog(LOG_ERROR, "PNG error in '%s': %s", reader->path, message);
    png_longjmp(png, 1);
}

// Logs libpng's warning.
static void pngWarning(png_structp png, png_const_charp message)
{
    const PngReader *reader = (const PngReader *)png_get_error_ptr(png);
    debugLog(LOG_WARNING, "PNG warning in '%s': %s", reader->path, message);
}

// Appends one transformation text to the description, with "PNG expanded: " first and ", " between.
static void describe(PngReader *reader, const char *text)
{
    size_t used = strlen(reader->description);
    snprintf(reader->description + used, sizeof(reader->description) - used, "%s%s",
             used ? ", " : "PNG expanded: ", text);
}

// Reads the header of the current info structure.
static PngHeader readHeader(const PngReader *reader)
{
    PngHeader header = {};
    png_get_IHDR(reader->png, reader->info, &header.width, &header.height, &header.bitDepth, &header.colorType,
                 &header.interlace, &header.compression, &header.filter);
    return header;
}

// Names a header value from a table of known values, else "UNKNOWN(%d)".
static void nameValue(char *name, int value, const int *values, const char *const *names, int count)
{
    for (int i = 0; i < count; i++) {
        if (values[i] == value) {
            snprintf(name, PNG_NAME_SIZE, "%s", names[i]);
            return;
        }
    }
    snprintf(name, PNG_NAME_SIZE, "UNKNOWN(%d)", value);
}

// Logs the transformations and the transformed header.
static void debugPrintPngInfo(const PngReader *reader, const PngHeader &header)
{
    static const int COLOR_VALUES[] = {0, 1, 2, 3, 4, 6};
    static const char *const COLOR_NAMES[] = {"GRAY", "MASK_PALETTE", "RGB", "PALETTE", "GRAY_ALPHA", "RGB_ALPHA"};
    static_assert(sizeof(COLOR_VALUES) / sizeof(int) == sizeof(COLOR_NAMES) / sizeof(char *), "one name a value");
    static const int INTERLACE_VALUES[] = {0, 1};
    static const char *const INTERLACE_NAMES[] = {"NONE", "ADAM7"};
    static const int COMPRESSION_VALUES[] = {0};
    static const char *const COMPRESSION_NAMES[] = {"COMPRESSION"};
    static const int FILTER_VALUES[] = {0, 64};
    static const char *const FILTER_NAMES[] = {"FILTER", "INTRAPIXEL_DIFFERENCING"};
    char color[PNG_NAME_SIZE], interlace[PNG_NAME_SIZE], compression[PNG_NAME_SIZE], filter[PNG_NAME_SIZE];
    nameValue(color, header.colorType, COLOR_VALUES, COLOR_NAMES, 6);
    nameValue(interlace, header.interlace, INTERLACE_VALUES, INTERLACE_NAMES, 2);
    nameValue(compression, header.compression, COMPRESSION_VALUES, COMPRESSION_NAMES, 1);
    nameValue(filter, header.filter, FILTER_VALUES, FILTER_NAMES, 2);
    debugLog(LOG_PLAIN, "%s'%s': %dx%d %dbit %s %s %s %s", reader->description, reader->path, (int)header.width,
             (int)header.height, header.bitDepth, color, interlace, compression, filter);
}

// Asks libpng for 8-bit RGBA whatever the file holds, describing each step.
static void setTransformations(PngReader *reader, const PngHeader &header)
{
    png_structp png = reader->png;
    if (header.bitDepth == 16) {
        png_set_strip_16(png);
        describe(reader, "16 bit depth to 8 bit");
    }
    if (header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
        char text[32];
        snprintf(text, sizeof(text), "gray %d bit depth to 8 bit, ", header.bitDepth);
        describe(reader, text);
    }
    if (header.colorType == PNG_COLOR_TYPE_GRAY || header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
        describe(reader, "gray to RGB");
    }
    if (header.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        describe(reader, "palette to RGB");
    }
    if (png_get_valid(png, reader->info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        describe(reader, "tRNS to alpha");
    } else if (header.colorType == PNG_COLOR_TYPE_RGB || header.colorType == PNG_COLOR_TYPE_PALETTE ||
               header.colorType == PNG_COLOR_TYPE_GRAY) {
        png_set_filler(png, 255, PNG_FILLER_AFTER);
        describe(reader, "filler to alpha");
    }
}

// Refuses pictures above the pixel budget before any pixel memory is taken.
static int fitsPixelBudget(const PngReader *reader, const PngHeader &header)
{
    uint64_t pixels = (uint64_t)header.width * header.height;
    if (pixels > pngLimits.maxPixels) {
        debugLog(LOG_ERROR, "Image '%s' is %ux%u, %llu pixels, above the limit of %llu pixels (--maxImagePixels)",
                 reader->path, (unsigned)header.width, (unsigned)header.height, (unsigned long long)pixels,
                 (unsigned long long)pngLimits.maxPixels);
        return 0;
    }
    return 1;
}

// Refuses pictures larger than the driver can hold as a texture.
static int fitsTexture(const PngReader *reader, const PngHeader &header)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && (header.width > (png_uint_32)maxSize || header.height > (png_uint_32)maxSize)) {
        debugLog(LOG_ERROR, "Image '%s' is %ux%u, larger than the maximum texture size %d!", reader->path,
                 (unsigned)header.width, (unsigned)header.height, maxSize);
        return 0;
    }
    return 1;
}

// Allocates the ImageData of the transformed header, with zeroed pixels.
static ImageData *allocateImage(const PngReader *reader, const PngHeader &header)
{
    ImageData *imageData = (ImageData *)calloc(1, sizeof(ImageData));
    engineAssert(imageData);
    imageData->filename = strdup(reader->path);
    engineAssert(imageData->filename);
    imageData->name = strdup(reader->path);
    engineAssert(imageData->name);
    imageData->width = header.width;
    imageData->height = header.height;
    imageData->channels = png_get_channels(reader->png, reader->info);
    imageData->pixels = (uint32_t *)calloc((size_t)header.width * header.height, sizeof(uint32_t));
    engineAssert(imageData->pixels);
    return imageData;
}

// Reads the rows straight into the pixels, the file's top row into the last row.
static void readRows(PngReader *reader)
{
    ImageData *image = reader->image;
    engineAssert(png_get_rowbytes(reader->png, reader->info) == (size_t)image->width * RGBA_CHANNELS);
    reader->rows = (png_bytep *)malloc(image->height * sizeof(png_bytep));
    engineAssert(reader->rows);
    for (uint32_t i = 0; i < image->height; i++) {
        reader->rows[i] = (png_bytep)(image->pixels + (size_t)(image->height - 1 - i) * image->width);
    }
    // NOTE: decoding takes no lock, so that workers decode side by side; only the upload does.
    png_read_image(reader->png, reader->rows);
}

// Decodes the open file into reader->image; 0 when libpng reported an error or the picture is refused.
static int decodePng(PngReader *reader)
{
    if (setjmp(png_jmpbuf(reader->png))) {
        return 0;
    }
    png_init_io(reader->png, reader->file);
    png_read_info(reader->png, reader->info);
    PngHeader header = readHeader(reader);
    if (!fitsPixelBudget(reader, header) || !fitsTexture(reader, header)) {
        return 0;
    }
    setTransformations(reader, header);
    if (reader->description[0]) {
        png_set_interlace_handling(reader->png);
        png_read_update_info(reader->png, reader->info);
        header = readHeader(reader);
        describe(reader, "New details: ");
        debugPrintPngInfo(reader, header);
    }
    reader->image = allocateImage(reader, header);
    if (reader->image->channels != RGBA_CHANNELS) {
        debugLog(LOG_ERROR, "Image '%s' channel '%d' amount is not supported! Please use RGBA.", reader->path,
                 (int)reader->image->channels);
        return 1;
    }
    readRows(reader);
    return 1;
}

// Creates the read and info structures; 0 (logged) when one can't be created.
static int createReader(PngReader *reader)
{
    reader->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, pngError, pngWarning);
    if (!reader->png) {
        debugLog(LOG_ERROR, "Unable to read file '%s'!", reader->path);
        return 0;
    }
    reader->info = png_create_info_struct(reader->png);
    if (!reader->info) {
        debugLog(LOG_ERROR, "Unable to create info for file '%s'!", reader->path);
        return 0;
    }
    reader->endInfo = png_create_info_struct(reader->png);
    if (!reader->endInfo) {
        debugLog(LOG_ERROR, "Unable to create end-info for file '%s'!", reader->path);
        return 0;
    }
    // NOTE: the decoder needs no ancillary chunk but tRNS, so the others are skipped unread: a text chunk
    // claiming gigabytes takes no memory. Chunks that libpng still buffers are bounded by the chunk limit;
    // the sides by the user limits, their product by the pixel budget once the header is read.
    png_set_keep_unknown_chunks(reader->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_uint_32 side = pngLimits.maxPixels < 0x7fffffffu ? (png_uint_32)pngLimits.maxPixels : 0x7fffffffu;
    png_set_user_limits(reader->png, side, side);
    png_set_chunk_malloc_max(reader->png, PNG_CHUNK_MALLOC_MAX);
    png_set_chunk_cache_max(reader->png, PNG_CHUNK_CACHE_MAX);
    return 1;
}

// Releases what the decode still holds, and the image too when it failed.
static void closeReader(PngReader *reader, int decoded)
{
    free(reader->rows);
    reader->rows = nullptr;
    if (!decoded && reader->image) {
        imageFreeImageData(reader->image);
        reader->image = nullptr;
    }
    if (reader->png) {
        png_destroy_read_struct(&reader->png, reader->info ? &reader->info : nullptr,
                                reader->endInfo ? &reader->endInfo : nullptr);
    }
    if (reader->file) {
        fclose(reader->file);
        reader->file = nullptr;
    }
}

ImageData *imageLoadPNG(const char *path)
{
    engineAssert(path);
    PngReader reader = {};
    reader.path = path;
    if (!createReader(&reader)) {
        closeReader(&reader, 0);
        return nullptr;
    }
    reader.file = fileOpenForReading(path);
    if (!reader.file) {
        closeReader(&reader, 0);
        return nullptr;
    }
    int decoded = decodePng(&reader);
    closeReader(&reader, decoded);
    return reader.image;
}

void imageSetMaxPixels(uint64_t pixels)
{
    pngLimits.maxPixels = pixels;
}

uint64_t imageGetMaxPixels()
{
    return pngLimits.maxPixels;
}

void imageFreeImageData(ImageData *imageData)
{
    if (!imageData) {
        return;
    }
    free(imageData->name);
    free(imageData->filename);
    free(imageData->pixels);
    free(imageData);
}
