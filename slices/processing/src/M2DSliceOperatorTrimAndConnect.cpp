/*
 * Cuts the contours of two layers against each other and joins the remaining pieces of the first
 * through pieces of the second. Both layers enter one graph with different values, which splits
 * and classifies their lines. What is kept of the first layer becomes the result contours, and the
 * lines of the second become a pool of connectors. Result contours are then merged in pairs
 * wherever a connector links their ends, each connector being used up by one merge.
 */
#include "slices/processing/M2DSliceOperatorTrimAndConnect.h"

#include "slices/processing/M2DSliceBooleanConversions.h"
#include "slices/processing/M2DSliceReduce.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

namespace conv = M2DSliceBooleanConversions;

namespace
{
bool Same(M2DSliceContourPoint const* a, M2DSliceContourPoint const* b)
{
    // A null point matches nothing, not even another null.
    return a != nullptr && b != nullptr && a->x == b->x && a->y == b->y;
}

// The points of a contour in ring order.
std::vector<M2DSliceContourPoint const*> Ring(M2DSliceContour const& c)
{
    std::vector<M2DSliceContourPoint const*> out;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    // The count ends the walk, not a null pointer, because the points form a ring.
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        out.push_back(p);
    return out;
}

void AppendAll(M2DSliceContour& c, std::vector<M2DSliceContourPoint const*> const& points)
{
    for (M2DSliceContourPoint const* p : points)
        c.AppendPoint(p->x, p->y, p->data, p->value);
}

// Places the points in front of the contour's first point, in their order.
void PrependAll(M2DSliceContour& c, std::vector<M2DSliceContourPoint const*> const& points)
{
    // In a ring, the place after the last point is also the place before the first. The points are
    // appended and the start is then moved to the first of them: A, B with X, Y becomes A, B, X, Y
    // and, read from X, gives X, Y, A, B.
    M2DSliceContourPoint* newFirst = nullptr;
    for (M2DSliceContourPoint const* p : points)
    {
        M2DSliceContourPoint* q = c.AppendPoint(p->x, p->y, p->data, p->value);
        if (newFirst == nullptr)
            newFirst = q;
    }
    if (newFirst != nullptr)
        c._SetFirstPoint(newFirst);
}

void OrderLinesAtCrowdedPoints(M2dGraph& graph)
{
    for (M2dGraphPoint* p : graph.GetPoints())
        if (p->GetLineCount() >= 3)
            M2dGraph::OrderLinesAroundPoint(*p);
}
} // namespace

bool M2DSliceOperatorTrimAndConnect::Operate()
{
    if (firstLayer == nullptr || secondLayer == nullptr || resultLayer == nullptr)
        return false;
    m_graph.Clear();
    _AddBorders();
    _Trim();
    _MakeBorders();
    _ConnectBorders();
    return true;
}

void M2DSliceOperatorTrimAndConnect::_AddBorders()
{
    conv::AddContourLayerOptions options;
    // This value is what tells the layers apart later: _MakeBorders picks the lines of the second
    // layer by info == 2.
    options.value = 1;
    conv::AddContourLayerLines(m_graph, *firstLayer, options);
    options.value = 2;
    conv::AddContourLayerLines(m_graph, *secondLayer, options);
}

void M2DSliceOperatorTrimAndConnect::_Trim()
{
    m_graph.SplitAndClassify();
}

void M2DSliceOperatorTrimAndConnect::_MakeBorders()
{
    resultLayer->Clear();
    M2dGraph::MLineList inside(&m_graph, false);
    M2dGraph::MLineList outside(&m_graph, false);
    M2dGraph::MLineList& lines = m_graph.GetLines();
    for (M2dGraphLineElement* l = lines.GetHead(); l != nullptr;)
    {
        // Has to be read before MoveLineTo, which links the element into another list.
        M2dGraphLineElement* next = l->next;
        if (l->info == 2)
            lines.MoveLineTo(l, l->classification == 1 ? inside : outside);
        l = next;
    }
    // By now the lines of the second layer have left the graph, so this filter and the contours
    // built from it concern the first layer alone.
    m_graph.FilterLines(1, M2dBoolean::NoClass);
    conv::MakeContourLayer(m_graph, *resultLayer, true, true, false);

    m_connectors.Clear();
    // The two groups go through the graph separately, so that no connector is chained together
    // from inside and outside lines.
    for (M2dGraph::MLineList* list : {&inside, &outside})
    {
        lines.RemoveAll();
        while (M2dGraphLineElement* l = list->GetHead())
            list->MoveLineTo(l, lines);
        OrderLinesAtCrowdedPoints(m_graph);
        conv::MakeContourLayer(m_graph, m_connectors, true, true, false);
    }
    lines.RemoveAll();
}

