#pragma once
// Small OpenGL helpers shared by the scene and HUD renderers.

#include <epoxy/gl.h>

#include <string>

namespace plat::frontend {

// Compiles and links a program from GLSL 330 core sources; on failure returns 0 and sets
// `error` to the driver's message.
GLuint buildProgram(const char* vertex, const char* fragment, std::string& error);

}  // namespace plat::frontend
