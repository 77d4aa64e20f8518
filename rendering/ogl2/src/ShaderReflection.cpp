/*
 * Queries a linked program for its active attributes and uniforms and turns their names into
 * vertex counts, constant-buffer layouts and sampler slots. ListUniforms gathers the uniforms of
 * the whole program once; GetUniforms is then run on that list for each stage and keeps those
 * whose parsed name belongs to the stage. Buffers and samplers whose names carry no index get a
 * free one from AssignIndices. GetUniforms also writes sampler units, so the program must be in
 * use while it runs.
 */
#include "ShaderReflection.h"

#include "rendering/utilities/ShaderParameters.h"
#include "rendering/utilities/StringId.h"

#include <GL/glew.h>

#include <map>
#include <set>
#include <string>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// The order fixes which byte of the vertex description each kind goes to.
char const* const kKinds[4] = {"position", "normal", "texCoord", "color"};

// Gives each item without an index the smallest free index not below a counter that only grows.
template <typename Item> void AssignIndices(std::vector<Item*> const& items)
{
    // Explicit indices are collected first, so an automatic one cannot take a number that a later
    // item claims. Indices -1, 0, -1, 2 become 1, 0, 3, 2. Equal explicit indices are left as they
    // are.
    std::set<int> taken;
    for (Item const* item : items)
        if (item->index >= 0)
            taken.insert(item->index);
    int counter = 0;
    for (Item* item : items)
    {
        if (item->index >= 0)
            continue;
        while (taken.count(counter) != 0)
            ++counter;
        item->index = counter;
        taken.insert(counter);
    }
}

struct ConstantBufferInfo
{
    // A negative index means that the name gave none and AssignIndices has to choose.
    int index = -1;
    std::vector<Ogl2ShaderConstantReflectionInfo> constants;
};

struct SamplerInfo
{
    std::string name;
    int index = -1;
    int location = -1;
};

bool IsSamplerType(unsigned type)
{
    // The basic sampler types have consecutive values in GL, which makes a range test enough.
    return type >= GL_SAMPLER_1D && type <= GL_SAMPLER_2D_SHADOW;
}

} // namespace

bool Matches(char const* name, char const* base, unsigned char index)
{
    return name != nullptr && std::string(name) == std::string(base) + std::to_string(index);
}

VertexDescription ReflectAttributes(unsigned program, ILogger* logger)
{
    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    std::vector<char> name(static_cast<std::size_t>(maxLength) + 2);
    // Holds the highest set in use plus one, not the number of attributes: texCoord2 alone gives
    // 3.
    unsigned counts[4] = {};
    for (GLint i = 0; i < count; ++i)
    {
        std::fill(name.begin(), name.end(), '\0');
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), maxLength + 1, nullptr, &size, &type, name.data());
        bool known = false;
        for (unsigned char set = 0; set < 8 && !known; ++set)
            for (int kind = 0; kind < 4 && !known; ++kind)
                if (Matches(name.data(), kKinds[kind], set))
                {
                    counts[kind] = std::max(counts[kind], set + 1u);
                    known = true;
                }
        if (!known && logger != nullptr)
            logger->Log(LogType::Error, ("Unknown vertex attribute : " + std::string(name.data())).c_str());
    }
    // One byte for each kind, with position lowest. Counts of 1 position, 1 normal, 2 texCoord and
    // 0 color give 0x020101.
    return VertexDescription{counts[0] | (counts[1] << 8) | (counts[2] << 16) | (counts[3] << 24)};
}

std::vector<AnyUniformData> ListUniforms(unsigned program)
{
    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> name(static_cast<std::size_t>(maxLength) + 2);
    std::vector<AnyUniformData> uniforms;
    for (GLint i = 0; i < count; ++i)
    {
        std::fill(name.begin(), name.end(), '\0');
        AnyUniformData uniform;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), maxLength + 1, nullptr, &uniform.size, &type,
                           name.data());
        uniform.type = type;
        // The location is asked for under the name as GL returned it, before the array suffix is
        // cut. It is -1 for uniforms without a location of their own, and GetUniforms skips those.
        uniform.location = glGetUniformLocation(program, name.data());
        uniform.name = name.data();
        // The length of at least 4 leaves one character or more in front of the suffix.
        if (uniform.name.size() >= 4 && uniform.name.compare(uniform.name.size() - 3, 3, "[0]") == 0)
            uniform.name.resize(uniform.name.size() - 3);
        uniforms.push_back(std::move(uniform));
    }
    return uniforms;
}

