#pragma once

#include <cstdint>

namespace TrevSDK::Rendering
{

namespace detail
{
// Empty tags that keep the kinds of GPU resource handle apart.
struct ConstantBufferTag {};
struct DebugInfoTag {};
struct GpuConfigurationTag {};
struct ImageResourceTag {};
struct IndexBufferTag {};
struct SamplerStateTag {};
struct ShaderResourceTag {};
struct VertexBufferTag {};
} // namespace detail

/// The typed handle of a GPU resource: a table index and the generation of the table entry it was made
/// for, so that a handle outliving its resource is recognised as stale. With 32 index bits the index word
/// is the table index; with 28 the top four bits name the table that made the id (its kind) and the low
/// 28 bits are the index. The invalid id has every index bit set, no kind bits, and generation
/// 0xFFFFFFFF; for image ids an index word of 0x0FFFFFFF also means "no image" wherever one is optional.
template <typename Tag, unsigned IndexBits> struct Id
{
    static_assert(IndexBits == 32 || IndexBits == 28, "ids carry 32 or 28 index bits");

    /// The bits of the index word that hold the table index.
    static constexpr std::uint32_t kIndexMask = IndexBits == 32 ? 0xFFFFFFFFu : 0x0FFFFFFFu;

    std::uint32_t index = kIndexMask;     ///< the index word (with the kind bits for 28-bit ids)
    std::uint32_t generation = 0xFFFFFFFFu; ///< the generation of the entry the id was made for

    /// The invalid id (also what a default-constructed id is).
    static constexpr Id Invalid() { return Id{}; }
    /// An id of table index `tableIndex` and generation `gen`, with `kind` in the top four bits of a
    /// 28-bit id (ignored for 32-bit ids).
    static constexpr Id Make(std::uint32_t tableIndex, std::uint32_t gen, std::uint32_t kind = 0)
    {
        Id id;
        id.index = IndexBits == 32 ? tableIndex : ((kind << 28) | (tableIndex & kIndexMask));
        id.generation = gen;
        return id;
    }

    /// The table index (the index word masked to the index bits).
    constexpr std::uint32_t GetIndex() const { return index & kIndexMask; }
    /// The kind bits of a 28-bit id (0 for 32-bit ids).
    constexpr std::uint32_t GetKind() const { return IndexBits == 32 ? 0u : index >> 28; }
    /// False only for the invalid id.
    constexpr bool IsValid() const { return *this != Invalid(); }

    /// True when the index word is the invalid one, whatever the generation: how callers test for "none".
    constexpr bool IsAbsent() const { return index == kIndexMask; }

    friend constexpr bool operator==(Id const&, Id const&) = default;
    /// Index word first, then generation, both unsigned.
    friend constexpr bool operator<(Id const& a, Id const& b)
    {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }
};

using ConstantBufferId = Id<detail::ConstantBufferTag, 32>;
using DebugInfoId = Id<detail::DebugInfoTag, 32>;
using GpuConfigurationId = Id<detail::GpuConfigurationTag, 32>;
using ImageResourceId = Id<detail::ImageResourceTag, 28>;
using IndexBufferId = Id<detail::IndexBufferTag, 32>;
using SamplerStateId = Id<detail::SamplerStateTag, 32>;
using ShaderResourceId = Id<detail::ShaderResourceTag, 32>;
using VertexBufferId = Id<detail::VertexBufferTag, 32>;

} // namespace TrevSDK::Rendering
