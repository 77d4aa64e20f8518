#pragma once

#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/ogl2/Ogl2ShaderReflectionInfo.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/Logger.h"
#include "rendering/utilities/ShaderSources.h"

#include <array>

namespace TrevSDK::Rendering::Ogl2
{

/// The 32 vertex attribute names; a name's index is its fixed location, 4 x set + kind (kind 0
/// position, 1 normal, 2 texture coordinate, 3 colour).
extern std::array<char const*, 32> const AttributeNames;

/// Compiles and links the two GLSL stages of a shader into a GL program with fixed attribute locations,
/// and reflects its attributes, emulated constant buffers and samplers. Samplers are pointed at texture
/// unit 2 x slot + 1 (vertex stage) or 2 x slot + 2 (pixel stage). Device thread only.
class ShaderManager
{
public:
    struct ShaderData
    {
        unsigned vertexShader = 0;
        unsigned pixelShader = 0;
        unsigned program = 0;
        Ogl2ShaderReflectionInfo reflection;
    };

    explicit ShaderManager(DebugConfiguration const& configuration);
    ~ShaderManager();
    ShaderManager(ShaderManager const&) = delete;
    ShaderManager& operator=(ShaderManager const&) = delete;

    /// The invalid id when a stage does not compile or the program does not link cleanly; the logs go
    /// to `logger` (may be null) as errors.
    ShaderResourceId CreateShaderProgram(ShaderSources const& sources, ILogger* logger);
    /// Deletes the program and its shaders; ids that name no live shader are ignored.
    void DestroyShaderProgram(ShaderResourceId id);
    /// The shader of a live id, or null.
    ShaderData const* FindShaderData(ShaderResourceId id) const;
    /// Deletes every program; every id handed out before becomes stale.
    void Clear();

private:
    IdLookupTable<ShaderData, ShaderResourceId, 0> _shaders;
};

} // namespace TrevSDK::Rendering::Ogl2
