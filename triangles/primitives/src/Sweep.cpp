/*
 * Sweeps a circular cross-section along a path of points. SweepContour computes a position and two
 * cross directions for each path point, and FollowDirectionContour turns these frames into rings
 * and joins neighbours, capping the ends of an open path. CreateTorusObject supplies a closed
 * circular path and uses the same route. Path and frame lists are circular, so the head's prev is
 * the last point; a path point keeps its z in `data`.
 */
#include "SweepObjects.h"

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
bool SamePoint(CStlSweepPathPoint const* a, CStlSweepPathPoint const* b)
{
    return a->x == b->x && a->y == b->y && a->data == b->data;
}

MMPoint3d<double> At(CStlSweepPathPoint const* p)
{
    return MMPoint3d<double>(p->x, p->y, p->data);
}

// The vector must not have zero length, since it is divided by its length; CalculateMode1 tests
// both legs before calling this.
MMPoint3d<double> Normalised(MMPoint3d<double> v)
{
    double const length = v.Length();
    return MMPoint3d<double>(v.x / length, v.y / length, v.z / length);
}
} // namespace

// Computes the frame at p from the legs to its neighbours. Column 0 lies in the plane of the bend
// and is stretched for the mitre; column 1 is the unit normal of that plane. The end points of an
// open path have one leg, which serves as both in and out.
void CStlPrimitivePositionDirection::CalculateMode1(CStlSweepPathPoint const& p, CStlSweepPath const& path)
{
    Position = At(&p);
    // Zero columns are the result of the early returns below; a ring built from them collapses
    // onto Position, as for a path of one point.
    for (auto& row : Directions)
        row[0] = row[1] = 0.0;
    if (path.GetNumPoints() <= 1)
        return;
    MMPoint3d<double> in, out;
    bool const head = &p == path.GetFirstPoint();
    bool const last = &p == path.GetFirstPoint()->prev;
    if (!path.IsClosed() && head)
        in = out = At(p.next) - Position;
    else if (!path.IsClosed() && last)
        in = out = Position - At(p.prev);
    else
    {
        in = Position - At(p.prev);
        out = At(p.next) - Position;
    }
    if (in.Length() == 0.0 || out.Length() == 0.0)
        return;
    in = Normalised(in);
    out = Normalised(out);
    MMPoint3d<double> const bend = in.Cross(out);
    MMPoint3d<double> normal;
    double theta = 0.0;
    // Rounding can push the length of a cross product of unit vectors just above 1, which is
    // outside the range of asin.
    double const s = std::min(bend.Length(), 1.0);
    if (bend.Length() == 0.0)
    {
        // Collinear legs define no bend plane, so a horizontal normal is chosen: in = (0.6, 0.8,
        // 0) gives (-0.8, 0.6, 0).
        if (in.x == 0.0 && in.y == 0.0)
            normal = MMPoint3d<double>(1.0, 0.0, 0.0);
        else if (in.x != 0.0)
            normal = Normalised(MMPoint3d<double>(-in.y / in.x, 1.0, 0.0));
        else
            normal = Normalised(MMPoint3d<double>(1.0, -in.x / in.y, 0.0));
    }
    else
    {
        theta = std::asin(s);
        // asin yields at most 90 degrees, so sharper turns need the supplement: at 120 degrees it
        // returns 60 and the negative dot product corrects it to 120.
        if (in.Dot(out) < 0.0)
            theta = std::numbers::pi - theta;
        normal = MMPoint3d<double>(bend.x / s, bend.y / s, bend.z / s);
    }
    MMPoint3d<double> const sum = in + out;
    if (sum.x == 0.0 && sum.y == 0.0)
        return;
    MMPoint3d<double> const mitre = Normalised(sum.Cross(normal));
    // Widens the ring across the corner so that the tube keeps its radius along both legs. Turning
    // from +x to +y gives the mitre (0.707, -0.707, 0) and the scale 1.414, so column 0 becomes
    // (1, -1, 0).
    double const scale = 1.0 / std::cos(theta / 2.0);
    for (int i = 0; i < 3; ++i)
    {
        Directions[i][0] = mitre[i] * scale;
        Directions[i][1] = normal[i];
    }
}

void RemoveDoublePointsInPolyline(CStlSweepPath& path)
{
    CStlSweepPathPoint* current = path.GetFirstPoint();
    for (std::uint64_t j = 0; j < path.GetNumPoints(); ++j)
    {
        CStlSweepPathPoint* successor = current->next;
        if (SamePoint(current, successor))
            path.RemovePoint(successor);
        else
            current = successor;
    }
}

