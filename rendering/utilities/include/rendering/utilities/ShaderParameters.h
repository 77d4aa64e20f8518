#pragma once

#include <string>

namespace TrevSDK::Rendering
{

/// A uniform name taken apart by the constant-buffer suffix grammar:
/// name[_vs|_ps][_cbN][_rN], where the suffixes are peeled from the end in the order register, buffer,
/// stage, each only when the whole remaining text is a letter followed by letters, digits and '_'.
struct ConstantBufferParameterInfo
{
    std::string name;      ///< the name without its suffixes: the constant buffer's name
    int bufferIndex = -1;  ///< the slot from "_cbN"; -1 when absent
    int registerIndex = 0; ///< the 16-byte register from "_rN"; the uniform starts at byte 16 * N
    int shaderType = 0;    ///< 1 for "_vs", 2 for "_ps", 0 when absent
};

/// A sampler name taken apart by the grammar name[_vs|_ps][_sN] (sampler, then stage, from the end).
struct SamplerParameterInfo
{
    std::string name;     ///< the name without its suffixes
    int samplerIndex = -1; ///< the slot from "_sN"; -1 when absent
    int shaderType = 0;   ///< 1 for "_vs", 2 for "_ps", 0 when absent
};

/// Takes a uniform name apart. Digits that do not fit a signed 32-bit integer give 0. A null pointer is
/// read as the empty text.
ConstantBufferParameterInfo ParseConstantBufferParameter(char const* name);
/// Takes a sampler name apart, as ParseConstantBufferParameter does.
SamplerParameterInfo ParseSamplerParameter(char const* name);

} // namespace TrevSDK::Rendering
