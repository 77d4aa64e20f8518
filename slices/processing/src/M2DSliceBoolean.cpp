/*
 * Runs boolean operations on slice layers by way of a line graph. Each operation loads its input
 * as lines, lets the graph split and classify them, and reads the lines that pass the filter back
 * into a layer. Unite, intersect and subtract share TwoLayerBoolean and differ in level and in the
 * direction of b. The trims of contours and vectors load the trimmed lines as second kind, so that
 * they are cut and filtered apart from the bounding contours, while points go through a locator.
 */
#include "slices/processing/M2DSliceBoolean.h"

#include "slices/processing/M2DSliceBooleanConversions.h"
#include "slices/processing/M2DSliceReduce.h"
#include "slices/processing/M2dGraphPointLocator.h"

#include "common/logging/Logging.h"

#include <string>

namespace conv = M2DSliceBooleanConversions;

namespace
{
// Counts points, not contours, so a layer holding only contours without points is empty too.
bool HasNoPoints(M2DSliceContourLayer const& layer)
{
    return layer.GetNumPointsTotal() == 0;
}

// Null options mean that the result is reduced.
void ReduceIfAsked(M2DSliceContourLayer& result, M2DSliceUtilities::M2DBooleanOptions const* options)
{
    if (options == nullptr || options->reduceResult)
        M2DSliceUtilities::ReduceContourLayer(result);
}

// The pipeline of the two-layer booleans: a, then b (reversed for a difference), filtered at one level.
// False, with the result untouched, when the connecting lines that kept mirror lines need would be too many.
bool TwoLayerBoolean(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b,
                     M2DSliceContourLayer& result, M2DSliceUtilities::M2DBooleanOptions const* options,
                     bool reverseB, short level)
{
    M2dBoolean graph;
    conv::AddContourLayerLines(graph, a, false, false, true);
    conv::AddContourLayerLines(graph, b, reverseB, false, true);
    if (options != nullptr && options->keepMirrorLines)
    {
        // The connecting lines are laid in full here; far-apart areas would need too many of them.
        std::string why;
        if (!graph.KeptCombFits(why))
        {
            TrevSDK::Common::Logging::GetLogger("slices.processing")
                .Error(TrevSDK::Common::Logging::LogMessage(
                           "layer boolean with kept mirror lines refused, its result stays unchanged: ")
                       << why);
            return false;
        }
        // Where two areas touch along an edge the split keeps one mirror line (flagged like the
        // connecting lines it lays afterwards, which have later IDs). The connecting lines go; each
        // mirror line becomes a pair of opposite lines, one the edge of either area.
        std::uint64_t const firstConnectingID = graph.GetNextLineID();
        graph.keepConnectingLines = true;
        graph.SplitAndClassify();
        for (M2dGraphLineElement* l = graph.GetLines().GetHead(); l != nullptr;)
        {
            // Read before l may be removed, since the list element must not be used afterwards.
            M2dGraphLineElement* next = l->next;
            // The flag alone would also take the kept mirror lines, which carry it too; the ID
            // tells the two apart.
            if (l->IsShellConnecting() && l->GetID() >= firstConnectingID)
                graph.GetLines().RemoveLine(l);
            l = next;
        }
        graph.ConvertMirrorLinesToNormalLines();
        graph.FilterLines(level, M2dBoolean::NoClass);
        // This branch runs the steps one by one, so the merge that SplitClassifyAndFilter does
        // under the same switch has to be called here.
        if (graph.mergeSameID)
            graph.MergeLinesWithSameID(true, true);
    }
    else
        graph.SplitClassifyAndFilter(level, M2dBoolean::NoClass);
    // The result is first written here, after both inputs have gone into the graph, so it may be
    // the same object as a or b.
    conv::MakeContourLayer(graph, result, true, false, true);
    ReduceIfAsked(result, options);
    return true;
}
} // namespace

