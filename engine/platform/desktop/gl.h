#pragma once
// OpenGL 3.3 core, the entry points taken straight from the system's GL library (Mesa and the
// vendor drivers on Linux export them all), so no loader is needed.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
