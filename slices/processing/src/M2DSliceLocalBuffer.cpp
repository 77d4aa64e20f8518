/*
 * Keeps a sliding window of layers and derives slice, core, down-skin and up-skin areas from their
 * borders. For a layer that has its slice, OnLayerReady makes the offset outlines,
 * CalculateRoughSkinAreas compares it with the slot below, and CalculateSubAreas unites the rough
 * skins of several layers into the final areas. Shift then drops the oldest slot and moves the
 * others down with their results. Layers are held by shared pointers and one object can serve as
 * several areas, so an area that must differ gets a new layer.
 */
#include "slices/processing/M2DSliceLocalBuffer.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceOperatorTrimThinAreas.h"

#include "common/shared/MInternalUnits.h"

#include <boost/make_shared.hpp>

#include <cmath>

namespace
{
using Kind = M2DSliceAreaInfo::EContourLayer;
using LayerPtr = M2DSliceAreaInfo::LayerPtr;

// The rounded default offsets with a simplification tolerance of `millimetres`.
M2DSliceUtilities::M2dOffsetParameters OffsetParameters(double millimetres)
{
    M2DSliceUtilities::M2dOffsetParameters p = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    // Rounded to whole internal units: with 1000 units per millimetre, 0.01 mm becomes 10.
    p.thickness.value = static_cast<std::int64_t>(
        std::round(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * millimetres));
    return p;
}

LayerPtr NewLayer()
{
    return boost::make_shared<M2DSliceContourLayer>();
}

LayerPtr Offset(M2DSliceContourLayer const& in, std::int64_t distance,
                M2DSliceUtilities::M2dOffsetParameters const& parameters)
{
    LayerPtr out = NewLayer();
    M2DSliceUtilities::Offset2D(in, *out, long(distance), &parameters);
    return out;
}

void RemoveThin(LayerPtr const& layer, std::int64_t offset)
{
    if (offset != 0)
        M2DSliceUtilities::RemoveThinAreas(*layer, long(offset));
}
} // namespace

M2DSliceLocalBuffer::M2DSliceLocalBuffer(Parameters const& parameters, unsigned long processedLayers)
    : I2DSliceAreaInfoCalculator(processedLayers), m_parameters(parameters)
{
    // Each margin is one layer wider than the union in _Skin reaches, because the outermost rough
    // skin needs a neighbour of its own to be compared with.
    m_slotCount = std::size_t(processedLayers + parameters.downSkinLayers + parameters.upSkinLayers);
    m_slots.resize(m_slotCount);
    for (M2DSliceAreaInfo& info : m_slots)
        info.Init();
}

M2DSliceLocalBuffer::~M2DSliceLocalBuffer()
{
    for (M2DSliceAreaInfo& info : m_slots)
        info.Destroy();
}

// Maps a layer index, where 0 is the first processed layer, to a slot. With downSkinLayers 2, one
// processed layer and upSkinLayers 3, indices -2 to 3 map to slots 0 to 5. Outside that range slot
// is left unchanged.
bool M2DSliceLocalBuffer::_Slot(long index, std::size_t& slot) const
{
    long const down = long(m_parameters.downSkinLayers);
    long const last = long(m_processed) - 1 + long(m_parameters.upSkinLayers);
    if (index < -down || index > last)
        return false;
    slot = std::size_t(index + down);
    return true;
}

void M2DSliceLocalBuffer::SetInputSlice(boost::shared_ptr<M2DSlice const> slice, long index)
{
    std::size_t s = 0;
    if (_Slot(index, s))
        _SetInputSlice(slice, s);
}

bool M2DSliceLocalBuffer::IsInputSliceValid(long index) const
{
    std::size_t s = 0;
    return _Slot(index, s) && m_slots[s].IsInputSliceValid();
}

// Returns null outside the window. The pointer belongs to the slot, not to the layer, so after
// Shift it shows what was one index higher.
M2DSliceAreaInfo const* M2DSliceLocalBuffer::GetAreaInfo(long index) const
{
    std::size_t s = 0;
    return _Slot(index, s) ? &m_slots[s] : nullptr;
}

