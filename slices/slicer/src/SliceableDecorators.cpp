/*
 * Wraps an inner sliceable and changes what it delivers: the inner object slices first, then the
 * resulting slices are edited in place. The common decorator drives this through a prepare step
 * followed by a per-slice step. Scaling replaces that flow because the height must be mapped back
 * before the inner object is asked, and support separation replaces it because one inner slice is
 * spread over three targets. Transforming and scaling also map the extremes, so box and slices
 * must use the same parameters.
 */
#include "slices/slicer/SliceableDecorators.h"

#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceReduce.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceQueryUtilities.h"
#include "slices/slicedata/M2DSliceSplit.h"
#include "slices/slicedata/M2DSliceWholeTransform.h"

#include <algorithm>
#include <stdexcept>

using TrevSDK::AM::Slicer::CheckedDivisor;
using TrevSDK::AM::Slicer::CheckedTruncate;

SliceableDecorator::SliceableDecorator(std::shared_ptr<ISliceable const> inner) : m_inner(std::move(inner))
{
    // The check reads the member because the parameter has already been moved from.
    if (!m_inner)
        throw std::invalid_argument("A sliceable decorator needs an inner sliceable");
}

bool SliceableDecorator::_OnSliceContext(ContextSlice& context) const
{
    m_inner->SliceContext(context);
    // Preparation runs once per request, after the inner slicing and before the first slice is
    // processed, so an exception here leaves the targets filled but unprocessed. Null entries in
    // targets are skipped.
    _OnPrepare(context);
    for (M2DSlice* slice : context.targets)
        if (slice != nullptr)
            _OnProcessSlice(*slice);
    return true;
}

// ---- transform ----

void SliceableWithTransform::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                            std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    if (!m_transformation)
        throw std::logic_error("The transforming sliceable has no transformation");
    m_inner->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    // All four corners are needed, since under a rotation any of them can become an extreme: a box
    // from 0 to 10 on both axes, turned by 45 degrees about the origin, spans about 14 in x,
    // between the images of (0,10) and (10,0). The corners hold the old values before the same
    // variables are reused as outputs. The z range is passed on unchanged.
    M2DSliceContour corners;
    corners.AppendPoint(xMin, yMin);
    corners.AppendPoint(xMin, yMax);
    corners.AppendPoint(xMax, yMax);
    corners.AppendPoint(xMax, yMin);
    M2DSliceUtilities::GetExtremes(corners, xMin, yMin, xMax, yMax, *m_transformation);
}

void SliceableWithTransform::_OnPrepare(ContextSlice const&) const
{
    // _OnProcessSlice dereferences the transformation without a test of its own and relies on this
    // check.
    if (!m_transformation)
        throw std::logic_error("The transforming sliceable has no transformation");
}

void SliceableWithTransform::_OnProcessSlice(M2DSlice& slice) const
{
    M2DSliceUtilities::Transform(slice, *m_transformation, m_options);
}

// ---- scaling ----

void SliceableWithScaling::SetScalingXY(MMPoint2d<double> const& factors, MMPoint2d<double> const& centre)
{
    m_factor[0] = factors.x;
    m_factor[1] = factors.y;
    m_centre[0] = centre.x;
    m_centre[1] = centre.y;
}

void SliceableWithScaling::SetScalingZ(double factor, double gradient)
{
    m_zScale = std::make_shared<LinearZScale>(factor, gradient);
}

// Both the extremes and the slicing go through this accessor, so they throw until a z scale has
// been set.
IZScale const& SliceableWithScaling::_ZScale() const
{
    if (!m_zScale)
        throw std::logic_error("The scaling sliceable has no z scale");
    return *m_zScale;
}

