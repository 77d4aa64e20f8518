/*
 * Turns the beam-compensated contour of a layer into border vectors and adds them to the slice.
 * Operate checks its context and hands over to _CreateBorders, which writes the first border and
 * then the further ones, each of them corrected, cut at the skins and reduced before it is
 * written. The starting point left by the first border is shared with the later ones, so it has to
 * be written before them. Starting points, contour order and medial axis come from objects given
 * to the constructor, and the two factories may be absent.
 */
#include "slices/processing/M2DSliceStackPostProcessBorders.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceStackPostProcessUtilities.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace M2DSliceStackPostProcess
{
namespace
{
using LayerPtr = boost::shared_ptr<M2DSliceContourLayer>;

// Gives a layer that can be corrected and cut while the source, often the const contour of the
// area info, stays as it is.
LayerPtr CopyOf(M2DSliceContourLayer const& layer)
{
    auto copy = LayerPtr(new M2DSliceContourLayer());
    copy->Add(layer);
    return copy;
}

// Keeps of the layer what lies outside the area.
void TrimAway(M2DSliceContourLayer& layer, M2DSliceContourLayer const& area)
{
    // The result needs a layer of its own, since the input is still being read while it is built.
    // Callers that rely on the type set it again afterwards.
    M2DSliceContourLayer outside;
    M2DSliceUtilities::BooleanTrim(layer, area, outside, false);
    layer.Clear();
    layer.Add(outside, true);
}

// Recognises a stroke that runs out to a tip and back to where it began: a blocked path of three
// points whose ends coincide. The point count is tested first, so the end points exist when they
// are read.
bool IsCornerPath(M2DSliceContour const& c)
{
    if (!c.GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath) || c.GetNumPoints() != 3)
        return false;
    M2DSliceContourPoint const* a = c.GetFirstPoint();
    M2DSliceContourPoint const* e = c.GetLastPoint();
    return a->x == e->x && a->y == e->y;
}

bool SamePlace(M2DSliceContourPoint const& p, std::int64_t x, std::int64_t y)
{
    return p.x == x && p.y == y;
}

// The first slice of the source at height z, in index order; null when there is none.
boost::shared_ptr<M2DSlice const> SliceAtZ(ISource2DSlices const& source, std::int64_t z)
{
    unsigned long const n = source.GetNumSlices();
    // Compares heights exactly, without tolerance, so a source sliced at slightly different
    // heights finds no match.
    for (unsigned long i = 0; i < n; ++i)
        if (source.GetSliceZPosition(i) == z)
            return source.GetSlice(i);
    return {};
}
} // namespace

// Replaces evenly spaced offsets by an explicit list that lies half a spacing further, except for
// the first entry. Count 3, spacing 100, firstOffset 20 and first 60 give 60, 170 and 270. An
// input that already has explicit offsets is passed on unchanged.
void AdjustParametersForIntermediateOffsetCorrection(M2DSliceUtilities::AdditionalBordersParameters const& in,
                                                     M2DSliceUtilities::AdditionalBordersParameters& out,
                                                     std::int64_t first)
{
    out = in;
    if (in.explicitOffsets)
        return;
    out.explicitOffsets = true;
    out.offsets.clear();
    for (std::int64_t i = 0; i < in.count; ++i)
        out.offsets.push_back(i == 0 ? first : i * in.spacing + in.firstOffset + in.spacing / 2);
}

// The parameters and the extra border source are plain pointers that have to outlive this object.
// The parameters are used unchecked; the extra source may be null, which switches off the trimming
// of the second border.
BorderCreator::BorderCreator(Parameters const* parameters, ISource2DSlices const* extraBorderSource,
                             boost::shared_ptr<IStartingPointCalculatorFactory> startingPoints,
                             boost::shared_ptr<IContourReorderingFactory> reordering,
                             boost::shared_ptr<M2DSliceMedialAxis::ICalculator> medialAxis)
    : m_parameters(parameters), m_extraBorderSource(extraBorderSource), m_startingPoints(std::move(startingPoints)),
      m_reordering(std::move(reordering)), m_medialAxis(std::move(medialAxis))
{
}

// A context lacking the slice, the area info or the borders is skipped silently; _CreateBorders
// relies on all three.
void BorderCreator::Operate(Context const& context)
{
    if (context.slice == nullptr || context.areaInfo == nullptr || context.borders == nullptr)
        return;
    _CreateBorders(*context.slice, context.areaInfo, *context.borders, context.layerThickness, context.layerIndex,
                   context.z);
}

