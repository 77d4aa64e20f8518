/*
 * Numbers vertices so that bytewise equal ones share one 16-bit index. Insert hashes a vertex and
 * probes the slot table from there until it finds an equal vertex or a free slot, where it records
 * the new one. Restart empties the chunk so that it can be filled again.
 */
#include "SharedVertexChunks.h"

#include <algorithm>
#include <cstring>

namespace TrevSDK::Rendering
{
namespace
{

// Marks a free slot. The capacity is clamped to this value, so vertex numbers within it end at
// 65534 and never collide with the mark.
constexpr std::uint16_t kEmpty = 0xFFFF;

std::uint64_t HashBytes(unsigned char const* bytes, std::uint32_t stride)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    // Reads four bytes at a time, so the stride must be a multiple of 4.
    for (std::uint32_t offset = 0; offset < stride; offset += 4)
    {
        std::uint32_t word;
        std::memcpy(&word, bytes + offset, 4);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

// A power of two at least twice the capacity, so the table is never more than half full.
std::size_t SlotCount(std::uint32_t capacity)
{
    std::size_t n = 16;
    while (n < 2 * std::size_t{capacity})
        n *= 2;
    return n;
}

} // namespace

SharedVertexChunks::SharedVertexChunks(std::uint32_t stride, std::uint32_t capacity)
    : _stride(stride), _capacity(std::clamp<std::uint32_t>(capacity, 6, kEmpty)),
      _vertices(std::size_t{_capacity} * stride), _slots(SlotCount(_capacity), kEmpty)
{
}

// The caller must keep the number of distinct vertices within the capacity, which sizes the
// storage. That also leaves at least half the slots free, so the probing ends.
std::uint16_t SharedVertexChunks::Insert(unsigned char const* vertex)
{
    std::size_t const mask = _slots.size() - 1;
    for (std::size_t slot = HashBytes(vertex, _stride) & mask;; slot = (slot + 1) & mask)
    {
        std::uint16_t const number = _slots[slot];
        if (number == kEmpty)
        {
            auto const added = static_cast<std::uint16_t>(_vertexCount++);
            std::memcpy(_vertices.data() + std::size_t{added} * _stride, vertex, _stride);
            _slots[slot] = added;
            return added;
        }
        if (std::memcmp(_vertices.data() + std::size_t{number} * _stride, vertex, _stride) == 0)
            return number;
    }
}

void SharedVertexChunks::Restart()
{
    _vertexCount = 0;
    _indices.clear();
    std::fill(_slots.begin(), _slots.end(), kEmpty);
}

} // namespace TrevSDK::Rendering
