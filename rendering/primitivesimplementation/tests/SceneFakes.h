/*
 * Stands in for the GPU resources and shader flags that scene objects need, so that tests can look
 * at the results in plain memory. Constant buffers are created, filled and destroyed by id, and a
 * test reads one back through the same id while it is live. Flag names turn into bits by their
 * place in a list, and a test builds the mask it expects from the same list the tested object
 * uses.
 */
#pragma once

// A resource factory that also keeps constant buffers (size and last content), a flag repository that
// gives every known name its own bit, and an image that records the bindings it makes.

#include "PipelineFakes.h"

#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/IImage2d.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace TrevSDK::Rendering::Testing
{

class BufferFactory : public FakeFactory
{
public:
    // size is what was asked for at creation; data stays empty until the first update and then
    // holds the latest content as floats.
    struct Buffer
    {
        unsigned size = 0;
        std::vector<float> data;
        int updates = 0;
    };
    std::map<std::uint32_t, Buffer> buffers; ///< live constant buffers by index
    // Unlike the map, these totals still include buffers that are gone.
    int createdBuffers = 0;
    int destroyedBuffers = 0;

    ConstantBufferId CreateConstantBuffer(unsigned size) override
    {
        ++createdBuffers;
        // The counter moves on with each creation, so a buffer made after another was destroyed
        // still gets a different id. Tests rely on this to tell a new buffer from a kept one.
        std::uint32_t const index = 10000 + next++;
        buffers[index].size = size;
        return ConstantBufferId::Make(index, 0);
    }
    void DestroyConstantBuffer(ConstantBufferId id) override
    {
        ++destroyedBuffers;
        buffers.erase(id.index);
    }
    // The size is in bytes and has to be a multiple of 4: 80 bytes become 20 floats. Updating a
    // destroyed or unknown buffer throws from at().
    void UpdateConstantBuffer(ConstantBufferId id, void const* data, unsigned size) override
    {
        Buffer& buffer = buffers.at(id.index);
        buffer.data.resize(size / 4);
        std::memcpy(buffer.data.data(), data, size);
        ++buffer.updates;
    }
    // The reference is valid until the buffer is destroyed; an id that is not live throws.
    Buffer const& Of(ConstantBufferId id) const { return buffers.at(id.index); }
};

// A name's position is its bit, so the list may hold at most 64 names and its order decides the
// values.
class BitFlags : public IShaderFlagRepository
{
public:
    explicit BitFlags(std::vector<std::string> names) : _names(std::move(names)) {}
    // Searches from the front, so a repeated name gets its first position. The third name gives 1
    // << 2 = 4; an unknown one gives false and no bits.
    std::pair<bool, std::uint64_t> FindFlag(StringId name) const override
    {
        for (std::size_t i = 0; i < _names.size(); ++i)
            if (StringId(_names[i]) == name)
                return {true, std::uint64_t{1} << i};
        return {false, 0};
    }
    // Unknown names add nothing to the mask, so a misspelt name makes it smaller without any
    // error.
    std::uint64_t Bits(std::vector<std::string> const& names) const
    {
        std::uint64_t bits = 0;
        for (auto const& n : names)
            bits |= FindFlag(StringId(n)).second;
        return bits;
    }

private:
    std::vector<std::string> _names;
};

/// Every flag name the scene objects ask for.
inline BitFlags const& SceneFlags()
{
    // Built once on first use and then shared. The 45 names take bits 0 to 44; add new ones at the
    // end to leave the existing bits as they are.
    static BitFlags const flags({"USE_FRONT_AMBIENT_CONSTANT", "USE_BACK_AMBIENT_CONSTANT",
                                 "USE_FRONT_AMBIENT_TEXTURE", "USE_BACK_AMBIENT_TEXTURE",
                                 "USE_FRONT_AMBIENT_VERTEX_COLOR", "USE_BACK_AMBIENT_VERTEX_COLOR",
                                 "USE_FRONT_DIFFUSE_CONSTANT", "USE_BACK_DIFFUSE_CONSTANT",
                                 "USE_FRONT_SPECULAR_CONSTANT", "USE_BACK_SPECULAR_CONSTANT",
                                 "USE_FRONT_DIFFUSE_TEXTURE", "USE_BACK_DIFFUSE_TEXTURE",
                                 "USE_FRONT_SPECULAR_TEXTURE", "USE_BACK_SPECULAR_TEXTURE",
                                 "USE_FRONT_DIFFUSE_VERTEX_COLOR", "USE_BACK_DIFFUSE_VERTEX_COLOR",
                                 "USE_FRONT_SPECULAR_VERTEX_COLOR", "USE_BACK_SPECULAR_VERTEX_COLOR",
                                 "USE_DIRECTIONAL_LIGHT0", "USE_DIRECTIONAL_LIGHT1", "USE_DIRECTIONAL_LIGHT2",
                                 "USE_DIRECTIONAL_LIGHT3", "USE_CLIPPLANE0", "USE_CLIPPLANE1", "USE_CLIPPLANE2",
                                 "USE_CLIPPLANE3", "USE_CLIPPLANE4", "USE_CLIPPLANE5", "USE_CLIPPLANE6",
                                 "USE_CLIPPLANE7", "USE_WIDE_LINES", "USE_CIRCLES", "FULLSCREEN_QUAD",
                                 "USE_GLOBAL_DIRECTIONAL_LIGHT0", "USE_GLOBAL_DIRECTIONAL_LIGHT1",
                                 "USE_GLOBAL_DIRECTIONAL_LIGHT2", "USE_GLOBAL_DIRECTIONAL_LIGHT3",
                                 "USE_GLOBAL_CLIPPLANE0", "USE_GLOBAL_CLIPPLANE1", "USE_GLOBAL_CLIPPLANE2",
                                 "USE_GLOBAL_CLIPPLANE3", "USE_GLOBAL_CLIPPLANE4", "USE_GLOBAL_CLIPPLANE5",
                                 "USE_GLOBAL_CLIPPLANE6", "USE_GLOBAL_CLIPPLANE7"});
    return flags;
}

/// Binds a fixed image id under the name it is given.
class RecordingImage : public IImage2d
{
public:
    std::vector<std::string> bound;
    // Leaves the mapping it was given unchanged and returns a copy with one more sampler entry.
    // The queue gets no commands; bound keeps the names in call order.
    ShaderStageMapping AddCommands(ICommandQueue&, ShaderStageMapping const& mapping, StringId name,
                                   SamplerStateId sampler) override
    {
        bound.push_back(name.ToString());
        ShaderStageMapping result = mapping;
        result.samplers.push_back({name, ImageResourceId::Make(42, 0, 1), sampler});
        return result;
    }
};

} // namespace TrevSDK::Rendering::Testing
