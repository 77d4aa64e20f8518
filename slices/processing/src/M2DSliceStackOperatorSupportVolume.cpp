/*
 * Computes support areas for overhangs, walking the layers from top to bottom and then on down to
 * the platform. Operate turns the configured angles into integer steps, and _IterateTopDown finds
 * what hangs free above a layer and adds it to a running total. That total lives in LocalState and
 * carries the support downward, while the slice pointers and the rough area are reset for the next
 * layer. What gets written is a trimmed copy of the total. _IterateToPlatform extends the lowest
 * output layer, so it has to run last.
 */
#include "slices/processing/M2DSliceStackOperatorSupportVolume.h"

#include "M2DSliceSupportVolumeShared.h"

#include "common/shared/MInternalUnits.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOperatorLocallyConvexHullSmoothener.h"
#include "slices/slicedata/M2DSliceDebugUtilities.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

using namespace SupportVolumeDetail;

namespace
{
constexpr double DegreeToRadian = 0.017453292519943295;
// Angles whose tangent a step may take: beyond this a tangent (or its inverse) would overflow the
// integer conversion of the step.
constexpr double MaxAngle = 85.0;

std::int64_t Millimetres(double mm)
{
    return std::llround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * mm);
}

// Net area of a layer: clockwise outer contours count positive, holes negative.
double NetArea(M2DSliceContourLayer const& layer)
{
    double sum = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            M2DSliceContourPoint const* q = p->next;
            // Signed area between the edge and the x axis: edges running right add, edges running
            // left subtract, vertical ones contribute nothing. A clockwise square of side 10
            // standing on the axis gets 100 from its top edge and 0 from its bottom edge.
            if (q->x != p->x)
                sum += double(q->x - p->x) * double(p->y + q->y) * 0.5;
        }
    }
    return sum;
}

double Clamp(double value, double lo, double hi)
{
    return std::min(hi, std::max(lo, value));
}

// The input's slices by z, fetched once each and handed out in the order the top-down pass asks.
class SlicesByZ
{
public:
    explicit SlicesByZ(ISource2DSlices const& source) : m_source(source)
    {
        // If two slices share a z, emplace keeps the first one and the later one is never handed
        // out.
        for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
            m_index.emplace(source.GetSliceZPosition(i), i);
    }
    // The slice at exactly z, or null.
    boost::shared_ptr<M2DSlice const> Get(std::int64_t z) const
    {
        auto it = m_index.find(z);
        if (it == m_index.end())
            return {};
        return m_source.GetSlice(it->second);
    }

private:
    ISource2DSlices const& m_source;
    std::map<std::int64_t, unsigned long> m_index;
};

M2DSliceVectorTypeInfo SupportBorderType()
{
    M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorder);
    info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    return info;
}
} // namespace

M2DSliceStackOperatorSupportVolume::Parameters::Parameters()
    : hullDistance(Millimetres(1.0)), partTolerance(Millimetres(0.01))
{
}

// The slice pointers start at noLayer and not at null, because the calculation steps dereference
// them without a check. lastRoughZ starts at the smallest value, which means that no overhang has
// been found yet.
M2DSliceStackOperatorSupportVolume::LocalState::LocalState()
    : lastRoughZ(std::numeric_limits<std::int64_t>::min()), upper(&noLayer), current(&noLayer), lower(&noLayer)
{
}

// Resets what belongs to a single layer. total, topSupport and lastRoughZ deliberately survive,
// since the next lower layer builds on them. The pointers must go back to noLayer because a
// missing slice leaves them unassigned in the next round.
void M2DSliceStackOperatorSupportVolume::LocalState::Shift()
{
    upper = current = lower = &noLayer;
    rough.Clear();
    verticalWall.Clear();
}

