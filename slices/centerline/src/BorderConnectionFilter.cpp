/*
 * Removes short branches that tie the centre line to the border, found by walking inwards from the
 * vertices of clearance 0. A first pass carries the walked length along in the records and, where
 * walks meet at a junction, lets the longest branch go on; a second pass takes free branches that
 * are still too short. Emptied vertices are only marked with state 2 and erased at the very end,
 * so the queued vertices stay usable meanwhile. On request, a contour that lost its whole centre
 * line keeps one vertex.
 */
#include "slices/centerline/BorderConnectionFilter.h"

#include <deque>

namespace CenterLine2D
{
void BorderConnectionFilter::SetParams(unsigned long length, bool keep)
{
    // The limit is exclusive: a branch exactly this long stays, and 0 removes nothing.
    maxLength = length;
    keepContourCentres = keep;
}

bool BorderConnectionFilter::Filter()
{
    Graph& g = centerLineInfo->graph;
    std::size_t const n = boost::num_vertices(g);
    std::vector<BorderConnectionVertexInfo> records(n);
    // In these records state 1 means reached by a walk and 2 emptied by RemoveSubTree; distance is
    // the length walked so far, at a junction the longest that arrived.
    BorderConnectionInfoMap const info(records, g);
    std::deque<Vertex> queue;
    std::set<CenterLineBorderContour*> contours;
    bool changed = false;
    double const limit = double(maxLength);
    auto length = [&](Vertex a, Vertex b) { return DistanceOf(g[a].point, g[b].point); };
    // The target of v's out-edge that does not lead back to prev.
    auto onwards = [&](Vertex c, Vertex prev) {
        auto out = boost::out_edges(c, g);
        Vertex const first = boost::target(*out.first, g);
        return first != prev ? first : boost::target(*std::next(out.first), g);
    };

    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
        if (g[*v].radius == 0.0)
        {
            queue.push_back(*v);
            // Labels must be set before the first cut, while every connected part is still whole.
            if (keepContourCentres)
                SetGraphIndex(*v, g, info, contours, nullptr);
        }

    while (!queue.empty())
    {
        Vertex const v = queue.front();
        queue.pop_front();
        std::size_t const degree = boost::out_degree(v, g);
        Edge first;
        if (degree == 1)
        {
            info[v].state = 1;
            first = *boost::out_edges(v, g).first;
        }
        else if (degree == 2)
        {
            auto out = boost::out_edges(v, g);
            first = *out.first;
            Vertex const t = boost::target(first, g);
            // A former junction now has two edges; the walk must leave by the one that does not
            // lead back into the branch already walked.
            if (info[t].state == 1 && boost::out_degree(t, g) <= 2)
                first = *std::next(out.first);
        }
        else
            continue;
        Vertex prev = v;
        Vertex c = boost::target(first, g);
        // The walk stops when it comes back to its start on a closed loop.
        while (boost::out_degree(c, g) == 2 && c != v)
        {
            info[c].distance = info[prev].distance + length(prev, c);
            info[c].state = 1;
            Vertex const next = onwards(c, prev);
            prev = c;
            c = next;
        }
        // A closed loop has no junction to compare at, and a chain ending at another free end is
        // left to the second pass.
        if (c == v || boost::out_degree(c, g) < 3)
            continue;
        double const d = info[prev].distance + length(prev, c);
        // The first arrival only records its length, because there is nothing yet to compare it
        // with.
        if (info[c].state != 1)
        {
            info[c].distance = d;
            info[c].state = 1;
        }
        else if (info[c].distance <= d)
        {
            // The new arrival is at least as long, so it takes over and shorter earlier ones go.
            // With limit 40, a branch of 30 followed by one of 50 records 50 and removes the 30;
            // in the reverse order the last case below removes the 30.
            info[c].distance = d;
            bool restart = true;
            while (restart && boost::out_degree(c, g) > 0)
            {
                restart = false;
                auto out = boost::out_edges(c, g);
                for (auto e = out.first; e != out.second; ++e)
                {
                    Vertex const u = boost::target(*e, g);
                    if (u != prev && boost::out_degree(u, g) <= 2 && info[u].state == 1 &&
                        info[u].distance + length(c, u) < limit)
                    {
                        RemoveSubTree(c, u, g, info);
                        changed = true;
                        // The removal changed the edge list being iterated, so the search starts
                        // afresh.
                        restart = true;
                        break;
                    }
                }
            }
        }
        else if (d < limit)
        {
            RemoveSubTree(c, prev, g, info);
            changed = true;
        }
        // With two edges left the junction is a plain chain vertex, and the walk resumes from it
        // with the longest distance recorded.
        if (boost::out_degree(c, g) == 2)
            queue.push_back(c);
    }

    for (auto v = vertices.first; v != vertices.second; ++v)
        if (g[*v].radius == 0.0)
            queue.push_back(*v);
    while (!queue.empty())
    {
        Vertex const v = queue.front();
        queue.pop_front();
        if (boost::out_degree(v, g) != 1)
            continue;
        Vertex prev = v;
        Vertex w = boost::target(*boost::out_edges(v, g).first, g);
        double L = length(prev, w);
        while (boost::out_degree(w, g) == 2 && w != v)
        {
            Vertex const next = onwards(w, prev);
            L += length(w, next);
            prev = w;
            w = next;
        }
        // Here the full length from the free end to the next junction or other free end counts,
        // which also catches short isolated pieces.
        if (w != v && L < limit)
        {
            RemoveSubTree(w, prev, g, info);
            changed = true;
        }
    }

    if (keepContourCentres)
    {
        // Contours that still own a surviving vertex need no substitute and leave the set.
        for (auto it = contours.begin(); it != contours.end();)
        {
            bool alive = false;
            for (auto v = vertices.first; v != vertices.second && !alive; ++v)
                alive = info[*v].contour == *it && info[*v].state != 2;
            it = alive ? contours.erase(it) : std::next(it);
        }
        for (CenterLineBorderContour* contour : contours)
        {
            // Of the emptied vertices the one with the largest clearance is set back to state 1,
            // which spares it from the erasure below; on a tie the first found stays.
            double best = -1.0;
            BorderConnectionVertexInfo* bestRecord = nullptr;
            for (auto v = vertices.first; v != vertices.second; ++v)
                if (info[*v].contour == contour && g[*v].radius > best)
                {
                    best = g[*v].radius;
                    info[*v].state = 1;
                    if (bestRecord != nullptr)
                        bestRecord->state = 2;
                    bestRecord = &info[*v];
                }
        }
    }

    // Collected first, since erasing inside the loop would invalidate its iterator.
    std::vector<Vertex> removed;
    for (auto v = vertices.first; v != vertices.second; ++v)
        if (info[*v].state == 2 && boost::out_degree(*v, g) == 0)
            removed.push_back(*v);
    for (Vertex v : removed)
        boost::remove_vertex(v, g);
    return changed;
}
} // namespace CenterLine2D