void BorderCreator::_AddContoursToVectorLayer(
    M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors,
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> startPoints,
    boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> nextPoint, M2DSliceContourPoint& last,
    std::int64_t overlap, Accuracy const& accuracy, bool newBlockPerContour) const
{
    M2DSliceStackPostProcessUtilities::ReduceAndAddContours(layer, vectors, std::move(startPoints),
                                                            std::move(nextPoint), last, overlap, accuracy,
                                                            newBlockPerContour);
}

// Short form for contours without special starting points, order or overlap. The end point is
// thrown away, so the caller's own last point is not disturbed.
void BorderCreator::_AddContoursToVectorLayer(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors) const
{
    M2DSliceContourPoint scratch;
    _AddContoursToVectorLayer(layer, vectors, {}, {}, scratch, 0, m_parameters->Accuracy,
                              m_parameters->VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour);
}

// Without a factory the result is an empty pointer, which is passed on as it is when the contours
// are written.
boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>
BorderCreator::_CreateBorderStartingPointCalculator(std::uint64_t layerIndex, M2DSliceVectorTypeInfo const& type,
                                                    std::int64_t layerThickness) const
{
    if (!m_startingPoints)
        return {};
    IStartingPointCalculatorFactory::Context context;
    context.layerIndex = layerIndex;
    context.layerThickness = layerThickness;
    context.typeInfo = type;
    return m_startingPoints->CreateBorderStartingPointCalculator(context);
}

boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> BorderCreator::_CreateContourReordering(
    std::uint64_t layerIndex) const
{
    if (!m_reordering)
        return {};
    IContourReorderingFactory::Context context;
    context.layerIndex = layerIndex;
    return m_reordering->CreateContourReordering(context);
}

// Shortens each out-and-back corner stroke to one leg, so the corner is scanned once. For a stroke
// a, b, a, dropping the first point leaves b to a, from the tip inward; dropping the last leaves a
// to b. The choice depends on the contours around it, so the order in the layer must be final
// before the call.
void BorderCreator::_ScanFromTipOfCorner(boost::shared_ptr<M2DSliceContourLayer>& layer) const
{
    if (!layer)
        return;
    bool hasPreviousEnd = false;
    std::int64_t endX = 0, endY = 0;
    for (M2DSliceContour* c = layer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (!IsCornerPath(*c))
        {
            // An ordinary contour without points leaves the previous end as it was.
            if (M2DSliceContourPoint const* e = c->GetLastPoint())
            {
                hasPreviousEnd = true;
                endX = e->x;
                endY = e->y;
            }
            continue;
        }
        M2DSliceContourPoint const& a = *c->GetFirstPoint();
        bool dropFirst;
        // If the contour before ended at a, the stroke starts at the tip and comes back to a. If
        // it ended elsewhere, the stroke runs from a out to the tip.
        if (hasPreviousEnd)
            dropFirst = SamePlace(a, endX, endY);
        else
        {
            // With no previous end known, the next contour decides. The stroke runs from the tip
            // to a if that contour starts at a, is empty or absent, or is itself a blocked path of
            // three points.
            M2DSliceContour const* next = c->GetNextContour();
            if (next == nullptr || next->GetNumPoints() == 0 ||
                (next->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath) && next->GetNumPoints() == 3))
                dropFirst = true;
            else
                dropFirst = SamePlace(*next->GetFirstPoint(), a.x, a.y);
        }
        c->RemovePoint(dropFirst ? c->GetFirstPoint() : c->GetLastPoint());
        // A shortened stroke does not count as a previous end, so a second corner directly after
        // it is decided by what follows.
        hasPreviousEnd = false;
    }
}