// Finds the support slice at exactly z with a cursor that is kept between calls, so a descending
// series of requests moves it only a little each time. Positions must ascend. With slices at 100,
// 200 and 300, a request for 250 from cursor 0 climbs to 300, steps back to 200 and returns null.
// The returned border belongs to the slice in holder and is valid only as long as holder keeps it.
M2DSliceContourLayer const* M2DSliceStackOperatorSupportVolume::InitialSupport::GetSupport(
    std::int64_t z, boost::shared_ptr<M2DSlice const>& holder)
{
    holder.reset();
    if (source == nullptr || source->GetNumSlices() == 0)
        return nullptr;
    std::uint64_t const last = source->GetNumSlices() - 1;
    // The cursor may be left over from a source with more slices, so it is brought back into range
    // before it is used as an index.
    if (cursor > last)
        cursor = last;
    while (cursor < last && source->GetSliceZPosition(cursor) < z)
        ++cursor;
    while (cursor > 0 && source->GetSliceZPosition(cursor) > z)
        --cursor;
    if (source->GetSliceZPosition(cursor) != z)
        return nullptr;
    holder = source->GetSlice(cursor);
    return holder ? &holder->GetBorder() : nullptr;
}

// A configured thickness above 0 wins; otherwise the distance of the first two input slices is
// used. With fewer than two slices the result is 0, which Operate rejects, because the thickness
// later serves as a divisor and as the loop step.
std::int64_t M2DSliceStackOperatorSupportVolume::_GetSliceThickness() const
{
    if (parameters.sliceThickness > 0)
        return parameters.sliceThickness;
    if (input != nullptr && input->GetNumSlices() >= 2)
        return input->GetSliceZPosition(1) - input->GetSliceZPosition(0);
    return 0;
}

// Without initial support this returns the largest value and the upper bound returns the smallest,
// so the two describe an empty range that no z can fall into.
std::int64_t M2DSliceStackOperatorSupportVolume::_GetInitialSupportLowerBound() const
{
    if (initialSupport.source == nullptr || initialSupport.source->GetNumSlices() == 0)
        return std::numeric_limits<std::int64_t>::max();
    return initialSupport.source->GetSliceZPosition(0);
}

std::int64_t M2DSliceStackOperatorSupportVolume::_GetInitialSupportUpperBound() const
{
    if (initialSupport.source == nullptr || initialSupport.source->GetNumSlices() == 0)
        return std::numeric_limits<std::int64_t>::min();
    return initialSupport.source->GetSliceZPosition(initialSupport.source->GetNumSlices() - 1);
}

void M2DSliceStackOperatorSupportVolume::_Debug(std::int64_t z, M2DSliceContourLayer const& layer,
                                                char const* label) const
{
    if (!debugging.enabled)
        return;
    M2DSliceDebugUtilities::SetCurrentProject("AutoSupports", z);
    M2DSliceContourLayer const copy(layer);
    M2DSliceDebugUtilities::Add(copy, label);
}

void M2DSliceStackOperatorSupportVolume::Operate()
{
    if (input == nullptr)
        throw std::invalid_argument("The support-volume operator has no input");
    if (output == nullptr)
        throw std::invalid_argument("The support-volume operator has no output stack");
    if (input->GetSize() == 0)
        return;
    if (_GetSliceThickness() <= 0)
        throw std::invalid_argument("The support-volume operator needs a slice thickness above 0 (sliceThickness is " +
                                    std::to_string(parameters.sliceThickness) + " and the input has " +
                                    std::to_string(input->GetSize()) + " slice(s))");
    // The checks above run before this call, so they can leave without a matching
    // StopGettingSlices. From here on both the normal path and the exception path have to make
    // that call.
    input->StartGettingSlices();
    try
    {
        _PrepareAuxParameters();
        _IterateTopDown();
        _IterateToPlatform();
    }
    catch (...)
    {
        input->StopGettingSlices();
        throw;
    }
    input->StopGettingSlices();
}

