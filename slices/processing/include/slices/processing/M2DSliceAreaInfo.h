#pragma once
// The areas of one layer split by role (core, down- and up-facing skins and their clipped forms), and the
// interface of what computes them.

#include "slices/slicedata/M2DSlice.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <vector>

// One process-wide empty slice, created on first use (thread-safe) and never changed: the input of an
// area info without a valid input.
boost::shared_ptr<M2DSlice const> GetEmptySlice();

// Changes a contour layer in place (post-processing of accumulated skins).
class I2DSliceOperatorContourLayer
{
public:
    virtual ~I2DSliceOperatorContourLayer() = default;
    virtual bool OperateOn(M2DSliceContourLayer& layer) const = 0;
};

// The areas of one layer. Several kinds may share one layer object.
class M2DSliceAreaInfo
{
public:
    enum EContourLayer
    {
        SliceArea = 0,          // the slice's contours, offset by the slice offset, thin areas removed
        Unused1 = 1,            // created empty, not filled by the buffer
        Unused2 = 2,            // created empty, not filled by the buffer
        CoreArea = 3,           // kind 0 offset by the core offset
        DownSkinClipArea = 4,   // kind 0 offset by the down-skin area offset
        UpSkinClipArea = 5,     // kind 0 offset by the up-skin area offset
        GrownForDownSkin = 6,   // the slice's contours grown by the down-skin tolerance
        GrownForUpSkin = 7,     // the slice's contours grown by the up-skin tolerance
        RoughDownSkin = 8,      // the part of this layer not resting on the layer below
        RoughUpSkin = 9,        // the part of this layer not covered by the layer above
        DownSkin = 10,          // union of the rough down-skins of this layer and those below
        UpSkin = 11,            // union of the rough up-skins of this layer and those above
        DownSkinCut = 12,       // the down-skin cut out of the core
        UpSkinCut = 13,         // the up-skin cut out of the core
        Core = 14,              // kind 3 minus kinds 12 and 13
        UpSkinHatchArea = 15,   // kind 5 and kind 11
        DownSkinHatchArea = 16, // kind 4 and kind 10
        UpSkinInSlice = 17,     // kind 0 and kind 11
        DownSkinInSlice = 18,   // kind 0 and kind 10
        NumContourLayers = 19
    };
    using LayerPtr = boost::shared_ptr<M2DSliceContourLayer>;

    M2DSliceAreaInfo() : m_input(GetEmptySlice()) {}

    // The empty slice as input and a new empty layer for each of the nineteen kinds.
    void Init();
    // The empty slice as input; every layer of the map loses its contours (the layers stay).
    void Destroy() { _Clear(); }
    bool IsInputSliceValid() const { return m_input != GetEmptySlice(); }
    M2DSlice const* GetInputSlice() const { return m_input.get(); }
    boost::shared_ptr<M2DSlice const> const& GetInputSlicePointer() const { return m_input; }
    // The layer of a kind. Throws std::out_of_range ("map::at:  key not found") for a kind without entry.
    M2DSliceContourLayer const& GetContourLayer(EContourLayer kind) const;

    // Stores the slice (the empty slice for a null pointer).
    void _SetInputSlice(boost::shared_ptr<M2DSlice const> const& slice)
    {
        m_input = slice ? slice : GetEmptySlice();
    }
    // The map entry of a kind, created empty (null) when missing.
    LayerPtr& _AccessContourLayer(EContourLayer kind) { return m_areas[kind]; }
    void _Clear();

private:
    boost::shared_ptr<M2DSlice const> m_input;
    std::map<EContourLayer, LayerPtr> m_areas;
};

// Produces the area infos of a run of consecutive layers. Layer indices may run below 0 and beyond the
// processed layers; what they mean is the implementation's.
class I2DSliceAreaInfoCalculator
{
public:
    explicit I2DSliceAreaInfoCalculator(std::uint64_t processedLayers) : m_processed(processedLayers) {}
    virtual ~I2DSliceAreaInfoCalculator() = default;
    virtual void SetInputSlice(boost::shared_ptr<M2DSlice const> slice, long index) = 0;
    virtual bool IsInputSliceValid(long index) const = 0;
    virtual M2DSliceAreaInfo const* GetAreaInfo(long index) const = 0;
    virtual void OnLayerReady(long index) = 0;
    virtual void CalculateRoughSkinAreas(long index) = 0;
    virtual void CalculateSubAreas(long index) = 0;
    virtual void Shift() = 0;

protected:
    void _SetInputSlice(boost::shared_ptr<M2DSlice const> const& slice, std::size_t slot)
    {
        m_slots[slot]._SetInputSlice(slice);
    }
    M2DSliceAreaInfo::LayerPtr& _AccessContourLayer(std::size_t slot, M2DSliceAreaInfo::EContourLayer kind)
    {
        return m_slots[slot]._AccessContourLayer(kind);
    }

    std::uint64_t m_processed;             // layers processed per step
    std::vector<M2DSliceAreaInfo> m_slots; // the window
    std::size_t m_slotCount = 0;           // slots in the window
};
