/*
 * Builds a segment Voronoi diagram from stored points and segments, marks its medial-axis edges
 * and samples its parabolic ones. ComputeVD moves the input into integer kit coordinates, runs
 * Boost.Polygon and copies the result into flat node, edge and site tables. ComputeWMAT goes back
 * to the kept diagram to decide which edges lie inside the contours, so it needs a successful
 * ComputeVD first. The two share an index scheme: a segment owns three consecutive sites, and edge
 * records follow the order of Boost's half-edges. A step that fails leaves its status flag false.
 */
#include "VoronoiKit.h"

#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <new>
#include <numeric>

namespace CenterLine2D
{
namespace
{
using BoostPoint = boost::polygon::point_data<int>;
using BoostSegment = boost::polygon::segment_data<int>;
using BoostDiagram = boost::polygon::voronoi_diagram<double>;

// Largest magnitude of a kit coordinate (kept below the 32-bit limit with room for the diagram's own
// arithmetic).
constexpr double KitRange = 1073741823.0; // 2^30 - 1
// Clearance at or below which a node lies on the input.
constexpr double ZeroClearance = 1e-6;

// Projects onto the line and clamps t, so a point beyond an end is measured to that end. For a
// segment of length 0, t stays 0 and the result is the distance to (ax, ay).
double PointSegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    double const dx = bx - ax, dy = by - ay;
    double const l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Disjoint sets over indices. A root is its own parent, and its index names the set; Join can
// change that name, so results of Find may be used as keys once the joining is over.
struct UnionFind
{
    std::vector<std::size_t> parent;
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), std::size_t(0)); }
    std::size_t Find(std::size_t i)
    {
        while (parent[i] != i)
        {
            // Halves the path while climbing: with parents 3 to 2 to 1 to 0, Find(3) links 3 to 1
            // and returns 0, so later searches are shorter.
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }
    void Join(std::size_t a, std::size_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a != b)
            parent[a] = b;
    }
};
} // namespace

struct VoronoiKit::Diagram
{
    BoostDiagram vd;
    std::vector<std::size_t> kitToInput; // input segment index of each kit segment
    std::vector<std::size_t> vertexNode; // node index of each diagram vertex
};

// Constructor and destructor are defined here because the header just declares Diagram, and
// unique_ptr needs the complete type to destroy it.
VoronoiKit::VoronoiKit() = default;
VoronoiKit::~VoronoiKit() = default;

int VoronoiKit::HandlePnt(void* data, double x, double y)
{
    points.push_back(InputPoint{x, y, data});
    return static_cast<int>(points.size() - 1);
}

// Both indices must come from HandlePnt since the last reset, because ComputeVD uses them to index
// points.
void VoronoiKit::CloseSeg(int i, int j, void* data)
{
    segments.push_back(InputSegment{i, j, data});
}

void VoronoiKit::ResetAll()
{
    points.clear();
    segments.clear();
    nodes.clear();
    edges.clear();
    sites.clear();
    diagram.reset();
    scale = 1.0;
    shiftX = shiftY = 0.0;
    boxMinX = boxMinY = boxMaxX = boxMaxY = 0.0;
    vdStatus = wmatStatus = false;
}