// Derives the integer steps and radii that the layer loops use. The clamped angles and a disabled
// maxAreaDistance are written back into parameters, so the caller's values may differ after a run.
// The set of positions must not be empty, which is why Operate returns early for an empty input.
void M2DSliceStackOperatorSupportVolume::_PrepareAuxParameters()
{
    AuxParameters& aux = auxParameters;
    Parameters& p = parameters;
    double const t = double(_GetSliceThickness());
    aux.sliceThickness = std::int64_t(t);

    // Input and initial support together: the sorted union of their positions.
    std::set<std::int64_t> positions;
    for (unsigned long i = 0; i < input->GetNumSlices(); ++i)
        positions.insert(input->GetSliceZPosition(i));
    if (initialSupport.source != nullptr)
        for (unsigned long i = 0; i < initialSupport.source->GetNumSlices(); ++i)
            positions.insert(initialSupport.source->GetSliceZPosition(i));
    aux.lowestZ = *positions.begin();
    aux.highestZ = *positions.rbegin();
    aux.lastIndex = std::int64_t(positions.size()) - 1;

    // The lower limit of 5 degrees keeps the tangent away from 0, since the steps divide by it.
    // With a thickness of 100 the widest step is 100 / tan(5) = 1143.
    p.overhangAngle = Clamp(p.overhangAngle, 5.0, MaxAngle);
    p.topAngle = Clamp(p.topAngle, 5.0, MaxAngle);
    p.wideningAngle = Clamp(p.wideningAngle, 5.0, MaxAngle);
    // Tapering is never flatter than the top angle, so taperingStep can't exceed topStep.
    p.taperingAngle = std::min(MaxAngle, std::max(p.topAngle, p.taperingAngle));
    p.draftAngle = Clamp(p.draftAngle, -MaxAngle, MaxAngle);
    p.wallAngle = Clamp(p.wallAngle, -MaxAngle, MaxAngle);

    // Sideways distance that one layer may overhang without support: at 45 degrees and a thickness
    // of 100 it is 100, and steeper angles make it smaller.
    aux.overhangStep = std::int64_t(t / std::tan(p.overhangAngle * DegreeToRadian));
    // The conversion cuts off fractions, so a small draft angle can vanish: 0.5 degrees at a
    // thickness of 100 gives 0.87 and thus a step of 0, which selects the code paths without
    // draft.
    aux.draftStep = std::int64_t(std::tan(p.draftAngle * DegreeToRadian) * t);
    aux.topStep = std::int64_t(t / std::tan(p.topAngle * DegreeToRadian));
    aux.wallTolerance = std::int64_t(std::tan(p.wallAngle * DegreeToRadian) * t);
    // A tolerance of 0 would give the wall detection a band without width, so 10 units are used
    // instead.
    if (aux.wallTolerance == 0)
        aux.wallTolerance = 10;
    aux.wideningStep = std::int64_t(t / std::tan(p.wideningAngle * DegreeToRadian));
    aux.taperingStep = std::int64_t(t / std::tan(p.taperingAngle * DegreeToRadian));

    std::int64_t const* box = p.boundingBox;
    // The area limit is switched off when the wall distance is in use or the bounding box is
    // inverted. The box holds minimum and maximum x, then minimum and maximum y.
    if (p.maxAreaDistance > 0 && (p.wallDistance > 0 || box[0] > box[1] || box[2] > box[3]))
        p.maxAreaDistance = 0;

    // Draft excludes widening and tapering: with a draft step both radii are 0, and the later
    // tests for a radius above 0 then skip that work.
    if (aux.draftStep != 0)
    {
        aux.smallRadius = 0;
        aux.bigRadius = 0;
    }
    else
    {
        // The radius belongs to a circle whose area grows with the height above the platform: 100
        // per unit of height and a height of 31416 give the root of 3141600 / pi, about 1000. A
        // model below the platform counts as height 0.
        double const h = double(std::max<std::int64_t>(0, aux.highestZ - p.platformZ));
        if (p.smallAreaPerHeight >= 0)
            aux.smallRadius = std::int64_t(std::sqrt(double(p.smallAreaPerHeight) * h / 3.141592653589793));
        if (p.bigAreaPerHeight >= 0)
            aux.bigRadius = std::int64_t(std::sqrt(double(p.bigAreaPerHeight) * h / 3.141592653589793));
    }
}