// Works in place: the layer is read completely into the graph before it is rewritten. level is
// narrowed to short, so it has to fit that range.
bool M2DSliceUtilities::BooleanUnify(M2DSliceContourLayer& layer, long level, M2DBooleanOptions* options)
{
    M2dBoolean graph;
    conv::AddContourLayerLines(graph, layer, false, false, true);
    graph.SplitClassifyAndFilter(short(level), M2dBoolean::NoClass);
    conv::MakeContourLayer(graph, layer, true, false, true);
    ReduceIfAsked(layer, options);
    return true;
}

// Unlike BooleanUnify, this neither filters by a level nor reduces the result.
bool M2DSliceUtilities::BooleanRemoveSelfIntersections(M2DSliceContourLayer& layer)
{
    M2dBoolean graph;
    conv::AddContourLayerLines(graph, layer, false, false, true);
    graph.RemoveIntegerSelfIntersections();
    conv::MakeContourLayer(graph, layer, true, false, true);
    return true;
}

bool M2DSliceUtilities::BooleanUnite(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b,
                                     M2DSliceContourLayer& result, M2DBooleanOptions* options)
{
    return TwoLayerBoolean(a, b, result, options, false, 0);
}

bool M2DSliceUtilities::BooleanIntersect(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b,
                                         M2DSliceContourLayer& result, M2DBooleanOptions* options)
{
    if (HasNoPoints(a) || HasNoPoints(b))
    {
        result.Clear();
        return true;
    }
    // The lines are the same as for a union; only the level differs. Where both layers cover a
    // place the winding is 2, and the lines between 1 and 2 bound the common area.
    return TwoLayerBoolean(a, b, result, options, false, 1);
}

bool M2DSliceUtilities::BooleanSubtract(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b,
                                        M2DSliceContourLayer& result, M2DBooleanOptions* options)
{
    if (HasNoPoints(a))
    {
        result.Clear();
        return true;
    }
    // Reversed, b counts -1, so the overlap comes to 1 - 1 = 0 like the outside, and level 0
    // bounds what is left of a. An empty b takes this path as well, so a is still resolved and
    // reduced rather than just copied.
    return TwoLayerBoolean(a, b, result, options, true, 0);
}

bool M2DSliceUtilities::BooleanTrim(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b,
                                    M2DSliceContourLayer& result, bool inside)
{
    if (a.GetFirstContour() == nullptr || HasNoPoints(a))
        return true;
    M2dBoolean graph;
    // a enters as second kind and without a shell, so it is cut by b but does not count as area.
    // The filter's first argument, NoClass, then drops the lines of b, and the second keeps the
    // parts of a in class 1 (inside) or 0 (outside).
    conv::AddContourLayerLines(graph, a, false, true, false);
    conv::AddContourLayerLines(graph, b, false, false, true);
    graph.SplitClassifyAndFilter(M2dBoolean::NoClass, inside ? 1 : 0);
    result.Clear();
    conv::MakeContourLayer(graph, result, true, true, true);
    ReduceParameters parameters;
    // Cut contours often end as open pieces, which enclose no area; the reduction must not drop
    // contours as degenerate here.
    parameters.removeDegenerateContours = false;
    ReduceContourLayer(result, parameters);
    return true;
}

bool M2DSliceUtilities::BooleanTrim(M2DSliceVectorLayer const& vectors, M2DSliceContourLayer const& b,
                                    M2DSliceVectorLayer& result, bool inside)
{
    if (vectors.GetNumVectorsTotal() == 0)
    {
        result.Clear();
        return true;
    }
    M2dBoolean graph;
    conv::AddVectorLayerToBoolean(&graph, vectors);
    conv::AddContourLayerLines(graph, b, false, false, true);
    graph.SplitClassifyAndFilter(M2dBoolean::NoClass, inside ? 1 : 0);
    // Extraction finds a vector's block by its position, so result needs the same blocks in the
    // same order as vectors. If both are one object the blocks are already there, and clearing
    // them would lose their type information.
    if (&result != &vectors)
    {
        result.Clear();
        for (M2DSliceVectorBlock const* s = vectors.GetFirstBlock(); s != nullptr; s = s->next)
        {
            M2DSliceVectorBlock* block = result.AddNewBlock();
            block->SetTypeInfo(s->GetTypeInfo());
        }
    }
    conv::ExtractVectorLayerFromBoolean(&graph, result);
    return true;
}

