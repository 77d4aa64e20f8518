// Hatch layers into vector blocks: ordering, short-line removal, the outside hatch-layer processor,
// meanders; the scan-area split of a finished layer; the context checks and the shared helpers.

#include "slices/processing/M2DSliceStackPostProcessHatching.h"

#include "slices/processing/M2DSliceOperatorHatching.h"
#include "slices/processing/M2DSliceStackPostProcessUtilities.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

namespace M2DSliceStackPostProcess
{
// Keeps the angle if it lies in the half turn centred on the gas-flow direction, or on its
// perpendicular, and otherwise turns it by 180 degrees, which leaves the hatch lines parallel and
// swaps their direction. With g = 0 the window runs from 270 to 90: a = 30 stays, a = 200 becomes
// 20.
double AdjustAngleToGasFlowStripe(double a, double g, bool perpendicular)
{
    double const gp = perpendicular ? std::fmod(g + 90.0, 360.0) : g;
    // Adding one turn before fmod makes the result non-negative for angles down to -360; lower
    // ones would stay negative.
    double const d = std::fmod(a + 360.0, 360.0);
    double const e = std::fmod(gp + 360.0, 360.0);
    double const lo = std::fmod(e - 90.0 + 360.0, 360.0);
    double const hi = std::fmod(e + 90.0 + 360.0, 360.0);
    double const rel = std::fmod(d - lo + 360.0, 360.0);
    double const span = std::fmod(hi - lo + 360.0, 360.0);
    // The window includes its lower end and excludes its upper one, so of two opposite border
    // angles just one is kept: with g = 0, 270 stays and 90 becomes 270. A kept angle is returned
    // as given, not normalised.
    return span > rel ? a : std::fmod(a + 180.0, 360.0);
}

// Reduces the angle to a quarter turn and counts it from the gas-flow direction: a = 135 and g =
// 20 give 45 + 20 = 65.
double AdjustAngleToGasFlowChess(double a, double g)
{
    return std::fmod(std::fmod(a, 90.0) + g, 360.0);
}

// Writes one hatch layer as one new block, in the layer's current order, and with meanders on
// links neighbouring lines by extra vectors. Sorting, filtering and retracting must therefore be
// done before. An empty layer adds no block.
void AddHatchLayerToVectorLayer(MHatchLayer const& layer, M2DSliceVectorLayer& vectors,
                                M2DSliceVectorTypeInfo const& type, bool meanders, float factor, float maxFactor)
{
    if (layer.GetNumVectors() == 0)
        return;
    // The factor is held between 1 and maxFactor, and a maxFactor below 1 counts as 1. With a
    // spacing of 100, a factor of 3 and a maximum of 2, f is 2 and the limit 240.
    float const f = std::min(std::max(factor, 1.0f), std::max(maxFactor, 1.0f));
    std::int64_t const d = layer.spacing;
    auto const limit = static_cast<std::int64_t>(static_cast<double>(f) * (static_cast<double>(d) * 1.2));
    M2DSliceVectorBlock* block = vectors.AddNewBlock();
    block->SetTypeInfo(type);
    block->reserve(layer.GetNumVectors());
    auto toSlice = [&layer](std::int64_t a, std::int64_t t, std::int64_t& x, std::int64_t& y) {
        double sx = 0, sy = 0;
        layer.ToSliceFrame(static_cast<double>(a), static_cast<double>(t), sx, sy);
        x = M2DSliceUtilities::TruncateToInt64(sx, 0);
        y = M2DSliceUtilities::TruncateToInt64(sy, 0);
    };
    MHatchVector const* previous = nullptr;
    for (MHatchLayer::Element const* e = layer.GetFirst(); e != nullptr; e = e->next)
    {
        MHatchVector const& v = e->value;
        std::int64_t x1, y1, x2, y2;
        toSlice(v.u, v.start, x1, y1);
        toSlice(v.u, v.end, x2, y2);
        // A link is made only between consecutive vectors whose lines are exactly one spacing
        // apart and whose facing ends differ by less than the limit along the line. At spacing 100
        // and limit 240, a line at u = 0 ending at 1000 links to one at u = 100 starting at 1050,
        // but not to one starting at 1300.
        if (meanders && previous != nullptr && !block->empty() && std::llabs(previous->u - v.u) == d &&
            std::llabs(previous->end - v.start) < limit)
        {
            // The link begins at the stored end point, already truncated to integers, so the path
            // has no gap from rounding.
            M2DSliceVector const& last = block->back();
            block->push_back(M2DSliceVector(last.x2, last.y2, x1, y1));
        }
        block->push_back(M2DSliceVector(x1, y1, x2, y2));
        previous = &v;
    }
}

// Returns the reason why the settings cannot be processed, or an empty string. The first problem
// found is the one reported, Down before Up, and the skin checks before the output count.
std::string HatchingSteps::Refusal(Parameters const& p, ParametersScanAreas const& scanAreas, std::size_t outputs)
{
    for (MSkinfills::MSingle const* s : {&p.SkinFills.Down, &p.SkinFills.Up})
        if (p.SkinFills.Enabled && s->NumLayers > 0 && s->SkinBorder && s->Hatching.SkinBorderTotalFill &&
            s->SkinBorderDistance <= 0)
            return std::string("SkinBorderTotalFill needs a SkinBorderDistance above 0 (") +
                   (s == &p.SkinFills.Down ? "Down" : "Up") + ")";
    std::size_t const n = scanAreas.GetNumScanAreas();
    if (n >= 2 && outputs < n)
        return std::to_string(n) + " scan areas need as many output stacks, " + std::to_string(outputs) + " given";
    return {};
}

// Turns a refusal into an exception. The parameter pointer is tested first because the refusal
// text is worked out from the parameters.
void HatchingSteps::Check(std::size_t outputs) const
{
    if (m_context.parameters == nullptr)
        throw std::invalid_argument("Post-processing: no parameters given");
    std::string const e = Refusal(P(), m_context.scanAreas, outputs);
    if (!e.empty())
        throw std::invalid_argument("Post-processing: " + e);
}

// Without a factory the result is null; the chained rings of _MakeOffsetHatch then start at the
// contour's first point.
boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>
HatchingSteps::_CreateBorderStartingPointCalculator(std::uint64_t layer, M2DSliceVectorTypeInfo const& type) const
{
    if (!m_context.startingPoints)
        return {};
    IStartingPointCalculatorFactory::Context c;
    c.layerIndex = layer;
    c.layerThickness = m_context.layerThickness;
    c.typeInfo = type;
    return m_context.startingPoints->CreateBorderStartingPointCalculator(c);
}

// Null without a factory, in which case _MakeOffsetHatch follows the contour's own point order.
boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> HatchingSteps::_CreateContourReordering(std::uint64_t layer) const
{
    if (!m_context.reordering)
        return {};
    IContourReorderingFactory::Context c;
    c.layerIndex = layer;
    return m_context.reordering->CreateContourReordering(c);
}

// The point in last is passed by reference, so a caller can hand the same one from call to call
// and let the next contours start from it.
void HatchingSteps::_AddContoursToVectorLayer(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors,
                                              boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> start,
                                              boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> next,
                                              M2DSliceContourPoint& last, std::int64_t overlap) const
{
    M2DSliceStackPostProcessUtilities::ReduceAndAddContours(layer, vectors, std::move(start), std::move(next), last,
                                                            overlap, P().Accuracy,
                                                            P().VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour);
}

// For contours whose start and order are already settled: no calculator, no reordering, no
// overlap, and a last point that is thrown away.
void HatchingSteps::_AddContoursToVectorLayer(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors) const
{
    M2DSliceContourPoint last;
    _AddContoursToVectorLayer(layer, vectors, {}, {}, last, 0);
}

// The callback takes precedence over the list of sources. An unknown core, a null source or a
// layer above the source's top gives a null slice, which _DoCore3dSplit treats as the core being
// absent.
boost::shared_ptr<M2DSlice const> HatchingSteps::_GetCoreSlice(std::size_t core, std::uint64_t layer) const
{
    if (m_context.coreSlice)
        return m_context.coreSlice(core, layer);
    if (core >= m_context.coreSources.size() || m_context.coreSources[core] == nullptr ||
        layer >= m_context.coreSources[core]->GetNumSlices())
        return {};
    return m_context.coreSources[core]->GetSlice(static_cast<unsigned long>(layer));
}

namespace
{
double TableAngle(std::vector<std::vector<double>> const& table, std::size_t set, std::uint64_t layer, double fallback)
{
    if (set < table.size() && layer < table[set].size())
        return table[set][layer];
    return fallback;
}
} // namespace

// Row 0 of the table belongs to the part (core index -1) and row k + 1 to core k. Where the table
// has no entry for the layer, the angle of the hatch settings applies.
double HatchingSteps::_HatchAngle(std::int64_t coreIndex, std::uint64_t layer) const
{
    return TableAngle(m_context.hatchAngles, static_cast<std::size_t>(coreIndex + 1), layer,
                      _GetHatchParameters(coreIndex)->Angle);
}

// Uses the same row scheme as _HatchAngle, and the hatch angle is the fallback here too.
double HatchingSteps::_PatternAngle(std::int64_t coreIndex, std::uint64_t layer) const
{
    return TableAngle(m_context.patternAngles, static_cast<std::size_t>(coreIndex + 1), layer,
                      _GetHatchParameters(coreIndex)->Angle);
}

// Groups are counted from z = 0, not from the lowest layer of the part. With a thickness of 30 and
// groups of 3, z = 60 is layer 2 and ends a group, while z = 90 is layer 3 and begins the next.
bool HatchingSteps::_IsLastOfGroup(std::int64_t z, std::uint64_t numberOfLayers) const
{
    auto const n = static_cast<std::int64_t>(std::max<std::uint64_t>(numberOfLayers, 1));
    // Also keeps a thickness of zero out of the division below.
    if (n == 1 || m_context.layerThickness <= 0)
        return true;
    std::int64_t const m = z / m_context.layerThickness;
    // The second modulo brings layers below zero into the range 0 to n - 1: for n = 3, layer -1
    // gives (-1 + 3) % 3 = 2 and ends a group.
    return ((m % n) + n) % n == n - 1;
}

// Returns null for a distance of 0 or less, so users of the result have to allow for a missing
// layer, as the sort, filter and output steps below do.
std::shared_ptr<MHatchLayer> HatchingSteps::_Hatch(M2DSliceContourLayer const& area, double angle, std::int64_t distance,
                                                   std::int64_t startOffset, bool correct, std::int64_t correctLength)
{
    if (distance <= 0)
        return {};
    auto layer = std::make_shared<MHatchLayer>();
    if (angle == 0.0)
        layer->SetDirection(MHatchDirection::Axes);
    else
        layer->SetDirection(angle);
    M2DSliceOperatorHatching hatcher;
    hatcher.contourLayer = &area;
    hatcher.outputLayer = layer.get();
    hatcher.spacing = distance;
    hatcher.sweepOffset = startOffset;
    hatcher.correctInsufficientAreas = correct;
    hatcher.minimumMiddleLength = correctLength;
    hatcher.Operate();
    return layer;
}

// Transforms before adding, since the slice holds slice coordinates; a null transformation means
// the vectors are there already. The slice's update is not opened when there is nothing to add.
void HatchingSteps::_MoveToSlice(M2DSliceVectorLayer& vectors, M2DSliceUtilities::iTransformation const* t,
                                 M2DSlice& slice)
{
    if (t != nullptr)
        M2DSliceUtilities::Transform(vectors, *t, M2DSliceUtilities::TransformOptions());
    if (vectors.GetNumBlocks() == 0)
        return;
    auto update = slice.GetVectorsUpdate();
    update->Add(vectors, true);
}

// Inverts, orders and retracts each layer that is present, in that sequence. The order left here
// decides which lines follow each other, and so which of them AddHatchLayerToVectorLayer can link
// into meanders.
void HatchingSteps::_SortVectorsInHatchLayer(M2DSliceContourLayer const&, bool invertX, bool invertY, MHatchLayer* x,
                                             MHatchLayer* y, MHatching const* h) const
{
    for (int k = 0; k < 2; ++k)
    {
        MHatchLayer* layer = k == 0 ? x : y;
        if (layer == nullptr)
            continue;
        if (k == 0 ? invertX : invertY)
            layer->Invert(true, false);
        // At most one ordering is applied: random order wins over optimized sorting, and that over
        // the zigzag that meanders ask for.
        if (h->RandomizeOrder)
            layer->Randomize();
        else if (h->OptimizedSorting)
            layer->Sort();
        else if (h->EnabledMeanderAlternation || h->Meanders.Enabled)
            layer->ZigZag();
        if (h->Star.Retracted)
            layer->Retract(h->Star.RetractDistance, 0);
    }
}

void HatchingSteps::_FilterVectors(MHatchLayer* x, MHatchLayer* y, MHatching const* h) const
{
    if (h->FilterDistance == 0)
        return;
    if (x != nullptr)
        x->FilterOnLength(h->FilterDistance);
    if (y != nullptr)
        y->FilterOnLength(h->FilterDistance);
}

// Hands the hatch layers of consecutive areas with the same core index to the outside processor in
// one call and rebuilds the area list from what comes back. Each returned layer gets an area of
// its own, so an area with X and Y lines can come out as two.
void HatchingSteps::_PostProcessHatchLayers(HatchAreas& areas, MPattern const* pattern, MHatching const* hatching) const
{
    if (!m_context.hatchLayerProcessor)
        return;
    // Has to happen while the layers are still in their X and Y slots, because the two are shifted
    // differently and both end up in HatchX below.
    for (HatchArea& a : areas)
        _RevertToGridCoordinates(a);
    HatchAreas result;
    for (std::size_t i = 0; i < areas.size(); ++i)
    {
        if (areas[i].CoreBorder)
        {
            result.push_back(areas[i]);
            continue;
        }
        // The part's settings apply unless the area belongs to a core; settings passed by the
        // caller override both.
        MHatching h = P().Hatching;
        MPattern q = P().Pattern;
        std::int64_t const k = areas[i].CoreIndex;
        if (k >= 0 && static_cast<std::size_t>(k) < P().Core3d.size())
        {
            h = P().Core3d[static_cast<std::size_t>(k)].Hatching;
            q = P().Core3d[static_cast<std::size_t>(k)].Pattern;
        }
        if (pattern != nullptr)
            q = *pattern;
        if (hatching != nullptr)
            h = *hatching;

        std::vector<std::shared_ptr<MHatchLayer>> handed;
        std::vector<std::size_t> owners;
        for (std::size_t j = i; j < areas.size() && areas[j].CoreIndex == k; ++j)
        {
            for (std::shared_ptr<MHatchLayer>* l : {&areas[j].HatchX, &areas[j].HatchY})
                if (*l)
                {
                    handed.push_back(*l);
                    owners.push_back(j);
                    // Emptying the slot marks the layer as handed over. When the outer loop
                    // reaches a later area of the same run, it finds nothing left and moves on:
                    // for core indexes -1, -1, 0 the processor is called at most for areas 0 and
                    // 2.
                    l->reset();
                }
        }
        if (handed.empty())
            continue;
        I2DHatchLayerOperatorPostProcess::ParameterMap map;
        using IP = I2DHatchLayerOperatorPostProcess;
        map[IP::S_PATTERN_OVERLAP] = q.Overlap;
        map[IP::S_PATTERN_CELL_MERGE_ENABLED] = q.CellMerge.Enabled;
        map[IP::S_PATTERN_ENABLE_PROXIMITY_FILTER] = q.EnableProximityFilter;
        map[IP::S_PATTERN_MERGE_LENGTH] = q.MergeLength;
        map[IP::S_PATTERN_MERGE_VECTORS] = q.MergeVectors;
        map[IP::S_PATTERN_OPTIMIZE_JUMPS] = q.OptimizeJumps;
        map[IP::S_PATTERN_PROXIMITY_FILTER_FACTOR] = q.ProximityFilterFactor;
        map[IP::S_PATTERN_SHAPE] = q.Type;
        map[IP::S_PATTERN_SIZE_X] = static_cast<std::uint64_t>(q.Size);
        map[IP::S_HATCHING_GASFLOW_ENABLED] = h.ConsiderGasFlow;
        map[IP::S_HATCHING_X_DISTANCE] = h.DistanceX;
        std::vector<MHatchLayer*> layers;
        for (auto const& l : handed)
            layers.push_back(l.get());
        // The processor gets raw pointers and may change the list. The layers handed over stay
        // owned by the shared pointers in handed, so it must not delete them; one it takes off the
        // list is freed when handed goes.
        m_context.hatchLayerProcessor->Operate(map, layers, boost::shared_ptr<void>());
        for (MHatchLayer* l : layers)
        {
            if (l == nullptr)
                continue;
            std::size_t owner = i; // a layer not handed over belongs to the first area of the run
            std::shared_ptr<MHatchLayer> held;
            for (std::size_t m = 0; m < handed.size(); ++m)
                if (handed[m].get() == l)
                {
                    owner = owners[m];
                    held = handed[m];
                    break;
                }
            if (!held)
                held.reset(l);
            // The copy keeps the owner's outline, transformation and indexes, so the layer is
            // still placed like the area it came from.
            HatchArea copy = areas[owner];
            copy.HatchX = held;
            copy.HatchY.reset();
            result.push_back(copy);
        }
    }
    areas.swap(result);
}

void HatchingSteps::_AddHatchLayerToVectorLayer(bool xFirst, MHatchLayer const* x, MHatchLayer const* y,
                                                M2DSliceVectorTypeInfo const& type, MHatching const* h,
                                                M2DSliceVectorLayer& vectors) const
{
    MHatchLayer const* first = xFirst ? x : y;
    MHatchLayer const* second = xFirst ? y : x;
    for (MHatchLayer const* l : {first, second})
        if (l != nullptr)
            AddHatchLayerToVectorLayer(*l, vectors, type, h->Meanders.Enabled, h->Meanders.Factor, h->Meanders.MaxFactor);
}

// With fewer than two scan areas the whole slice goes to the first output. Otherwise it is
// divided, each part is moved to its own area's origin, and the input is left empty.
void HatchingSteps::_SplitScanAreas(std::vector<M2DSlice*>& outputs, M2DSlice& slice, std::int64_t layer) const
{
    auto const& sa = m_context.scanAreas.ScanAreas;
    std::size_t const nx = sa.SplitX.size() + 1;
    std::size_t const n = m_context.scanAreas.GetNumScanAreas();
    if (outputs.empty() || outputs[0] == nullptr)
        throw std::invalid_argument("Post-processing: no output slice for the layer");
    if (n < 2)
    {
        outputs[0]->Add(slice, true);
        return;
    }
    if (outputs.size() < n)
        throw std::invalid_argument("Post-processing: fewer output slices than scan areas");
    // Checked for all areas before the split, so a missing output is reported before anything is
    // written.
    for (std::size_t i = 0; i < n; ++i)
        if (outputs[i] == nullptr)
            throw std::invalid_argument("Post-processing: fewer output slices than scan areas");
    // Shortens the caller's own vector: surplus outputs are no longer in it afterwards.
    outputs.resize(n);
    M2DSliceOperatorSplitScanAreas split;
    split.SetInputSlice(&slice);
    split.SetOutputSlices(&outputs);
    split.SetParameters(m_context.scanAreas, layer % 2 == 0);
    split.Operate();
    for (std::size_t i = 0; i < n; ++i)
    {
        // Areas are numbered row by row along x. With one split at x = 1000 and one at y = 2000,
        // area 3 has cx = 1 and cy = 1 and moves by (-1000, -2000), while area 0 stays.
        std::size_t const cx = i % nx, cy = i / nx;
        std::int64_t const dx = cx == 0 ? 0 : sa.SplitX[cx - 1].Coordinate;
        std::int64_t const dy = cy == 0 ? 0 : sa.SplitY[cy - 1].Coordinate;
        if (dx == 0 && dy == 0)
            continue;
        M2DSlice& out = *outputs[i];
        M2DSliceUtilities::Translate(*out.GetBorderUpdate(), -dx, -dy);
        M2DSliceUtilities::Translate(*out.GetVectorsUpdate(), -dx, -dy);
        M2DSliceUtilities::Translate(*out.GetPointsUpdate(), -dx, -dy);
    }
    slice.GetBorderUpdate()->Clear();
    slice.GetVectorsUpdate()->Clear();
    slice.GetPointsUpdate()->Clear();
}
} // namespace M2DSliceStackPostProcess
