/*
 * Turns the finished graph into contours of points. Every edge pair is used once: an unused edge
 * starts a polyline, which is grown over unused edges first at its front and then at its back,
 * until it gets stuck or closes on itself. Vertices without edges become contours of one point.
 * The results are added to whatever the output border already holds.
 */
#include "slices/centerline/MOperatorCenterLine2DVroni.h"

#include <vector>

namespace
{
using namespace CenterLine2D;

CenterLineBorderPoint* AppendGraphPoint(CenterLineBorderContour& contour, MMPoint2d<double> const& p)
{
    // The cast drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    return contour.AppendPoint(static_cast<long>(p.x), static_cast<long>(p.y), nullptr);
}

void PrependGraphPoint(CenterLineBorderContour& contour, MMPoint2d<double> const& p)
{
    // The points form a ring, so the point appended last lies just before the first; making it the
    // first turns A B C into C A B.
    contour._SetFirstPoint(AppendGraphPoint(contour, p));
}

std::size_t CountEdges(Graph const& g)
{
    // Both directions count, so two joined vertices give 2, matching the edge ids that ReAssignIDs
    // hands out from 0.
    std::size_t n = 0;
    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
        n += boost::out_degree(*v, g);
    return n;
}
} // namespace

void MOperatorCenterLine2DVroni::GetOutputCenterLine(CenterLineBorder& out) const
{
    Graph const& g = centerLineInfo->graph;
    std::vector<bool> used(CountEdges(g), false);
    auto isUsed = [&](Edge const& e) { return g[e].id < used.size() && used[g[e].id]; };
    auto markUsed = [&](Edge const& e) {
        if (g[e].id < used.size())
            used[g[e].id] = true;
        // The opposite direction is the same stretch of line and would otherwise be output a
        // second time.
        Edge reverse;
        if (FindReverseEdge(g, e, reverse) && g[reverse].id < used.size())
            used[g[reverse].id] = true;
    };
    // Grows one end of the polyline from `end` over unused edges; `end` follows the growing end. True when
    // the polyline closed on the vertex at its other end (no point is added then).
    auto grow = [&](CenterLineBorderContour& contour, Vertex& end, Vertex const& otherEnd, bool atFront) {
        for (;;)
        {
            auto range = boost::out_edges(end, g);
            // At a junction the first unused edge continues this polyline; the remaining ones are
            // picked up by other polylines.
            auto it = range.first;
            while (it != range.second && isUsed(*it))
                ++it;
            if (it == range.second)
                return false;
            markUsed(*it);
            Vertex const w = boost::target(*it, g);
            if (w == otherEnd)
            {
                // The closing point is already in the contour. For a triangle begun with A B, the
                // front adds C, then meets B and closes as C A B.
                contour.SetClosed(true);
                return true;
            }
            if (atFront)
                PrependGraphPoint(contour, g[w].point);
            else
                AppendGraphPoint(contour, g[w].point);
            end = w;
        }
    };
    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
    {
        auto range = boost::out_edges(*v, g);
        for (auto e = range.first; e != range.second; ++e)
        {
            if (isUsed(*e))
                continue;
            Vertex front = boost::source(*e, g);
            Vertex back = boost::target(*e, g);
            CenterLineBorderContour* contour = out.AddNewContour();
            contour->SetClosed(false);
            AppendGraphPoint(*contour, g[front].point);
            AppendGraphPoint(*contour, g[back].point);
            markUsed(*e);
            // A closed polyline has no second end to grow.
            if (!grow(*contour, front, back, true))
                grow(*contour, back, front, false);
        }
    }
    // Such vertices have no edge to start from, for instance the centres kept by
    // BorderConnectionFilter.
    for (auto v = vertices.first; v != vertices.second; ++v)
        if (boost::out_degree(*v, g) == 0)
        {
            CenterLineBorderContour* contour = out.AddNewContour();
            contour->SetClosed(true);
            AppendGraphPoint(*contour, g[*v].point);
        }
}