// Computes the areas that depend on this layer alone. The slot must already hold its input slice,
// as the border is read without a check. Positive offsets move outlines inward, negative ones
// outward.
void M2DSliceLocalBuffer::OnLayerReady(long index)
{
    std::size_t s = 0;
    if (!_Slot(index, s))
        return;
    Parameters const& p = m_parameters;
    M2DSliceUtilities::M2dOffsetParameters const parameters = OffsetParameters(0.001);
    M2DSliceContourLayer const& contours = m_slots[s].GetInputSlice()->GetBorder();

    LayerPtr k0 = NewLayer();
    if (p.sliceOffset != 0)
        M2DSliceUtilities::Offset2D(contours, *k0, long(p.sliceOffset), &parameters);
    else
        k0->Add(contours);
    RemoveThin(k0, p.thinAreaOffset);
    _AccessContourLayer(s, M2DSliceAreaInfo::SliceArea) = k0;

    // Equal offsets give equal outlines, so the pointer is shared and the offset is not computed
    // again. With coreOffset 50, downSkinAreaOffset 50 and upSkinAreaOffset 0, k4 is k3 and k5 is
    // k0.
    LayerPtr k3 = k0;
    if (p.coreOffset != 0)
    {
        k3 = Offset(*k0, p.coreOffset, parameters);
        RemoveThin(k3, p.thinAreaOffset);
    }
    _AccessContourLayer(s, M2DSliceAreaInfo::CoreArea) = k3;

    LayerPtr k4;
    if (p.downSkinAreaOffset == 0)
        k4 = k0;
    else if (p.downSkinAreaOffset == p.coreOffset)
        k4 = k3;
    else
    {
        k4 = Offset(*k0, p.downSkinAreaOffset, parameters);
        RemoveThin(k4, p.thinAreaOffset);
    }
    _AccessContourLayer(s, M2DSliceAreaInfo::DownSkinClipArea) = k4;

    LayerPtr k5;
    if (p.upSkinAreaOffset == 0)
        k5 = k0;
    else if (p.upSkinAreaOffset == p.coreOffset)
        k5 = k3;
    else if (p.upSkinAreaOffset == p.downSkinAreaOffset)
        k5 = k4;
    else
    {
        k5 = Offset(*k0, p.upSkinAreaOffset, parameters);
        RemoveThin(k5, p.thinAreaOffset);
    }
    _AccessContourLayer(s, M2DSliceAreaInfo::UpSkinClipArea) = k5;

    if (p.downSkinLayers == 0 && p.upSkinLayers == 0)
        return;
    // Grown from the raw border and not from k0, since CalculateRoughSkinAreas subtracts it from
    // raw borders.
    LayerPtr k6 = Offset(contours, -p.downSkinTolerance, parameters);
    _AccessContourLayer(s, M2DSliceAreaInfo::GrownForDownSkin) = k6;
    _AccessContourLayer(s, M2DSliceAreaInfo::GrownForUpSkin) =
        p.downSkinTolerance == p.upSkinTolerance ? k6 : Offset(contours, -p.upSkinTolerance, parameters);
}

bool M2DSliceLocalBuffer::_HasNoDownSkin(M2DSlice const& slice) const
{
    return m_parameters.zWithoutDownSkin.count(slice.GetZArea().GetZ()) != 0;
}

void M2DSliceLocalBuffer::_RemoveSupports(M2DSlice const& slice, M2DSliceContourLayer& roughDownSkin) const
{
    if (m_parameters.supportSources.empty())
        return;
    // Heights are compared as exact integers, so a source slice one unit off contributes nothing.
    std::int64_t const z = slice.GetZArea().GetZ() - m_parameters.supportZOffset;
    M2DSliceContourLayer supports;
    for (ISource2DSlices const* source : m_parameters.supportSources)
    {
        if (source == nullptr)
            continue;
        source->StartGettingSlices();
        for (unsigned long i = 0; i < source->GetNumSlices(); ++i)
        {
            if (source->GetSliceZPosition(i) != z)
                continue;
            boost::shared_ptr<M2DSlice const> support = source->GetSlice(i);
            if (support && support->GetBorder().GetIsClosed())
                supports.Add(support->GetBorder());
        }
        source->StopGettingSlices();
    }
    if (supports.GetFirstContour() != nullptr)
        M2DSliceUtilities::BooleanSubtract(roughDownSkin, supports, roughDownSkin);
}