void SliceableWithScaling::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                          std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    IZScale const& zScale = _ZScale();
    m_inner->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    // Scales about the centre: with centre 4 and factor 2, the value 10 becomes (10 - 4) * 2 + 4 =
    // 16.
    auto scale = [this](std::int64_t v, int axis) {
        return CheckedTruncate((static_cast<double>(v) - m_centre[axis]) * m_factor[axis] + m_centre[axis],
                               "Scaled extremes");
    };
    xMin = scale(xMin, 0);
    xMax = scale(xMax, 0);
    yMin = scale(yMin, 1);
    yMax = scale(yMax, 1);
    // A negative factor mirrors: the box stays a box.
    if (xMin > xMax)
        std::swap(xMin, xMax);
    if (yMin > yMax)
        std::swap(yMin, yMax);
    // Extremes go from inner to scaled heights, the opposite direction to the inverse mapping used
    // when slicing. A scale that reverses the order is handled by the swap.
    zMin = zScale.TransformZ(zMin);
    zMax = zScale.TransformZ(zMax);
    if (zMin > zMax)
        std::swap(zMin, zMax);
}

// The request is in scaled coordinates and the inner object works in unscaled ones. Height and
// thickness are therefore converted on a separate context, and the xy scaling is applied to the
// slices afterwards.
bool SliceableWithScaling::_OnSliceContext(ContextSlice& request) const
{
    IZScale const& zScale = _ZScale();
    std::int64_t const z = request.zArea.z;
    ContextSlice sub;
    sub.zArea = request.zArea;
    M2DSliceZAreaTypeInfo info;
    info.Type = 2;
    info.TypeEffective = 1;
    // Thickness shrinks by the factor valid at the requested height: 100 with a factor of 2 asks
    // the inner object for 50.
    info.Thickness = CheckedTruncate(static_cast<double>(request.zArea.Thickness) /
                                         CheckedDivisor(zScale.GetScalingFactor(z), "Scaled slice thickness"),
                                     "Scaled slice thickness");
    sub.zArea.SetTypeInfo(info);
    sub.zArea.SetZ(zScale.TransformZInverse(z));
    // The sub-request shares the caller's slice pointers, so the inner object writes straight into
    // the caller's slices.
    sub.target = request.target;
    sub.targets = request.targets;
    m_inner->SliceContext(sub);
    // Puts the requested height back, so the caller does not see the unscaled height used for the
    // inner request.
    if (sub.target != nullptr)
        sub.target->GetZArea().SetZ(z);
    for (M2DSlice* slice : sub.targets)
        if (slice != nullptr)
            _OnProcessSlice(*slice);
    // The inner's messages follow the caller's earlier ones.
    request.AppendErrors(sub);
    return true;
}

// Uses the same factors and centre as the extremes; changing one without the other would let
// slices leave the reported box.
void SliceableWithScaling::_OnProcessSlice(M2DSlice& slice) const
{
    M2DSliceUtilities::ScaleParameters parameters;
    parameters.xFactor = m_factor[0];
    parameters.yFactor = m_factor[1];
    parameters.centreX = m_centre[0];
    parameters.centreY = m_centre[1];
    M2DSliceUtilities::Rescale(slice, parameters);
}

// ---- advanced rescale ----

std::shared_ptr<M2DSliceUtilities::TransformationRescale> SliceableWithAdvancedRescale::_CreateTransformation(long z) const
{
    // The factors are looked up at this z, so the resulting transformation holds for one height
    // only and has to be rebuilt for another.
    M2DSliceUtilities::RescaleLookupTable<double, double> table;
    for (auto const& point : m_parameters.calibrationPoints)
        table.Add(static_cast<double>(point.edgeDistance), point.factorOverZ.Lookup(z));
    auto t = std::make_shared<M2DSliceUtilities::TransformationRescale>();
    t->SetLookupTable(table);
    t->SetPlatformCoordinates(m_platform);
    return t;
}

void SliceableWithAdvancedRescale::_OnProcessSlice(M2DSlice& slice) const
{
    // m_current must be set before any slice is processed, as it is dereferenced unchecked.
    M2DSliceUtilities::Transform(slice, *m_current, m_options);
}

// ---- beam compensation and filtering ----

void SliceableWithBeamCompensation::_OnProcessSlice(M2DSlice& slice) const
{
    // A zero distance leaves the slice untouched instead of running an offset that moves nothing.
    // Otherwise only the border is offset.
    if (m_distance == 0)
        return;
    M2DSliceUtilities::M2dOffsetParameters const rounded = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    auto border = slice.GetBorderUpdate();
    M2DSliceUtilities::Offset2D(*border, m_distance, &rounded);
}

