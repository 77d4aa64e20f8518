#pragma once

// The reference GLSL compiler (glslangValidator), run on a vertex and a pixel text linked as one program.

#include "rendering/utilities/ShaderSources.h"
#include "testsupport/Scratch.h"

#include <fstream>
#include <string>

namespace TrevShaderTest
{

inline bool HaveReferenceCompiler()
{
    return TrevTest::RunTool("glslangValidator --version").status == 0;
}

/// Writes both texts as .vert and .frag files named after the running test and links them with
/// `glslangValidator -l`; the exit status and the compiler's output.
inline TrevTest::CommandResult LinkWithReferenceCompiler(TrevSDK::Rendering::ShaderSources const& sources)
{
    std::string const vertex = TrevTest::ScratchPath("text.vert"), pixel = TrevTest::ScratchPath("text.frag");
    std::ofstream(vertex) << sources.vertexSource;
    std::ofstream(pixel) << sources.pixelSource;
    return TrevTest::RunTool("glslangValidator -l '" + vertex + "' '" + pixel + "'");
}

} // namespace TrevShaderTest
