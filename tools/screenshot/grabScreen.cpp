// grabscreen X Y WIDTH HEIGHT FILE.png: writes a part of the X display's root window as a PNG
// (tools/author/screenshot.sh takes the README's picture of the bundled demo with it).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Copies a rectangle of the X root window into memory and encodes it as an 8-bit RGB PNG. main
// checks the region, fetches it with one XGetImage call, repacks the pixels as tightly packed RGB
// rows and passes them to writePng once the display is closed. The failures it tests for print a
// line to stderr and end with exit code 1.
constexpr int MAX_SIDE = 8192;  // pixels of the largest side grabbed

// Writes width x height RGB rows (top row first) to path; 0 on success.
static int writePng(const char *path, int width, int height, const std::vector<png_byte> &rgb)
{
    FILE *file = fopen(path, "wb");
    if (!file) {
        fprintf(stderr, "grabscreen: cannot write '%s'\n", path);
        return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so one
    // branch cleans up after a failed setup and after a failure in the calls below.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        fprintf(stderr, "grabscreen: PNG error writing '%s'\n", path);
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return 1;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        png_write_row(png, &rgb[(size_t)y * width * 3]);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at fclose, so its result counts as part of the write.
    return fclose(file) == 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: %s X Y WIDTH HEIGHT FILE.png\n", argv[0]);
        return 1;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]), width = atoi(argv[3]), height = atoi(argv[4]);
    // atoi gives 0 for text that is no number, so a bad width or height is refused here, while a
    // bad X or Y reads as 0.
    if (x < 0 || y < 0 || width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) {
        fprintf(stderr, "grabscreen: region %d,%d %dx%d refused\n", x, y, width, height);
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "grabscreen: no X display\n");
        return 1;
    }
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "grabscreen: the region is not on the display\n");
        XCloseDisplay(display);
        return 1;
    }
    std::vector<png_byte> rgb((size_t)width * height * 3);
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            unsigned long pixel = XGetPixel(image, column, row);
            png_byte *out = &rgb[((size_t)row * width + column) * 3];
            // Takes the pixel value as 0xRRGGBB: 0x336699 becomes 51, 102, 153.
            out[0] = (pixel >> 16) & 0xff;
            out[1] = (pixel >> 8) & 0xff;
            out[2] = pixel & 0xff;
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return writePng(argv[5], width, height, rgb);
}