// Yields the rough down skin of this layer but the rough up skin of the layer below, whose top
// face is known only once the next layer has arrived. Above slot 0, the slot below must have been
// through OnLayerReady too.
void M2DSliceLocalBuffer::CalculateRoughSkinAreas(long index)
{
    std::size_t s = 0;
    Parameters const& p = m_parameters;
    if (!_Slot(index, s) || (p.downSkinLayers == 0 && p.upSkinLayers == 0))
        return;
    M2DSliceUtilities::M2dOffsetParameters const parameters = OffsetParameters(0.01);
    M2DSlice const& slice = *m_slots[s].GetInputSlice();
    // Slot 0 has no neighbour below, so its whole border counts as down skin. Its empty up skin is
    // replaced by the call for slot 1 if upSkinLayers is above 0.
    if (s == 0)
    {
        if (!_HasNoDownSkin(slice))
        {
            LayerPtr k8 = NewLayer();
            k8->Add(slice.GetBorder());
            M2DSliceUtilities::Offset2D(*k8, long(-p.downSkinTolerance), &parameters);
            _AccessContourLayer(s, M2DSliceAreaInfo::RoughDownSkin) = k8;
        }
        _AccessContourLayer(s, M2DSliceAreaInfo::RoughUpSkin) = NewLayer();
        return;
    }
    if (p.downSkinLayers > 0 && !_HasNoDownSkin(slice))
    {
        LayerPtr k8 = NewLayer();
        // Overhangs within the tolerance vanish here: with the lower edge at 100 and a tolerance
        // of 5, a border that ends at 103 leaves nothing.
        M2DSliceUtilities::BooleanSubtract(slice.GetBorder(), m_slots[s - 1].GetContourLayer(M2DSliceAreaInfo::GrownForDownSkin),
                                           *k8);
        // Gives back the tolerance, then adds slice offset and penetration. With 5, 10 and 20, an
        // inner edge at 105 moves to 70: past 100, past 90 where the lower slice area ends, and 20
        // further in. The outer side grows too, which the intersections in _Skin cut off again.
        M2DSliceUtilities::Offset2D(*k8, long(-(p.downSkinTolerance + p.sliceOffset + p.downSkinPenetration)),
                                    &parameters);
        // Supports are subtracted after the growth, which would otherwise spread back over them.
        _RemoveSupports(slice, *k8);
        _AccessContourLayer(s, M2DSliceAreaInfo::RoughDownSkin) = k8;
    }
    if (p.upSkinLayers > 0)
    {
        LayerPtr k9 = NewLayer();
        M2DSliceUtilities::BooleanSubtract(m_slots[s - 1].GetInputSlice()->GetBorder(),
                                           m_slots[s].GetContourLayer(M2DSliceAreaInfo::GrownForUpSkin), *k9);
        M2DSliceUtilities::Offset2D(*k9, long(-(p.upSkinTolerance + p.sliceOffset + p.upSkinPenetration)),
                                    &parameters);
        _AccessContourLayer(s - 1, M2DSliceAreaInfo::RoughUpSkin) = k9;
    }
}