// Works from the stored input, which it leaves in place, so it can run again after more segments
// are added. The early returns keep vdStatus false.
void VoronoiKit::ComputeVD()
{
    nodes.clear();
    edges.clear();
    sites.clear();
    diagram.reset();
    vdStatus = wmatStatus = false;

    // Shift to the middle of the used points' box and scale into range when the box is too wide.
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    // Just the points used by a segment count here; a stray point does not widen the box.
    for (InputSegment const& s : segments)
        for (int k : {s.i, s.j})
        {
            InputPoint const& p = points[static_cast<std::size_t>(k)];
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    auto diagramHolder = std::make_unique<Diagram>();
    std::vector<KitSegment> kitSegments;
    if (!segments.empty())
    {
        // Halving before adding keeps the sum from overflowing. The floor makes the shift
        // integral, so integral input stays exact while the scale is 1: a range of 0 to 7 gives a
        // shift of 3.
        shiftX = std::floor(minX / 2.0 + maxX / 2.0);
        shiftY = std::floor(minY / 2.0 + maxY / 2.0);
        double const reach = std::max({maxX - shiftX, shiftX - minX, maxY - shiftY, shiftY - minY, 1.0});
        // A range of 0 to 4e9 has a reach of 2e9 and a scale of about 0.537, which puts its ends
        // at plus and minus KitRange. Smaller input is not enlarged.
        scale = reach > KitRange ? KitRange / reach : 1.0;
        if (!(scale > 0.0) || !std::isfinite(scale))
            return;
        kitSegments.reserve(segments.size());
        for (std::size_t k = 0; k < segments.size(); ++k)
        {
            InputPoint const& a = points[static_cast<std::size_t>(segments[k].i)];
            InputPoint const& b = points[static_cast<std::size_t>(segments[k].j)];
            KitSegment const s{std::llround((a.x - shiftX) * scale), std::llround((a.y - shiftY) * scale),
                               std::llround((b.x - shiftX) * scale), std::llround((b.y - shiftY) * scale)};
            // Tested after rounding, since scaling can collapse a short segment to one point. From
            // here on kit indices and input indices may differ, which is why kitToInput is filled
            // alongside.
            if (s.x0 == s.x1 && s.y0 == s.y1)
                continue; // zero-length segments carry no site
            kitSegments.push_back(s);
            diagramHolder->kitToInput.push_back(k);
        }
    }
    // The check runs on the rounded coordinates, the ones Boost will get: its construction
    // requires segments that meet at end points at most, and rounding can move segments into each
    // other.
    if (HasCrossingSegments(kitSegments))
        return;

    boxMinX = boxMinY = boxMaxX = boxMaxY = 0.0;
    sites.reserve(kitSegments.size() * 3);
    for (std::size_t k = 0; k < kitSegments.size(); ++k)
    {
        KitSegment const& s = kitSegments[k];
        InputSegment const& in = segments[diagramHolder->kitToInput[k]];
        double const x0 = double(s.x0), y0 = double(s.y0), x1 = double(s.x1), y1 = double(s.y1);
        // The order is fixed: for kit segment k, site 3k is the segment, 3k + 1 its start and 3k +
        // 2 its end. siteOf and ComputeWMAT compute indices from it. An end point shared by two
        // segments therefore has two point sites with equal coordinates.
        sites.push_back(Site{KindSegment, in.data, x0, y0, x1, y1});
        sites.push_back(Site{KindPoint, points[static_cast<std::size_t>(in.i)].data, x0, y0, x0, y0});
        sites.push_back(Site{KindPoint, points[static_cast<std::size_t>(in.j)].data, x1, y1, x1, y1});
        if (k == 0)
        {
            boxMinX = boxMaxX = x0;
            boxMinY = boxMaxY = y0;
        }
        boxMinX = std::min({boxMinX, x0, x1});
        boxMaxX = std::max({boxMaxX, x0, x1});
        boxMinY = std::min({boxMinY, y0, y1});
        boxMaxY = std::max({boxMaxY, y0, y1});
    }
    std::vector<BoostSegment> input;
    input.reserve(kitSegments.size());
    for (KitSegment const& s : kitSegments)
        input.emplace_back(BoostPoint(int(s.x0), int(s.y0)), BoostPoint(int(s.x1), int(s.y1)));
    try
    {
        boost::polygon::construct_voronoi(input.begin(), input.end(), &diagramHolder->vd);
    }
    catch (std::bad_alloc const&)
    {
        // Running out of memory is passed on to the caller, while other exceptions from the
        // construction count as a diagram that could not be built.
        throw;
    }
    catch (...)
    {
        return;
    }
    BoostDiagram const& vd = diagramHolder->vd;

    auto siteOf = [](BoostDiagram::cell_type const& cell) {
        // A cell made by the end point of segment 4 maps to site 4 * 3 + 2 = 14.
        std::size_t const base = cell.source_index() * 3;
        switch (cell.source_category())
        {
        case boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT:
            return base + 1;
        case boost::polygon::SOURCE_CATEGORY_SEGMENT_END_POINT:
            return base + 2;
        default:
            return base;
        }
    };

    // Nodes with their clearance: the distance to the nearest site of the cells around them.
    nodes.resize(vd.vertices().size());
    diagramHolder->vertexNode.resize(vd.vertices().size());
    for (std::size_t v = 0; v < vd.vertices().size(); ++v)
    {
        BoostDiagram::vertex_type const& vertex = vd.vertices()[v];
        // In exact arithmetic the sites around a vertex are equally far from it; taking the
        // minimum settles rounding differences. A vertex without an incident edge keeps infinity
        // and is stored with clearance 0.
        double r = std::numeric_limits<double>::infinity();
        BoostDiagram::edge_type const* e = vertex.incident_edge();
        if (e != nullptr)
            do
            {
                Site const& site = sites[siteOf(*e->cell())];
                double const d = site.kind == KindPoint
                                     ? std::hypot(vertex.x() - site.x0, vertex.y() - site.y0)
                                     : PointSegmentDistance(vertex.x(), vertex.y(), site.x0, site.y0, site.x1, site.y1);
                r = std::min(r, d);
                e = e->rot_next();
            } while (e != vertex.incident_edge());
        nodes[v] = Node{vertex.x(), vertex.y(), std::isfinite(r) ? r : 0.0};
        diagramHolder->vertexNode[v] = v;
    }
    // Finite edges, one record per twin pair, in the direction of the first half-edge of the pair.
    auto vertexIndex = [&](BoostDiagram::vertex_type const* v) {
        // Pointer difference works as an index because Boost keeps the vertices in one vector.
        // Node v is therefore diagram vertex v.
        return static_cast<std::size_t>(v - vd.vertices().data());
    };
    edges.reserve(vd.edges().size() / 2);
    for (BoostDiagram::edge_type const& e : vd.edges())
    {
        // Of two twins the one at the lower address is kept, and edges running to infinity are
        // dropped. ComputeWMAT repeats this test word for word to find the matching records, so
        // the two must change together.
        if (&e > e.twin() || e.vertex0() == nullptr || e.vertex1() == nullptr)
            continue;
        EdgeRecord record;
        record.start = vertexIndex(e.vertex0());
        record.end = vertexIndex(e.vertex1());
        record.left = siteOf(*e.cell());
        record.right = siteOf(*e.twin()->cell());
        edges.push_back(record);
    }
    // Moving the pointer leaves the Diagram object where it is, so references into it stay valid.
    diagram = std::move(diagramHolder);
    vdStatus = true;
}

// Groups half-edges into faces, finds the faces on both sides of each segment, then spreads inside
// and outside from the unbounded faces across the segments.
void VoronoiKit::ComputeWMAT()
{
    wmatStatus = false;
    if (!vdStatus || !diagram)
        return;
    BoostDiagram const& vd = diagram->vd;
    std::size_t const halfEdges = vd.edges().size();
    auto edgeIndex = [&](BoostDiagram::edge_type const* e) { return static_cast<std::size_t>(e - vd.edges().data()); };
    auto vertexIndex = [&](BoostDiagram::vertex_type const* v) {
        return static_cast<std::size_t>(v - vd.vertices().data());
    };
    // At a node on the input, edges from both sides of a contour meet. Joining them there would
    // merge inside and outside into one face.
    auto isZero = [&](BoostDiagram::vertex_type const* v) { return nodes[vertexIndex(v)].r <= ZeroClearance; };

    // Edges joined through nodes off the input lie in one face of the contours.
    UnionFind faces(halfEdges);
    for (std::size_t i = 0; i < halfEdges; ++i)
        faces.Join(i, edgeIndex(vd.edges()[i].twin()));
    for (BoostDiagram::vertex_type const& v : vd.vertices())
    {
        if (isZero(&v) || v.incident_edge() == nullptr)
            continue;
        BoostDiagram::edge_type const* e = v.incident_edge();
        do
        {
            faces.Join(edgeIndex(v.incident_edge()), edgeIndex(e));
            e = e->rot_next();
        } while (e != v.incident_edge());
    }
    // Faces reaching infinity are outside; crossing a segment changes between inside and outside.
    std::size_t const unknown = std::numeric_limits<std::size_t>::max();
    std::size_t const segmentCount = sites.size() / 3;
    std::vector<std::size_t> leftFace(segmentCount, unknown), rightFace(segmentCount, unknown);
    // -1 means not reached, 0 outside, 1 inside. The entries are indexed by the root half-edge of
    // a face, which is stable now that the joins are done.
    std::vector<signed char> parity(halfEdges, -1);
    std::deque<std::size_t> queue;
    for (std::size_t i = 0; i < halfEdges; ++i)
    {
        BoostDiagram::edge_type const& e = vd.edges()[i];
        std::size_t const face = faces.Find(i);
        if ((e.vertex0() == nullptr || e.vertex1() == nullptr) && parity[face] < 0)
        {
            parity[face] = 0;
            queue.push_back(face);
        }
        BoostDiagram::cell_type const& cell = *e.cell();
        if (!cell.contains_segment())
            continue;
        std::size_t const k = cell.source_index();
        Site const& seg = sites[k * 3];
        // A point of the edge off the segment's line: its node of larger clearance, or a point out along an
        // infinite edge.
        double qx = 0.0, qy = 0.0;
        if (e.vertex0() != nullptr && e.vertex1() != nullptr)
        {
            std::size_t const a = vertexIndex(e.vertex0()), b = vertexIndex(e.vertex1());
            // The node farther from the input gives the clearer side test. If even that one lies
            // on the input, the edge says nothing about the side and is skipped.
            std::size_t const far = nodes[a].r >= nodes[b].r ? a : b;
            if (nodes[far].r <= ZeroClearance)
                continue;
            qx = nodes[far].x;
            qy = nodes[far].y;
        }
        else
        {
            // An infinite edge between a segment and one of its end points runs at right angles to
            // the segment, so its direction follows from the segment alone.
            BoostDiagram::cell_type const& other = *e.twin()->cell();
            if (!other.contains_point())
                continue;
            std::size_t const pointSite =
                other.source_index() * 3 +
                (other.source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_END_POINT ? 2 : 1);
            Site const& p = sites[pointSite];
            double const dx = seg.x1 - seg.x0, dy = seg.y1 - seg.y0;
            // Direction towards the end at infinity: the cell on the left of a half-edge is its own.
            bool const originIsLow = (p.x0 == seg.x0 && p.y0 == seg.y0);
            double dirX = 0.0, dirY = 0.0;
            // Gives the travel direction of the half-edge with the segment's cell on its left. For
            // a segment from (0, 0) to (10, 0) and the edge at its start, that is (0, -10); at its
            // end it is (0, 10).
            if (originIsLow ^ cell.contains_point())
            {
                dirX = dy;
                dirY = -dx;
            }
            else
            {
                dirX = -dy;
                dirY = dx;
            }
            if (e.vertex1() == nullptr && e.vertex0() != nullptr)
            {
                qx = e.vertex0()->x() + dirX;
                qy = e.vertex0()->y() + dirY;
            }
            else if (e.vertex0() == nullptr && e.vertex1() != nullptr)
            {
                // This half-edge comes in from infinity, so the far point lies against its
                // direction of travel.
                qx = e.vertex1()->x() - dirX;
                qy = e.vertex1()->y() - dirY;
            }
            else
                continue;
        }
        // Positive means the point is left of the directed segment. For the segment (0, 0) to (10,
        // 0) the point (0, -10) gives -100, so the face is entered as the right one.
        double const side = (seg.x1 - seg.x0) * (qy - seg.y0) - (seg.y1 - seg.y0) * (qx - seg.x0);
        if (side > 0.0 && leftFace[k] == unknown)
            leftFace[k] = face;
        else if (side < 0.0 && rightFace[k] == unknown)
            rightFace[k] = face;
    }
    std::vector<std::vector<std::size_t>> across(halfEdges);
    // A segment with the same face on both sides separates nothing, and one with an unknown side
    // gives no link.
    for (std::size_t k = 0; k < segmentCount; ++k)
        if (leftFace[k] != unknown && rightFace[k] != unknown && leftFace[k] != rightFace[k])
        {
            across[leftFace[k]].push_back(rightFace[k]);
            across[rightFace[k]].push_back(leftFace[k]);
        }
    // Breadth-first walk that flips the parity at each crossing. For a ring with a hole, the
    // outside gets 0, the ring 1 and the hole 0 again.
    while (!queue.empty())
    {
        std::size_t const f = queue.front();
        queue.pop_front();
        for (std::size_t g : across[f])
            if (parity[g] < 0)
            {
                parity[g] = static_cast<signed char>(1 - parity[f]);
                queue.push_back(g);
            }
    }
    // The flags, in the order of the edge table.
    std::size_t record = 0;
    for (BoostDiagram::edge_type const& e : vd.edges())
    {
        if (&e > e.twin() || e.vertex0() == nullptr || e.vertex1() == nullptr)
            continue;
        EdgeRecord& out = edges[record++];
        // A face the walk did not reach still has -1 and so counts as not inside.
        bool const inside = parity[faces.Find(edgeIndex(&e))] == 1;
        bool const bothZero = isZero(e.vertex0()) && isZero(e.vertex1());
        out.medialAxis = inside && !e.is_secondary() && !bothZero;
    }
    wmatStatus = true;
}

// Steps by clearance rather than by length: a clearance r fixes a point of the parabola up to its
// side of the axis, and emit computes it from that.
void VoronoiKit::GetParabolaPoints(std::size_t edge, PointCallback callback, void* data) const
{
    EdgeRecord const& rec = edges[edge];
    Node A = nodes[rec.start], B = nodes[rec.end];
    if (B.r < A.r)
        std::swap(A, B);
    Site const& left = sites[rec.left];
    Site const& right = sites[rec.right];
    Site const& P = left.kind == KindSegment ? right : left;
    Site const& S = left.kind == KindSegment ? left : right;
    // An end point and its own segment are separated by a straight line, so the two nodes describe
    // it fully. Coordinates are compared because equal points can have different site indices.
    if ((P.x0 == S.x0 && P.y0 == S.y0) || (P.x0 == S.x1 && P.y0 == S.y1))
    {
        callback(A.x, A.y, A.r, data);
        callback(B.x, B.y, B.r, data);
        return;
    }
    double const len = std::hypot(S.x1 - S.x0, S.y1 - S.y0);
    double const tx = (S.x1 - S.x0) / len, ty = (S.y1 - S.y0) / len;
    double a = -ty, b = tx;
    double const c0 = -(a * S.x0 + b * S.y0);
    double c = c0;
    double d = a * P.x0 + b * P.y0 + c;
    if (std::fabs(d) <= 1e-11)
        d = a * B.x + b * B.y + c;
    // Turns the normal (a, b) so that it points from the line towards P, which makes d a positive
    // distance.
    if (d < 0.0)
    {
        a = -a;
        b = -b;
        c = -c;
        d = -d;
    }
    double const width = std::max(boxMaxX - boxMinX, boxMaxY - boxMinY);
    // The step is 0.05 percent of the larger box side. With a width of 10000 it is 5, so
    // clearances from 20 to 33 yield 20, 25, 30 and 33.
    double const step = width > 1e-11 ? 0.0005 * width : 5e-15;
    double const fx = P.x0 - d * a, fy = P.y0 - d * b; // foot of P on the line
    auto sideOf = [&](Node const& n) {
        double const v = a * (n.y - P.y0) - b * (n.x - P.x0); // axis direction (a, b) cross (node - P)
        return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
    };
    // Is 1 or -1, depending on whether the normal was turned. It converts a side of the axis into
    // a sign along t.
    double const crossNT = a * ty - b * tx; // (a, b) cross t
    auto emit = [&](double r, int side) {
        // Square of the offset from the axis, equal to r * r - (r - d) * (r - d). With d = 8 and r
        // = 5 it is 16, so the point lies 4 beside the axis. It drops below 0 for r under d / 2,
        // where the parabola has no point, and the apex position is used.
        double const w2 = (2.0 * r - d) * d;
        if (w2 < 0.0)
        {
            callback((P.x0 + fx) / 2.0, (P.y0 + fy) / 2.0, r, data);
            return;
        }
        double const s = (side >= 0 ? 1.0 : -1.0) * (crossNT >= 0.0 ? 1.0 : -1.0);
        double const w = s * std::sqrt(w2);
        callback(fx + r * a + w * tx, fy + r * b + w * ty, r, data);
    };
    int const sideA = sideOf(A), sideB = sideOf(B);
    callback(A.x, A.y, A.r, data);
    if (!(sideA * sideB < 0))
    {
        // A node on the axis itself has side 0, so the other node decides which branch is
        // followed.
        int const side = sideA != 0 ? sideA : sideB;
        for (std::size_t i = 1;; ++i)
        {
            double const r = A.r + double(i) * step;
            if (!(r < B.r))
                break;
            emit(r, side);
        }
    }
    else
    {
        // The nodes lie on different branches, so the clearance first falls from A to the apex,
        // halfway between P and the line, and then rises to B.
        double const apex = d / 2.0;
        for (std::size_t i = 1;; ++i)
        {
            double const r = A.r - double(i) * step;
            // Stops at least one step before the apex, which is emitted on its own. With apex 10,
            // step 1 and A.r = 12.5, the descent yields 11.5 and then the apex.
            if (!(r >= apex + step))
                break;
            emit(r, sideA);
        }
        callback((P.x0 + fx) / 2.0, (P.y0 + fy) / 2.0, apex, data);
        for (std::size_t i = 1;; ++i)
        {
            double const r = apex + double(i) * step;
            if (!(r < B.r))
                break;
            emit(r, sideB);
        }
    }
    callback(B.x, B.y, B.r, data);
}
} // namespace CenterLine2D
