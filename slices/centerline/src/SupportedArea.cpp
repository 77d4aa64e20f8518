/*
 * Traces contours along the directed edges of the centre-line graph and turns them into border
 * points. GetSupportedArea picks a start edge and moves on from target to target; FeetOf projects
 * the ends of the current edge onto its site, and ProcessSegments appends points where the site
 * differs from the one before. FillCandidates supplies the possible continuations at a target. The
 * previous feet and site live in the caller and are updated by ProcessSegments, so its calls for
 * one contour must follow the path in order and begin with a null previous site.
 */
#include "slices/centerline/MOperatorCenterLine2DVroni.h"

#include <vector>

namespace
{
using namespace CenterLine2D;
using MOperatorCenterLine2DVroniImpl::Feet;

void AppendTruncated(CenterLineBorderContour& contour, MMPoint2d<double> const& p)
{
    // The cast cuts toward zero instead of rounding, so (2.7, -2.7) is stored as (2, -2).
    contour.AppendPoint(static_cast<long>(p.x), static_cast<long>(p.y), nullptr);
}

// Positive when v points to the left of u with y upward: (1, 0) and (0, 1) give 1.
// GetSupportedArea uses just the sign, to compare turns.
double Cross(MMPoint2d<double> const& u, MMPoint2d<double> const& v)
{
    return u.x * v.y - u.y * v.x;
}

// Looks through zero-length edges at most this deep (a cycle of such edges ends there).
constexpr int MaxLookThrough = 64;

// Appends without clearing, so that the recursive calls can add to the same list; the caller has
// to empty it first.
void FillCandidates(PooledList<Edge>& candidates, Edge const& e, Graph const& g, int depth)
{
    Vertex const t = boost::target(e, g);
    Edge reverse;
    bool const hasReverse = FindReverseEdge(g, e, reverse);
    auto range = boost::out_edges(t, g);
    for (auto o = range.first; o != range.second; ++o)
    {
        // Edges are told apart by the address of their property record. Skipping the reverse keeps
        // the recursion from stepping straight back over the short edge it has just crossed.
        if (hasReverse && &g[*o] == &g[reverse])
            continue;
        // An edge this short has no usable direction for choosing a turn, so the edges behind it
        // take its place in the list.
        if (DistanceOf(g[t].point, g[boost::target(*o, g)].point) < GraphEpsilon)
        {
            if (depth < MaxLookThrough)
                FillCandidates(candidates, *o, g, depth + 1);
        }
        else
            candidates.push_back(*o);
    }
}

// The first foot belongs to the source of the edge and the second to its target. ProcessSegments
// depends on this order when it links the previous second foot with the current first one.
Feet FeetOf(Graph const& g, Edge const& e)
{
    EdgeInfo const& info = g[e];
    MMPoint2d<double> const a = g[boost::source(e, g)].point, b = g[boost::target(e, g)].point;
    switch (info.siteType)
    {
    case SiteSegment: {
        MMPoint2d<double> const p = SitePointOf(info.site), q = SitePointOf(info.site->next);
        return Feet(FootOnSegment(a, p, q), FootOnSegment(b, p, q));
    }
    case SitePoint:
    case SiteProlongationBack:
        return Feet(SitePointOf(info.site), SitePointOf(info.site));
    // The target of the edge stands in for both feet, and the site is not read.
    case SiteProlongationOut:
        return Feet(b, b);
    default:
        return Feet(MMPoint2d<double>(), MMPoint2d<double>());
    }
}
} // namespace

void MOperatorCenterLine2DVroniImpl::FillOutEdgeCandidates(PooledList<Edge>& candidates, Edge const& edge,
                                                           Graph const& graph)
{
    FillCandidates(candidates, edge, graph, 0);
}