void M2DSliceStackOperatorSupportVolume::_IterateTopDown()
{
    std::int64_t const t = auxParameters.sliceThickness;
    // One layer more than the input spans, so that the underside of the lowest slice gets support
    // too. With a thickness of 100 and slices from 100 to 300 there are 4 layers, at 300, 200, 100
    // and 0.
    std::int64_t const layers = (auxParameters.highestZ - auxParameters.lowestZ) / t + 2;
    SlicesByZ const slices(*input);
    M2DSliceVectorTypeInfo const supportType = SupportBorderType();

    LocalState state;
    state.z = auxParameters.highestZ + t;
    // The input slices above, at and below the layer being computed; each is fetched once and moves
    // down a place per layer.
    boost::shared_ptr<M2DSlice const> upper, current = slices.Get(state.z), lower = slices.Get(state.z - t);
    M2DSliceContourLayer out;
    for (std::int64_t k = 0; k < layers; ++k)
    {
        // Layers lie on a regular grid counted down from the highest position. Slices are looked
        // up by exact z, so an input slice takes part only if it sits on this grid.
        std::int64_t const z = auxParameters.highestZ - k * t;
        upper = current;
        current = lower;
        lower = slices.Get(z - t);

        M2DSlice* target = nullptr;
        state.z = z;
        if (upper)
        {
            output->GetSliceAtPosition(upper->GetZArea(), true);
            M2DSliceZArea area = upper->GetZArea();
            area.SetZ(z);
            target = output->GetSliceAtPosition(area, true);
        }
        else
            target = output->GetSliceAtPosition(long(z), true);
        // The state borrows the borders from the shared pointers above, which keep the slices
        // alive until Shift has dropped the borrowed addresses.
        if (upper)
            state.upper = &upper->GetBorder();
        if (current)
            state.current = &current->GetBorder();
        if (lower)
            state.lower = &lower->GetBorder();

        // The order matters. The maximum area needs the rough area before it is extended, the
        // total needs it afterwards, and the output is derived last from the corrected total.
        _CalculateRoughSupportArea(state);
        _CalculateMaxSupportArea(state);
        _ExtendRoughSupportArea(state);
        _AddRoughToTotal(state);
        {
            M2DSliceContourLayer part;
            // The part is removed slightly shrunk, so the total keeps a rim of partTolerance under
            // the part's edge. The full outline is cut only from the copy that is written out.
            Shrink(*state.current, part, parameters.partTolerance, Rounded());
            M2DSliceUtilities::BooleanSubtract(state.total, part, state.total);
        }
        _ApplyVerticalWall(state);
        _CorrectTotal(state);
        _MergeSupports(state);
        _CalculateCurrentSupport(out, state);

        M2DSliceUtilities::SetType(out, supportType);
        {
            M2DSliceComponentContoursUpdate border = target->GetBorderUpdate();
            border->Add(out);
        }
        state.Shift();
    }
}

// Determines the area that needs new support in this layer. Given initial support replaces the
// overhang search completely, and layers it doesn't cover get an empty rough area. In that mode
// lastRoughZ is never set, so _CorrectTotal does no widening or tapering.
void M2DSliceStackOperatorSupportVolume::_CalculateRoughSupportArea(LocalState& state)
{
    if (initialSupport.source != nullptr && initialSupport.source->GetNumSlices() > 0)
    {
        boost::shared_ptr<M2DSlice const> holder;
        M2DSliceContourLayer const* given = initialSupport.GetSupport(state.z, holder);
        state.rough.Clear();
        if (given != nullptr)
        {
            state.rough.Add(*given);
            _Debug(state.z, state.rough, "InitialSupport");
        }
        _Debug(state.z, state.rough, "Rough");
        return;
    }
    M2DSliceContourLayer grown;
    Grow(*state.current, grown, auxParameters.overhangStep, Rounded());
    // What remains of the slice above after the current slice is grown by the permitted overhang
    // can't carry itself.
    M2DSliceUtilities::BooleanSubtract(*state.upper, grown, state.rough);
    double const area = NetArea(state.rough);
    if (parameters.smallAreaThreshold > std::fabs(area))
        state.rough.Clear();
    if (area != 0)
        state.lastRoughZ = state.z;
    _Debug(state.z, *state.upper, "Upper");
    _Debug(state.z, *state.current, "Current");
    _Debug(state.z, *state.lower, "Lower");
    _Debug(state.z, grown, "OffsetOut");
    _Debug(state.z, state.rough, "Diff");
    // The remainder is only the outer strip of the overhang. Growing it by twice the step brings
    // it back across the band that was cut away, and the intersection keeps it below the slice
    // above.
    Grow(state.rough, state.rough, 2 * auxParameters.overhangStep, RoundedFine());
    M2DSliceUtilities::BooleanIntersect(state.rough, *state.upper, state.rough);
    _Debug(state.z, state.rough, "Rough");
}