// Builds the final skin of one slot for one direction, takes it out of Core unless overlap is set,
// and clips it. Core, the clip area and the rough skins must be set before.
void M2DSliceLocalBuffer::_Skin(std::size_t s, bool down)
{
    Parameters const& p = m_parameters;
    Kind const rough = down ? M2DSliceAreaInfo::RoughDownSkin : M2DSliceAreaInfo::RoughUpSkin;
    Kind const skin = down ? M2DSliceAreaInfo::DownSkin : M2DSliceAreaInfo::UpSkin;
    Kind const cut = down ? M2DSliceAreaInfo::DownSkinCut : M2DSliceAreaInfo::UpSkinCut;
    Kind const clip = down ? M2DSliceAreaInfo::DownSkinClipArea : M2DSliceAreaInfo::UpSkinClipArea;
    Kind const hatch = down ? M2DSliceAreaInfo::DownSkinHatchArea : M2DSliceAreaInfo::UpSkinHatchArea;
    Kind const inSlice = down ? M2DSliceAreaInfo::DownSkinInSlice : M2DSliceAreaInfo::UpSkinInSlice;
    // The down skin yields to this layer's rough up skin, while the up skin yields to the finished
    // down skin. The down direction therefore has to run first.
    Kind const opposite = down ? M2DSliceAreaInfo::RoughUpSkin : M2DSliceAreaInfo::DownSkin;
    std::uint64_t const count = down ? p.downSkinLayers : p.upSkinLayers;
    bool const overlap = down ? p.downSkinOverlap : p.upSkinOverlap;
    std::int64_t const h = down ? p.downSkinHatchOffset : p.upSkinHatchOffset;
    M2DSliceUtilities::M2dOffsetParameters const parameters = OffsetParameters(0.01);

    LayerPtr& skinLayer = _AccessContourLayer(s, skin);
    if (count == 1)
        skinLayer = _AccessContourLayer(s, rough);
    else
    {
        // This layer's rough skin and those of the next count - 1 layers below (above), in that order.
        LayerPtr united = NewLayer();
        united->Add(*_AccessContourLayer(s, rough));
        for (std::uint64_t k = 1; k < count; ++k)
        {
            // With s = 5 and count = 3, a down skin unites slots 5, 4 and 3, an up skin slots 5, 6
            // and 7.
            long const other = down ? long(s) - long(k) : long(s + k);
            if (other < 0 || std::size_t(other) >= m_slotCount)
                break;
            M2DSliceUtilities::BooleanUnite(*united, m_slots[std::size_t(other)].GetContourLayer(rough), *united);
        }
        skinLayer = united;
    }
    LayerPtr const& oppositeLayer = _AccessContourLayer(s, opposite);
    if (p.subtractOppositeSkins && skinLayer && oppositeLayer)
    {
        // With a count of 1 skinLayer is the rough layer itself, so the difference goes into a new
        // object.
        LayerPtr reduced = NewLayer();
        M2DSliceUtilities::BooleanSubtract(*skinLayer, *oppositeLayer, *reduced);
        skinLayer = reduced;
    }
    if (m_operator)
        m_operator->OperateOn(*skinLayer);
    LayerPtr& cutLayer = _AccessContourLayer(s, cut);
    cutLayer = skinLayer;
    if (!overlap && skinLayer->GetFirstContour() != nullptr)
    {
        // The sign of h chooses overlap or gap. At -50 the skin reaches 50 beyond the cut into the
        // core; at 50 the cut reaches 50 beyond the skin and leaves a gap; at 0 skin and core
        // meet.
        if (h < 0)
            skinLayer = Offset(*cutLayer, h, parameters);
        else if (h > 0)
            cutLayer = Offset(*skinLayer, -h, parameters);
        // Core can be the same object as CoreArea or even SliceArea, so writing into it would
        // change those as well.
        LayerPtr core = NewLayer();
        M2DSliceUtilities::BooleanSubtract(*_AccessContourLayer(s, M2DSliceAreaInfo::Core), *cutLayer, *core);
        _AccessContourLayer(s, M2DSliceAreaInfo::Core) = core;
    }
    LayerPtr hatchLayer = NewLayer();
    M2DSliceUtilities::BooleanIntersect(*_AccessContourLayer(s, clip), *skinLayer, *hatchLayer);
    _AccessContourLayer(s, hatch) = hatchLayer;
    LayerPtr inSliceLayer = NewLayer();
    M2DSliceUtilities::BooleanIntersect(*_AccessContourLayer(s, M2DSliceAreaInfo::SliceArea), *skinLayer, *inSliceLayer);
    _AccessContourLayer(s, inSlice) = inSliceLayer;
}

void M2DSliceLocalBuffer::CalculateSubAreas(long index)
{
    std::size_t s = 0;
    if (!_Slot(index, s))
        return;
    // Core starts as the shared CoreArea and is reduced by each skin in turn. The rough skins of
    // the neighbours that _Skin unites must be ready by now.
    _AccessContourLayer(s, M2DSliceAreaInfo::Core) = _AccessContourLayer(s, M2DSliceAreaInfo::CoreArea);
    if (m_parameters.downSkinLayers > 0)
        _Skin(s, true);
    if (m_parameters.upSkinLayers > 0)
        _Skin(s, false);
}

// Afterwards the layer that had index i is found at i - 1, and the last index waits for a new
// slice.
void M2DSliceLocalBuffer::Shift()
{
    if (m_slots.empty())
        return;
    m_slots.front().Destroy();
    for (std::size_t k = 0; k + 1 < m_slots.size(); ++k)
        m_slots[k] = std::move(m_slots[k + 1]);
    m_slots.back() = M2DSliceAreaInfo();
    m_slots.back().Init();
}
