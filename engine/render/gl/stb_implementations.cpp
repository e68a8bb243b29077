// Where the GL side's stb code is compiled: font baking and PNG writing for
// screenshots. PNG decoding is compiled with the textures, in engine/render.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>
