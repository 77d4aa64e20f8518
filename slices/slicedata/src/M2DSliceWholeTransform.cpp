/*
 * Applies transformations and translations to a whole slice or stack and measures the extent of a
 * slice. Each function passes the work to the overloads for the single layers, and the two
 * measuring variants share Gather, which merges the layers' results into one box.
 */
#include "slices/slicedata/M2DSliceWholeTransform.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <algorithm>

namespace M2DSliceUtilities
{
void Transform(M2DSlice& slice, iTransformation const& t, TransformOptions const& options)
{
    // Subdividing needs a positive tolerance. With a tolerance of 0 the components are transformed
    // directly, even when subdivide is set.
    if (options.subdivide && options.tolerance > 0)
    {
        Transform(*slice.GetBorderUpdate(), t, options);
        Transform(*slice.GetVectorsUpdate(), t, options);
        Transform(*slice.GetPointsUpdate(), t, options);
        Transform(*slice.GetAreasUpdate(), t, options);
        return;
    }
    // The components are changed in place below, so a stored XY area would no longer fit them.
    slice.InvalidateXYArea();
    slice.GetBorderComponent().Transform(t);
    slice.GetVectorsComponent().Transform(t);
    slice.GetPointsComponent().Transform(t);
    slice.GetAreasComponent().Transform(t);
}

void Transform(M2DSliceStack& stack, iTransformation const& t, TransformOptions const& options)
{
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        Transform(*stack.GetSlice(i), t, options);
}

void Translate(M2DSlice& slice, std::int64_t dx, std::int64_t dy)
{
    Translate(*slice.GetBorderUpdate(), dx, dy);
    Translate(*slice.GetVectorsUpdate(), dx, dy);
    Translate(*slice.GetPointsUpdate(), dx, dy);
}

namespace
{
// Covers one layer's result, unless the layer had no point (its result still holds the start values).
void Cover(std::int64_t const (&r)[4], std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY,
           bool& any)
{
    if (r[0] > r[2] || r[1] > r[3])
        return;
    // The first layer with points replaces the start values instead of being compared with them.
    // For a layer from 3000000000 to 3000000010, a comparison would keep the start value
    // 2147483647 as the minimum.
    if (!any)
    {
        minX = r[0];
        minY = r[1];
        maxX = r[2];
        maxY = r[3];
        any = true;
        return;
    }
    minX = std::min(minX, r[0]);
    minY = std::min(minY, r[1]);
    maxX = std::max(maxX, r[2]);
    maxY = std::max(maxY, r[3]);
}

template <class F>
void Gather(M2DSlice const& slice, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY, F each)
{
    // A slice without points keeps these values, so callers can recognise it by a minimum above
    // the maximum.
    minX = minY = 2147483647;
    maxX = maxY = -2147483648LL;
    bool any = false;
    std::int64_t r[4];
    // The callback must fill all four values, in the order minX, minY, maxX, maxY, since r starts
    // uninitialized and is reused for each layer.
    each(slice.GetBorder(), r);
    Cover(r, minX, minY, maxX, maxY, any);
    each(slice.GetVectors(), r);
    Cover(r, minX, minY, maxX, maxY, any);
    each(slice.GetPoints(), r);
    Cover(r, minX, minY, maxX, maxY, any);
}
} // namespace

void GetExtremes(M2DSlice const& slice, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY)
{
    Gather(slice, minX, minY, maxX, maxY, [](auto const& layer, std::int64_t(&r)[4]) {
        GetExtremes(layer, r[0], r[1], r[2], r[3]);
    });
}

void GetExtremes(M2DSlice const& slice, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY,
                 iTransformation const& t)
{
    Gather(slice, minX, minY, maxX, maxY, [&t](auto const& layer, std::int64_t(&r)[4]) {
        GetExtremes(layer, r[0], r[1], r[2], r[3], t);
    });
}

void GetExtremes(M2DSlice const& slice, M2DSliceXYArea& area)
{
    GetExtremes(slice, area.minX, area.minY, area.maxX, area.maxY);
}
} // namespace M2DSliceUtilities
