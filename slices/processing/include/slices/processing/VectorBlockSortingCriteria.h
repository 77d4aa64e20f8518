#pragma once
// Orders a list of vector blocks by a sorting order: a list of vector type infos saying which kinds of
// blocks come first.

#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class IVectorBlockSortingCriteria
{
public:
    virtual ~IVectorBlockSortingCriteria() = default;
    // Reorders `blocks` in place; every block stays exactly once and none is changed.
    virtual void Sort(std::vector<M2DSliceVectorTypeInfo> const& order, std::vector<M2DSliceVectorBlock const*>& blocks) = 0;
};

// For each order entry in turn, the blocks not taken yet that match it (in list order); then the rest in
// their input order. Support blocks match any support entry; otherwise the types must agree and the
// entry must not be support, and then the infos are equal, share the up-facing, down-facing or
// on-substrate flag, both have core index 0, the entry has scan pass 0 and the block a scan pass, or
// neither has any of those flags, a core index or a scan pass.
class VectorBlockSortingCriteriaDefault : public IVectorBlockSortingCriteria
{
public:
    void Sort(std::vector<M2DSliceVectorTypeInfo> const& order, std::vector<M2DSliceVectorBlock const*>& blocks) override;
    // The match rule above.
    static bool Matches(M2DSliceVectorTypeInfo const& block, M2DSliceVectorTypeInfo const& entry);
};

// A stable sort by the position of each block's key (type, whether it has a core index, and the flags
// 0 to 9 that the order uses) among the keys of the order entries; a block whose key (or the other's) is
// not in the order is placed by descending scan priority. The key table is rebuilt only when the order
// changes.
class VectorBlockSortingCriteriaFlags : public IVectorBlockSortingCriteria
{
public:
    struct SortingType
    {
        std::int32_t type = 0;
        bool hasCoreIndex = false;
        std::vector<std::int32_t> flags; // ascending
    };
    struct SortingTyprCompare
    {
        bool operator()(SortingType const& a, SortingType const& b) const;
    };
    struct SortingCriteriaCheck
    {
        bool core = false;              // the order uses IndexCore3D
        std::set<std::int32_t> flags;   // flags set in at least one order entry
    };

    void Sort(std::vector<M2DSliceVectorTypeInfo> const& order, std::vector<M2DSliceVectorBlock const*>& blocks) override;

    void _BuildComparisonCriterias(std::vector<M2DSliceVectorTypeInfo> const& order);
    void _CreateInternalSortingType(SortingType& key, M2DSliceVectorTypeInfo const& info) const;

private:
    std::vector<M2DSliceVectorTypeInfo> m_order;
    bool m_built = false;
    std::map<SortingType, std::size_t, SortingTyprCompare> m_positions;
    SortingCriteriaCheck m_check;
};
