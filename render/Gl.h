#pragma once
// OpenGL 3.3 core, straight from the system's libGL (it exports every entry point the window uses).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