// On a change of site this tries to follow the border's next links from the old site to the new
// one. If that walk fails, the contour gets three points instead: the old foot, the source of the
// edge and the new foot.
void MOperatorCenterLine2DVroniImpl::ProcessSegments(CenterLineBorderContour& contour, Feet& previousFeet,
                                                     CenterLineBorderPoint*& previousSite, Feet const& currentFeet,
                                                     CenterLineBorderPoint* site, Edge const& edge,
                                                     Graph const& graph, unsigned long maxBorderWalk,
                                                     unsigned long maxBorderDistance)
{
    // The first edge just sets the state. Its link to the rest of the path is made by the closing
    // call after the trace.
    if (previousSite == nullptr)
    {
        previousFeet = currentFeet;
        previousSite = site;
        return;
    }
    // Still on the same border element, so no corner has been passed; the path's last foot simply
    // moves along.
    if (site == previousSite)
    {
        previousFeet.second = currentFeet.second;
        return;
    }
    std::int32_t const kind = graph[edge].siteType;
    MMPoint2d<double> const s = graph[boost::source(edge, graph)].point;
    MMPoint2d<double> const t = graph[boost::target(edge, graph)].point;
    PooledList<CenterLineBorderPoint*> collected;
    if (kind == SiteProlongationOut || kind == SiteProlongationBack)
    {
        // The walk ends at site or, if site is not on this ring, back at previousSite, so it
        // cannot go round twice.
        CenterLineBorderPoint* q = previousSite->next;
        while (q != site && q != previousSite)
        {
            MMPoint2d<double> const p = SitePointOf(q);
            // A limit of 0 turns the distance filter off. A point too far from the edge is left
            // out, but the walk continues past it.
            if (maxBorderDistance == 0 || DistanceOf(p, FootOnSegment(p, s, t)) <= double(maxBorderDistance))
                collected.push_back(q);
            q = q->next;
        }
        if (q == site)
        {
            for (CenterLineBorderPoint* c : collected)
                AppendTruncated(contour, SitePointOf(c));
            AppendTruncated(contour, SitePointOf(site));
        }
        else
        {
            // The new site was not met on this ring, so the contour crosses over through the
            // source vertex of the edge.
            AppendTruncated(contour, previousFeet.second);
            AppendTruncated(contour, s);
            AppendTruncated(contour, currentFeet.first);
        }
    }
    else
    {
        // The two end pieces of the walk: from the previous foot to the next corner, and from the
        // point of site to the current foot. The loop adds the stretches between them. With pieces
        // of 20 and 10 and one stretch of 40, len ends at 70: a limit of 100 accepts the walk, a
        // limit of 70 does not.
        double len = DistanceOf(currentFeet.first, SitePointOf(site)) +
                     DistanceOf(previousFeet.second, SitePointOf(previousSite->next));
        bool reached = false;
        if (double(maxBorderWalk) > len)
        {
            CenterLineBorderPoint* q = previousSite->next;
            while (len < double(maxBorderWalk))
            {
                // If site directly follows previousSite, this holds on the first pass and the
                // contour gets a single point, the corner between them.
                if (q == site)
                {
                    reached = true;
                    break;
                }
                if (q == previousSite)
                    break; // the walk went round its own contour without meeting the site
                collected.push_back(q);
                len += DistanceOf(SitePointOf(q), SitePointOf(q->next));
                q = q->next;
            }
        }
        if (reached)
        {
            for (CenterLineBorderPoint* c : collected)
                AppendTruncated(contour, SitePointOf(c));
            AppendTruncated(contour, SitePointOf(site));
        }
        else
        {
            // Points collected by a walk that was given up are dropped, so the contour never holds
            // half a walk.
            AppendTruncated(contour, previousFeet.second);
            AppendTruncated(contour, s);
            AppendTruncated(contour, currentFeet.first);
        }
    }
    previousFeet = currentFeet;
    previousSite = site;
}