bool M2DSliceUtilities::BooleanTrim(M2DSlicePointLayer const& points, M2DSliceContourLayer const& b,
                                    M2DSlicePointLayer& result, int& removed)
{
    if (points.GetNumPointsTotal() == 0)
        return true;
    if (HasNoPoints(b))
    {
        result.Clear();
        return true;
    }
    M2dGraphPointLocator locator;
    conv::AddContourLayerLines(locator, b, false, false, true);
    std::vector<M2dGraphPoint*> graphPoints;
    graphPoints.reserve(points.GetNumPointsTotal());
    // The graph points are stored in block order, and the second walk below counts k in exactly
    // that order to find the one belonging to each slice point.
    for (M2DSlicePointBlock const* block = points.GetFirstBlock(); block != nullptr; block = block->next)
        for (unsigned long i = 0; i < block->size(); ++i)
            graphPoints.push_back(locator.AddPoint(long((*block)[i].x), long((*block)[i].y)));
    locator.DeterminePointLocations();
    removed = 0;
    M2DSlicePointLayer kept;
    std::size_t k = 0;
    for (M2DSlicePointBlock const* block = points.GetFirstBlock(); block != nullptr; block = block->next)
    {
        M2DSlicePointBlock* target = kept.AddNewBlock();
        target->SetTypeInfo(block->GetTypeInfo());
        for (unsigned long i = 0; i < block->size(); ++i, ++k)
        {
            if (locator.GetPosition(*graphPoints[k]) == M2dGraphPointLocator::Inside)
                target->Append((*block)[i]);
            else
                ++removed;
        }
    }
    // The kept points are gathered apart and moved in at the end, because points is still being
    // read until then and may be the same object as result.
    result.Clear();
    result.Add(kept, true);
    return true;
}

bool M2DSliceUtilities::DeterminePointPositions(M2DSliceContourLayer const& layer,
                                                std::vector<MMPoint2d<long>> const& points,
                                                std::vector<bool>& inside)
{
    if (HasNoPoints(layer))
        return false;
    if (points.empty())
    {
        inside.clear();
        return true;
    }
    M2dBoolean graph;
    conv::AddContourLayerLines(graph, layer, false, false, true);
    graph.CalculateBoundingBox();
    M2dBoolean::MBoundingBox const& box = graph.GetBoundingBox();
    // Each query point is tied by a second-kind line to one point beyond the box; a box starting
    // at (0, 0) gives (-10, -10). A query at that very point gets no line of its own.
    M2dGraphPoint* outside = graph.AddPoint(long(box.xMin - 10), long(box.yMin - 10));
    std::vector<M2dGraphPoint*> graphPoints(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        graphPoints[i] = graph.AddPoint(points[i].x, points[i].y);
        if (graphPoints[i] != outside)
            graph.GetLines().AddLine(graphPoints[i], outside, true);
    }
    graph.keepConnectingLines = false;
    // Rejoining the two pieces of a contour line cut at a query point would leave the point without
    // lines although it lies on the contour: keep the pieces.
    graph.mergeSameID = false;
    // Keeps contour lines of class 0 and second-kind lines of class 1, the parts inside the area.
    // A query point that still has lines is therefore inside or on the contour, and one outside
    // has lost them all.
    graph.SplitClassifyAndFilter(0, 1);
    bool all = true;
    inside.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        inside[i] = !graphPoints[i]->lines.empty();
        all = all && inside[i];
    }
    return all;
}