void SliceableWithFiltering::_OnProcessSlice(M2DSlice& slice) const
{
    if (!m_reduce && !m_filter)
        return;
    auto border = slice.GetBorderUpdate();
    // Reduction comes first, so the length-based filter judges the already reduced contours.
    if (m_reduce)
        M2DSliceUtilities::ReduceContourLayer(*border, M2DSliceUtilities::ReduceParameters(m_tolerance));
    if (m_filter)
    {
        M2DSliceUtilities::ContourFilterObjectLengthBased filter(m_thresholds[0], m_thresholds[1], m_thresholds[2]);
        M2DSliceUtilities::FilterContourLayer(*border, filter);
    }
}

void SliceableWithFixing::_OnProcessSlice(M2DSlice& slice) const
{
    // Input and output are the same slice, so the fix happens in place.
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    fix.parameters = m_parameters;
    fix.Operate();
}

// ---- support separation ----

SliceableWithSupportSeparated::SliceableWithSupportSeparated(std::shared_ptr<ISliceable const> inner)
    : m_inner(std::move(inner))
{
    if (!m_inner)
        throw std::invalid_argument("The support-separating sliceable needs an inner sliceable");
}

unsigned long SliceableWithSupportSeparated::_GetNumPreferredTargets() const
{
    // Zero means not yet known. An inner count of 2 gives 6, which is then kept; an inner count of
    // 0 is asked for again each time.
    if (m_preferred == 0)
        m_preferred = 3 * m_inner->GetNumPreferredTargets();
    return m_preferred;
}

void SliceableWithSupportSeparated::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    unsigned long const m = m_preferred;
    for (unsigned long kind = 0; kind < 3; ++kind)
    {
        ContextSliceStack fresh;
        fresh.zAreaTypeInfo = context.zAreaTypeInfo;
        fresh.zAreas = context.zAreas;
        // Targets are interleaved in groups of three. With m = 6, kind 0 takes targets 0 and 3,
        // kind 1 takes 1 and 4, kind 2 takes 2 and 5. Below 3 the inner object is still called
        // three times, but without targets.
        if (m >= 3)
            for (unsigned long j = kind; j < context.targets.size() && j < m; j += 3)
                fresh.targets.push_back(context.targets[j]);
        m_inner->CreateSliceStackBegin(fresh);
    }
}

// A request with at most one target is passed on without separation. A larger one must match
// m_preferred exactly, which is 0 until _GetNumPreferredTargets has run. With 6 targets the inner
// object fills two temporary slices: the first feeds targets 0 to 2, the second targets 3 to 5.
bool SliceableWithSupportSeparated::_OnSliceContext(ContextSlice& context) const
{
    std::size_t const n = context.targets.size();
    if (n <= 1)
        return m_inner->SliceContext(context);
    if (n != m_preferred)
        return false;
    std::size_t const k = n / 3;
    std::vector<M2DSlice> temporary;
    temporary.reserve(k);
    for (std::size_t i = 0; i < k; ++i)
        temporary.emplace_back(context.zArea);
    ContextSlice sub;
    sub.zArea = context.zArea;
    // Pointers are taken only after the vector has its final size, because growing it could move
    // the slices.
    for (M2DSlice& s : temporary)
        sub.targets.push_back(&s);
    bool const result = m_inner->SliceContext(sub);
    context.AppendErrors(sub);
    M2DSliceUtilities::VectorTypeFilterBySupportFlag const bySupport;
    for (std::size_t i = 0; i < k; ++i)
    {
        std::vector<M2DSlice> outputs;
        M2DSliceUtilities::Split(temporary[i], outputs, bySupport, true);
        // Guarantees that both indices used below exist, even if the split yields fewer slices; a
        // missing one is simply empty.
        outputs.resize(2);
        {
            auto part = outputs[1].GetBorderUpdate();
            context.targets[3 * i]->CopyBorderFrom(*part, true);
        }
        {
            auto support = outputs[0].GetBorderUpdate();
            context.targets[3 * i + 1]->CopyBorderFrom(*support, true);
        }
        {
            auto vectors = outputs[0].GetVectorsUpdate();
            context.targets[3 * i + 2]->CopyVectorsFrom(*vectors, true);
        }
    }
    // The targets are filled even when the inner object reported false.
    return result;
}
