#pragma once
// A sliding window of area infos over consecutive layers, in which the skins of every layer are computed
// from its neighbours with booleans and offsets.

#include "slices/processing/M2DSliceAreaInfo.h"
#include "slices/slicedata/ISource2DSlices.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <set>
#include <vector>

class M2DSliceLocalBuffer : public I2DSliceAreaInfoCalculator
{
public:
    // Lengths in internal units; a positive offset shrinks, a negative one grows.
    struct Parameters
    {
        std::int64_t sliceOffset = 0;       // slice contours to kind 0
        std::int64_t coreOffset = 0;        // kind 0 to kind 3
        std::uint64_t downSkinLayers = 0;   // D: how long a down-skin lasts, slots kept below
        std::uint64_t upSkinLayers = 0;     // U: the same for up-skins, slots kept above
        bool subtractOppositeSkins = false; // down-skin loses the rough up-skin, up-skin the final down-skin
        bool downSkinOverlap = false;       // the core is not cut by the down-skin; no hatch offset
        bool upSkinOverlap = false;         // the same for the up-skin
        std::int64_t downSkinHatchOffset = 0; // < 0 grows the down-skin, > 0 its cut-out
        std::int64_t downSkinAreaOffset = 0;  // kind 0 to kind 4
        std::int64_t downSkinPenetration = 0; // extra growth of the rough down-skin
        std::int64_t downSkinTolerance = 0;   // growth of the layer below before the comparison
        std::int64_t upSkinHatchOffset = 0;
        std::int64_t upSkinAreaOffset = 0; // kind 0 to kind 5
        std::int64_t upSkinPenetration = 0;
        std::int64_t upSkinTolerance = 0;
        std::int64_t thinAreaOffset = 0; // when non-zero, kinds 0, 3, 4, 5 lose their thin areas
        std::int64_t supportZOffset = 0; // z distance down to the support slices cut from the down-skin
        std::set<std::int64_t> zWithoutDownSkin;      // layers at these z get no rough down-skin
        std::vector<ISource2DSlices const*> supportSources; // slice sources of supports (not owned)
    };

    // A window of n + D + U slots, each initialised; indices run from -D to n - 1 + U.
    M2DSliceLocalBuffer(Parameters const& parameters, unsigned long processedLayers);
    ~M2DSliceLocalBuffer() override;

    // Post-processes the accumulated skins (kinds 10 and 11) in place; may be null.
    void SetContourLayerOperator(boost::shared_ptr<I2DSliceOperatorContourLayer> op) { m_operator = op; }

    // Each of these does nothing for an index outside the window (IsInputSliceValid then false,
    // GetAreaInfo null).
    void SetInputSlice(boost::shared_ptr<M2DSlice const> slice, long index) override;
    bool IsInputSliceValid(long index) const override;
    M2DSliceAreaInfo const* GetAreaInfo(long index) const override;
    // Kinds 0 and 3 to 7 from the slice.
    void OnLayerReady(long index) override;
    // Kind 8 of this layer and kind 9 of the layer below.
    void CalculateRoughSkinAreas(long index) override;
    // Kinds 10 to 18.
    void CalculateSubAreas(long index) override;
    // The window moves up one layer: the lowest slot is cleared and reused at the top.
    void Shift() override;

private:
    bool _Slot(long index, std::size_t& slot) const;
    bool _HasNoDownSkin(M2DSlice const& slice) const;
    void _RemoveSupports(M2DSlice const& slice, M2DSliceContourLayer& roughDownSkin) const;
    void _Skin(std::size_t slot, bool down);

    Parameters m_parameters;
    boost::shared_ptr<I2DSliceOperatorContourLayer> m_operator;
};
