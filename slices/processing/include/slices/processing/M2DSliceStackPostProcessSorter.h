#pragma once
// The scan order of a finished layer: its vector blocks grouped by region (islands of the input
// contours), the regions and the blocks ordered by rule or by a short tour, and runs of like blocks merged.

#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceRegions.h"
#include "slices/slicedata/M2DSliceSort.h"

namespace M2DSliceStackPostProcess
{
class ISorter
{
public:
    struct Context
    {
        M2DSlice const* input = nullptr; // the layer's input slice: its contours define the regions
        M2DSlice* output = nullptr;      // the layer's output slice: its vector layer is ordered in place
    };

    virtual ~ISorter() = default;
    virtual void Operate(Context const& context) = 0;
};

class DefaultSorter : public ISorter
{
public:
    // Start x, then start y, smaller first; vectors with the same start compare equal, so the stable
    // vector sort keeps their order among themselves.
    class DummyVectorCompare : public M2DSliceUtilities::IVectorCompare
    {
    public:
        void Prepare(M2DSliceVectorBlock&) override {}
        int Compare(M2DSliceVector const& a, M2DSliceVector const& b) const override;
    };

    // Copies both records; later changes of the caller's records do not reach the sorter.
    DefaultSorter(MVectorSorting const& sorting, VectorBlockMerging const& merging);

    // Orders the output slice's vectors; the input slice is read only with by-region sorting, and must
    // then be given.
    void Operate(Context const& context) override;

    // The whole ordering of one layer.
    void _Sort(M2DSlice const* input, M2DSlice& output) const;
    // Orders the slice's vector layer, by region when regions are given.
    void _SortVectors(M2DSlice& slice, M2DSliceRegions const* regions) const;
    // Puts the blocks in the order of a short tour through their centres; blocks without vectors go last
    // in their order.
    void _PreSortInRegion(M2DSliceVectorLayer& layer) const;
    // Puts the regions in the order of a short tour through their box centres; regions without contours
    // go last.
    void _SortTSP(M2DSliceRegions& regions) const;

private:
    void _ApplyBlockOrder(M2DSlice& slice) const;

    MVectorSorting m_sorting;
    VectorBlockMerging m_merging;
};

// Squared distance of the box centres of two regions; a region without points counts as lying at
// (INT64_MAX, INT64_MAX).
double RegionDistance2(M2DSliceRegion const& a, M2DSliceRegion const& b);
// Squared distance of the centres of two blocks (halfway from the first vector's start to the last
// vector's end); the largest double when either is null or empty.
double VectorBlockDistance2(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b);
} // namespace M2DSliceStackPostProcess
