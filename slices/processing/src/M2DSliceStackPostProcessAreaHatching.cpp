// The area left inside the borders of one layer: fill contours, the split into hatch areas, the core
// border rings, the line hatch and the offset rings.

#include "slices/processing/M2DSliceStackPostProcessHatching.h"

#include "slices/processing/M2DSliceAdditionalBorders.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceStackPostProcessUtilities.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <cmath>

namespace M2DSliceStackPostProcess
{
namespace
{
// Falls back to the default type of the layer when GetType finds none to report, so callers get a
// usable type for empty layers too.
M2DSliceVectorTypeInfo TypeOf(M2DSliceContourLayer const& layer)
{
    M2DSliceVectorTypeInfo t;
    if (!M2DSliceUtilities::GetType(layer, t))
        t = layer.GetDefaultTypeInfo();
    return t;
}
} // namespace

// Negative or too large core numbers select the main parameters, so the result is not null and
// callers use it unchecked. Areas outside the cores carry -1.
MHatching const* HatchingSteps::_GetHatchParameters(std::int64_t k) const
{
    if (k < 0 || static_cast<std::size_t>(k) >= P().Core3d.size())
        return &P().Hatching;
    return &P().Core3d[static_cast<std::size_t>(k)].Hatching;
}

// Uses the same fallback as _GetHatchParameters; the two must agree, or an area would mix the
// hatch of one core with the pattern of another.
MPattern const* HatchingSteps::_GetPatternParameters(std::int64_t k) const
{
    if (k < 0 || static_cast<std::size_t>(k) >= P().Core3d.size())
        return &P().Pattern;
    return &P().Core3d[static_cast<std::size_t>(k)].Pattern;
}

// Runs through a cycle of eight states over layer plus area number. Layer 5 and area 6 give 11 % 8
// = 3: X inverted, Y not, and Y first as 3 is odd. Without Star.Alternated the outputs are not
// written, so the caller must set defaults beforehand.
void HatchingSteps::_DetermineHatchingOrderAndDirection(std::uint64_t layer, std::int64_t area, bool& xFirst,
                                                        bool& invertX, bool& invertY) const
{
    if (!P().Hatching.Star.Alternated)
        return;
    auto const s = static_cast<std::int64_t>((static_cast<std::int64_t>(layer) + area) % 8);
    invertX = s >= 2 && s <= 5;
    invertY = s >= 4 && s <= 7;
    xFirst = s % 2 == 0;
}

// Cuts the area in three stages: rings from the incremental offsets, then the 3D cores, then the
// pattern cells. What was in the list before is dropped.
void HatchingSteps::_SplitUpAreaToHatch(M2DSlice const& input, M2DSliceContourLayer const& area, std::uint64_t layer,
                                        HatchAreas& areas, bool trimAndConnect) const
{
    M2DSliceVectorTypeInfo const t = TypeOf(area);
    std::vector<M2DSliceContourLayer*> rings;
    M2DSliceUtilities::AddIncrementalOffsets(area, rings, P().IncrementalHatching);
    areas.clear();
    for (M2DSliceContourLayer* r : rings)
    {
        HatchArea h;
        h.Area.reset(new M2DSliceContourLayer());
        h.Area->Add(*r, true);
        // The rings come as raw pointers that this loop has to free, once their contours have gone
        // into the hatch area.
        delete r;
        areas.push_back(h);
    }
    std::size_t const n = areas.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        M2DSliceVectorTypeInfo ti = t;
        // Counts down, so the last ring has index 0: three rings get 2, 1 and 0. The count is
        // taken before the core split works on the list, so it covers rings only.
        ti.SetIndex(e2DSliceVectorTypeIndexCore2D, static_cast<std::int64_t>(n - 1 - i));
        M2DSliceUtilities::SetType(*areas[i].Area, ti);
    }
    _DoCore3dSplit(input, layer, areas);