void M2DSliceOperatorTrimAndConnect::_ConnectBorders()
{
    // Merging consumes contours behind c only, so c stays valid and its successor is read after
    // the deletions.
    for (M2DSliceContour* c = resultLayer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        m_state = CurrentState();
        Connector connector;
        // Each round removes one contour from the result, so the loop ends. It repeats for the
        // same contour because a merge gives it a new end that may meet another connector.
        while (_FindConnector(c, connector))
        {
            // Must come before the deletions, as it copies the points of both contours.
            _Connect(connector);
            resultLayer->UnlinkContour(connector.otherContour);
            delete connector.otherContour;
            m_connectors.UnlinkContour(connector.piece);
            delete connector.piece;
            m_state = CurrentState();
            // After a merge in the same direction the next search takes the candidates from the
            // back, otherwise from the front.
            m_state.searchForward = !connector.sameDirection;
        }
    }
    // 0.001 mm in internal units, rounded: 10000 units per mm would give 10.
    M2DSliceUtilities::ReduceParameters const parameters(static_cast<std::int64_t>(
        std::round(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.001)));
    M2DSliceUtilities::ReduceContourLayer(*resultLayer, parameters);
}

// Lists the connectors that touch either end of the contour. One piece can be entered several
// times, for instance when it touches both ends; atEnd and sameDirection record how it would be
// attached.
void M2DSliceOperatorTrimAndConnect::_FindConnectorContours(M2DSliceContour* contour,
                                                            std::vector<Connector>& candidates) const
{
    candidates.clear();
    M2DSliceContourPoint const* first = contour->GetFirstPoint();
    M2DSliceContourPoint const* last = contour->GetLastPoint();
    for (M2DSliceContour* p = m_connectors.GetFirstContour(); p != nullptr; p = p->GetNextContour())
    {
        auto add = [&](bool atEnd, bool same) {
            Connector c;
            c.contour = contour;
            c.piece = p;
            c.atEnd = atEnd;
            c.sameDirection = same;
            candidates.push_back(c);
        };
        if (m_state.allowSameDirection)
        {
            if (Same(last, p->GetFirstPoint()))
                add(true, true);
            if (Same(first, p->GetLastPoint()))
                add(false, true);
        }
        if (m_state.allowReversed)
        {
            if (Same(last, p->GetLastPoint()))
                add(true, false);
            if (Same(first, p->GetFirstPoint()))
                add(false, false);
        }
    }
}

bool M2DSliceOperatorTrimAndConnect::_FindConnector(M2DSliceContour* contour, Connector& connector) const
{
    std::vector<Connector> candidates;
    _FindConnectorContours(contour, candidates);
    std::size_t const n = candidates.size();
    for (std::size_t k = 0; k < n; ++k)
    {
        // With three candidates the backward search visits 2, 1, 0. The first one whose far end
        // reaches another contour wins.
        Connector& candidate = candidates[m_state.searchForward ? k : n - 1 - k];
        if (_FindOtherContour(candidate))
        {
            connector = candidate;
            return true;
        }
    }
    return false;
}

bool M2DSliceOperatorTrimAndConnect::_FindOtherContour(Connector& candidate) const
{
    M2DSliceContour const* p = candidate.piece;
    // Starting behind the contour excludes the contour itself, so a connector that leads back to
    // it does not count, and it spares the contours already handled.
    for (M2DSliceContour* d = candidate.contour->GetNextContour(); d != nullptr; d = d->GetNextContour())
    {
        bool hit;
        // The end tested is the one not attached to the contour. The other contour is never
        // reversed: it has to start where the piece leaves off, or end where the piece begins.
        if (candidate.sameDirection)
            hit = candidate.atEnd ? Same(p->GetLastPoint(), d->GetFirstPoint()) : Same(d->GetLastPoint(), p->GetFirstPoint());
        else
            hit = candidate.atEnd ? Same(p->GetFirstPoint(), d->GetFirstPoint()) : Same(d->GetLastPoint(), p->GetLastPoint());
        if (hit)
        {
            candidate.otherContour = d;
            return true;
        }
    }
    return false;
}

void M2DSliceOperatorTrimAndConnect::_Connect(Connector const& connector)
{
    M2DSliceContour& c = *connector.contour;
    std::vector<M2DSliceContourPoint const*> piece = Ring(*connector.piece);
    std::vector<M2DSliceContourPoint const*> other = Ring(*connector.otherContour);
    if (piece.empty() || other.empty())
        return;
    // The piece in the order that continues the contour, without the point it shares with it.
    std::vector<M2DSliceContourPoint const*> run;
    if (connector.atEnd)
    {
        // Dropping the first point of the run and of the other contour avoids doubled points at
        // both joints: contour A, B with piece B, X, C and other C, D gives A, B, X, C, D. A
        // reversed piece C, X, B is read backwards and gives the same.
        if (connector.sameDirection)
            run.assign(piece.begin() + 1, piece.end());
        else
            run.assign(piece.rbegin() + 1, piece.rend());
        AppendAll(c, run);
        AppendAll(c, std::vector<M2DSliceContourPoint const*>(other.begin() + 1, other.end()));
    }
    else
    {
        if (connector.sameDirection)
            run.assign(piece.begin(), piece.end() - 1);
        else
            run.assign(piece.rbegin(), piece.rend() - 1);
        // The piece goes in first and the other contour then in front of it, so D, C with piece C,
        // X, A and contour A, B becomes D, C, X, A, B.
        PrependAll(c, run);
        PrependAll(c, std::vector<M2DSliceContourPoint const*>(other.begin(), other.end() - 1));
    }
    // Only now, since the lists above hold pointers to these points.
    connector.piece->MakeEmpty();
    connector.otherContour->MakeEmpty();
}