// Builds the region that support may occupy: the bounding box minus a margin around the part, plus
// the zone below recent overhangs, minus the part itself. It reads topSupport from the layer
// above, so layers must come strictly from top to bottom.
void M2DSliceStackOperatorSupportVolume::_CalculateMaxSupportArea(LocalState& state)
{
    if (parameters.maxAreaDistance <= 0)
        return;
    std::int64_t const* box = parameters.boundingBox;
    state.maxSupport.Clear();
    M2DSliceContour* rect = state.maxSupport.AddNewContour();
    rect->SetClosed(true);
    // The corners run clockwise, which is the direction NetArea counts as an outer contour.
    rect->AppendPoint(box[0], box[3]);
    rect->AppendPoint(box[1], box[3]);
    rect->AppendPoint(box[1], box[2]);
    rect->AppendPoint(box[0], box[2]);

    M2DSliceContourLayer work;
    Grow(*state.current, work, parameters.maxAreaDistance, Rounded());
    M2DSliceUtilities::BooleanSubtract(state.maxSupport, work, state.maxSupport);
    _Debug(state.z, state.maxSupport, "Max1");
    _Debug(state.z, state.topSupport, "Top1");

    std::int64_t const topStep = auxParameters.topStep;
    // A new overhang joins grown by 10 units less than the following shrink takes off, so it
    // enters almost at full size. In later layers it loses topStep each time and fades out as the
    // distance to the overhang increases.
    Grow(state.rough, work, topStep - 10, Rounded());
    M2DSliceUtilities::BooleanUnite(state.topSupport, work, state.topSupport);
    _Debug(state.z, state.topSupport, "Top2");
    _Debug(state.z, work, "Top2Temp");

    Shrink(state.topSupport, state.topSupport, topStep, Rounded());
    M2DSliceUtilities::BooleanSubtract(state.topSupport, *state.current, work);
    _Debug(state.z, state.topSupport, "Top3");
    _Debug(state.z, work, "Top3Temp");

    M2DSliceUtilities::BooleanUnite(state.maxSupport, work, state.maxSupport);
    _Debug(state.z, state.maxSupport, "Max4");
    _Debug(state.z, state.topSupport, "Top4");

    M2DSliceUtilities::BooleanSubtract(state.maxSupport, *state.current, state.maxSupport);
    _Debug(state.z, state.maxSupport, "MaxSupport");
    _Debug(state.z, state.topSupport, "TopSupport");
}

void M2DSliceStackOperatorSupportVolume::_ExtendRoughSupportArea(LocalState& state)
{
    if (parameters.xyExtension > 0)
        Grow(state.rough, state.rough, parameters.xyExtension, Rounded());
}

// Merges this layer's rough area into the total that came down from above. With draft, the old
// total is offset first, so support changes its width layer by layer, while the new area enters
// without that offset.
void M2DSliceStackOperatorSupportVolume::_AddRoughToTotal(LocalState& state)
{
    _Debug(state.z, state.total, "AddRoughToTotalBegin");
    // The extra 10 units make areas that merely touch overlap, so that the union joins them.
    Grow(state.rough, state.rough, 10, Rounded());
    if (auxParameters.draftStep != 0)
    {
        M2DSliceContourLayer grown;
        Grow(state.total, grown, auxParameters.draftStep, Rounded());
        M2DSliceUtilities::BooleanUnite(state.rough, grown, state.total);
    }
    else
        M2DSliceUtilities::BooleanUnite(state.rough, state.total, state.total);
    _Debug(state.z, state.total, "AddRoughToTotalAfterUnite");
    if (auxParameters.bigRadius > 0)
    {
        // Growing and shrinking by the same amount closes gaps narrower than twice the tapering
        // step and leaves simple outer edges where they were.
        Grow(state.total, state.total, auxParameters.taperingStep, Rounded());
        Shrink(state.total, state.total, auxParameters.taperingStep, Rounded());
    }
    _Debug(state.z, state.total, "AddRoughToTotalEnd");
}

