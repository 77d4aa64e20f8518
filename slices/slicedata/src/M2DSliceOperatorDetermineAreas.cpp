/*
 * Groups the contours of a layer, or of the difference of two layers, into connected areas. The
 * contours enter a boolean graph as directed lines, and masks remember for each line which
 * contour, layer and position it came from. The graph splits and classifies the lines, the ones
 * that do not bound the result are removed, and a flood over shared end points collects each area
 * from what is left. Connecting lines are kept in the graph so that the flood can get from an
 * outer contour to its holes.
 */
#include "slices/slicedata/M2DSliceOperatorDetermineAreas.h"

#include "slices/boolean/M2dBoolean.h"

#include "common/logging/Logging.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// Outer contours sort before the others, then the position decides, so an area lists its outer
// contour first: an outer one at position 5 precedes a hole at position 2. A null contour counts
// as not outer. The pointer comparisons only break ties and use std::less, which gives a total
// order even for unrelated pointers.
bool M2DSliceOperatorDetermineAreas::ContourBorderPair::operator<(ContourBorderPair const& other) const
{
    bool const outer = contour != nullptr && contour->IsOuter();
    bool const otherOuter = other.contour != nullptr && other.contour->IsOuter();
    if (outer != otherOuter)
        return outer;
    if (position != other.position)
        return position < other.position;
    if (contour != other.contour)
        return std::less<M2DSliceContour const*>()(contour, other.contour);
    return std::less<M2DSliceContourLayer const*>()(layer, other.layer);
}

// The masks register with the graph's mask owner, so the graph has to exist first. Lines that the
// graph adds by itself keep the defaults: no contour, no layer, position 0.
M2DSliceOperatorDetermineAreas::M2DSliceOperatorDetermineAreas()
    : m_graph(new M2dBoolean()),
      m_contourMask(new MDataMask<M2dGraphLine, M2DSliceContour const*>(&m_graph->GetMaskOwner(), nullptr)),
      m_layerMask(
          new MDataMask<M2dGraphLine, M2DSliceContourLayer const*>(&m_graph->GetMaskOwner(), nullptr)),
      m_positionMask(new MDataMask<M2dGraphLine, std::uint64_t>(&m_graph->GetMaskOwner(), 0))
{
}

M2DSliceOperatorDetermineAreas::~M2DSliceOperatorDetermineAreas()
{
    // The masks leave the graph's mask owner first, then the graph goes.
    m_contourMask.reset();
    m_layerMask.reset();
    m_positionMask.reset();
    m_graph.reset();
}

void M2DSliceOperatorDetermineAreas::_AddBorderToBoolean(M2DSliceContourLayer const* layer, bool reverse,
                                                         bool operand, bool)
{
    M2dGraph::MLineList& lines = m_graph->GetLines();
    for (M2DSliceContour const* c = layer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // The number is taken before the empty check, so an empty contour uses one up too. The
        // counter runs on from one layer to the next, which puts the contours of a subtracted
        // layer after those of the first.
        std::uint64_t const position = m_nextPosition++;
        std::uint64_t const n = c->GetNumPoints();
        if (n == 0)
            continue;
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        M2dGraphPoint* from = m_graph->AddPoint(long(p->x), long(p->y));
        std::int64_t yMin = p->y, yMax = p->y;
        // A closed contour has an extra edge from its last point back to the first: 4 points give
        // 4 edges when closed and 3 when open. A single open point gives none.
        std::uint64_t const edges = c->IsClosed() ? n : n - 1;
        for (std::uint64_t i = 0; i < edges; ++i, p = p->next)
        {
            M2DSliceContourPoint const* q = p->next;
            yMin = std::min(yMin, q->y);
            yMax = std::max(yMax, q->y);
            M2dGraphPoint* to = m_graph->AddPoint(long(q->x), long(q->y));
            // An edge whose ends are the same graph point has no direction and adds no line.
            if (to != from)
            {
                M2dGraphLineElement* line =
                    reverse ? lines.AddLine(to, from, operand) : lines.AddLine(from, to, operand);
                // The line carries the point's data pointer as an integer, always that of the
                // edge's first point in contour order, even when the line itself is reversed.
                line->info = std::int64_t(reinterpret_cast<std::intptr_t>(p->data));
                m_contourMask->GetInfo(line->maskIndex) = c;
                m_layerMask->GetInfo(line->maskIndex) = layer;
                m_positionMask->GetInfo(line->maskIndex) = position;
            }
            from = to;
        }
        m_graph->AddShell(long(yMin), long(yMax));
    }
}

void M2DSliceOperatorDetermineAreas::_FilterLines()
{
    M2dGraph::MLineList& lines = m_graph->GetLines();
    for (M2dGraphLineElement* l = lines.GetHead(); l != nullptr;)
    {
        // The successor is read before the line may be removed.
        M2dGraphLineElement* next = l->next;
        // Mirror lines stay with a positive classification, other lines only with exactly 0.
        bool const keep = l->IsMirror() ? l->classification > 0 : l->classification == 0;
        if (!keep)
            lines.RemoveLine(l);
        l = next;
    }
}