void MakeConnectContour(CStlPrimitiveCreatorContour& ring, CStlPrimitivePositionDirection const& frame,
                        double r, std::uint64_t n, MStlBase& mesh)
{
    ring.MakeEmpty();
    MMPoint3d<double> const c0 = frame.Column(0), c1 = frame.Column(1);
    for (std::uint64_t m = 0; m < n; ++m)
    {
        double const alpha = 2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(n);
        // Point 0 lies at r along column 0, and a quarter turn later the point lies at r along
        // column 1. The ring keeps the untruncated x and y.
        double const a = r * std::cos(alpha), b = r * std::sin(alpha);
        MMPoint3d<double> const p(frame.Position.x + a * c0.x + b * c1.x,
                                  frame.Position.y + a * c0.y + b * c1.y,
                                  frame.Position.z + a * c0.z + b * c1.z);
        MStlPoint* point =
            mesh.AddPoint(static_cast<long>(std::trunc(p.x)), static_cast<long>(std::trunc(p.y)),
                          static_cast<long>(std::trunc(p.z)), false);
        ring.AppendPoint(p.x, p.y, point);
    }
    ring.Center = frame.Position;
}

void FollowDirectionContour(double r, std::uint64_t n, CStlSweepPath const& path, CStlSweepFrames& frames,
                            MStlBase& mesh)
{
    std::uint64_t const count = frames.GetNumPoints();
    if (count == 0)
        return;
    CStlSweepFramePoint* frame = frames.GetFirstPoint();
    if (!path.IsClosed())
    {
        CStlPrimitiveCreatorContour first, last;
        MakeConnectContour(first, frame->data, r, n, mesh);
        MakeConnectContour(last, frame->prev->data, r, n, mesh);
        FillContour(first, mesh, false);
        FillContour(last, mesh, true);
    }
    // A closed path has one more join, from the last frame back to the first: 5 frames give 5
    // joins when closed and 4 when open.
    std::uint64_t const steps = path.IsClosed() ? count : count - 1;
    CStlPrimitiveCreatorContour a, b;
    MakeConnectContour(a, frame->data, r, n, mesh);
    for (std::uint64_t i = 0; i < steps; ++i)
    {
        frame = frame->next;
        MakeConnectContour(b, frame->data, r, n, mesh);
        ConnectContours(a, b, mesh, true, eSurfaceTypeMain, nullptr, 1, 1);
        // The assignment copies the ring nodes, so b can be emptied and rebuilt on the next pass.
        a = b;
    }
}

void SweepContour(double r, double t, CStlSweepPath& path, MStlBase& mesh)
{
    RemoveDoublePointsInPolyline(path);
    // A multiple of 4, with a point on each half axis of the frame. The + 4 keeps at least four
    // points when the quarter count is 0, as it can be for a radius below one unit.
    std::uint64_t const n = 4 * NumEdgesForAngle(std::numbers::pi / 2.0, r, t) + 4;
    CStlSweepFrames frames;
    frames.SetClosed(path.IsClosed());
    CStlSweepPathPoint const* p = path.GetFirstPoint();
    for (std::uint64_t i = 0; i < path.GetNumPoints(); ++i, p = p->next)
    {
        CStlPrimitivePositionDirection frame;
        frame.CalculateMode1(*p, path);
        frames.AppendPoint(p->x, p->y, frame);
    }
    FollowDirectionContour(r, n, path, frames, mesh);
    mesh.Update(65535, true);
}

void CreateTorusObject(CStlPrimitiveTorus& torus, MStlBase& mesh)
{
    MMPoint3d<double> const c = torus.Center;
    double const major = torus.MajorRadius;
    std::uint64_t const count = 4 * NumEdgesForAngle(std::numbers::pi / 2.0, major, torus.Tolerance);
    CStlSweepPath path;
    for (std::uint64_t j = 0; j < count; ++j)
    {
        double const phi = 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(count);
        double const x = c.x + major * std::cos(phi), y = c.y + major * std::sin(phi);
        CStlSweepPathPoint const* last =
            path.GetFirstPoint() != nullptr ? path.GetFirstPoint()->prev : nullptr;
        // Skipping a repeat of the last point avoids a leg of zero length. A major radius of 0
        // puts all points on the centre, and one remains.
        if (last == nullptr || last->x != x || last->y != y || last->data != c.z)
            path.AppendPoint(x, y, c.z);
    }
    // Has to precede SweepContour, which copies the flag to the frames and would otherwise leave a
    // gap with two caps.
    path.SetClosed(true);
    SweepContour(torus.MinorRadius, torus.Tolerance, path, mesh);
}

} // namespace TrevSDK::Triangles::Primitives