void M2DSliceStackOperatorSupportVolume::_ApplyVerticalWall(LocalState& state)
{
    if (state.total.GetNumContours() == 0 || parameters.wallDistance <= 0)
        return;
    _Debug(state.z, state.total, "TotalBeforeVerticalWall");
    _CalculateVerticalWallArea(state);
    _Debug(state.z, state.verticalWall, "VerticalWallArea");
    if (state.verticalWall.GetNumContours() > 0)
        M2DSliceUtilities::BooleanSubtract(state.total, state.verticalWall, state.total);
    _Debug(state.z, state.total, "TotalAfterVerticalWall");
}

// Finds the stretches of the current outline that lie within the wall tolerance of the outline
// above or below, and turns them into strips of wallDistance. _ApplyVerticalWall then cuts these
// strips from the total to keep support off vertical walls.
void M2DSliceStackOperatorSupportVolume::_CalculateVerticalWallArea(LocalState& state)
{
    std::int64_t const w = auxParameters.wallTolerance;
    M2DSliceUtilities::M2dOffsetParameters band = Rounded();
    band.doubleSided = band.makeDoubleSided = true;
    M2DSliceUtilities::M2dOffsetParameters sharpBand = Rounded();
    sharpBand.rounded = false;
    sharpBand.doubleSided = sharpBand.makeDoubleSided = true;
    M2DSliceUtilities::M2dOffsetParameters sharpOpen = Sharp();
    sharpOpen.doubleSided = true;
    sharpOpen.makeDoubleSided = false;

    M2DSliceContourLayer bandUpper, bandLower, t1, t2, r1, r2;
    Grow(*state.upper, bandUpper, w, band);
    Grow(*state.lower, bandLower, w, band);
    // The stretches of the outline that are not vertical against the layer below, and above.
    M2DSliceUtilities::BooleanTrim(*state.current, bandLower, t1, false);
    M2DSliceUtilities::BooleanTrim(*state.current, bandUpper, t2, false);
    // The cut is 5 percent wider than the tolerance, 105 for a tolerance of 100, so a vertical
    // stretch loses a little at its ends and the strip stops short of the sloping neighbour.
    std::int64_t const wider = std::int64_t(double(w) * 1.05);
    Grow(t2, t2, wider, sharpBand);
    Grow(t1, t1, wider, sharpBand);
    // The vertical stretches, shortened at their ends.
    M2DSliceUtilities::BooleanTrim(*state.current, t1, r1, false);
    M2DSliceUtilities::BooleanTrim(*state.current, t2, r2, false);
    Grow(r2, r2, parameters.wallDistance, sharpOpen);
    Grow(r1, r1, parameters.wallDistance, sharpOpen);
    M2DSliceUtilities::M2DBooleanOptions options;
    options.keepMirrorLines = false;
    options.reduceResult = false;
    state.verticalWall.Clear();
    M2DSliceUtilities::BooleanUnite(r2, r1, state.verticalWall, &options);
}

// Applies the size rules and the permitted region to the total itself, so the changes carry on
// into all lower layers. The last argument tells _WideningTapering whether the latest overhang was
// found in this very layer.
void M2DSliceStackOperatorSupportVolume::_CorrectTotal(LocalState& state)
{
    _Debug(state.z, state.rough, "RoughOnAdd");
    _Debug(state.z, state.total, "TotalBeforeAdd");
    if ((auxParameters.smallRadius > 0 || auxParameters.bigRadius > 0) && state.lastRoughZ > auxParameters.lowestZ)
        _WideningTapering(state.total, state.lastRoughZ, state.lastRoughZ == state.z);
    if (parameters.maxAreaDistance > 0)
    {
        std::uint64_t const before = state.total.GetNumContours();
        M2DSliceUtilities::BooleanIntersect(state.total, state.maxSupport, state.total);
        // The contour count serves as the sign that the limit took effect. Trimming that neither
        // removes nor splits a contour leaves the warning unset.
        if (state.total.GetNumContours() != before)
            warning = 1;
    }
    _Debug(state.z, state.total, "TotalAfterAdd");
}

