#pragma once

// Small GL helpers shared by the parts of the OpenGL 2 device. GL names are plain unsigned integers
// here so that callers need no GL header.

namespace TrevSDK::Rendering::Ogl2
{

/// False when GL reports no error; otherwise drains every recorded error and returns true.
bool HasGlErrors();
/// The opposite of `HasGlErrors`, with the same draining.
bool NoGlErrors();
/// Drains every recorded GL error.
void ClearGlErrors();

/// Vertex array objects of GL_APPLE_vertex_array_object.
unsigned CreateAppleVAO();
void DestroyAppleVAO(unsigned name);
void SetAppleVAO(unsigned name);

/// Vertex array objects of GL_ARB_vertex_array_object.
unsigned CreateArbVAO();
void DestroyArbVAO(unsigned name);
void SetArbVAO(unsigned name);

} // namespace TrevSDK::Rendering::Ogl2
