#pragma once
// The order in which a Concept Laser machine scans the blocks of a layer, and which neighbouring
// blocks may be joined into one.

#include "am/machines/cl/MCLProcessParameters.h"
#include "slices/processing/M2DSliceSplitAndMerge.h"
#include "slices/slicedata/M2DSliceDataItems.h"
#include "slices/slicedata/M2DSliceSort.h"

#include <cstdint>

namespace M2DSliceUtilities
{

// Part first or category first (mode 0 or 1 of the vector order), then the vector type's rank, the
// offset number, core before skin, pattern and scan priority. Compare returns -1 when a is scanned
// first, 1 when b is, and 0 when nothing tells them apart: the sorts are stable, so such blocks keep
// their order in the layer (never an order by address, which would change the file from run to run).
// The vector order is not owned and must outlive the comparison.
class VectorBlockCompareConceptLaser : public IVectorBlockCompare
{
public:
    explicit VectorBlockCompareConceptLaser(MCLPostProcessParameters::VectorOrder const* order) : m_order(order) {}

    // Everything the comparison reads of one block. Reading the type info is costly (registry lookups
    // under a lock), so a sort of many blocks takes each block's key once and compares the keys.
    struct Key
    {
        int category = 0;            // 0 outer contours, 1 hatches, 2 support, 3 point blocks, 4 inner contours
        std::int64_t model = 0;      // IndexModel
        std::int64_t rank = 0;       // scan rank of the vector type
        std::int32_t type = 0;       // the vector type
        std::int64_t border = 0;     // IndexBorder
        std::int64_t core = 0;       // IndexCore2D
        std::int64_t pattern = 0;    // IndexPattern
        std::int64_t priority = 0;   // IndexScanPriority
    };
    static Key MakeKey(M2DSliceVectorTypeInfo const& info, bool points);
    // An item without type info reads as a default type info.
    static Key MakeKey(M2DSliceConstDataItem const& item);

    void Prepare(M2DSliceVectorLayer&) override {}
    int Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const override;
    int Compare(M2DSliceConstDataItem const& a, M2DSliceConstDataItem const& b) const;
    int Compare(Key const& a, Key const& b) const;

    // Step 4: the farther inside offset first, the nearer outside offset first; 0 for other types.
    int _CompareBorderIndex(M2DSliceVectorTypeInfo const& a, M2DSliceVectorTypeInfo const& b) const;
    // Step 5: core before skin before neither, then the lower pattern, then the lower scan priority.
    int _CompareArea(M2DSliceVectorTypeInfo const& a, M2DSliceVectorTypeInfo const& b) const;
    // The scan rank of a vector type (lower first).
    static std::int64_t _CompareVectorTypes(std::int32_t type);

private:
    int _Compare(M2DSliceVectorTypeInfo const& a, bool aPoints, M2DSliceVectorTypeInfo const& b, bool bPoints) const;
    static int _CompareBorderIndex(Key const& a, Key const& b);
    static int _CompareArea(Key const& a, Key const& b);

    MCLPostProcessParameters::VectorOrder const* m_order;
};

// Blocks of one part and assembly item with the same vector type may be merged, whatever their
// quadrant, island, pattern or flags; the merged block keeps the first block's type info.
class VectorBlockMergeCL : public IVectorBlockMergePredicate
{
public:
    bool AllowedToMerge(M2DSliceVectorBlock const& kept, M2DSliceVectorBlock const& next) const override;
    void OnMerge(M2DSliceVectorBlock&, M2DSliceVectorBlock const*) const override {}
    // The merge key: the vector type with IndexModel and IndexAssemblyItem.
    M2DSliceVectorTypeInfo _GetFilteredTypeInfo(M2DSliceVectorTypeInfo const& info) const;
};

} // namespace M2DSliceUtilities