// Corrects, splits and writes the first border, then does the same for the further borders in a
// loop. Within each border the order is fixed: offset correction, skin cuts, corner strokes,
// writing, as each step works on the contours the one before has left.
void BorderCreator::_CreateBorders(M2DSlice& slice, M2DSliceAreaInfo const* info, MBorders const& borders,
                                   std::int64_t layerThickness, std::int64_t layerIndex, std::int64_t z) const
{
    using M2DSliceStackPostProcessUtilities::CorrectOffsetWithBlockedPaths;
    using M2DSliceStackPostProcessUtilities::SplitUpBorderInDownAndUp;

    Parameters const& p = *m_parameters;
    OffsetCorrection const& correction = borders.OffsetCorrection;
    MSkinfills const& skins = p.SkinFills;
    bool const splitForSkins = skins.Enabled && (skins.Down.SplitBorder || skins.Up.SplitBorder);
    // The helpers take an unsigned layer number; a negative index would wrap to a huge one, so it
    // becomes 0.
    std::uint64_t const index = layerIndex < 0 ? 0 : std::uint64_t(layerIndex);

    // The remainder of a negative index is 0 or -1, so such layers use the settings for even
    // layers.
    bool const odd = p.UseOddLayerBorders && layerIndex % 2 == 1;
    std::uint64_t const count = odd ? borders.NumberOfBordersOddLayers : borders.NumberOfBorders;
    bool const trimSecond = odd ? borders.TrimSecondBorderOddLayers : borders.TrimSecondBorder;

    M2DSliceContourLayer const& compensated = info->GetContourLayer(M2DSliceAreaInfo::SliceArea);
    M2DSliceVectorTypeInfo const borderType(e2DSliceVectorTypeBorder);

    // The first border, on the beam-compensated contour.
    LayerPtr first = CopyOf(compensated);
    M2DSliceUtilities::SetType(*first, borderType);
    LayerPtr unused;
    // The first border is checked against the uncompensated input contour, from which it should
    // lie BeamCompensation away.
    if (correction.Enabled)
        CorrectOffsetWithBlockedPaths(info, *first, info->GetInputSlice()->GetBorder(), borders.BeamCompensation,
                                      correction, borderType, unused, true, m_medialAxis);
    if (splitForSkins)
        SplitUpBorderInDownAndUp(first, index, info, borderType, skins, borders.BeamCompensation, layerThickness,
                                 m_startingPoints);
    if (correction.SharpCornerStartScanning)
        _ScanFromTipOfCorner(first);

    // Set to a defined point, because the later borders may aim at it even if the first border has
    // no contours.
    M2DSliceContourPoint lastStart;
    lastStart.x = 0;
    lastStart.y = 0;
    bool const newBlockPerContour = p.VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour;
    if (count >= 1)
    {
        M2DSliceVectorLayer v;
        _AddContoursToVectorLayer(*first, v, _CreateBorderStartingPointCalculator(index, borderType, layerThickness),
                                  _CreateContourReordering(index), lastStart, borders.ContourOverlap, p.Accuracy,
                                  newBlockPerContour);
        // Writes the first border a second time with scan pass 0. The facing flags are cleared on
        // up and down contours of the repeat, while their type stays.
        if (borders.AddFirstBorderScanPass)
        {
            LayerPtr repeat = CopyOf(*first);
            for (M2DSliceContour* c = repeat->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            {
                M2DSliceVectorTypeInfo t = c->GetTypeInfo();
                t.SetIndex(e2DSliceVectorTypeIndexScanPass, 0);
                if (t.GetTypeID() == e2DSliceVectorTypeBorderUp)
                    t.SetFlag(e2DSliceVectorTypeFlagIsUpFacing, false);
                if (t.GetTypeID() == e2DSliceVectorTypeBorderDown)
                    t.SetFlag(e2DSliceVectorTypeFlagIsDownFacing, false);
                c->SetTypeInfo(t);
            }
            _AddContoursToVectorLayer(*repeat, v);
        }
        M2DSliceComponentVectorsUpdate vectors = slice.GetVectorsUpdate();
        vectors->Add(v, true);
    }
    // A single border is enough unless TotalFill asks for more; a count of 0 stops here even with
    // TotalFill.
    if (count == 0 || (count < 2 && !borders.TotalFill))
        return;

    // Further borders, offset inward from the beam-compensated contour.
    MBorders further = borders;
    further.NumberOfBorders = count;
    if (correction.Enabled && correction.EnableBorderCorrectionOffset)
        further.ThinAreaWidth = correction.BorderCorrectionOffset;
    std::vector<LayerPtr> layers;
    std::vector<long> offsets;
    M2DSliceUtilities::MakeAdditionalBorders(compensated, further.ToAdditionalBordersParameters(), layers, offsets);

    // By default each border is corrected against its outer neighbour in the same list. Only the
    // pointers are copied, so both lists refer to the same layers.
    std::vector<LayerPtr> references = layers;
    std::vector<long> referenceOffsets = offsets;
    // Replaces the references by contours half a spacing off the regular ones. Clearing the list
    // drops only its pointers; the borders in layers remain.
    if (correction.Enabled && correction.AdditionalBorders.IntermediateOffsetCorrection)
    {
        M2DSliceUtilities::AdditionalBordersParameters adjusted;
        AdjustParametersForIntermediateOffsetCorrection(borders.ToAdditionalBordersParameters(), adjusted,
                                                        borders.BeamCompensation);
        references.clear();
        referenceOffsets.clear();
        M2DSliceUtilities::MakeAdditionalBorders(compensated, adjusted, references, referenceOffsets);
    }

    std::size_t const n = std::min(layers.size(), offsets.size());
    // Entry 0 is the first border, which has been written already.
    for (std::size_t l = 1; l < n; ++l)
    {
        M2DSliceVectorTypeInfo type(e2DSliceVectorTypeBorderAdditional);
        type.SetIndex(e2DSliceVectorTypeIndexBorder, std::int64_t(l));
        // With n = 4 the borders 1, 2, 3 get priorities 1, 2, 3 for InsideOut and 2, 1, 0
        // otherwise.
        type.SetIndex(e2DSliceVectorTypeIndexScanPriority,
                      borders.InsideOut ? std::int64_t(l) : std::int64_t(n - 1 - l));
        M2DSliceUtilities::SetType(*layers[l], type);
        // The correction and the cuts work on a copy, because layers[l] may be the reference for
        // the next border and has to keep its regular shape.
        LayerPtr w = CopyOf(*layers[l]);

        std::size_t const referenceCount = std::min(references.size(), referenceOffsets.size());
        if (correction.Enabled && referenceCount > 0)
        {
            // A border beyond the reference list is corrected against the last reference there is.
            std::size_t const r = std::min(l - 1, referenceCount - 1);
            // The expected distance is the difference of the two offsets: a border at 300 with its
            // reference at 200 is corrected for 100.
            if (references[r])
                CorrectOffsetWithBlockedPaths(info, *w, *references[r], offsets[l] - referenceOffsets[r], correction,
                                              type, unused, false, m_medialAxis);
        }

        // Set once skins may have cut the border into pieces. Its starting points then come from
        // the factory instead of the closest neighbour.
        bool skinHandled = false;
        if (skins.Enabled)
        {
            if (splitForSkins)
            {
                SplitUpBorderInDownAndUp(w, index, info, type, skins, borders.BeamCompensation, layerThickness,
                                         m_startingPoints);
                skinHandled = true;
            }
            else
            {
                // Without splitting, a border is merely removed from those skin areas that are to
                // have no additional borders. The trimmed contours are new, so the type has to be
                // set once more.
                if (!skins.Down.AdditionalBorders)
                {
                    TrimAway(*w, info->GetContourLayer(M2DSliceAreaInfo::DownSkinCut));
                    M2DSliceUtilities::SetType(*w, type);
                    skinHandled = true;
                }
                if (!skins.Up.AdditionalBorders)
                {
                    TrimAway(*w, info->GetContourLayer(M2DSliceAreaInfo::UpSkinCut));
                    M2DSliceUtilities::SetType(*w, type);
                    skinHandled = true;
                }
            }
        }

        // Concerns the second border only. The matching slice is looked up by height, so the extra
        // source may count its layers differently; where it has no slice at this height, the
        // border stays whole.
        if (l == 1 && trimSecond && m_extraBorderSource != nullptr)
            if (auto extra = SliceAtZ(*m_extraBorderSource, z))
                TrimAway(*w, extra->GetBorder());

        // Comes after the cuts, which can change the contours and their neighbours.
        if (correction.SharpCornerStartScanning)
            _ScanFromTipOfCorner(w);

        boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> start;
        // The calculator points at lastStart, while this border's own end goes into scratch. All
        // further borders thus start near the point the first border left, instead of following
        // one another.
        if (p.VectorSorting.FindClosestNeighbor && !skinHandled)
            start.reset(new M2DSliceUtilities::ContourStartingPointCalculatorClosestNeighbor(&lastStart));
        else
            start = _CreateBorderStartingPointCalculator(index, type, layerThickness);
        M2DSliceContourPoint scratch;
        M2DSliceComponentVectorsUpdate vectors = slice.GetVectorsUpdate();
        _AddContoursToVectorLayer(*w, *vectors, start, _CreateContourReordering(index), scratch,
                                  borders.ContourOverlap, p.Accuracy, newBlockPerContour);
    }
}
} // namespace M2DSliceStackPostProcess