    HatchAreas result;
    MHatching const& h0 = P().Hatching;
    for (HatchArea const& a : areas)
    {
        MPattern const* q = _GetPatternParameters(a.CoreIndex);
        // Stays at -1 for pattern types other than rectangular and stripe, which have no angle
        // worked out here.
        double angle = -1.0;
        if (q->Type == M2DSliceGridSplitParameters::Rectangular || q->Type == M2DSliceGridSplitParameters::Stripe)
        {
            angle = _PatternAngle(a.CoreIndex, layer);
            if (h0.ConsiderGasFlow)
                angle = q->Type == M2DSliceGridSplitParameters::Rectangular
                            ? AdjustAngleToGasFlowChess(angle, h0.GasFlowDirection)
                            : AdjustAngleToGasFlowStripe(angle, h0.GasFlowDirection, true);
        }
        // Areas not meant for hatching, and those without an enabled pattern, pass through whole
        // and keep their place in the order.
        if (a.Hatch && q->Enabled)
            _DoPatternSplit(input, a, layer, result, q, angle, !trimAndConnect);
        else
            result.push_back(a);
    }
    areas.swap(result);
}

// Writes the fill contours first, then splits the remaining area and works on the pieces in
// several loops: core border rings and line hatch, offset rings, sorting, joint post-processing
// and output. The pieces keep their position in the list throughout, because the star order is
// derived from it.
void HatchingSteps::_FillAreaToHatch(M2DSlice const& input, M2DSliceAreaInfo const* info, std::uint64_t layer,
                                     M2DSlice& output, M2DSliceContourLayer const* area) const
{
    if (info == nullptr || area == nullptr)
        return;
    Parameters const& p = P();
    MHatching const& h0 = p.Hatching;
    bool const odd = layer % 2 == 1;
    // Odd layers have a switch of their own only with UseOddLayerBorders; otherwise Enabled rules
    // all layers. TotalFill turns the fill contours off either way, as the borders then cover the
    // area.
    bool const switchOn = p.UseOddLayerBorders && odd ? h0.EnabledOddLayers : h0.Enabled;
    bool const active = switchOn && !p.Borders.TotalFill;
    M2DSliceContourLayer const& o = info->GetContourLayer(M2DSliceAreaInfo::SliceArea);
    auto const rounded = M2DSliceUtilities::GetDefaultOffsetParametersRounded();

    // Fill contours along the inside of the borders.
    FillContours const& fc = h0.FillContours;
    if (fc.Enabled && active)
    {
        bool const split = p.SkinFills.Enabled && (p.SkinFills.Down.SplitBorder || p.SkinFills.Up.SplitBorder);
        // Distances count from the SliceArea contour or from the innermost border. Three borders
        // with a BorderOffset of 100 give a base of 200.
        std::int64_t const base = fc.OffsetFromOutline ? 0
                                                       : static_cast<std::int64_t>(p.Borders.NumberOfBorders - 1) *
                                                             p.Borders.BorderOffset;
        // Filled while the first two contours are written, then used as the common starting point
        // for the later ones.
        M2DSliceContourPoint last;
        for (std::int64_t i = 0; i < fc.Count; ++i)
        {
            // With base 200, BorderOffset 50 and ContourDistance 80 the third contour (i = 2) lies
            // at 200 + 50 + 160 = 410.
            std::int64_t const di = base + fc.BorderOffset + i * fc.ContourDistance;
            auto l = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
            M2DSliceUtilities::Offset2D(o, *l, static_cast<long>(di), &rounded);
            M2DSliceVectorTypeInfo t(e2DSliceVectorTypeHatchingBorder);
            // Numbering goes on after the real borders: with three borders the fill contours start
            // at index 3, so the two kinds do not share an index.
            t.SetIndex(e2DSliceVectorTypeIndexBorder, static_cast<std::int64_t>(p.Borders.NumberOfBorders) + i);
            // With a Count of 4 the priorities run 0, 1, 2, 3 for InsideOut and 3, 2, 1, 0
            // otherwise.
            t.SetIndex(e2DSliceVectorTypeIndexScanPriority, fc.InsideOut ? i : fc.Count - 1 - i);
            M2DSliceUtilities::SetType(*l, t);
            if (l->GetNumContours() == 0)
                continue;
            auto vectors = output.GetVectorsUpdate();
            if (!split)
            {
                boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> start;
                if (i < 2 || !p.VectorSorting.FindClosestNeighbor)
                    _AddContoursToVectorLayer(*l, *vectors, _CreateBorderStartingPointCalculator(layer, t), {}, last, 0);
                else
                {
                    // The calculator gets a pointer to a copy and the new end goes into scratch,
                    // so last stays as the second contour left it. Passing last on would let the
                    // starting points drift from contour to contour.
                    M2DSliceContourPoint fixed = last;
                    start.reset(new M2DSliceUtilities::ContourStartingPointCalculatorClosestNeighbor(&fixed));
                    M2DSliceContourPoint scratch;
                    _AddContoursToVectorLayer(*l, *vectors, start, {}, scratch, 0);
                }
            }
            else
            {
                M2DSliceStackPostProcessUtilities::SplitUpBorderInDownAndUp(l, layer, info, t, p.SkinFills,
                                                                            p.Borders.BeamCompensation,
                                                                            m_context.layerThickness,
                                                                            m_context.startingPoints);
                for (int s = 0; s < 2; ++s)
                {
                    MSkinfills::MSingle const& rec = s == 0 ? p.SkinFills.Down : p.SkinFills.Up;
                    // The fill contours stay inside a skin area if they are wanted there, if its
                    // hatch is to overlap, or if that skin has no layers. Only when none of these
                    // holds are they cut at the skin.
                    if (!rec.FillContoursIntoSkin && !rec.Hatching.Overlap && rec.NumLayers != 0)
                    {
                        M2DSliceContourLayer trimmed;
                        M2DSliceUtilities::BooleanTrim(
                            *l, info->GetContourLayer(s == 0 ? M2DSliceAreaInfo::DownSkinCut : M2DSliceAreaInfo::UpSkinCut),
                            trimmed, false);
                        l->Clear();
                        l->Add(trimmed, true);
                        M2DSliceUtilities::SetType(*l, t);
                    }
                }
                M2DSliceContourPoint scratch;
                _AddContoursToVectorLayer(*l, *vectors, _CreateBorderStartingPointCalculator(layer, t), {}, scratch, 0);
            }
        }
    }

    HatchAreas areas;
    _SplitUpAreaToHatch(input, *area, layer, areas, h0.PatternTrimAndConnect);

    // With the hatch off, the outlines of the pattern areas are written in its place. They are
    // copies, because the transformation to slice coordinates must not move the areas the loops
    // below still use.
    if (!active && p.Pattern.Enabled && !areas.empty())
    {
        auto vectors = output.GetVectorsUpdate();
        for (HatchArea const& a : areas)
        {
            M2DSliceContourLayer outline(*a.Area);
            M2DSliceVectorTypeInfo t = TypeOf(*a.Area);
            t.SetType(e2DSliceVectorTypeHatchingBorder);
            t.SetIndex(e2DSliceVectorTypeIndexCore3D, a.CoreIndex);
            M2DSliceUtilities::SetType(outline, t);
            if (a.Transformation)
                M2DSliceUtilities::Transform(outline, *a.Transformation, M2DSliceUtilities::TransformOptions());
            _AddContoursToVectorLayer(outline, *vectors);
        }
    }

    // The next three variables carry state from one core ring to the next, so the order of the
    // areas matters: each ring is corrected against the one before it.
    bool anySpiral = false;
    M2DSliceContourLayer const* reference = nullptr;
    std::shared_ptr<M2DSliceContourLayer> previousRing;
    bool first = true;
    bool const oddLayer = odd;
    for (HatchArea& a : areas)
    {
        MHatching const* h = _GetHatchParameters(a.CoreIndex);
        anySpiral = anySpiral || h->SpiralHatching.Enabled;
        if (!h->Enabled && !h->SpiralHatching.Enabled)
            continue;
        // The first ring is measured against the border of the core slice at BeamCompensation,
        // later ones against the previous ring at BorderOffset. If the core slice is missing, the
        // first ring stays uncorrected but still serves as reference for the second.
        if (a.CoreBorder)
        {
            auto const core = _GetCoreSlice(static_cast<std::size_t>(a.CoreIndex), layer);
            MBorders const& b = P().Core3d[static_cast<std::size_t>(a.CoreIndex)].Borders;
            if (first && core)
                reference = &core->GetBorder();
            M2DSliceVectorTypeInfo t = TypeOf(*a.Area);
            t.SetType(first ? e2DSliceVectorTypeBorder : e2DSliceVectorTypeBorderAdditional);
            t.SetIndex(e2DSliceVectorTypeIndexCore3D, a.CoreIndex);
            M2DSliceUtilities::SetType(*a.Area, t);
            if (b.OffsetCorrection.Enabled && reference != nullptr)
            {
                boost::shared_ptr<M2DSliceContourLayer> unused;
                M2DSliceContourLayer const ref(*reference);
                M2DSliceStackPostProcessUtilities::CorrectOffsetWithBlockedPaths(
                    info, *a.Area, ref, first ? b.BeamCompensation : b.BorderOffset, b.OffsetCorrection, t, unused,
                    first, m_context.medialAxis);
            }
            // Copies the corrected ring and keeps it alive, since reference is only a raw pointer
            // into it.
            previousRing = std::make_shared<M2DSliceContourLayer>(*a.Area);
            reference = previousRing.get();
            // Writing takes a layer it may change, so it works on a copy and the area itself keeps
            // the corrected contours.
            M2DSliceContourLayer ring(*a.Area);
            M2DSliceContourPoint scratch;
            auto vectors = output.GetVectorsUpdate();
            _AddContoursToVectorLayer(ring, *vectors, _CreateBorderStartingPointCalculator(layer, t), {}, scratch, 0);
            first = false;
        }
        // Spiral areas leave here without line hatch; their rings are made together after the
        // loop.
        if (!a.Hatch || h->SpiralHatching.Enabled)
            continue;

        // Line hatch of one area.
        std::int64_t sx = 0, sy = 0;
        // Shifts the lines by one quarter of the distance on even layers and three quarters on odd
        // ones. For a distance of 100 that is 25 and 75, so lines of one layer lie midway between
        // those of the next.
        if (h->Star.Staggered)
        {
            sx = h0.DistanceX * (2 * (oddLayer ? 1 : 0) + 1) / 4;
            sy = h0.DistanceY * (2 * (oddLayer ? 1 : 0) + 1) / 4;
        }
        bool useX = true, useY = true;
        // Even layers get only X lines and odd layers only Y lines; without the option each layer
        // gets both.
        if (h0.AlternateXandYLayers)
        {
            useX = !oddLayer;
            useY = oddLayer;
        }
        MPattern const* q = _GetPatternParameters(a.CoreIndex);
        double ax = _HatchAngle(a.CoreIndex, layer);
        if (h0.ConsiderGasFlow)
            ax = q->Type == M2DSliceGridSplitParameters::Rectangular ? AdjustAngleToGasFlowChess(ax, h0.GasFlowDirection)
                                                                     : AdjustAngleToGasFlowStripe(ax, h0.GasFlowDirection, false);
        double ay = std::fmod(ax + 90.0, 360.0);
        std::int64_t dx = h->DistanceX, dy = h->DistanceY;
        // A pattern cell overrides the choices above, including the layer alternation and the
        // stagger: even cells get X lines and odd cells Y lines, in the cell's own axes. Both use
        // the X distance, so the two kinds of cell are equally dense.
        if (a.Transformation)
        {
            useX = a.CellIndex % 2 == 0;
            useY = !useX;
            ax = 0.0;
            ay = -90.0;
            sx = sy = 2;
            dy = dx;
        }
        if (useX)
            a.HatchX = _Hatch(*a.Area, ax, dx, sx, h0.CorrectInsufficientAreas, h0.InsufficientAreaLength);
        if (useY)
            a.HatchY = _Hatch(*a.Area, ay, dy, sy, h0.CorrectInsufficientAreas, h0.InsufficientAreaLength);
    }

    // One call of _MakeOffsetHatch takes one set of settings, hence the separate lists for the
    // main area and the cores. The core list uses the settings of the first core.
    if (anySpiral)
    {
        HatchAreas mainList, coreList;
        for (HatchArea const& a : areas)
        {
            MHatching const* h = _GetHatchParameters(a.CoreIndex);
            if (h->Enabled && h->SpiralHatching.Enabled)
                (a.CoreIndex == -1 ? mainList : coreList).push_back(a);
        }
        M2DSliceVectorTypeInfo const t(e2DSliceVectorTypeHatching);
        _MakeOffsetHatch(mainList, h0.DistanceX, h0.SpiralHatching.ConnectRings, h0.SpiralHatching.InsideOut, t, layer,
                         output);
        if (!coreList.empty() && !P().Core3d.empty())
        {
            MHatching const& c0 = P().Core3d.front().Hatching;
            _MakeOffsetHatch(coreList, c0.DistanceX, c0.SpiralHatching.ConnectRings, c0.SpiralHatching.InsideOut, t,
                             layer, output);
        }
    }

    // Sorting finishes for all areas before _PostProcessHatchLayers, which receives the whole list
    // at once. Areas without lines have null layers here.
    for (std::size_t i = 0; i < areas.size(); ++i)
    {
        HatchArea& a = areas[i];
        if (!a.Hatch)
            continue;
        bool xFirst = true, invertX = false, invertY = false;
        _DetermineHatchingOrderAndDirection(layer, static_cast<std::int64_t>(i), xFirst, invertX, invertY);
        _SortVectorsInHatchLayer(*a.Area, invertX, invertY, a.HatchX.get(), a.HatchY.get(),
                                 _GetHatchParameters(a.CoreIndex));
    }
    _PostProcessHatchLayers(areas, nullptr, nullptr);

    for (std::size_t i = 0; i < areas.size(); ++i)
    {
        HatchArea& a = areas[i];
        if (!a.Hatch)
            continue;
        MHatching const* h = _GetHatchParameters(a.CoreIndex);
        M2DSliceVectorTypeInfo t = TypeOf(*a.Area);
        t.SetType(e2DSliceVectorTypeHatching);
        t.SetIndex(e2DSliceVectorTypeIndexCore3D, a.CoreIndex);
        // Filters after the post-processing, so the length that counts is that of the finished
        // vectors. A distance of 0 keeps them all.
        if (h->FilterDistance != 0)
        {
            if (a.HatchX)
                a.HatchX->FilterOnLength(h->FilterDistance);
            if (a.HatchY)
                a.HatchY->FilterOnLength(h->FilterDistance);
        }
        bool xFirst = true, invertX = false, invertY = false;
        // Must get the same layer and position as in the sorting loop; otherwise the order written
        // would not fit the inversions already sorted in.
        _DetermineHatchingOrderAndDirection(layer, static_cast<std::int64_t>(i), xFirst, invertX, invertY);
        M2DSliceVectorLayer v;
        _AddHatchLayerToVectorLayer(xFirst, a.HatchX.get(), a.HatchY.get(), t, h, v);
        _MoveToSlice(v, a.Transformation.get(), output);
        // The lines are in the slice now; letting them go here keeps memory from piling up over
        // many areas.
        a.HatchX.reset();
        a.HatchY.reset();
    }
}
} // namespace M2DSliceStackPostProcess
