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
        MStlCompact::MTriangle const& t = context.CompactStl()->GetTriangle(index);
        for (int k = 0; k < 3; ++k)
        {
            unsigned long const i = MStlCompact::IndexOf(t.corners[k]);
            detail::AssertSlot(*mask, i);
            detail::WriteMaskColor(vertices[k], mask->GetInfo(i), alpha);
        }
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
    template <class V> void Calculate(V* vertices, unsigned long index, VertexCalculationContext const&)
    {
        Write(vertices, index);
    }
    void Prepare() {}
    void CleanUp() {}

private:
    template <class V> void Write(V* vertices, unsigned long i) const
    {
        detail::AssertSlot(*mask, i);
        MStlColor const& c = mask->GetInfo(i);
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
    template <class V> void Calculate(V* vertices, unsigned long index, VertexCalculationContext const&)
    {
        Write(vertices, index);
    }
    void Prepare() {}
    void CleanUp() {}

private:
    template <class V> void Write(V* vertices, unsigned long i) const
    {
        detail::AssertSlot(*mask, i);
        MStlColorTrianglePoints const& c = mask->GetInfo(i);
        for (int k = 0; k < 3; ++k)
            detail::WriteMaskColor(vertices[k], c.m_colors[k], alpha);
    }
};

} // namespace TrevSDK::Rendering