void M2DSliceOperatorDetermineAreas::_DetermineAreas(bool subtraction)
{
    M2dGraph::MLineList& lines = m_graph->GetLines();
    // Visit marks by the lines' mask slots.
    std::vector<std::uint8_t> marked(std::size_t(m_graph->GetMaskOwner().lines.count), 0);
    // Returns true only for the first visit, so testing a line also claims it.
    auto mark = [&](M2dGraphLineElement const* l) {
        std::uint8_t& m = marked[std::size_t(l->maskIndex)];
        bool const fresh = m == 0;
        m = 1;
        return fresh;
    };
    std::unordered_set<M2DSliceContour const*> used;
    std::deque<M2dGraphLineElement*> queue;
    auto enqueueAt = [&](M2dGraphPoint* point) {
        for (M2dGraphLineElement* l : point->lines)
            if (mark(l))
                queue.push_back(l);
    };
    // Lines before the seed are marked for good, because each either joined an area or was a seed
    // itself. A line that is released below therefore lies further on in the list and still gets
    // its turn.
    for (M2dGraphLineElement* seed = lines.GetHead(); seed != nullptr; seed = seed->next)
    {
        if (!mark(seed))
            continue;
        Area area;
        M2DSliceContour const* outer = nullptr;
        queue.assign(1, seed);
        while (!queue.empty())
        {
            M2dGraphLineElement* line = queue.front();
            queue.pop_front();
            M2DSliceContour const* contour = m_contourMask->GetInfo(line->maskIndex);
            // Lines without a contour add nothing to the area, but the flood still continues
            // through both their ends.
            if (contour != nullptr)
            {
                // The subtracted layer's contours enter reversed: its outer contours bound holes of the
                // difference and its holes bound islands.
                bool const bounding =
                    contour->IsOuter() !=
                    (subtraction && m_layerMask->GetInfo(line->maskIndex) == subtractedLayer);
                // In a subtraction, an outer contour of the subtracted layer gives true != true
                // and is not bounding, while a hole of it gives false != true and is. The first
                // bounding contour met becomes the outer one of this area.
                if (outer != nullptr && bounding && contour != outer)
                {
                    // Another island's outer contour: it starts or joins a later area.
                    marked[std::size_t(line->maskIndex)] = 0;
                    continue;
                }
                if (outer == nullptr && bounding)
                    outer = contour;
                // Without subtraction a contour belongs to one area only, the first that reaches
                // it. A subtraction can cut a contour apart, so there it may appear in several
                // areas; repeats within one area compare equal in operator< and collapse.
                if (subtraction || used.insert(contour).second)
                {
                    M2DSliceContourLayer const* layer = m_layerMask->GetInfo(line->maskIndex);
                    area.contours.insert({contour, layer, m_positionMask->GetInfo(line->maskIndex)});
                    area.layers.insert(layer);
                }
            }
            enqueueAt(line->start);
            enqueueAt(line->end);
        }
        // A flood that met only contours already used elsewhere leaves no area behind.
        if (!area.contours.empty())
            areas.push_back(std::move(area));
    }
}

bool M2DSliceOperatorDetermineAreas::_ConnectingLinesFit()
{
    // The connecting lines join the holes of an island to its outer contour; they are laid in full.
    std::string why;
    if (m_graph->KeptCombFits(why))
        return true;
    TrevSDK::Common::Logging::GetLogger("slices.slicedata")
        .Error(TrevSDK::Common::Logging::LogMessage("the areas of a contour layer are not determined: ")
               << why);
    return false;
}

bool M2DSliceOperatorDetermineAreas::DetermineAreas(M2DSliceContourLayer const* layer)
{
    firstLayer = layer;
    subtractedLayer = nullptr;
    m_graph->keepConnectingLines = true;
    _AddBorderToBoolean(layer, false, false, false);
    // This check comes after all borders are in and before the split; on failure no area is added.
    if (!_ConnectingLinesFit())
        return false;
    m_graph->SplitAndClassify();
    _FilterLines();
    _DetermineAreas(false);
    return true;
}

// Both layers enter with the same operand flag; only the reversed direction of the second makes it
// a subtraction. Neither pointer may be null.
bool M2DSliceOperatorDetermineAreas::DetermineAreasSubtraction(M2DSliceContourLayer const* layer,
                                                               M2DSliceContourLayer const* subtracted)
{
    firstLayer = layer;
    subtractedLayer = subtracted;
    m_graph->keepConnectingLines = true;
    _AddBorderToBoolean(layer, false, false, false);
    _AddBorderToBoolean(subtracted, true, false, false);
    if (!_ConnectingLinesFit())
        return false;
    m_graph->SplitAndClassify();
    _FilterLines();
    _DetermineAreas(true);
    return true;
}
