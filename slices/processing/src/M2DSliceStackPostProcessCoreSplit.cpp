// The 3D-core split and the pattern split of hatch areas.

#include "slices/processing/M2DSliceStackPostProcessHatching.h"

#include "slices/processing/M2DSliceAdditionalBorders.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceReduce.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

namespace M2DSliceStackPostProcess
{
namespace
{
boost::shared_ptr<M2DSliceContourLayer> NewLayer()
{
    return boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
}

// Falls back on the layer's default type when GetType reports none, so callers need no check of
// their own.
M2DSliceVectorTypeInfo TypeOf(M2DSliceContourLayer const& layer)
{
    M2DSliceVectorTypeInfo t;
    if (!M2DSliceUtilities::GetType(layer, t))
        t = layer.GetDefaultTypeInfo();
    return t;
}
} // namespace

// Takes the cores in index order, each working on the area list the previous one left. Areas of
// the parent level lose the core's outline. On the last layer of the core's group its rings and
// inner area are added in exchange; on the group's other layers this core adds nothing to the
// region it cut out.
void HatchingSteps::_DoCore3dSplit(M2DSlice const& input, std::uint64_t layer, HatchAreas& areas) const
{
    std::size_t const cores = P().Core3d.size();
    for (std::size_t k = 0; k < cores; ++k)
    {
        MCore3d const& core = P().Core3d[k];
        auto const slice = _GetCoreSlice(k, layer);
        // This skip and the one for an empty outline come before the swap below, so a core absent
        // from this layer leaves the areas as they are.
        if (!slice)
            continue;
        M2DSliceContourLayer const& c = slice->GetBorder();
        if (c.GetNumContours() == 0)
            continue;
        HatchAreas old;
        old.swap(areas);
        // Each core's own group size decides its last layer.
        bool const last = _IsLastOfGroup(input.GetZArea().z, core.NumberOfLayers);

        std::vector<boost::shared_ptr<M2DSliceContourLayer>> rings;
        if (last)
        {
            std::vector<long> offsets;
            M2DSliceUtilities::MakeAdditionalBorders(c, core.Borders.ToAdditionalBordersParameters(), rings, offsets);
            // The list ends with the first empty layer: drop it.
            while (!rings.empty() && rings.back()->GetNumContours() == 0)
                rings.pop_back();
            // Counted after the empty layers are gone, so indexes and priorities run from 0 to n -
            // 1 without a gap. Three rings get the priorities 0, 1, 2 with InsideOut and 2, 1, 0
            // without.
            std::size_t const n = rings.size();
            for (std::size_t i = 0; i < n; ++i)
            {
                M2DSliceVectorTypeInfo t(e2DSliceVectorTypeBorderAdditional);
                t.SetIndex(e2DSliceVectorTypeIndexBorder, static_cast<std::int64_t>(i));
                t.SetIndex(e2DSliceVectorTypeIndexScanPriority,
                           static_cast<std::int64_t>(core.Borders.InsideOut ? i : n - 1 - i));
                M2DSliceUtilities::SetType(*rings[i], t);
            }
        }
        // Index -1 stands for the part itself: core 0 cuts the part, core 1 cuts the inner area of
        // core 0.
        std::int64_t const parent = static_cast<std::int64_t>(k) - 1;
        for (HatchArea const& a : old)
        {
            // Rings of earlier cores have Hatch off and so pass through uncut, as do areas of
            // other levels.
            if (!a.Hatch || a.CoreIndex != parent)
            {
                areas.push_back(a);
                continue;
            }
            auto d = NewLayer();
            M2DSliceUtilities::BooleanSubtract(*a.Area, c, *d);
            // An area wholly covered by the core has no contours left and drops out of the list.
            if (d->GetNumContours() > 0)
            {
                M2DSliceUtilities::SetType(*d, TypeOf(*a.Area));
                HatchArea h;
                h.Area = d;
                areas.push_back(h);
            }
        }
        // The core's rings and inner area are added once per layer, whatever the number of areas cut.
        if (last)
        {
            for (auto const& r : rings)
            {
                HatchArea h;
                h.Area = NewLayer();
                h.Area->Add(*r);
                h.Area->SetDefaultTypeInfo(r->GetDefaultTypeInfo());
                // With Hatch off, later cores and _MakeOffsetHatch pass the ring by; CoreBorder
                // lets _PostProcessHatchLayers hand it on without looking for hatch lines.
                h.Hatch = false;
                h.CoreBorder = true;
                h.CoreIndex = static_cast<std::int64_t>(k);
                areas.push_back(h);
            }
            // The hatch starts inside the innermost ring: a largest ring offset of 200 and a
            // hatching offset of 50 shrink the outline by 250.
            std::int64_t const inset =
                core.Borders.ToAdditionalBordersParameters().GetMaxOffset() + core.Hatching.Offset;
            auto inner = NewLayer();
            if (inset == 0)
                inner->Add(c);
            else
            {
                auto const op = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
                M2DSliceUtilities::Offset2D(c, *inner, static_cast<long>(inset), &op);
            }
            if (inner->GetNumContours() > 0)
            {
                M2DSliceVectorTypeInfo t = TypeOf(c);
                t.SetIndex(e2DSliceVectorTypeIndexCore3D, static_cast<std::int64_t>(k));
                M2DSliceUtilities::SetType(*inner, t);
                HatchArea h;
                h.Area = inner;
                // This index makes the area the parent that core k + 1 cuts, and it selects the
                // core's own settings in the later steps.
                h.CoreIndex = static_cast<std::int64_t>(k);
                areas.push_back(h);
            }
        }
    }
}

// Appends one area per non-empty cell to result and leaves the entries already there alone, so
// several areas can be split into the same list.
void HatchingSteps::_DoPatternSplit(M2DSlice const&, HatchArea const& area, std::uint64_t layer, HatchAreas& result,
                                    MPattern const* pattern, double angle, bool intersect) const
{
    if (pattern == nullptr || !area.Area)
        return;
    M2DSliceVectorTypeInfo const t = TypeOf(*area.Area);
    // Declared outside the branch because the splitter may still read it through the pointer
    // below.
    M2DSliceContourLayer shrunk;
    M2DSliceContourLayer const* in = area.Area.get();
    if (pattern->Offset != 0)
    {
        M2DSliceUtilities::Offset2D(*area.Area, shrunk, static_cast<long>(pattern->Offset));
        in = &shrunk;
    }
    // A local copy, so the changes to overlap and rotation below do not reach the pattern
    // settings.
    M2DSliceGridSplitParameters grid = *pattern;
    if (grid.SizeY == 0)
        grid.SizeY = grid.Size; // the pattern settings give one size: square cells
    M2DSliceOperatorGridSplit split;
    // Rectangular cells are hatched in their own coordinates and mapped back through their transformation;
    // the other shapes stay in slice coordinates and are hatched like any area.
    if (pattern->Type == M2DSliceGridSplitParameters::Rectangular)
    {
        split.options = {true, true, true};
        grid.Overlap += 4;
    }
    // An angle of -1.0 means that none is given and keeps the pattern's own rotation and
    // increment. Any other value is the complete rotation, so the increment is cleared.
    if (angle != -1.0)
    {
        grid.Rotation = angle;
        grid.RotationIncrement = 0.0;
    }
    std::vector<M2DSliceOperatorGridSplit::Area> cells;
    split.input = in;
    split.output = &cells;
    split.parameters = grid;
    split.layerIndex = layer;
    split.booleanTrimming = intersect;
    split.Operate();
    std::size_t j = 0;
    for (auto const& cell : cells)
    {
        // slivers that the widened cells leave along the area's edge collapse here and are dropped
        M2DSliceUtilities::ReduceContourLayer(*cell.GetData());
        if (cell.GetData()->GetNumContours() == 0)
            continue;
        M2DSliceVectorTypeInfo ct = t;
        ct.SetIndex(e2DSliceVectorTypeIndexPattern, static_cast<std::int64_t>(j));
        M2DSliceUtilities::SetType(*cell.GetData(), ct);
        HatchArea h;
        h.Area = cell.GetData();
        h.Transformation = cell.GetTransformation();
        h.CoreIndex = area.CoreIndex;
        // unique per area, its parity the chess colour (the cell row where the grid has no colours)
        std::int64_t const parity = cell.colour >= 0 ? cell.colour : static_cast<std::int64_t>(cell.cellIndex % 2);
        // The third kept cell (j = 2) with colour 1 gets 5, from which 5 / 2 and 5 % 2 give both
        // parts back. Dropped cells use up no number.
        h.CellIndex = 2 * static_cast<std::int64_t>(j) + parity;
        result.push_back(h);
        ++j;
    }
}

// Moves the first step of a two-step transformation, if it is a plain translation, into the hatch
// lines and keeps the second step as the area's transformation. Areas with any other
// transformation, or none, stay as they are.
void HatchingSteps::_RevertToGridCoordinates(HatchArea& area)
{
    auto const* seq = dynamic_cast<M2DSliceUtilities::TransformationVector const*>(area.Transformation.get());
    if (seq == nullptr || seq->GetVector().size() != 2)
        return;
    auto const* m = dynamic_cast<M2DSliceUtilities::TransformationMatrix const*>(seq->GetVector()[0].get());
    double dx = 0, dy = 0;
    if (m == nullptr || !m->IsTranslation(dx, dy))
        return;
    // Cloned because the sequence belongs to area.Transformation, which is replaced below.
    boost::shared_ptr<M2DSliceUtilities::iTransformation> rest(seq->GetVector()[1]->Clone());
    if (area.HatchX)
        area.HatchX->Translate(static_cast<std::int64_t>(dx), static_cast<std::int64_t>(dy));
    // The Y layer's frame is turned a quarter against the X layer's, so the same shift has other
    // components there: (30, 10) for X is (10, -30) for Y.
    if (area.HatchY)
        area.HatchY->Translate(static_cast<std::int64_t>(dy), static_cast<std::int64_t>(-dx));
    area.Transformation = rest;
}
} // namespace M2DSliceStackPostProcess
