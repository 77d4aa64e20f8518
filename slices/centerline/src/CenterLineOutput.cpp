#include "slices/centerline/MOperatorCenterLine2DVroni.h"

#include <vector>

namespace
{
using namespace CenterLine2D;

CenterLineBorderPoint* AppendGraphPoint(CenterLineBorderContour& contour, MMPoint2d<double> const& p)
{
    return contour.AppendPoint(static_cast<long>(p.x), static_cast<long>(p.y), nullptr);
}

void PrependGraphPoint(CenterLineBorderContour& contour, MMPoint2d<double> const& p)
{
    contour._SetFirstPoint(AppendGraphPoint(contour, p));
}

std::size_t CountEdges(Graph const& g)
{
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
        Edge reverse;
        if (FindReverseEdge(g, e, reverse) && g[reverse].id < used.size())
            used[g[reverse].id] = true;
    };
    // Follows unused edges from u; returns true when the polyline closed on `other`.
    auto grow = [&](CenterLineBorderContour& contour, Vertex u, Vertex& otherEnd, bool front) {
        for (;;)
        {
            auto range = boost::out_edges(u, g);
            auto it = range.first;
            while (it != range.second && isUsed(*it))
                ++it;
            if (it == range.second)
                return false;
            markUsed(*it);
            Vertex const w = boost::target(*it, g);
            if (w == otherEnd)
            {
                contour.SetClosed(true);
                return true;
            }
            if (front)
                PrependGraphPoint(contour, g[w].point);
            else
                AppendGraphPoint(contour, g[w].point);
            u = w;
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
            // The backward end grows from the source, the forward end from the target; each compares with
            // the current vertex at the other end.
            Vertex frontEnd = front;
            {
                Vertex u = front;
                bool closed = false;
                for (;;)
                {
                    auto outs = boost::out_edges(u, g);
                    auto it = outs.first;
                    while (it != outs.second && isUsed(*it))
                        ++it;
                    if (it == outs.second)
                        break;
                    markUsed(*it);
                    Vertex const w = boost::target(*it, g);
                    if (w == back)
                    {
                        contour->SetClosed(true);
                        closed = true;
                        break;
                    }
                    PrependGraphPoint(*contour, g[w].point);
                    u = w;
                    frontEnd = w;
                }
                if (closed)
                    continue;
            }
            grow(*contour, back, frontEnd, false);
        }
    }
    for (auto v = vertices.first; v != vertices.second; ++v)
        if (boost::out_degree(*v, g) == 0)
        {
            CenterLineBorderContour* contour = out.AddNewContour();
            contour->SetClosed(true);
            AppendGraphPoint(*contour, g[*v].point);
        }
}
