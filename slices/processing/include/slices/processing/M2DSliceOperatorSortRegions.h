#pragma once
// Scan order of the vector blocks of one or more slices (for instance all parts on a platform at one
// height): blocks grouped into regions by part and area, regions ordered by their leftmost extent along
// the sorting direction, blocks ordered by type through a sorting criterion.

#include "slices/processing/VectorBlockSortingCriteria.h"
#include "slices/slicedata/M2DSlice.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <limits>
#include <vector>

class I2DSliceOperatorSort
{
public:
    virtual ~I2DSliceOperatorSort() = default;
    // Replaces `blocks` by the blocks of the slices in scan order. The slices are read, never changed.
    virtual void Sort(std::vector<M2DSlice const*> const& slices, std::vector<M2DSliceVectorBlock const*>& blocks) = 0;
};

// The parts every region sorter shares: the order, the criterion and the leftmost extent of blocks.
class M2DSliceOperatorSortBase : public I2DSliceOperatorSort
{
public:
    void SetSortingOrder(std::vector<M2DSliceVectorTypeInfo> const& order) { m_order = order; }
    // An empty pointer is ignored.
    void SetSortingCriteria(boost::shared_ptr<IVectorBlockSortingCriteria> const& criteria)
    {
        if (criteria)
            m_criteria = criteria;
    }

    // The smallest x of the start and end points of the block's vectors after turning them about the
    // origin by minus `angle` (radians); the largest 64-bit value for an empty block.
    static void _GetMinimumXValue(M2DSliceVectorBlock const& block, double angle, std::int64_t& x);
    static void _GetMinimumXValueForRegion(std::vector<M2DSliceVectorBlock const*> const& blocks, double angle, std::int64_t& x);

protected:
    // The vector blocks of the slices in order; `once`: a block object met again is skipped.
    static std::vector<M2DSliceVectorBlock const*> _Collect(std::vector<M2DSlice const*> const& slices, bool once);

    std::vector<M2DSliceVectorTypeInfo> m_order;
    boost::shared_ptr<IVectorBlockSortingCriteria> m_criteria{new VectorBlockSortingCriteriaDefault()};
};

// Every block of every slice (a block reached twice is listed twice), sorted together by the criterion.
class M2DSliceOperatorSortPlatform : public M2DSliceOperatorSortBase
{
public:
    void Sort(std::vector<M2DSlice const*> const& slices, std::vector<M2DSliceVectorBlock const*>& blocks) override;
};

// Regions by (IndexModel, IndexArea, IsSupport), each sorted by the criterion, taken by ascending
// minimum x (the later region of equal values first); support regions before the others when support
// first is set, else after them.
class M2DSliceOperatorSortRegions : public M2DSliceOperatorSortBase
{
public:
    struct VectorBlockRegion
    {
        std::vector<M2DSliceVectorBlock const*> blocks;
        std::int64_t minimumX = std::numeric_limits<std::int64_t>::max();
        bool processed = false;
        bool support = false;
        std::int64_t model = -1;
        std::int64_t area = -1;
        std::int64_t number = 0; // 1 for the first region made
    };

    void SetSortingOrder(std::vector<M2DSliceVectorTypeInfo> const& order, bool supportFirst)
    {
        m_order = order;
        m_supportFirst = supportFirst;
    }
    void SetSortingAngle(double radians) { m_angle = radians; }
    void Sort(std::vector<M2DSlice const*> const& slices, std::vector<M2DSliceVectorBlock const*>& blocks) override;

    // The index of the first candidate whose vector start points, taken as a closed contour, hold the
    // start of the block's first vector; 0 when none does (or the block is empty).
    static std::size_t _GetContourInsideVectorBlock(M2DSliceVectorBlock const& block,
                                                    std::vector<M2DSliceVectorBlock const*> const& candidates);

private:
    double m_angle = 0.0;
    bool m_supportFirst = true;
};

// Regions by (IndexModel, IndexArea), sorted by ascending minimum x (equal values keep the order in
// which the regions were made); the subclasses decide how the regions' blocks are gathered.
class I2DSLiceOperatorVectorBlockSortInRegions : public M2DSliceOperatorSortBase
{
public:
    struct VectorBlockRegion
    {
        std::vector<M2DSliceVectorBlock const*> blocks;
        std::int64_t minimumX = std::numeric_limits<std::int64_t>::max();
        std::int64_t model = -1;
        std::int64_t area = -1;
        std::int32_t number = 0; // 1 for the first region made
    };

    void SetSortingAngle(double radians) { m_angle = radians; }
    void Sort(std::vector<M2DSlice const*> const& slices, std::vector<M2DSliceVectorBlock const*>& blocks) override;

protected:
    virtual void _CollectVectorBlockRegions(std::vector<VectorBlockRegion> const& regions,
                                            std::vector<M2DSliceVectorTypeInfo> const& order,
                                            std::vector<M2DSliceVectorBlock const*>& blocks) = 0;
    double m_angle = 0.0;
};

// The regions of one part together (parts in the order of their first region), each region sorted.
class M2DSLiceOperatorVectorBlockSortInRegionsPart : public I2DSLiceOperatorVectorBlockSortInRegions
{
protected:
    void _CollectVectorBlockRegions(std::vector<VectorBlockRegion> const& regions, std::vector<M2DSliceVectorTypeInfo> const& order,
                                    std::vector<M2DSliceVectorBlock const*>& blocks) override;
};

// All blocks of all regions, regions in order, sorted together.
class M2DSLiceOperatorVectorBlockSortInRegionsPlatform : public I2DSLiceOperatorVectorBlockSortInRegions
{
protected:
    void _CollectVectorBlockRegions(std::vector<VectorBlockRegion> const& regions, std::vector<M2DSliceVectorTypeInfo> const& order,
                                    std::vector<M2DSliceVectorBlock const*>& blocks) override;
};

// Region by region, each sorted.
class M2DSLiceOperatorVectorBlockSortInRegionsRegion : public I2DSLiceOperatorVectorBlockSortInRegions
{
protected:
    void _CollectVectorBlockRegions(std::vector<VectorBlockRegion> const& regions, std::vector<M2DSliceVectorTypeInfo> const& order,
                                    std::vector<M2DSliceVectorBlock const*>& blocks) override;
};