// Bridges gaps between neighbouring support areas. With a distance of 1000, areas 800 apart fuse
// when each grows by 500. Shrinking by 1000 and subtracting the total leaves just the piece in the
// gap, which grows by 500 again to overlap both sides. A single compact area leaves no piece,
// since it ends up 500 smaller than before.
void M2DSliceStackOperatorSupportVolume::_MergeSupports(LocalState& state)
{
    if (parameters.mergeDistance == 0)
        return;
    std::int64_t const m = parameters.mergeDistance;
    std::int64_t const half = m / 2;
    _Debug(state.z, state.total, "BeforeMerge");
    M2DSliceContourLayer wide;
    Grow(state.total, wide, half, Rounded());
    Shrink(wide, wide, m, Sharp());
    M2DSliceUtilities::BooleanSubtract(wide, state.total, wide);
    if (wide.GetNumContours() > 0)
    {
        Grow(wide, wide, half, Rounded());
        M2DSliceUtilities::BooleanUnite(state.total, wide, state.total);
    }
    _Debug(state.z, wide, "WideSupport");
    _Debug(state.z, state.total, "AfterMerge");
}

// Derives the layer to be written from a copy of the total. The state is const on purpose: minimum
// width, smoothing and part clearance must not accumulate from layer to layer.
void M2DSliceStackOperatorSupportVolume::_CalculateCurrentSupport(M2DSliceContourLayer& out,
                                                                  LocalState const& state)
{
    _Debug(state.z, state.total, "TotalSupport");
    CopyLayer(state.total, out);
    if (parameters.minimumWidth > 0)
    {
        std::int64_t const half = parameters.minimumWidth / 2;
        // Shrinking and growing by half the minimum width removes narrow strips: for 400, a strip
        // of 300 disappears and one of 500 comes back at its old width.
        Shrink(out, out, half, Sharp());
        Grow(out, out, half, Sharp());
        _Debug(state.z, out, "BeforeConvexHull");
    }
    M2DSliceOperatorLocallyConvexHullSmoothener smoothener;
    smoothener.layer = &out;
    smoothener.parameters.distance = parameters.hullDistance;
    if (parameters.hullDistance > 0)
        smoothener.Operate();
    _Debug(state.z, out, "AfterConvexHull");
    // The part is cut out last because the smoothing before it can push the support outline into
    // the part.
    if (parameters.distanceToPart > 0)
    {
        M2DSliceContourLayer part;
        Grow(*state.current, part, parameters.distanceToPart, Rounded());
        M2DSliceUtilities::BooleanSubtract(out, part, out);
    }
    else
        M2DSliceUtilities::BooleanSubtract(out, *state.current, out);
    _Debug(state.z, out, "SupportOut");
}

// Continues the lowest output layer down to the platform, deriving each new layer from the one
// above it. No input slices are needed here. Draft takes precedence over widening and tapering,
// and without either the layer is copied unchanged.
void M2DSliceStackOperatorSupportVolume::_IterateToPlatform()
{
    if (output == nullptr || output->GetNumSlices() == 0)
        return;
    std::int64_t const t = auxParameters.sliceThickness;
    M2DSliceVectorTypeInfo const supportType = SupportBorderType();
    M2DSliceZArea area = output->GetSlice(0ul)->GetZArea();
    std::int64_t z = area.z;
    // Tests the next position before going there, so no layer is created below the platform. With
    // the platform at 0, a thickness of 100 and the lowest layer at 250, the new layers are 150
    // and 50.
    while (z - t >= parameters.platformZ)
    {
        M2DSlice* previous = output->GetSliceAtPosition(area, false);
        M2DSliceContourLayer const from(previous->GetBorder());
        z -= t;
        area.SetZ(z);
        M2DSlice* next = output->GetSliceAtPosition(area, true);
        M2DSliceComponentContoursUpdate border = next->GetBorderUpdate();
        if (auxParameters.draftStep != 0)
        {
            Grow(from, *border, auxParameters.draftStep, Rounded());
            M2DSliceUtilities::SetType(*border, supportType);
        }
        else if (auxParameters.smallRadius > 0 || auxParameters.bigRadius > 0)
        {
            CopyLayer(from, *border);
            _WideningTapering(*border, z, false);
            M2DSliceUtilities::SetType(*border, supportType);
        }
        else
            CopyLayer(from, *border);
    }
    // The top-down pass goes one layer below the input. For a model standing directly on the
    // platform that layer lies below it and is dropped here.
    if (output->GetNumSlices() > 0 && output->GetSlice(0ul)->GetZArea().z < parameters.platformZ)
        output->RemoveSlicePosition(long(output->GetSlice(0ul)->GetZArea().z));
}
