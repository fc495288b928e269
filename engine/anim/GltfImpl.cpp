// The browser build has no compiled glTF library, so the reader is compiled here from its header
// (with the project's JSON and image libraries; stb_image itself is compiled in StbImpl.cpp).
// Native builds link the system's library instead.
#ifdef __EMSCRIPTEN__
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
#endif
