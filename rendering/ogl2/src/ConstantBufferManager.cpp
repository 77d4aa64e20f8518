/*
 * Keeps the contents of constant buffers as plain bytes in CPU memory, in a table addressed by id,
 * and makes no GL call. Updates write into those bytes, and the accessors hand them out for the
 * code that sends them on as uniforms.
 */
#include "rendering/ogl2/ConstantBufferManager.h"

#include <algorithm>
#include <cstring>

namespace TrevSDK::Rendering::Ogl2
{

Id<detail::ConstantBufferTag, 32> ConstantBufferManager::CreateConstantBuffer(unsigned size)
{
    auto const id = _buffers.Insert(ConstantBufferData());
    // With no live entry behind the id there is nothing to size, and the id goes back as it is.
    if (auto* bytes = _buffers.Find(id))
        bytes->resize(size, 0);
    return id;
}

void ConstantBufferManager::UpdateConstantBuffer(Id<detail::ConstantBufferTag, 32> id, void const* data,
                                                 unsigned size)
{
    auto* bytes = _buffers.Find(id);
    if (bytes == nullptr || data == nullptr)
        return;
    // Sending 100 bytes to a 64-byte buffer writes 64; sending 16 leaves the other 48 unchanged.
    std::size_t const count = std::min<std::size_t>(size, bytes->size());
    // The source may overlap the buffer, as GetConstantBufferData hands out pointers into it.
    if (count > 0)
        std::memmove(bytes->data(), data, count);
}

unsigned char* ConstantBufferManager::GetConstantBufferData(Id<detail::ConstantBufferTag, 32> id)
{
    auto* bytes = _buffers.Find(id);
    return bytes != nullptr ? bytes->data() : nullptr;
}

unsigned char const* ConstantBufferManager::GetConstantBufferData(Id<detail::ConstantBufferTag, 32> id) const
{
    auto const* bytes = _buffers.Find(id);
    return bytes != nullptr ? bytes->data() : nullptr;
}

std::size_t ConstantBufferManager::GetConstantBufferSize(Id<detail::ConstantBufferTag, 32> id) const
{
    auto const* bytes = _buffers.Find(id);
    return bytes != nullptr ? bytes->size() : 0;
}

void ConstantBufferManager::DestroyConstantBuffer(Id<detail::ConstantBufferTag, 32> id)
{
    _buffers.Remove(id);
}

} // namespace TrevSDK::Rendering::Ogl2
