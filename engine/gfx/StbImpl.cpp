// The one place the stb single-file libraries are compiled.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
// After the packer, so the font code packs with it rather than with a copy of its own.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#ifdef __EMSCRIPTEN__
// The glTF reader decodes embedded textures with it (native builds get it with that library).
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#endif
