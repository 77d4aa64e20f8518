#pragma once

#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/storage/MStlCompactHybrid.h"

#include <cassert>

namespace TrevSDK::Rendering
{

namespace detail
{
/// The RGB bytes of a mask colour with the given alpha; the undefined bit is not consulted.
template <class V> inline void WriteMaskColor(V& vertex, MStlColor const& color, unsigned char alpha)
{
    unsigned int const c = color.GetValue();
    vertex.r = static_cast<unsigned char>(c);
    vertex.g = static_cast<unsigned char>(c >> 8);
    vertex.b = static_cast<unsigned char>(c >> 16);
    vertex.a = alpha;
}

/// Every live element has a slot in a mask of its mesh; a missing one is a broken invariant.
template <class Mask> inline void AssertSlot(Mask const& mask, unsigned long index)
{
    assert(index < mask.GetSize() && "mask index without a slot");
    (void)mask;
    (void)index;
}

/// The mask sources walk compact triangles in index order, and in a large mesh nearly every corner vertex
/// they read is a cache miss. So the compact calculators prefetch the corner vertices this many triangles
/// ahead, and a point mask its slots half as far ahead (their indices are read from vertices that have
/// arrived by then). Another order stays correct and only loses the gain.
inline constexpr unsigned long kCompactPrefetchDistance = 16;

/// Prefetches the corner vertices of compact triangle `index` (nothing past the last triangle). Always
/// inlined and written out: GCC deletes a call, or a loop, that does nothing but prefetch.
[[gnu::always_inline]] inline void PrefetchCorners(MStlCompactHybrid const& compact, unsigned long index)
{
    if (index >= compact.GetNumTriangles())
        return;
    MStlCompact::MTriangle const& t = compact.GetTriangle(index);
    __builtin_prefetch(t.corners[0]);
    __builtin_prefetch(t.corners[1]);
    __builtin_prefetch(t.corners[2]);
}

/// Prefetches slot `index` of the mask when it has one; a missing slot is left to the read's assertion.
template <class Mask> [[gnu::always_inline]] inline void PrefetchSlot(Mask const& mask, unsigned long index)
{
    if (index < mask.GetSize())
        __builtin_prefetch(&mask.GetInfo(index));
}
} // namespace detail

/// The colours of a per-point mask: each corner gets its point's colour (standard storage) or its compact
/// vertex's (compact storage, whose vertex indices are the points' mask indices).
struct StlPointMaskColor
{
    MStlColorMaskPoints const* mask;
    unsigned char alpha;

    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&)
    {
        for (int k = 0; k < 3; ++k)
        {
            unsigned long const i = triangle.GetPoint(k)->GetMaskIndex();
            detail::AssertSlot(*mask, i);
            detail::WriteMaskColor(vertices[k], mask->GetInfo(i), alpha);
        }
    }
    template <class V>
    void Calculate(V* vertices, unsigned long index, VertexCalculationContext const& context)
    {
        MStlCompactHybrid const& compact = *context.CompactStl();
        detail::PrefetchCorners(compact, index + detail::kCompactPrefetchDistance);
        unsigned long const ahead = index + detail::kCompactPrefetchDistance / 2;
        if (ahead < compact.GetNumTriangles())
        {
            MStlCompact::MTriangle const& a = compact.GetTriangle(ahead);
            detail::PrefetchSlot(*mask, MStlCompact::IndexOf(a.corners[0]));
            detail::PrefetchSlot(*mask, MStlCompact::IndexOf(a.corners[1]));
            detail::PrefetchSlot(*mask, MStlCompact::IndexOf(a.corners[2]));
        }
        // All three slots are read before the first byte is written: byte stores may alias the mask, so
        // reading between them would reload its block table at every corner.
        MStlCompact::MTriangle const& t = compact.GetTriangle(index);
        MStlColor colors[3];
        for (int k = 0; k < 3; ++k)
        {
            unsigned long const i = MStlCompact::IndexOf(t.corners[k]);
            detail::AssertSlot(*mask, i);
            colors[k] = mask->GetInfo(i);
        }
        for (int k = 0; k < 3; ++k)
            detail::WriteMaskColor(vertices[k], colors[k], alpha);
    }
    void Prepare() {}
    void CleanUp() {}
};

/// The colours of a per-triangle mask: one colour at all three corners.
struct StlTriangleMaskColor
{
    MStlColorMaskTriangles const* mask;
    unsigned char alpha;

    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&)
    {
        Write(vertices, triangle.GetMaskIndex());
    }
    template <class V>
    void Calculate(V* vertices, unsigned long index, VertexCalculationContext const& context)
    {
        detail::PrefetchCorners(*context.CompactStl(), index + detail::kCompactPrefetchDistance);
        Write(vertices, index);
    }
    void Prepare() {}
    void CleanUp() {}

private:
    template <class V> void Write(V* vertices, unsigned long i) const
    {
        detail::AssertSlot(*mask, i);
        MStlColor const c = mask->GetInfo(i);
        for (int k = 0; k < 3; ++k)
            detail::WriteMaskColor(vertices[k], c, alpha);
    }
};

/// The colours of a per-corner mask: corner k of a triangle gets the mask's colour k of that triangle.
struct StlTrianglePointMaskColor
{
    MStlColorMaskTrianglePoints const* mask;
    unsigned char alpha;

    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&)
    {
        Write(vertices, triangle.GetMaskIndex());
    }
    template <class V>
    void Calculate(V* vertices, unsigned long index, VertexCalculationContext const& context)
    {
        detail::PrefetchCorners(*context.CompactStl(), index + detail::kCompactPrefetchDistance);
        Write(vertices, index);
    }
    void Prepare() {}
    void CleanUp() {}

private:
    template <class V> void Write(V* vertices, unsigned long i) const
    {
        detail::AssertSlot(*mask, i);
        MStlColorTrianglePoints const c = mask->GetInfo(i);
        for (int k = 0; k < 3; ++k)
            detail::WriteMaskColor(vertices[k], c.m_colors[k], alpha);
    }
};

} // namespace TrevSDK::Rendering
