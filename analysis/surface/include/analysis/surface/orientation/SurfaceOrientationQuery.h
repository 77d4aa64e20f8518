#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlSurface;
class MStlSurfaceBorderContour;
class MStlSurfaceBorderPoint;

namespace SurfaceOrientationHelpers
{
// A straight stretch of a border contour, as nodes of the contour's point ring.
struct TSegment
{
    MStlSurfaceBorderPoint const* m_stop = nullptr;  // where a forward extension stops
    MStlSurfaceBorderPoint const* m_start = nullptr; // first node of the stretch
    MStlSurfaceBorderPoint const* m_end = nullptr;   // last node of the stretch
};

enum EDirection
{
    eForward = 0,  // extend at the end
    eBackward = 1, // extend at the start
};

// Extends the stretch by the next edge in the direction when that edge, projected into the plane, turns
// by less than 10 degrees against the stretch's chord; false when it does not or the stop node is met.
bool AddNextSegmentToContour(TSegment& segment, MMPoint3d<double> const& planePoint,
                             MMPoint3d<double> const& planeNormal, EDirection direction);
// The unit direction and the length (internal units) of the longest straight stretch of a closed
// contour; false, outputs untouched, for an open contour.
bool FindLongestEdgeDirectionFromContour(MStlSurfaceBorderContour const* contour,
                                         MMPoint3d<double> const& planePoint,
                                         MMPoint3d<double> const& planeNormal, MMPoint3d<double>& direction,
                                         double& length);
} // namespace SurfaceOrientationHelpers

namespace SurfaceOrientationQuery
{
// The frame of a surface: the origin (mean of its vertices, mm), the normal of the least-squares plane of
// its vertices facing its area-weighted normal, a main direction along the longest straight stretch of its
// border (scaled to the square root of that stretch's length in mm when longer than 1 mm) and the second
// direction normal x main. A surface without a closed border contour gets zero directions. The surface's
// border is brought up to date first.
void GetSurfaceOrientation(MMPoint3d<double>& origin, MMPoint3d<double>& mainDirection,
                           MMPoint3d<double>& secondDirection, MMPoint3d<double>& normal,
                           MStlSurface const* surface);
} // namespace SurfaceOrientationQuery
