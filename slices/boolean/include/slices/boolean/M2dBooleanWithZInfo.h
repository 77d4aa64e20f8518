#pragma once
// The boolean engine whose graph points carry heights that travel with the
// geometry: split and intersection points get interpolated heights, and
// extracted points carry the average height of their graph point.

#include <cstdint>
#include <memory>
#include <vector>

#include "slices/boolean/M2dBoolean.h"
#include "triangles/data/masks/MDataMask.h"

class M2dBooleanWithZInfo : public M2dBoolean
{
public:
    /// The heights of one graph point (at most 65535).
    class MZInfo
    {
    public:
        /// Appends h; returns the new count (unchanged when full).
        unsigned short AddHeight(long h)
        {
            if (_heights.size() < 65535)
                _heights.push_back(h);
            return GetNumHeights();
        }
        unsigned short GetNumHeights() const { return static_cast<unsigned short>(_heights.size()); }
        /// The i-th height; i must be below the count.
        long GetHeight(unsigned short i) const { return _heights[i]; }
        /// Sum divided by count, truncated toward zero; 0 without heights.
        long GetAverageHeight() const;

    private:
        std::vector<long> _heights;
    };

    M2dBooleanWithZInfo();
    ~M2dBooleanWithZInfo() override;

    unsigned short GetNumHeightsOfPoint(const M2dGraphPoint* p) const
    {
        return _heightMask->GetInfo(p->maskIndex).GetNumHeights();
    }
    unsigned short AddHeightToPoint(const M2dGraphPoint* p, long h)
    {
        return _heightMask->GetInfo(p->maskIndex).AddHeight(h);
    }
    long GetHeightOfPoint(const M2dGraphPoint* p, unsigned short i) const
    {
        return _heightMask->GetInfo(p->maskIndex).GetHeight(i);
    }
    long GetAverageHeightOfPoint(const M2dGraphPoint* p) const
    {
        return _heightMask->GetInfo(p->maskIndex).GetAverageHeight();
    }

    /// Extraction whose points carry the average height of their graph point as info.
    void MakeBorderWithHeights(MLongBorder& border, short classification, bool takeOpen, bool sameInfo,
                               bool clearTarget);

protected:
    void _SplitLinesToMaximalLength(long maxLength) override;
    M2dGraphPoint* _CreateIntersectionPoint(M2dGraphIntersection& record) override;

private:
    std::unique_ptr<MDataMask<M2dGraphPoint, MZInfo>> _heightMask;
};

/// Extraction source over the boolean with heights.
class M2dGraphBorderExtractSource2dBoolWithZInfo
{
public:
    explicit M2dGraphBorderExtractSource2dBoolWithZInfo(M2dBooleanWithZInfo& b) : graph(b), _b(b) {}
    M2dGraph& graph;
    int64_t PointData(const M2dGraphPoint& p, const M2dGraphLine&) const
    {
        return _b.GetAverageHeightOfPoint(&p);
    }
    int64_t EndData(const M2dGraphPoint& p) const { return _b.GetAverageHeightOfPoint(&p); }

private:
    M2dBooleanWithZInfo& _b;
};
