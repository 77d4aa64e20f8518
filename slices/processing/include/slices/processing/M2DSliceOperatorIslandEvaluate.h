#pragma once
// Finds the parts of a border that an inward offset cannot reproduce (typically the tips of sharp
// corners) and classifies each such island.

#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>
#include <list>
#include <set>

class M2DSliceOperatorIslandEvaluate
{
public:
    // The offset point nearest to a point of an island.
    struct ClosestPoint
    {
        M2DSliceContour const* contour = nullptr;    // contour of the offset border
        M2DSliceContourPoint const* point = nullptr; // point of that contour
        double distance = 0.0;                       // internal units
    };
    // Orders closest points by the offset point they refer to, so that each offset point occurs once.
    struct ClosestPointOrder
    {
        bool operator()(ClosestPoint const& a, ClosestPoint const& b) const
        {
            return std::less<M2DSliceContourPoint const*>()(a.point, b.point);
        }
    };

    // What an island is.
    enum EStatus : std::int32_t
    {
        NotAnalysed = 0,
        CornerWithinLimit = 1, // a simple corner whose tip lies within the corner limit
        CornerBeyondLimit = 2, // a simple corner whose tip lies beyond it
        Other = 3              // anything else (no single tip and offset point)
    };

    // One part of the base border that the offset leaves out.
    struct IsLand
    {
        IsLand() = default;
        IsLand(IsLand const& other) { *this = other; }
        IsLand& operator=(IsLand const& other);

        double cornerAngle = 0.0;                                   // degrees; 0 until analysed
        std::set<ClosestPoint, ClosestPointOrder> closestPoints;    // nearest offset points of the near points
        M2DSliceContour contour;                                    // the island's outline
        M2DSliceContourPoint farPoint;                              // the tip (coordinates and data); zero until found
        std::int64_t word1 = 0;                                     // free for the users
        std::int64_t word2 = 0;                                     // free for the users
        std::int32_t status = NotAnalysed;                          // EStatus
    };
    using IsLands = std::list<IsLand>;

    M2DSliceOperatorIslandEvaluate() = default;
    virtual ~M2DSliceOperatorIslandEvaluate() = default;
    M2DSliceOperatorIslandEvaluate(M2DSliceOperatorIslandEvaluate const&) = delete;
    M2DSliceOperatorIslandEvaluate& operator=(M2DSliceOperatorIslandEvaluate const&) = delete;

    // Replaces the base border by a copy of the given contours.
    void SetBorderOriginal(M2DSliceContourLayer const& border);
    // The caller's offset of the base border (not owned; required).
    void SetBorderOffset(M2DSliceContourLayer& offset) { m_offset = &offset; }
    // The distance of the caller's offset (internal units) and the corner angle (degrees).
    void SetParameters(long offsetDistance, double angleDegrees)
    {
        m_offsetDistance = offsetDistance;
        m_angle = angleDegrees;
    }
    // Grows the offset back, subtracts it from the base border and analyses the new islands. False (doing
    // nothing) without an offset border. Islands of earlier runs stay.
    bool Operate();
    // Replaces the list by a copy of the islands.
    void GetIslands(IsLands& islands) const { islands = m_islands; }

    // The largest tip distance of a corner within the angle (the 64-bit maximum without an angle).
    std::int64_t GetCornerLimit() const { return m_cornerLimit; }
    // The distance of the reverse offset.
    std::int64_t GetReverseDistance() const { return m_reverseDistance; }

    // Analyses every island not analysed yet.
    void _AnalyseIslands();
    // The point of the offset border nearest to `point` (the first of equal distances); false when the
    // offset border has no points.
    bool _FindClosestPointOnOffset(M2DSliceContourPoint const* point, ClosestPoint& closest) const;
    // Stores the layer's address in the data word of every point.
    static void _MarkPointsBorder(M2DSliceContourLayer& layer);

protected:
    void _DoReverseOffset();
    void _MakeIslands();
    void _AnalyseIsland(IsLand& island) const;

private:
    M2DSliceContourLayer m_base;
    M2DSliceContourLayer* m_offset = nullptr;
    M2DSliceContourLayer m_reverseOffset;
    std::int64_t m_reverseDistance = 0;
    std::int64_t m_cornerLimit = 0;
    double m_angle = 0.0;
    std::int64_t m_offsetDistance = 0;
    IsLands m_islands;
};
