/*
 * Carries contours and vectors into the boolean graph and back. On the way in, each line's info
 * takes the point's data, a fixed value or the index of the vector block; on the way out that
 * number restores the data or finds the block. Contours come back either through the generic
 * border converter or through the left-preferring walk defined here, which needs the lines sorted
 * around each branching point. Vectors come back by block index alone.
 */
#include "slices/processing/M2DSliceBooleanConversions.h"

#include "slices/boolean/M2dGraphBorderConvert.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace
{
// Scratch arrays of the contour walk, kept per thread (adding lines never nests).
struct AddScratch
{
    std::vector<M2dGraph::MIntegerKey> keys;
    std::vector<M2dGraphPoint*> points;
};

// Each call of AddContourLines overwrites the arrays, so nothing in them may be kept beyond it;
// only their capacity is reused.
AddScratch& Scratch()
{
    thread_local AddScratch scratch;
    return scratch;
}

// Writes slice contours into a contour layer.
class M2dGraphExtractM2DSliceContourLayer
{
public:
    explicit M2dGraphExtractM2DSliceContourLayer(M2DSliceContourLayer& layer) : m_layer(layer) {}
    void Clear() { m_layer.Clear(); }
    M2DSliceContour* NewContour() { return m_layer.AddNewContour(); }
    // Turns the number back into the pointer that AddContourLines took from the point's data.
    void AddPoint(M2DSliceContour* c, M2dGraphPoint const& p, std::int64_t data)
    {
        c->AppendPoint(p.x, p.y, reinterpret_cast<void*>(data));
    }

private:
    M2DSliceContourLayer& m_layer;
};

// The left-preferring walk: at every point the leftmost unmarked continuation, never straight back while
// another one exists; no backward walk.
class M2dGraphBorderExtractSource2dGraphPreferLeft
{
public:
    M2dGraphBorderExtractSource2dGraphPreferLeft(M2dGraph& graph, M2DSliceContourLayer& target)
        : m_graph(graph), m_target(target)
    {
    }

    void Extract(bool keepOpen)
    {
        m_target.Clear();
        M2dGraph::MLineList& lines = m_graph.GetLines();
        if (lines.GetHead() == nullptr)
            return;
        // Only lines of the head line's class can start a chain, so the graph should have been
        // filtered to one class before.
        short const level = lines.GetHead()->classification;
        // Marks of an earlier walk would make lines look used and leave them out.
        for (M2dGraphLineElement* l = lines.GetHead(); l != nullptr; l = l->next)
            l->SetExtractionMark(0);
        for (M2dGraphLineElement* l = lines.GetHead(); l != nullptr; l = l->next)
        {
            if (l->GetExtractionMark() != 0 || l->classification != level)
                continue;
            m_chain.clear();
            m_chain.push_back(l);
            l->SetExtractionMark(1);
            // Each line is marked when taken, so the walk must end. It does not stop on reaching
            // its start while an unmarked way leads on: a figure eight comes out as one contour.
            for (M2dGraphLineElement* next = _Next(m_chain.back()); next != nullptr; next = _Next(next))
            {
                next->SetExtractionMark(1);
                m_chain.push_back(next);
            }
            bool const closed = m_chain.front()->start == m_chain.back()->end;
            // The lines of a dropped open chain stay marked, so no later chain picks them up.
            if (!closed && !keepOpen)
                continue;
            _Write(closed);
        }
    }

private:
    M2dGraphLineElement* _Next(M2dGraphLineElement* incoming) const
    {
        M2dGraphPoint* s = incoming->end;
        MLineArray const& at = s->lines;
        std::size_t const n = at.size();
        std::size_t i = 0;
        while (i < n && at[i] != incoming)
            ++i;
        if (i == n)
            return nullptr;
        M2dGraphLineElement* first = nullptr;
        // Steps backwards round the point from the incoming line and leaves that line itself out:
        // with n = 4 and i = 1 the order is 0, 3, 2. This finds the leftmost turn only if the
        // lines are sorted by angle.
        for (std::size_t k = 1; k < n; ++k)
        {
            M2dGraphLineElement* c = at[(i + n - k) % n];
            if (c->GetExtractionMark() != 0 || c->start != s)
                continue;
            if (c->end != incoming->start)
                return c; // the leftmost turn that does not lead straight back
            if (first == nullptr)
                first = c;
        }
        return first; // only ways straight back
    }

    // Each point gets the info of the line that leaves it, so the end point of an open chain has
    // none and is written with null. The sign of the area gives the kind: (0,0), (0,10), (10,10),
    // (10,0) sums to +100 and is outer, the reverse order is not.
    void _Write(bool closed)
    {
        M2DSliceContour* contour = m_target.AddNewContour();
        contour->SetClosed(closed);
        double area = 0;
        for (M2dGraphLineElement const* e : m_chain)
        {
            contour->AppendPoint(e->start->x, e->start->y, reinterpret_cast<void*>(e->info));
            area += (e->end->GetX() - e->start->GetX()) * (e->start->GetY() + e->end->GetY()) * 0.5;
        }
        if (!closed)
            contour->AppendPoint(m_chain.back()->end->x, m_chain.back()->end->y, nullptr);
        contour->SetOuter(area > 0);
    }

    M2dGraph& m_graph;
    M2DSliceContourLayer& m_target;
    std::deque<M2dGraphLineElement*> m_chain;
};
} // namespace