void MOperatorCenterLine2DVroni::GetSupportedArea(CenterLineBorder& out, unsigned long maxBorderWalk,
                                                  unsigned long maxBorderDistance) const
{
    using namespace MOperatorCenterLine2DVroniImpl;
    Graph const& g = centerLineInfo->graph;
    // Summing the out-degrees counts a directed edge once, at its source. The total sizes the
    // visited table, which is indexed by edge id.
    std::size_t edgeCount = 0;
    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
        edgeCount += boost::out_degree(*v, g);
    std::vector<bool> visited(edgeCount, false);
    auto isVisited = [&](Edge const& e) { return g[e].id < visited.size() && visited[g[e].id]; };
    auto direction = [&](Edge const& e) {
        return g[boost::target(e, g)].point - g[boost::source(e, g)].point;
    };
    PooledList<Edge> candidates;
    for (auto v = vertices.first; v != vertices.second; ++v)
    {
        auto range = boost::out_edges(*v, g);
        for (auto e0 = range.first; e0 != range.second; ++e0)
        {
            EdgeInfo const& startInfo = g[*e0];
            // A trace may run over prolongation edges but does not begin on one. Edges of nearly
            // no length are left out here because FillCandidates looks through them.
            if (isVisited(*e0) || startInfo.siteType == SiteProlongationOut ||
                startInfo.siteType == SiteProlongationBack ||
                DistanceOf(g[boost::source(*e0, g)].point, g[boost::target(*e0, g)].point) < GraphEpsilon)
                continue;
            CenterLineBorderContour* contour = out.AddNewContour();
            CenterLineBorderPoint* previousSite = nullptr;
            CenterLineBorderPoint* startSite = nullptr;
            Feet previousFeet, startFeet;
            Edge current = *e0;
            bool first = true;
            for (;;)
            {
                Feet const feet = FeetOf(g, current);
                CenterLineBorderPoint* const site = g[current].site;
                if (first)
                {
                    startSite = site;
                    startFeet = feet;
                    first = false;
                }
                ProcessSegments(*contour, previousFeet, previousSite, feet, site, current, g, maxBorderWalk,
                                maxBorderDistance);
                if (g[current].id < visited.size())
                    visited[g[current].id] = true;
                candidates.clear();
                FillOutEdgeCandidates(candidates, current, g);
                Edge reverse;
                bool const hasReverse = FindReverseEdge(g, current, reverse);
                bool complete = false;
                // Meeting the start edge again closes the loop. This has to be tested before the
                // selection, because the start edge is already marked as visited and usable()
                // would turn it down.
                for (Edge const& c : candidates)
                    if (&g[c] == &startInfo)
                        complete = true;
                if (complete)
                    break;
                auto usable = [&](Edge const& c) {
                    return !(hasReverse && &g[c] == &g[reverse]) && !isVisited(c);
                };
                Edge sel;
                bool haveSel = false;
                // Takes the last usable candidate as a first guess; the loop further down replaces
                // it when another one makes a better turn.
                for (Edge const& c : candidates)
                    if (usable(c))
                    {
                        sel = c;
                        haveSel = true;
                    }
                Edge next;
                if (!haveSel)
                {
                    // Dead end: the trace turns round and goes back along the other direction of
                    // the same edge. It stops if there is no such edge, if that is the start edge,
                    // or if it has been traced already.
                    if (!hasReverse || &g[reverse] == &startInfo || isVisited(reverse))
                        break;
                    next = reverse;
                }
                else
                {
                    // The data pointer of a site must refer to the contour that owns it, as the
                    // cast relies on that.
                    CenterLineBorderContour const* owner =
                        site != nullptr ? static_cast<CenterLineBorderContour const*>(site->data) : nullptr;
                    // Mirrors the turn sense: with 1 the loop below looks for the leftmost turn,
                    // with -1 for the rightmost. An edge without an owner counts as not outer.
                    double const sigma = owner != nullptr && owner->IsOuter() ? 1.0 : -1.0;
                    MMPoint2d<double> const e = direction(current);
                    for (Edge const& c : candidates)
                    {
                        if (!usable(c))
                            continue;
                        MMPoint2d<double> const ds = direction(sel), dc = direction(c);
                        // The first factor asks whether c lies to the left of sel, the second
                        // stops the comparison from wrapping round behind e. With sigma 1 and e =
                        // (1, 0), c = (1, 0) replaces sel = (1, -1). But c = (-1, -1) does not
                        // replace sel = (0, 1): it is left of sel by the cross product, yet it is
                        // a right turn from e.
                        if (sigma * Cross(ds, dc) > 0.0 && (sigma * Cross(e, ds) < 0.0 || sigma * Cross(e, dc) > 0.0))
                            sel = c;
                    }
                    next = sel;
                }
                current = next;
            }
            // The trace closes at the start edge's source.
            ProcessSegments(*contour, previousFeet, previousSite, startFeet, startSite, *e0, g, maxBorderWalk,
                            maxBorderDistance);
        }
    }
}
