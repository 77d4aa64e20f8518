/*
 * Builds the table of flag names once and finds a flag's bit by searching it. A name's place in
 * the table is its bit, so inserting or moving a name changes the bits of those after it.
 */
#include "rendering/shaders/ShaderFlags.h"

namespace TrevSDK::Rendering
{
namespace
{

std::vector<std::string> MakeNames()
{
    std::vector<std::string> names;
    // Bits 0 to 17, as face * 9 + term * 3 + source: USE_BACK_DIFFUSE_TEXTURE is 9 + 3 + 1 = 13.
    for (char const* face : {"FRONT", "BACK"})
        for (char const* term : {"AMBIENT", "DIFFUSE", "SPECULAR"})
            for (char const* source : {"CONSTANT", "TEXTURE", "VERTEX_COLOR"})
                names.push_back(std::string("USE_") + face + "_" + term + "_" + source);
    for (int i = 0; i < 4; ++i)
        names.push_back("USE_DIRECTIONAL_LIGHT" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
        names.push_back("USE_CLIPPLANE" + std::to_string(i));
    for (int i = 0; i < 4; ++i)
        names.push_back("USE_GLOBAL_DIRECTIONAL_LIGHT" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
        names.push_back("USE_GLOBAL_CLIPPLANE" + std::to_string(i));
    names.push_back("USE_WIDE_LINES");
    names.push_back("USE_CIRCLES");
    names.push_back("FULLSCREEN_QUAD");
    return names;
}

} // namespace

std::vector<std::string> const& GetShaderFlagNames()
{
    static std::vector<std::string> const names = MakeNames();
    static_assert(sizeof(std::uint64_t) * 8 >= 45);
    return names;
}

std::pair<bool, std::uint64_t> ShaderFlagTable::FindFlag(StringId name) const
{
    std::vector<std::string> const& names = GetShaderFlagNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (StringId(names[i]) == name)
            return {true, std::uint64_t{1} << i};
    return {false, 0};
}

} // namespace TrevSDK::Rendering
