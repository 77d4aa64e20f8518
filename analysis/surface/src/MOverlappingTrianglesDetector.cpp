/*
 * Finds triangles of a mesh that overlap within a distance and an angle. Operate stores an
 * enlarged box for each triangle, configures the overlap checker and starts the shared
 * interference run with the boxes, the checker and the two outputs. The codes 1, 2 and 3 stand for
 * no mesh, no triangles and no output to fill.
 */
#include "analysis/surface/MOverlappingTrianglesDetector.h"

#include "MInterferingTrianglesDetector.h"
#include "analysis/surface/MTriangleOverlappingChecker.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/mesh/MStlBase.h"

#include <limits>
#include <memory>

namespace
{
// Half the distance on every side, so that triangles up to the distance apart get overlapping boxes. The
// margin is capped far below the 64-bit range.
M3DBoundingBox<long> EnlargedBox(MStlTriangle const& t, double margin)
{
    M3DBoundingBox<long> box;
    t.GetBoundingBox(box);
    // Rounding up keeps the integer margin from falling short: a distance of 5 arrives as 2.5 and
    // becomes 3 units per side.
    long const m = static_cast<long>(std::ceil(std::min(margin, 4.0e18)));
    for (int a = 0; a < 3; ++a)
    {
        // Comparing with the limit shifted by m avoids an overflowing subtraction; a side that
        // would pass the limit is held at it.
        box[2 * a] = box[2 * a] > std::numeric_limits<long>::min() + m ? box[2 * a] - m
                                                                       : std::numeric_limits<long>::min();
        box[2 * a + 1] = box[2 * a + 1] < std::numeric_limits<long>::max() - m
                             ? box[2 * a + 1] + m
                             : std::numeric_limits<long>::max();
    }
    return box;
}
} // namespace

int MOverlappingTrianglesDetector::Operate()
{
    if (_mesh == nullptr)
        return 1;
    MStlBase& mesh = const_cast<MStlBase&>(*_mesh); // the box mask is registered for the run only
    MInterferingTrianglesDetector::Triangles triangles;
    triangles.reserve(mesh.GetNumTriangles());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    if (triangles.empty())
        return 2;
    if (_count == nullptr && _list == nullptr)
        return 3;
    // A negative, infinite or NaN distance counts as 0, which leaves the boxes at their own size.
    double const distance = std::isfinite(_distance) && _distance > 0 ? _distance : 0.0;
    long const big = std::numeric_limits<long>::max();
    MDataMask<MStlTriangle, M3DBoundingBox<long>> boxes(
        mesh.GetMasks(), M3DBoundingBox<long>(big, -big, big, -big, big, -big));
    for (MStlTriangle* t : triangles)
        boxes.SetInfo(*t, EnlargedBox(*t, distance * 0.5));
    MTriangleOverlappingChecker checker;
    checker.SetTolerances(distance, std::cos(_angle));
    checker.SetHandleSameNormals(_handleSame);
    checker.SetHandleOppositeNormals(_handleOpposite);
    MInterferingTrianglesDetector::Operate(checker, triangles, boxes, _count, _list, true);
    return 0;
}