void M2DSliceBooleanConversions::AddContourLines(M2dBoolean& graph, M2DSliceContour const& contour,
                                                 AddContourLayerOptions const& options)
{
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0)
        return;
    AddScratch& s = Scratch();
    // The points in walking order; a closed contour ends at its first point again.
    std::uint64_t const steps = contour.IsClosed() ? n : n - 1;
    s.keys.clear();
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    std::int64_t yMin = p->y;
    std::int64_t yMax = p->y;
    // The points form a ring, so for a closed contour the last step reads the first point again: a
    // triangle gives 4 keys and 3 lines, and an open contour of 3 points gives 3 keys and 2 lines.
    for (std::uint64_t i = 0; i <= steps; ++i, p = p->next)
    {
        s.keys.push_back(M2dGraph::MIntegerKey{p->x, p->y});
        yMin = std::min(yMin, p->y);
        yMax = std::max(yMax, p->y);
    }
    s.points.resize(s.keys.size());
    graph.AddIntegerPoints(s.keys, s.points);
    M2dGraph::MLineList& lines = graph.GetLines();
    p = contour.GetFirstPoint();
    M2dGraphPoint* previous = s.points[0];
    for (std::uint64_t i = 0; i < steps; ++i, p = p->next)
    {
        M2dGraphPoint* current = s.points[i + 1];
        // Equal neighbouring points share one graph point and would give a line without length. A
        // closed contour of a single point therefore adds no line at all.
        if (current != previous)
        {
            M2dGraphLineElement* l = options.reverse ? lines.AddLine(current, previous, options.secondKind)
                                                     : lines.AddLine(previous, current, options.secondKind);
            // A value of 0 means that none was set, and the line takes the data of the point where
            // its step begins, also when it is laid in reverse.
            if (l != nullptr)
                l->info = options.value != 0 ? options.value : reinterpret_cast<std::int64_t>(p->data);
        }
        previous = current;
    }
    if (options.asShell)
        graph.AddShell(long(yMin), long(yMax));
}

void M2DSliceBooleanConversions::AddContourLayerLines(M2dBoolean& graph, M2DSliceContourLayer const& layer,
                                                      AddContourLayerOptions const& options)
{
    // Reserves for the whole layer at once, so the graph need not grow contour by contour.
    graph.ReservePoints(std::size_t(layer.GetNumPointsTotal()));
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        AddContourLines(graph, *c, options);
}

void M2DSliceBooleanConversions::AddContourLayerLines(M2dBoolean& graph, M2DSliceContourLayer const& layer,
                                                      bool reverse, bool secondKind, bool asShell)
{
    AddContourLayerOptions options;
    options.reverse = reverse;
    options.secondKind = secondKind;
    options.asShell = asShell;
    AddContourLayerLines(graph, layer, options);
}

