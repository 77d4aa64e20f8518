/*
 * Derives the vertical extent of slices and the bounding box of a whole transformed stack. A
 * container stores only a z position per slice, so the thickness comes from the gap to a
 * neighbour, and the z ranges, the maximal thickness and the box all build on that one rule. The
 * box function walks contours, vectors and free points alike and widens the caller's box with
 * each.
 */
#include "analysis/nesting/voxel/SliceStackUtils.h"

#include "SliceWalk.h"
#include "slices/slicedata/ISource2DSlices.h"

#include <algorithm>

namespace SliceStackUtils
{
using namespace NesterImpl::SliceWalk;

// Slices at 0, 50 and 120 have thicknesses 50, 70 and 70: the last one has no successor and
// borrows the gap before it. A lone slice has thickness 0. Positions must ascend, because a
// negative gap would wrap in the unsigned result.
unsigned long GetSliceThickness(ISource2DSlices const& source, unsigned long i)
{
    unsigned long const n = source.GetNumSlices();
    if (n < 2)
        return 0;
    if (i + 1 < n)
        return static_cast<unsigned long>(source.GetSliceZPosition(i + 1) - source.GetSliceZPosition(i));
    return static_cast<unsigned long>(source.GetSliceZPosition(n - 1) - source.GetSliceZPosition(n - 2));
}

void GetSliceZRanges(long& low, long& high, ISource2DSlices const& source, unsigned long i)
{
    low = source.GetSliceZPosition(i);
    high = low + static_cast<long>(GetSliceThickness(source, i));
}

unsigned long GetMaximalSliceThickness(ISliceContainer const& container)
{
    unsigned long best = 0;
    unsigned long const n = container.GetNumSlices();
    for (unsigned long i = 0; i < n; ++i)
        best = std::max(best, GetSliceThickness(container, i));
    return best;
}

namespace
{
// Widens the box but does not reset it, so a fresh box must start inverted for the first point to
// set both ends.
void Grow(M3DBoundingBox<long>& box, long x, long y, long z)
{
    long const v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
    {
        box[2 * a] = std::min(box[2 * a], v[a]);
        box[2 * a + 1] = std::max(box[2 * a + 1], v[a]);
    }
}

// Pairs the start and stop calls by scope, so the stop also runs when Truncate throws in the
// middle of a stack.
struct GettingSlices
{
    explicit GettingSlices(ISliceContainer const& c) : container(c) { container.StartGettingSlices(); }
    ~GettingSlices() { container.StopGettingSlices(); }
    ISliceContainer const& container;
};
} // namespace

void GetSliceStackBoxTransformed(M3DBoundingBox<long>& box, ISliceContainer const& container, MMTransformMatrix const& t)
{
    GettingSlices reading(container);
    unsigned long const n = container.GetNumSlices();
    for (unsigned long i = 0; i < n; ++i)
    {
        auto const slice = container.GetSlice(i);
        long low = 0, high = 0;
        GetSliceZRanges(low, high, container, i);
        auto const point = [&](long x, long y) {
            // The slice's top goes through the transform like its bottom, so a raised stack's box is raised.
            MMPoint3d<double> const p = Transform(t, double(x), double(y), double(low));
            MMPoint3d<double> const q = Transform(t, double(x), double(y), double(high));
            long const px = Truncate(p.x), py = Truncate(p.y);
            Grow(box, px, py, Truncate(p.z));
            Grow(box, px, py, Truncate(q.z));
        };
        // Contour boundaries do not matter for a box, hence the empty callback.
        ForEachContourPoint(*slice, [] {}, point);
        // A vector's start is taken at the slice's bottom and its end at the top, so both heights
        // enter the box.
        ForEachVector(*slice, [&](long x1, long y1, long x2, long y2) {
            MMPoint3d<double> const a = Transform(t, double(x1), double(y1), double(low));
            MMPoint3d<double> const b = Transform(t, double(x2), double(y2), double(high));
            Grow(box, Truncate(a.x), Truncate(a.y), Truncate(a.z));
            Grow(box, Truncate(b.x), Truncate(b.y), Truncate(b.z));
        });
        ForEachPoint(*slice, point);
    }
}
} // namespace SliceStackUtils
