/*
 * Copies shader constants from CPU-side constant buffers into the uniforms of the current GL
 * program, first for the vertex stage and then for the pixel stage. Reflection lists, per buffer
 * slot, the location, type, count and byte offset of each constant, and the resource configuration
 * says which buffer fills the slot. The matching program must already be in use, since glUniform
 * calls write to the current one.
 */
#include "rendering/ogl2/UploadConstantBuffers.h"

#include <GL/glew.h>

#include <cstdint>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// Bytes one element of an uploaded uniform type covers; 0 for the types that are not uploaded.
std::uint64_t ElementBytes(std::uint32_t type)
{
    // A 4x4 matrix is 16 floats of 4 bytes, a four-component vector 4 of them.
    switch (type)
    {
    case GL_FLOAT_MAT4:
        return 64;
    case GL_FLOAT_VEC4:
        return 16;
    default:
        return 0;
    }
}

// Whether `count` elements of `elementBytes` each from `offset` lie inside a buffer of `size` bytes.
bool FitsInBuffer(std::uint64_t offset, std::int32_t count, std::uint64_t elementBytes, std::uint64_t size)
{
    // The count is tested before the cast, which would turn a negative one into a huge value, and
    // the offset before the subtraction, which could otherwise wrap. One matrix at offset 16 of a
    // 64-byte buffer fails, as 64 exceeds the 48 bytes left.
    return count > 0 && offset <= size && static_cast<std::uint64_t>(count) * elementBytes <= size - offset;
}

void UploadStage(Ogl2StageConstants const& constants, ShaderStageConfiguration const& stage,
                 ConstantBufferManager const& buffers)
{
    for (std::size_t slot = 0; slot < constants.size(); ++slot)
    {
        // Slots pair up by index, so the stage needs at least as many buffer entries as there are
        // constant lists.
        auto const id = stage.constantBuffers[slot];
        if (id.index == 0xFFFFFFFFu)
            continue;
        unsigned char const* const data = buffers.GetConstantBufferData(id);
        if (data == nullptr)
            continue;
        std::uint64_t const size = buffers.GetConstantBufferSize(id);
        for (auto const& constant : constants[slot])
        {
            std::uint64_t const elementBytes = ElementBytes(constant.type);
            // A constant that does not fit is skipped whole, not clipped, and its uniform keeps
            // its earlier value.
            if (elementBytes == 0 || !FitsInBuffer(constant.offset, constant.count, elementBytes, size))
                continue;
            auto const* values = reinterpret_cast<GLfloat const*>(data + constant.offset);
            if (constant.type == GL_FLOAT_MAT4)
                glUniformMatrix4fv(constant.location, constant.count, GL_FALSE, values);
            else
                glUniform4fv(constant.location, constant.count, values);
        }
    }
}

} // namespace

void UploadConstantBuffers(Ogl2ShaderReflectionInfo const& reflection, GpuResourceConfiguration const& resources,
                           ConstantBufferManager const& buffers)
{
    UploadStage(reflection.vertexStageConstants, resources.vertexStage, buffers);
    UploadStage(reflection.pixelStageConstants, resources.pixelStage, buffers);
}

} // namespace TrevSDK::Rendering::Ogl2
