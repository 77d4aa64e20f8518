#pragma once

#include "rendering/utilities/Id.h"

namespace TrevSDK::Rendering
{

/// The writable memory of a mapped vertex buffer, and the buffer's id.
struct MappedVertexBuffer
{
    void* data = nullptr;  ///< null when the buffer could not be mapped
    VertexBufferId id;     ///< the invalid id when the buffer could not be mapped
};

} // namespace TrevSDK::Rendering
