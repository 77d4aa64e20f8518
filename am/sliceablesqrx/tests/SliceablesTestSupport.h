#pragma once

// Meshes, platforms and slicing runs shared by the tests of the sliceable adapters.

#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/ISliceable.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace SliceablesTest
{

/// A closed box from (x0, y0, z0) to (x1, y1, z1), internal units; with `open` its wall at y0 is left out.
using TrevTest::AddBox;

using Box = std::array<std::int64_t, 6>; // xMin, xMax, yMin, yMax, zMin, zMax

inline Box Extremes(ISliceable const& sliceable)
{
    Box b{};
    sliceable.GetExtremes(b[0], b[1], b[2], b[3], b[4], b[5]);
    return b;
}

inline Box EmptyBox()
{
    return {2147483647, -2147483648LL, 2147483647, -2147483648LL, 2147483647, -2147483648LL};
}

inline MMTransformMatrix Moved(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

/// Cuts the sliceable into the stacks at layers of `thickness` units; the operator's result.
inline bool Slice(ISliceable const& sliceable, std::vector<M2DSliceStack*> const& targets,
                  std::int64_t thickness = 1000)
{
    MOperatorCreateSliceStack op;
    op.sliceable = &sliceable;
    op.SetTargets(targets);
    op.zAreaTypeInfo.Thickness = thickness;
    return op.Operate(nullptr);
}

/// One z area sliced into one fresh slice through a direct context.
struct DirectSlice
{
    explicit DirectSlice(std::int64_t z) : slice(M2DSliceZArea(z))
    {
        context.target = &slice;
        context.zArea = M2DSliceZArea(z);
    }
    M2DSlice slice;
    ISliceable::ContextSlice context;
};

/// Number of contours of the slice's border.
inline std::uint64_t NumContours(M2DSlice const& slice)
{
    return slice.GetBorderComponent().GetNumContours();
}

} // namespace SliceablesTest

namespace SliceablesTest
{

/// A vertical wall from (x0, y0) to (x1, y1) between z0 and z1: two triangles of an open surface.
inline void AddWall(MStlBase& mesh, long x0, long y0, long x1, long y1, long z0, long z1)
{
    MStlPoint* a = mesh.AddPoint(x0, y0, z0, false);
    MStlPoint* b = mesh.AddPoint(x1, y1, z0, false);
    MStlPoint* c = mesh.AddPoint(x1, y1, z1, false);
    MStlPoint* d = mesh.AddPoint(x0, y0, z1, false);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, c, d);
}

/// The area a contour layer encloses, in square units: outer contours count, holes are taken off.
inline double EnclosedArea(M2DSliceContourLayer const& layer)
{
    double sum = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        double twice = 0;
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            twice += double(p->x) * double(p->next->y) - double(p->next->x) * double(p->y);
        sum += twice / 2;
    }
    return std::abs(sum);
}

/// Extremes of the slice's border: xMin, xMax, yMin, yMax.
inline std::array<std::int64_t, 4> BorderBox(M2DSlice const& slice)
{
    std::array<std::int64_t, 4> b{2147483647, -2147483648LL, 2147483647, -2147483648LL};
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            b[0] = std::min<std::int64_t>(b[0], p->x), b[1] = std::max<std::int64_t>(b[1], p->x);
            b[2] = std::min<std::int64_t>(b[2], p->y), b[3] = std::max<std::int64_t>(b[3], p->y);
        }
    }
    return b;
}

} // namespace SliceablesTest