void GetUniforms(ShaderStageReflection& stage, Ogl2StageConstants& constants,
                 std::vector<AnyUniformData> const& uniforms, ShaderTypes type)
{
    // Constants, grouped by buffer name; the first uniform of a name settles the buffer's index.
    std::map<std::string, ConstantBufferInfo> buffers;
    for (AnyUniformData const& uniform : uniforms)
    {
        if (uniform.location == -1 || IsSamplerType(uniform.type))
            continue;
        ConstantBufferParameterInfo const parsed = ParseConstantBufferParameter(uniform.name.c_str());
        // The list covers both stages, so uniforms of the other stage are passed over here.
        if (parsed.shaderType != static_cast<int>(type))
            continue;
        auto [entry, created] = buffers.try_emplace(parsed.name);
        if (created)
            entry->second.index = parsed.bufferIndex;
        Ogl2ShaderConstantReflectionInfo constant;
        constant.location = uniform.location;
        constant.type = uniform.type;
        constant.count = uniform.size;
        // A register is 16 bytes wide, so register 3 starts at byte 48.
        constant.offset = static_cast<std::uint64_t>(parsed.registerIndex) * 16u;
        entry->second.constants.push_back(constant);
    }
    std::vector<ConstantBufferInfo*> ordered;
    for (auto& [name, info] : buffers)
        ordered.push_back(&info);
    // The map is sorted, so buffers without an index are numbered in the order of their names, not
    // of their declaration. The pointers stay good because the map no longer changes.
    AssignIndices(ordered);
    for (auto& [name, info] : buffers)
    {
        // A buffer with an index outside 0 to 7 has no slot and is left out together with its
        // constants.
        if (info.index < 0 || info.index > 7)
            continue;
        std::uint32_t size = 0;
        // Adds up the constants without regard to gaps between registers: a vec4 array of 3 and
        // one mat4 give 48 + 64 = 112 bytes. Other types add nothing.
        for (auto const& constant : info.constants)
            size += static_cast<std::uint32_t>(constant.count) *
                    (constant.type == GL_FLOAT_VEC4 ? 16u : constant.type == GL_FLOAT_MAT4 ? 64u : 0u);
        auto const slot = static_cast<std::size_t>(info.index);
        stage.constantBuffers[slot].name = StringId(name);
        stage.constantBuffers[slot].size = size;
        constants[slot] = info.constants;
    }

    // Samplers: only two-dimensional ones are used.
    std::vector<SamplerInfo> samplers;
    for (AnyUniformData const& uniform : uniforms)
    {
        if (uniform.location == -1 || uniform.type != GL_SAMPLER_2D)
            continue;
        SamplerParameterInfo const parsed = ParseSamplerParameter(uniform.name.c_str());
        if (parsed.shaderType == static_cast<int>(type))
            samplers.push_back(SamplerInfo{parsed.name, parsed.samplerIndex, uniform.location});
    }
    // Pointers are taken only once the vector is complete, as growing it could move the elements.
    std::vector<SamplerInfo*> samplerPointers;
    for (auto& sampler : samplers)
        samplerPointers.push_back(&sampler);
    AssignIndices(samplerPointers);
    for (SamplerInfo const& sampler : samplers)
    {
        // Vertex samplers get the odd units 1, 3, 5 and pixel samplers the even units 2, 4, 6, so
        // the stages cannot collide and unit 0 stays unused.
        int const unit = 2 * sampler.index + (type == ShaderTypes::Vertex ? 1 : 2);
        glUniform1i(sampler.location, unit);
        // A sampler with an index above 3 still gets its unit, such as 10 for index 4 in the pixel
        // stage, but is not listed in the reflection.
        if (sampler.index <= 3)
            stage.samplers[static_cast<std::size_t>(sampler.index)] = StringId(sampler.name);
    }
}

} // namespace TrevSDK::Rendering::Ogl2
