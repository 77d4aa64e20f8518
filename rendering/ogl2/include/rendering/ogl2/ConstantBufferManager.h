#pragma once

#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/utilities/Id.h"

#include <cstddef>
#include <vector>

namespace TrevSDK::Rendering::Ogl2
{

/// The CPU-side constant buffers of the OpenGL 2 device: byte blocks that stand for the uniform blocks
/// of the API-neutral interface and are sent to a program's plain uniforms by UploadConstantBuffers.
/// Operations on an id that names no live buffer do nothing. One device thread only.
class ConstantBufferManager
{
public:
    /// The bytes of one buffer.
    using ConstantBufferData = std::vector<unsigned char>;

    /// A new buffer of `size` zero bytes; the invalid id when the table is full.
    Id<detail::ConstantBufferTag, 32> CreateConstantBuffer(unsigned size);
    /// Copies min(`size`, the buffer's size) bytes from `data` to the start of the buffer (the two may
    /// overlap).
    void UpdateConstantBuffer(Id<detail::ConstantBufferTag, 32> id, void const* data, unsigned size);
    /// The buffer's bytes, or null for an id that names no live buffer (and for an empty buffer).
    unsigned char* GetConstantBufferData(Id<detail::ConstantBufferTag, 32> id);
    unsigned char const* GetConstantBufferData(Id<detail::ConstantBufferTag, 32> id) const;
    /// The buffer's size in bytes; 0 for an id that names no live buffer.
    std::size_t GetConstantBufferSize(Id<detail::ConstantBufferTag, 32> id) const;
    /// Releases the bytes and frees the id; destroying an id twice frees its entry once.
    void DestroyConstantBuffer(Id<detail::ConstantBufferTag, 32> id);

private:
    IdLookupTable<ConstantBufferData, Id<detail::ConstantBufferTag, 32>, 0> _buffers;
};

} // namespace TrevSDK::Rendering::Ogl2
