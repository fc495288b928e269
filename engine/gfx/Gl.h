#pragma once
// OpenGL ES 3.0 everywhere: the desktop window, the headless pictures (Mesa) and WebGL 2 in the
// browser run the same calls and the same "#version 300 es" shaders.
#include <GLES3/gl3.h>
