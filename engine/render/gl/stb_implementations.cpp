// The one place the stb libraries' code is compiled: font baking, PNG
// decoding for sprites and screenshots, PNG writing for screenshots.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
