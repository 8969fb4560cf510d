// Prints a PNG file's size and the colour of each of its pixels, for the
// Windows tests: two captures are the same picture when this prints the same
// for both, whichever encoder wrote them.

#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_pixels FILE.png\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 1;
    }
    std::printf("%ux%u\n", image.width, image.height);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        std::printf("%02x%02x%02x%02x%c", pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3],
                    (i / 4 + 1) % image.width == 0 ? '\n' : ' ');
    return 0;
}
