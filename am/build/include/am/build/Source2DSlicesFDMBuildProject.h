#pragma once
// The slice source through which every layer of an FDM build reaches the G-code writer: merges the
// project's toolpath stacks by Z, moves each layer to its printing height (scaled first layers, shift),
// orders its blocks by print head and adds the inward move after each closed outermost perimeter.

#include "am/buildparams/fdm/ParametersProcess.h"
#include "slices/slicedata/M2DSliceDataItems.h"
#include "slices/slicedata/M2DSliceSort.h"
#include "slices/slicedata/M2DSliceSourceVector.h"

#include <cstdint>
#include <set>
#include <vector>

namespace FDMProcessing
{

/// Orders the blocks of one layer by print head and hands blocks without one a print head.
class VectorBlockCompareFDM : public M2DSliceUtilities::IVectorBlockCompare
{
public:
    void Prepare(M2DSliceVectorLayer&) override {}
    int Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const override;
    /// Collects the print heads, the values to hand out and sets the scan pass of every block.
    void Prepare(M2DSliceConstDataItems& items);
    int Compare(M2DSliceConstDataItem const& a, M2DSliceConstDataItem const& b) const;

    bool Reverse = false;
    bool ReduceMoves = false;
    std::set<std::int64_t> PrintHeads;
    std::vector<std::int64_t> ScanPassValues;

private:
    void _CollectAllPrintHeads(M2DSliceConstDataItems& items);
    void _FindScanPassValues(M2DSliceConstDataItems& items);
    void _SetScanPass(M2DSliceConstDataItems& items);
};

class Source2DSlicesFDMBuildProject : public M2DSliceSourceVector
{
public:
    struct Settings
    {
        std::int64_t FirstLayersZMin = 0;
        std::int64_t FirstLayersZMax = 0;
        double FirstLayersFactor = 1.0;
        std::int64_t ZShift = 0;
        bool ReduceNozzleSwitches = false;
        struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure AuxiliaryStructure;
        std::int64_t MoveInsideDistance = 0;
    };

    Settings m_settings;

    /// The printing height of a source Z.
    std::int64_t _Adjust(std::int64_t z) const;

    void _Sort(unsigned long i, M2DSliceConstDataItems& items) const;
    void _MoveInsideClosedContour(std::int64_t z, M2DSliceConstDataItems& items) const;
    void _CreateExtraVectors(M2DSliceConstDataItem const& item, M2DSliceVectorBlock& out) const;

protected:
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    void _OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const override;
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override;
};

} // namespace FDMProcessing