void M2DSliceBooleanConversions::MakeContourLayer(M2dBoolean& graph, M2DSliceContourLayer& target,
                                                  bool keepOpen, bool sameValue, bool clearTarget)
{
    M2dGraphBorderExtractSource2dGraph source(graph);
    M2dGraphExtractM2DSliceContourLayer sink(target);
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractM2DSliceContourLayer> convert(
        source, sink);
    convert.ExtractBorderFromGraph(M2dBoolean::NoClass, keepOpen, sameValue, clearTarget);
}

// The two unnamed arguments have no effect: Extract clears the target in any case and joins lines
// whatever their info.
void M2DSliceBooleanConversions::MakeContourLayerPreferLeft(M2dBoolean& graph, M2DSliceContourLayer& target,
                                                            bool keepOpen, bool, bool)
{
    M2dGraphPointLinesSorter sorter;
    for (M2dGraphPoint* p : graph.GetPoints())
        if (p->GetLineCount() >= 3)
            sorter.OrderLinesAroundPoint(*p);
    M2dGraphBorderExtractSource2dGraphPreferLeft walk(graph, target);
    walk.Extract(keepOpen);
}

void M2DSliceBooleanConversions::AddVectorLayerToBoolean(M2dBoolean* graph, M2DSliceVectorLayer const& layer)
{
    M2dGraph::MLineList& lines = graph->GetLines();
    M2dGraphPoint* previousEnd = nullptr;
    std::int64_t k = 0;
    // k also counts blocks without vectors, so it stays equal to the block's position, which
    // ExtractVectorLayerFromBoolean relies on.
    for (M2DSliceVectorBlock const* b = layer.GetFirstBlock(); b != nullptr; b = b->next, ++k)
        for (M2DSliceVector const& v : *b)
        {
            M2dGraphPoint* start = graph->AddPoint(long(v.x1), long(v.y1));
            M2dGraphPoint* end = graph->AddPoint(long(v.x2), long(v.y2));
            // previousEnd runs on across blocks, so jumps between blocks are bridged too. The
            // special value lets the extraction tell these bridges from real vectors.
            if (previousEnd != nullptr && previousEnd != start)
                if (M2dGraphLineElement* l = lines.AddLine(previousEnd, start, true))
                    l->info = ConnectingLineValue;
            if (M2dGraphLineElement* l = lines.AddLine(start, end, true))
                l->info = k;
            previousEnd = end;
        }
}

// Trimming can change the number of vectors in a block, so a first pass counts and sizes the
// blocks and a second fills them. The layer must already hold the blocks; their former vectors are
// overwritten.
void M2DSliceBooleanConversions::ExtractVectorLayerFromBoolean(M2dBoolean* graph, M2DSliceVectorLayer& layer)
{
    std::vector<M2DSliceVectorBlock*> blocks;
    for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        blocks.push_back(b);
    std::vector<std::size_t> counts(blocks.size(), 0);
    M2dGraph::MLineList& lines = graph->GetLines();
    for (M2dGraphLineElement const* l = lines.GetHead(); l != nullptr; l = l->next)
        if (l->info != ConnectingLineValue && l->info >= 0 && std::size_t(l->info) < blocks.size())
            ++counts[std::size_t(l->info)];
    std::vector<std::size_t> filled(blocks.size(), 0);
    for (std::size_t k = 0; k < blocks.size(); ++k)
        blocks[k]->resize(counts[k]);
    for (M2dGraphLineElement const* l = lines.GetHead(); l != nullptr; l = l->next)
    {
        // Must skip exactly the lines that the counting pass skipped, or filled[k] would run past
        // the size set above.
        if (l->info == ConnectingLineValue || l->info < 0 || std::size_t(l->info) >= blocks.size())
            continue;
        std::size_t const k = std::size_t(l->info);
        (*blocks[k])[filled[k]++] = M2DSliceVector(l->start->x, l->start->y, l->end->x, l->end->y);
    }
}
