// PNG files through the engine's decoder: any bytes decode to a whole RGBA
// picture within the pixel budget, or are refused.
#include <cstdlib>

#include "fuzzScratch.h"
#include "system/graphics/image/image.h"

constexpr uint64_t FUZZ_MAX_PIXELS = 1 << 20;  // keeps each input fast; the budget's check is the same

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    imageSetMaxPixels(FUZZ_MAX_PIXELS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzzWriteFile("fuzz.png", data, size);
    ImageData *image = imageLoadPNG(path.c_str());
    if (image) {
        fuzzCheck((uint64_t)image->width * image->height <= FUZZ_MAX_PIXELS, "within the pixel budget");
        fuzzCheck(image->channels == 4 && image->pixels != nullptr, "RGBA pixels");
        volatile uint32_t sink = 0;
        for (uint64_t i = 0; i < (uint64_t)image->width * image->height; i += 97) {
            sink = sink ^ image->pixels[i];
        }
        imageFreeImageData(image);
    }
    return 0;
}
