#include "rendering/utilities/ShaderParameters.h"

#include <charconv>
#include <regex>

namespace TrevSDK::Rendering
{
namespace
{

// The patterns are matched against the whole remaining text; group 1 is what is left after the peel,
// group 2 (where there is one) the digits of the suffix. Compiled once, on first use.
std::regex const& RegisterPattern()
{
    static std::regex const pattern("([a-zA-Z][a-zA-Z0-9_]*?)_r([0-9]+)");
    return pattern;
}

std::regex const& BufferPattern()
{
    static std::regex const pattern("([a-zA-Z][a-zA-Z0-9_]*?)_cb([0-9]+)");
    return pattern;
}

std::regex const& SamplerPattern()
{
    static std::regex const pattern("([a-zA-Z][a-zA-Z0-9_]*?)_s([0-9]+)");
    return pattern;
}

std::regex const& VertexStagePattern()
{
    static std::regex const pattern("([a-zA-Z][a-zA-Z0-9_]*?)_vs");
    return pattern;
}

std::regex const& PixelStagePattern()
{
    static std::regex const pattern("([a-zA-Z][a-zA-Z0-9_]*?)_ps");
    return pattern;
}

// Digits as a signed 32-bit number; 0 when they do not fit.
int ToIndex(std::string const& digits)
{
    int value = 0;
    auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

// When `text` as a whole matches `pattern`, stores the suffix number in `index`, leaves group 1 in `text`
// and returns true.
bool PeelIndex(std::string& text, std::regex const& pattern, int& index)
{
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return false;
    index = ToIndex(match[2].str());
    text = match[1].str();
    return true;
}

void PeelShaderType(std::string& text, int& shaderType)
{
    std::smatch match;
    if (std::regex_match(text, match, VertexStagePattern()))
        shaderType = 1;
    else if (std::regex_match(text, match, PixelStagePattern()))
        shaderType = 2;
    else
        return;
    text = match[1].str();
}

} // namespace

ConstantBufferParameterInfo ParseConstantBufferParameter(char const* name)
{
    ConstantBufferParameterInfo info;
    std::string text = name != nullptr ? name : "";
    PeelIndex(text, RegisterPattern(), info.registerIndex);
    PeelIndex(text, BufferPattern(), info.bufferIndex);
    PeelShaderType(text, info.shaderType);
    info.name = std::move(text);
    return info;
}

SamplerParameterInfo ParseSamplerParameter(char const* name)
{
    SamplerParameterInfo info;
    std::string text = name != nullptr ? name : "";
    PeelIndex(text, SamplerPattern(), info.samplerIndex);
    PeelShaderType(text, info.shaderType);
    info.name = std::move(text);
    return info;
}

} // namespace TrevSDK::Rendering
