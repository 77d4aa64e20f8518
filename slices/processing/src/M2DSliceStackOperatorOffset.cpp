/*
 * Offsets a slice stack in the plane and along z together, building each output slice from the
 * input slices within reach. Operate first lays out the output positions, which also fixes the
 * reach and the number of extra layers, and then fills the slices one at a time. A positive
 * zOffset shrinks the body by intersecting neighbours, any other value grows it by uniting them.
 * Only the magnitude of xyOffset is used.
 */
#include "slices/processing/M2DSliceStackOperatorOffset.h"

#include "common/progress/ProgressReporters.h"
#include "common/shared/MInternalUnits.h"
#include "slices/boolean/AUBoolean.h"
#include "slices/slicedata/M2DSliceConversions.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace
{
AU::M2dOffsetParameters OffsetParameters()
{
    AU::M2dOffsetParameters p;
    p.rounded = true;
    p.dropInfo = false;
    p.limbWidth = 2.2250738585072014e-308; // not set
    p.roundingTolerance = long(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.05);
    p.maxDistanceFraction = 2.0;
    return p;
}
} // namespace

void M2DSliceStackOperatorOffset::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (inputStack == nullptr)
        throw std::invalid_argument("The slice-stack offset has no input stack");
    if (outputStack == nullptr)
        throw std::invalid_argument("The slice-stack offset has no output stack");
    // The output must start empty because slice indices are later mapped to the input by a fixed
    // shift.
    if (outputStack == inputStack || outputStack->GetNumSlices() != 0)
        throw std::invalid_argument("The slice-stack offset needs an empty output stack");
    _PrepareOutputSlice();
    unsigned long const count = outputStack->GetNumSlices();
    TrevSDK::Common::IncrementalProgressReporter reporter(progress, "Trev2DSlices.M2DSliceStackOperatorOffset.Operate",
                                                          count, false);
    for (unsigned long i = 0; i < count; ++i)
    {
        ++reporter;
        _OffsetSlice(long(i));
    }
}

// The first spacing stands for the whole stack, so the layers are taken to be evenly spaced.
std::int64_t M2DSliceStackOperatorOffset::_GetSliceThickness() const
{
    if (outputStack == nullptr || outputStack->GetNumSlices() < 2)
        return 0;
    M2DSliceStack const& out = *outputStack;
    return out.GetSliceZPosition(1) - out.GetSliceZPosition(0);
}

// With zOffset -250 and a spacing of 100 the reach is 2. Input positions 0 to 400 then gain -100,
// -200, 500 and 600, giving the grown body room below and above.
void M2DSliceStackOperatorOffset::_PrepareOutputSlice()
{
    M2DSliceStack const& in = *inputStack;
    unsigned long const n = in.GetNumSlices();
    for (unsigned long i = 0; i < n; ++i)
        outputStack->AddSlicePosition(in.GetSlice(i)->GetZArea());
    std::int64_t const t = _GetSliceThickness();
    // Without a spacing no neighbour can be reached: the offset stays in the plane.
    layerReach = t > 0 ? std::llabs(zOffset) / t : 0;
    extraLayers = 0;
    if (zOffset < 0 && n > 0)
    {
        extraLayers = layerReach;
        std::int64_t const first = in.GetSliceZPosition(0), last = in.GetSliceZPosition(n - 1);
        for (std::int64_t k = 1; k <= extraLayers; ++k)
        {
            outputStack->AddSlicePosition(long(first - k * t));
            outputStack->AddSlicePosition(long(last + k * t));
        }
    }
}

// With two extra layers, output slice 2 maps to input slice 0, and slices 0 and 1 map to the empty
// slice. When shrinking, that same empty slice cuts away the layers near the bottom and top.
M2DSlice const* M2DSliceStackOperatorOffset::_GetMappedInputSlice(long index) const
{
    static M2DSlice const empty(std::int64_t(0));
    std::int64_t const j = std::int64_t(index) - extraLayers;
    M2DSliceStack const& in = *inputStack;
    if (j < 0 || j >= std::int64_t(in.GetNumSlices()))
        return &empty;
    return in.GetSlice((unsigned long)j);
}

// The in-plane offset follows an ellipse with half-axes R and |h|. For R = 100, |h| = 200 and a
// spacing of 100, it is 100 in the slice itself, 86 one layer away and 0 two layers away.
void M2DSliceStackOperatorOffset::_OffsetSlice(long index)
{
    AU::M2dOffsetParameters parameters = OffsetParameters();
    double const R = double(std::llabs(xyOffset));
    double const h = double(zOffset);
    std::int64_t const t = _GetSliceThickness();
    bool const shrink = zOffset > 0;

    MLongBorder accumulated, neighbour, offset;
    M2DSliceConversions::QuerySlice(*_GetMappedInputSlice(index), accumulated);
    for (std::int64_t j = index - layerReach; j <= index + layerReach; ++j)
    {
        double const dz = double(t * (std::int64_t(index) - j));
        // At dz = 0 the half-width is R; with reach 0 no other dz occurs, so h = 0 never divides.
        double const along = dz == 0 ? 0.0 : dz * R / h;
        // The lower bound of 0 keeps rounding at the rim of the ellipse from giving a negative
        // root.
        double const u = std::trunc(std::sqrt(std::max(0.0, R * R - along * along)));
        neighbour.Clear();
        M2DSliceConversions::QuerySlice(*_GetMappedInputSlice(long(j)), neighbour);
        offset.Clear();
        if (shrink)
        {
            AU::OffsetBorder2D(neighbour, offset, long(u), &parameters);
            AU::BooleanIntersect(accumulated, offset, accumulated);
        }
        else
        {
            AU::OffsetBorder2D(neighbour, offset, -long(u), &parameters);
            AU::BooleanUnite(accumulated, offset, accumulated);
        }
    }
    M2DSliceConversions::SetSlice(*outputStack->GetSlice((unsigned long)index), accumulated);
}
