/*
 * Wraps GL error polling and the creation, binding and deletion of vertex array objects through
 * either the Apple or the ARB entry points.
 */
#include "rendering/ogl2/GlHelpers.h"

#include <GL/glew.h>

namespace TrevSDK::Rendering::Ogl2
{

// Reading the error also clears it, so a second call reports false unless something new failed.
// Remaining flags are drained, keeping old errors out of the next check.
bool HasGlErrors()
{
    if (glGetError() == GL_NO_ERROR)
        return false;
    ClearGlErrors();
    return true;
}

bool NoGlErrors()
{
    return !HasGlErrors();
}

void ClearGlErrors()
{
    // A lost context reports GL_CONTEXT_LOST for ever; the bound keeps that from spinning.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

unsigned CreateAppleVAO()
{
    GLuint name = 0;
    glGenVertexArraysAPPLE(1, &name);
    return name;
}

void DestroyAppleVAO(unsigned name)
{
    GLuint const n = name;
    glDeleteVertexArraysAPPLE(1, &n);
}

void SetAppleVAO(unsigned name)
{
    glBindVertexArrayAPPLE(name);
}

unsigned CreateArbVAO()
{
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return name;
}

void DestroyArbVAO(unsigned name)
{
    GLuint const n = name;
    glDeleteVertexArrays(1, &n);
}

void SetArbVAO(unsigned name)
{
    glBindVertexArray(name);
}

} // namespace TrevSDK::Rendering::Ogl2
