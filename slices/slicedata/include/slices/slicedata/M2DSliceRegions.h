#pragma once

#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>
#include <limits>
#include <vector>

// A region: a group of contours (as a rule an outer contour with its holes) with a cached bounding box,
// that can tell whether points, other regions and vector blocks lie inside, outside or on it. It does not
// own its contours.
class M2DSliceRegion
{
public:
    // Positions answered by GetPosition.
    enum Position : int
    {
        OnBoundary = 0,
        Inside = 1,
        Outside = 2
    };

    M2DSliceRegion() = default;
    explicit M2DSliceRegion(M2DSliceContour const* contour);
    // All contours of the layer, in layer order.
    explicit M2DSliceRegion(M2DSliceContourLayer const* layer);
    // The given contours, into the contour list only (the list of outer contours stays empty).
    explicit M2DSliceRegion(std::vector<M2DSliceContour const*>& contours);

    // Adds a contour (to the outer contours too when its outer flag is set); the box is computed anew.
    void AddContour(M2DSliceContour const* contour);
    std::vector<M2DSliceContour const*> const& GetContoursConst() const { return m_contours; }
    std::vector<M2DSliceContour const*> const& GetOuterContoursConst() const { return m_outerContours; }

    // Point in region by the even-odd rule (a ray towards smaller x over every contour): OnBoundary on a
    // vertex or an edge, Inside for an odd number of crossings, Outside for an even one (also outside the
    // bounding box or without contours). Internal units.
    int GetPosition(double x, double y) const;
    // The position of the first point of the other region (contours and points in order) that is not on
    // this region's boundary; OnBoundary when there is none.
    int GetPosition(M2DSliceRegion const& other) const;
    // The same over the start points of the block's vectors.
    int GetPosition(M2DSliceVectorBlock const* block) const;
    // The same over the points of a contour.
    int GetPosition(M2DSliceContour const* contour) const;

    // Computes the bounding box if it is not computed.
    void _ValidateExtremes() const;
    // The bounding box (computed as needed); minX is the largest value while the region has no points.
    std::int64_t GetMinX() const { return _ValidateExtremes(), m_minX; }
    std::int64_t GetMaxX() const { return _ValidateExtremes(), m_maxX; }
    std::int64_t GetMinY() const { return _ValidateExtremes(), m_minY; }
    std::int64_t GetMaxY() const { return _ValidateExtremes(), m_maxY; }

private:
    void _InvalidateExtremes();

    std::vector<M2DSliceContour const*> m_outerContours;
    std::vector<M2DSliceContour const*> m_contours;
    mutable std::int64_t m_minX = std::numeric_limits<std::int64_t>::max();
    mutable std::int64_t m_maxX = std::numeric_limits<std::int64_t>::min();
    mutable std::int64_t m_minY = std::numeric_limits<std::int64_t>::max();
    mutable std::int64_t m_maxY = std::numeric_limits<std::int64_t>::min();
};

// The regions of a slice and an optional dummy region for items that fit no region.
class M2DSliceRegions
{
public:
    M2DSliceRegions() = default;

    std::vector<M2DSliceRegion>& GetRegions() { return m_regions; }
    std::vector<M2DSliceRegion> const& GetRegions() const { return m_regions; }
    // The index of the dummy region; -1 while there is none.
    long GetDummyRegionIndex() const { return m_dummy; }
    // Names the dummy region after the regions were reordered by the caller (-1: none).
    void SetDummyRegionIndex(long index) { m_dummy = index; }

    // Appends an empty region and makes it the dummy region.
    void AddDummyRegion();
    // The innermost region that contains the point (of two equal regions the lower index); the dummy
    // index (-1 without a dummy region) when none does.
    long GetSuitedRegion(long x, long y) const;
    // The same for a vector block (by the start points of its vectors) and a contour (by its points): a
    // region qualifies when the first of them that is not on its boundary lies inside, or when all of
    // them lie on its boundary.
    long GetSuitedRegion(M2DSliceVectorBlock const* block) const;
    long GetSuitedRegion(M2DSliceContour const* contour) const;
    // Orders the regions by (min x / step, min y / step, previous position); regions without points go
    // last. A step of 0 or less is taken as 1. The dummy index follows the dummy region.
    void Sort(long step);

private:
    // Of the candidate regions (ascending indices), the innermost one.
    long _Innermost(std::vector<long> const& candidates) const;

    std::vector<M2DSliceRegion> m_regions;
    long m_dummy = -1;
};
