#pragma once
// Reordering contours, vectors and vector blocks by comparators, and the block orders of the machine
// families. Every sort is stable: elements the comparator cannot tell apart keep their relative order at
// their sorted place, and nothing is dropped or repeated.

#include "slices/slicedata/M2DSliceLayers.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace M2DSliceUtilities
{
// Compare(a, b) is -1 when a comes before b; any other value when it does not.
class IContourCompare
{
public:
    virtual ~IContourCompare() = default;
    virtual void Prepare(M2DSliceContourLayer& layer) = 0;
    virtual int Compare(M2DSliceContour const* a, M2DSliceContour const* b) const = 0;
};

class IVectorCompare
{
public:
    virtual ~IVectorCompare() = default;
    virtual void Prepare(M2DSliceVectorBlock& block) = 0;
    virtual int Compare(M2DSliceVector const& a, M2DSliceVector const& b) const = 0;
};

class IVectorBlockCompare
{
public:
    virtual ~IVectorBlockCompare() = default;
    virtual void Prepare(M2DSliceVectorLayer& layer) = 0;
    virtual int Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const = 0;
};

// Scan priority, higher first; then identity.
class VectorBlockCompareScanPriority : public IVectorBlockCompare
{
public:
    void Prepare(M2DSliceVectorLayer&) override {}
    int Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const override;
};

// A rank per built-in type (higher first), then scan priority, then identity.
class VectorBlockCompareRanked : public IVectorBlockCompare
{
public:
    explicit VectorBlockCompareRanked(std::vector<std::int64_t> ranks) : m_ranks(std::move(ranks)) {}
    void Prepare(M2DSliceVectorLayer&) override {}
    int Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const override;
    std::int64_t GetRank(M2DSliceVectorBlock const& block) const;

protected:
    std::vector<std::int64_t> m_ranks;
};

class VectorBlockCompareInsideOut : public VectorBlockCompareRanked
{
public:
    explicit VectorBlockCompareInsideOut(std::vector<std::int64_t> ranks) : VectorBlockCompareRanked(std::move(ranks)) {}
};

class VectorBlockCompareLaserMelting : public VectorBlockCompareRanked
{
public:
    VectorBlockCompareLaserMelting();
};

class VectorBlockCompareInsstekCFC : public VectorBlockCompareRanked
{
public:
    VectorBlockCompareInsstekCFC();
};

// Minimum x of the block, smaller first; equal minimum x (or a block not prepared) compares equal.
class VectorBlockCompareLeftToRight : public IVectorBlockCompare
{
public:
    void Prepare(M2DSliceVectorLayer& layer) override;
    int Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const override;

private:
    struct Extremes
    {
        std::int64_t minX, minY, maxX, maxY;
    };
    std::map<M2DSliceVectorBlock const*, Extremes> m_extremes;
};

using PriorityMap = std::map<M2DSliceVectorTypeInfo, std::int64_t>;

// The caller's priority of the block's type info (higher first), then scan priority, then identity.
class VectorBlockCompareInputBased : public IVectorBlockCompare
{
public:
    void Prepare(M2DSliceVectorLayer&) override {}
    int Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const override;
    // Keeps the pointer (the map must outlive the sorts) and notes, per type, the flags set and the
    // indices >= 0 of the map's keys.
    virtual void SetInputPriorities(PriorityMap const* priorities);
    std::int64_t _FindPriorityInMap(M2DSliceVectorBlock const& block) const;

private:
    PriorityMap const* m_priorities = nullptr;
    std::vector<e2DSliceVectorTypeFlag> m_flags[12];
    std::vector<e2DSliceVectorTypeIndex> m_indices[12];
};

void SortContours(M2DSliceContourLayer& layer, boost::shared_ptr<IContourCompare> comparator);
void SortVectors(M2DSliceVectorBlock& block, boost::shared_ptr<IVectorCompare> comparator);
void SortVectors(M2DSliceVectorLayer& layer, boost::shared_ptr<IVectorCompare> comparator);
// Rewrites every block's scan priority to N p + N - i (p = its priority, unset counting as 0; i its
// position), then sorts.
void SortVectorBlocks(M2DSliceVectorLayer& layer, boost::shared_ptr<IVectorBlockCompare> comparator);
void SortVectorBlocksOnScanPriority(M2DSliceVectorLayer& layer);
void SortVectorBlocksInsideOut(M2DSliceVectorLayer& layer);
void SortVectorBlocksLeftToRight(M2DSliceVectorLayer& layer);
void SortVectorBlocksLaserMelting(M2DSliceVectorLayer& layer);
void SortVectorBlocksInsstekCFC(M2DSliceVectorLayer& layer);
void SortVectorBlocksInputBased(M2DSliceVectorLayer& layer, PriorityMap const& priorities);
} // namespace M2DSliceUtilities
