// The browser build has no compiled glTF library, so the reader is compiled here from its header
// (with the project's JSON and image libraries; stb_image itself is compiled in StbImpl.cpp).
// Native builds link the system's library instead. The browser build defines
// TINYGLTF_NO_STB_IMAGE_WRITE and TINYGLTF_NO_EXTERNAL_IMAGE for every file (web/CMakeLists.txt),
// so the reader's class looks the same wherever the header is included.
#ifdef __EMSCRIPTEN__
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
#endif
