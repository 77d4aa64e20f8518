#pragma once

#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlSurface.h"

class MStlCompact;

namespace TrevSDK::Rendering
{

// Triangle selectors answer for a standard triangle and for a compact triangle by index. Compact
// triangles carry no visibility and no marking, so their answers are constants.

/// Every triangle.
struct AnyTriangleSelector
{
    static constexpr bool kSelectsCompact = true;
    bool IsSelected(MStlTriangle const&) const { return true; }
    bool IsSelected(unsigned long, MStlCompact const&) const { return true; }
};

/// Visible standard triangles; every compact one.
struct VisibleTriangleSelector
{
    static constexpr bool kSelectsCompact = true;
    bool IsSelected(MStlTriangle const& triangle) const { return triangle.IsVisible(); }
    bool IsSelected(unsigned long, MStlCompact const&) const { return true; }
};

/// Marked standard triangles; no compact one.
struct MarkedTriangleSelector
{
    static constexpr bool kSelectsCompact = false;
    bool IsSelected(MStlTriangle const& triangle) const { return triangle.IsMarked(); }
    bool IsSelected(unsigned long, MStlCompact const&) const { return false; }
};

/// Visible and marked standard triangles (marking asked only of visible ones); no compact one.
struct VisibleMarkedTriangleSelector
{
    static constexpr bool kSelectsCompact = false;
    bool IsSelected(MStlTriangle const& triangle) const
    {
        return triangle.IsVisible() && triangle.IsMarked();
    }
    bool IsSelected(unsigned long, MStlCompact const&) const { return false; }
};

/// Every surface.
struct AnySurfaceSelector
{
    bool IsSelected(MStlSurface const&) const { return true; }
};

/// Surfaces whose visible flag is set.
struct VisibleSurfaceSelector
{
    bool IsSelected(MStlSurface const& surface) const { return surface.GetVisibility(); }
};

} // namespace TrevSDK::Rendering
