/*
 * Calculates the measures of a mesh triangle, finds its neighbours across edges, and spreads
 * orientation or colour from one triangle to the next. Edge k runs from corner k to corner (k + 1)
 * % 3, and neighbours are found through the triangle arrays kept by the corner points, so those
 * must exist before an adjacency call. Two neighbours are consistently oriented when they run
 * their common edge in opposite directions. The normal is stored, not derived on demand, so
 * CalculateNormal has to follow a change of corners before Volume or ProjectPoint is used. Colours
 * are held in a mask of the mesh, which a triangle reaches through its owner list.
 */
#include "triangles/data/mesh/MStlTriangle.h"

#include "math/mathcore/MMTriangle.h"

#include "mesh/BlockQueue.h"
#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cmath>
#include <utility>

unsigned char const triangle_base_marks[8] = {1, 2, 4, 8, 16, 32, 64, 128};

namespace
{
// Lives as long as the program, so GetColor can return a reference to it when there is no mesh or
// mask.
MStlColor const s_undefined_color;

struct V3
{
    double x, y, z;
};
V3 Sub(MMPoint3d<double> const& a, MMPoint3d<double> const& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 Cross(V3 const& a, V3 const& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(V3 const& a, V3 const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Len(V3 const& a)
{
    return std::sqrt(Dot(a, a));
}
} // namespace

// Null for a triangle without an owner list; the colour and event code below tests for this.
MStlBase* MStlTriangle::GetStl() const
{
    MStlTriangleList* list = GetOwnerList();
    return list != nullptr ? list->GetStl() : nullptr;
}

MStlSurface* MStlTriangle::GetSurface() const
{
    MStlTriangleList* list = GetOwnerList();
    return list != nullptr ? list->GetSurface() : nullptr;
}

// Compares addresses, not coordinates. If a and b are not both corners, the first corner that is
// neither of them is returned; null if no corner is left.
MStlPoint* MStlTriangle::OTHER_POINT(MStlPoint const* a, MStlPoint const* b) const
{
    for (MStlPoint* p : m_points)
        if (p != a && p != b)
            return p;
    return nullptr;
}

// Compares coordinates, so two separate points at the same position count as collapsed. Three
// different corners on one line do not.
bool MStlTriangle::IsCollapsed() const
{
    auto same = [](MStlPoint const* a, MStlPoint const* b) {
        return a->GetX() == b->GetX() && a->GetY() == b->GetY() && a->GetZ() == b->GetZ();
    };
    return same(m_points[0], m_points[1]) || same(m_points[1], m_points[2]) || same(m_points[0], m_points[2]);
}

void MStlTriangle::GetBoundingBox(M3DBoundingBox<long>& box) const
{
    for (int a = 0; a < 3; ++a)
    {
        long lo = m_points[0]->Get(a), hi = lo;
        for (int k = 1; k < 3; ++k)
        {
            lo = std::min(lo, m_points[k]->Get(a));
            hi = std::max(hi, m_points[k]->Get(a));
        }
        // Each axis takes two neighbouring slots, low then high: axis 1 with values 5, 2 and 9
        // gives box[2] = 2 and box[3] = 9.
        box[2 * a] = lo;
        box[2 * a + 1] = hi;
    }
}

void MStlTriangle::_TouchPoints() const
{
    for (MStlPoint* p : m_points)
        if (p != nullptr)
            p->SetTouched(true);
}

// Takes the cross product of edges 0-1 and 1-2 and scales it to length 1. Vertices (0,0,0),
// (10,0,0), (0,10,0) give (0,0,100), hence normal (0,0,1). A triangle without area gets a zero
// normal and the result false.
bool MStlTriangle::CalculateNormal() const
{
    V3 const u = Sub(GetVertex(1), GetVertex(0));
    V3 const v = Sub(GetVertex(2), GetVertex(1));
    V3 const n = Cross(u, v);
    double const length = Len(n);
    if (length > 0.0)
    {
        _SetNormal(static_cast<float>(n.x / length), static_cast<float>(n.y / length),
                   static_cast<float>(n.z / length));
        return true;
    }
    _SetNormal(0.0f, 0.0f, 0.0f);
    return false;
}

namespace
{
// The corners' differences to corner 0 and their cross product, from the corners' coordinates directly.
V3 AreaCross(MStlTriangle const& t)
{
    MStlPoint const* p0 = t.GetPoint(0);
    MStlPoint const* p1 = t.GetPoint(1);
    MStlPoint const* p2 = t.GetPoint(2);
    // Converting before subtracting keeps large coordinates from overflowing long.
    double const x0 = static_cast<double>(p0->GetX()), y0 = static_cast<double>(p0->GetY()),
                 z0 = static_cast<double>(p0->GetZ());
    V3 const a{static_cast<double>(p1->GetX()) - x0, static_cast<double>(p1->GetY()) - y0,
               static_cast<double>(p1->GetZ()) - z0};
    V3 const b{static_cast<double>(p2->GetX()) - x0, static_cast<double>(p2->GetY()) - y0,
               static_cast<double>(p2->GetZ()) - z0};
    return Cross(a, b);
}
// The z part of AreaCross alone (the same operations, so the same value).
double AreaCrossZ(MStlTriangle const& t)
{
    MStlPoint const* p0 = t.GetPoint(0);
    MStlPoint const* p1 = t.GetPoint(1);
    MStlPoint const* p2 = t.GetPoint(2);
    double const x0 = static_cast<double>(p0->GetX()), y0 = static_cast<double>(p0->GetY());
    double const ax = static_cast<double>(p1->GetX()) - x0, ay = static_cast<double>(p1->GetY()) - y0;
    double const bx = static_cast<double>(p2->GetX()) - x0, by = static_cast<double>(p2->GetY()) - y0;
    return ax * by - ay * bx;
}
} // namespace

double MStlTriangle::SurfaceArea() const
{
    return Len(AreaCross(*this)) * 0.5;
}

// Area of the triangle's projection on the XY plane; zero for a vertical triangle, the full area
// for a horizontal one.
double MStlTriangle::SurfaceAreaXY() const
{
    return std::fabs(AreaCrossZ(*this)) * 0.5;
}

// Counterpart of SurfaceAreaXY: leaves out the z part of the cross product, so a vertical triangle
// gives its full area and a horizontal one zero.
double MStlTriangle::SurfaceAreaZ() const
{
    V3 const c = AreaCross(*this);
    return std::sqrt(c.x * c.x + c.y * c.y) * 0.5;
}

// Signed volume between the triangle and the plane z = h, with the sign from the stored normal. A
// projected area of 50 and corner heights 3, 6, 9 above h = 0 give 50 * 6 = 300, or -300 if the
// normal points down. Over a closed mesh with outward normals these add up to the enclosed volume.
double MStlTriangle::Volume(long h) const
{
    double const zMean =
        (static_cast<double>(m_points[0]->GetZ()) + static_cast<double>(m_points[1]->GetZ()) +
         static_cast<double>(m_points[2]->GetZ())) /
        3.0;
    double const v = SurfaceAreaXY() * (zMean - static_cast<double>(h));
    if (m_normal[2] > 0.0f)
        return v;
    if (m_normal[2] < 0.0f)
        return -v;
    return 0.0;
}

double MStlTriangle::LONGEST_SIDE_LENGTH() const
{
    return std::max({AFSTAND_3D(m_points[0], m_points[1]), AFSTAND_3D(m_points[1], m_points[2]),
                     AFSTAND_3D(m_points[2], m_points[0])});
}

double MStlTriangle::SHORTEST_SIDE_LENGTH() const
{
    return std::min({AFSTAND_3D(m_points[0], m_points[1]), AFSTAND_3D(m_points[1], m_points[2]),
                     AFSTAND_3D(m_points[2], m_points[0])});
}

// 1 for an equilateral triangle and larger for others. The shortest side must not be zero.
double MStlTriangle::ASPECT_RATIO() const
{
    return LONGEST_SIDE_LENGTH() / SHORTEST_SIDE_LENGTH();
}

// Returns the sides in ascending order in a, b and c, and the height above the longest side as the
// result.
double MStlTriangle::GetOrderedSideLengthsAndHeigth(double& a, double& b, double& c) const
{
    a = AFSTAND_3D(m_points[0], m_points[1]);
    b = AFSTAND_3D(m_points[1], m_points[2]);
    c = AFSTAND_3D(m_points[2], m_points[0]);
    // The edge numbers are swapped along with the lengths, so ic ends as the longest edge. Lengths
    // 5, 3, 4 become 3, 4, 5 with ic = 0: the base runs from corner 0 to corner 1, corner 2 is the
    // apex, and the height is 2.4.
    int ia = 0, ib = 1, ic = 2;
    if (a > b)
    {
        std::swap(a, b);
        std::swap(ia, ib);
    }
    if (a > c)
    {
        std::swap(a, c);
        std::swap(ia, ic);
    }
    if (b > c)
    {
        std::swap(b, c);
        std::swap(ib, ic);
    }
    MMPoint3d<double> const p = GetVertex(ic);
    MMPoint3d<double> const q = GetVertex((ic + 1) % 3);
    MMPoint3d<double> const r = GetVertex((ic + 2) % 3);
    V3 const pq = Sub(q, p);
    // Position of the foot of the height along the base, 0 at p and 1 at q. The base must have a
    // length above zero.
    double const t = Dot(Sub(r, p), pq) / Dot(pq, pq);
    V3 const f = {p.x + t * pq.x, p.y + t * pq.y, p.z + t * pq.z};
    V3 const fr = {f.x - r.x, f.y - r.y, f.z - r.z};
    return Len(fr);
}

double MStlTriangle::ProjectPoint(MMPoint3d<double>& nearest, MMPoint3d<double>& direction,
                                  MPosition& position, MMPoint3d<double> const& q) const
{
    MMPoint3d<double> const corners[3] = {GetVertex(0), GetVertex(1), GetVertex(2)};
    MMPoint3d<double> const normal(m_normal[0], m_normal[1], m_normal[2]);
    // ProjectPoint2 gives a squared distance, hence the root.
    double const distance =
        std::sqrt(MTriangle3dUtilities::ProjectPoint2(nearest, direction, position, q, corners, normal));
    // For hits inside the triangle or within 0.2 the direction stays as ProjectPoint2 set it, so
    // callers cannot count on unit length.
    if (distance > 0.2 && position != MTriangle3dUtilities::Inside)
        direction.Set(direction.x / distance, direction.y / distance, direction.z / distance);
    return distance;
}

// Tests q in a coordinate plane: 2 uses z and x, 3 uses y and z, other values x and y. Returns 1
// inside, 0 on an edge, -1 outside.
int MStlTriangle::PositionOfPointToTriangle(char plane, MMPoint3d<double> const& q) const
{
    auto uv = [plane](MMPoint3d<double> const& p) -> std::pair<double, double> {
        switch (plane)
        {
        case 2:
            return {p.z, p.x};
        case 3:
            return {p.y, p.z};
        default:
            return {p.x, p.y};
        }
    };
    std::pair<double, double> c[3] = {uv(GetVertex(0)), uv(GetVertex(1)), uv(GetVertex(2))};
    auto const p = uv(q);
    double const uMin = std::min({c[0].first, c[1].first, c[2].first});
    double const uMax = std::max({c[0].first, c[1].first, c[2].first});
    double const vMin = std::min({c[0].second, c[1].second, c[2].second});
    double const vMax = std::max({c[0].second, c[1].second, c[2].second});
    if (p.first < uMin || p.first > uMax || p.second < vMin || p.second > vMax)
        return -1;
    auto cross = [](double au, double av, double bu, double bv) { return au * bv - av * bu; };
    // The winding of the projected triangle. Comparing its sign with each edge's makes the test
    // work for both turning directions. For (0,0), (10,0), (0,10) it is 100; point (2,2) gives 20,
    // 60, 20 and is inside, while (8,8) gives -60 at the second edge and is outside.
    double const o = cross(c[1].first - c[0].first, c[1].second - c[0].second, c[2].first - c[1].first,
                           c[2].second - c[1].second);
    bool onEdge = false;
    for (int k = 0; k < 3; ++k)
    {
        auto const& a = c[k];
        auto const& b = c[(k + 1) % 3];
        double const ck =
            cross(b.first - a.first, b.second - a.second, p.first - a.first, p.second - a.second);
        if (o * ck < 0)
            return -1;
        // No early return: the point may lie on the extension of this edge, and a later edge can
        // still put it outside.
        if (ck == 0)
            onEdge = true;
    }
    return onEdge ? 0 : 1;
}

// Swaps corners c and (c + 1) % 3, so c must be 0, 1 or 2. Edge c keeps its number but runs the
// other way; the other two edges trade numbers. The stored normal is negated, not recalculated.
void MStlTriangle::Invert(char c)
{
    for (float& v : m_normal)
        v = -v;
    int const a = c, b = (c + 1) % 3;
    std::swap(m_points[a], m_points[b]);
    for (MStlPoint* p : m_points)
        if (p != nullptr)
            p->_SetNeighbourhoodChanged(true);
    _TouchPoints();
    if (MStlBase* mesh = GetStl())
    {
        mesh->InvalidateField(MStlValidity::Geometry);
        mesh->InvalidateField(MStlValidity::Topology);
        if (MStlSurface* surface = GetSurface())
            surface->GetValidityField().Invalidate();
        // Raised last, so that handlers find the corners swapped and the dependent fields already
        // invalidated.
        if (mesh->_HasCallbacks(STL_EVENT_TRIANGLE_INVERTED))
        {
            MStlCallBackEventParameters p;
            p.m_triangle = this;
            mesh->_RaiseEvent(STL_EVENT_TRIANGLE_INVERTED, p);
        }
    }
}

// Counts the other triangles on edge k, or with opposite set just those that run it the other way.
// The last one counted is put in out, so out is unambiguous only when the result is 1.
int MStlTriangle::_CountEdgeNeighbours(unsigned char k, MStlTriangle*& out, bool opposite) const
{
    MStlPoint const* p = m_points[k];
    MStlPoint const* q = m_points[(k + 1) % 3];
    int count = 0;
    out = nullptr;
    if (!p->HasNeighbourArray())
        return 0;
    for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
    {
        MStlTriangle* n = TriangleOf(p->GetNeighbour(i));
        if (n == this)
            continue;
        int const e = n->GetPointIndex(p);
        int const g = n->GetPointIndex(q);
        if (g < 0)
            continue;
        // This triangle runs p to q. A neighbour with q at 0 and p at 1 gives (1 - 0 + 3) % 3 = 1
        // and runs q to p; with p at 0 and q at 1 the result is 2, the same direction.
        bool const isOpposite = (e - g + 3) % 3 == 1;
        if (opposite && !isOpposite)
            continue;
        ++count;
        out = n;
    }
    return count;
}

// Walks outward from this triangle and turns neighbours to match it. Status 0 means not reached, 1
// queued, 2 handled, so the statuses must be 0 beforehand; reached triangles are left at 2. Edges
// with more than one neighbour are not crossed.
void MStlTriangle::AdaptTurningDirectionOfAllNeighbourTriangles()
{
    BlockQueue<MStlTriangle> queue;
    queue.Push(this);
    GetStatusAccessor().Set(1);
    while (!queue.Empty())
    {
        MStlTriangle* t = queue.Pop();
        t->GetStatusAccessor().Set(2);
        for (unsigned char k = 0; k < 3; ++k)
        {
            MStlTriangle* n = nullptr;
            if (t->_CountEdgeNeighbours(k, n, false) != 1)
                continue;
            if (n->GetStatusAccessor().Get() != 0)
                continue;
            int const e = n->GetPointIndex(t->m_points[k]);
            int const g = n->GetPointIndex(t->m_points[(k + 1) % 3]);
            // Both triangles run the edge in the same direction. Inverting at e swaps exactly the
            // two shared corners in n.
            if ((e - g + 3) % 3 == 2)
                n->Invert(static_cast<char>(e));
            // Set before queueing, or a triangle reached over two edges would be queued twice.
            n->GetStatusAccessor().Set(1);
            queue.Push(n);
        }
    }
}

void MStlTriangle::CopyStateFrom(MStlTriangle const& source, bool colour, bool mark, bool state,
                                 bool visibility)
{
    if (colour)
        CopyColorFrom(source);
    // Equal marks are skipped so that the mesh's mark data is not invalidated needlessly.
    if (mark && m_marks != source.m_marks)
    {
        m_marks = source.m_marks;
        if (MStlBase* mesh = GetStl())
            mesh->GetMarkTriangles().InvalidateMarks();
    }
    if (state)
    {
        // The accessors are not available on a const triangle; the source is merely read through
        // them.
        auto& src = const_cast<MStlTriangle&>(source);
        GetStatusAccessor().Set(src.GetStatusAccessor().Get());
        GetRandAccessor().Set(src.GetRandAccessor().Get());
        SetViewState(source.GetViewState());
    }
    if (visibility)
        SetVisibleFlag(source.IsVisible());
    if (MStlBase* mesh = GetStl())
        if (mesh->_HasCallbacks(STL_EVENT_TRIANGLE_STATE_COPIED))
        {
            MStlCallBackEventParameters p;
            p.m_triangle = this;
            p.m_triangle2 = &source;
            mesh->_RaiseEvent(STL_EVENT_TRIANGLE_STATE_COPIED, p);
        }
}

MStlColor const& MStlTriangle::GetColor() const
{
    MStlBase* mesh = GetStl();
    if (mesh == nullptr)
        return s_undefined_color;
    MStlColorMaskTriangles* mask = mesh->GetColorMasks().GetMainTriangleColorMask();
    if (mask == nullptr)
        return s_undefined_color;
    return mask->GetInfo(*this);
}

bool MStlTriangle::ColorIsDefined() const
{
    return GetColor().IsDefined();
}

// Does nothing for a triangle without a mesh. The mask is created with the first defined colour;
// an undefined one needs no mask, since its absence already reads as undefined.
void MStlTriangle::SetColor(MStlColor const& color)
{
    MStlBase* mesh = GetStl();
    if (mesh == nullptr)
        return;
    MStlColorMaskTriangles* mask = mesh->GetColorMasks().GetMainTriangleColorMask();
    if (mask == nullptr)
    {
        if (!color.IsDefined())
            return;
        mask = mesh->GetColorMasks().CreateMainTriangleColorMask();
    }
    mask->SetInfo(*this, color);
    mesh->InvalidateField(MStlValidity::TriangleColors);
}

void MStlTriangle::SetRGB(unsigned long rgb)
{
    MStlColor color;
    color.SetRGB(static_cast<unsigned int>(rgb));
    SetColor(color);
}

void MStlTriangle::ResetColor()
{
    MStlBase* mesh = GetStl();
    if (mesh == nullptr)
        return;
    MStlColorMaskTriangles* mask = mesh->GetColorMasks().GetMainTriangleColorMask();
    if (mask == nullptr)
        return;
    mask->SetInfo(*this, MStlColor());
    mesh->InvalidateField(MStlValidity::TriangleColors);
}

// An undefined source colour clears the colour here. False means that neither mesh has a mask and
// nothing was done.
bool MStlTriangle::CopyColorFrom(MStlTriangle const& source)
{
    auto hasMask = [](MStlBase* mesh) {
        return mesh != nullptr && mesh->GetColorMasks().GetMainTriangleColorMask() != nullptr;
    };
    if (!hasMask(GetStl()) && !hasMask(source.GetStl()))
        return false;
    // Held by value, because SetColor writes to a mask that the returned reference may point into.
    MStlColor const color = source.GetColor();
    SetColor(color);
    return true;
}

// Flood fill over connected triangles that have this triangle's starting colour, giving them rgb
// or, with reset, no colour. Marked triangles stop it, and so do invisible ones if visibleOnly is
// set.
void MStlTriangle::ColorAllNeighboursWithSameColor(unsigned long rgb, char visibleOnly, bool reset)
{
    MStlColor const seed = GetColor();
    if (reset)
    {
        if (!ColorIsDefined())
            return;
        ResetColor();
    }
    else
    {
        // Needed for the fill to end: if the new colour equalled the starting colour, recoloured
        // triangles would keep matching and be queued again.
        if (ColorIsDefined() && GetRGB() == (rgb & 0xFFFFFFu))
            return;
        SetRGB(rgb);
    }
    BlockQueue<MStlTriangle> queue;
    queue.Push(this);
    while (!queue.Empty())
    {
        MStlTriangle* t = queue.Pop();
        for (unsigned char k = 0; k < 3; ++k)
        {
            MStlTriangle* n = nullptr;
            if (t->_CountEdgeNeighbours(k, n, false) != 1)
                continue;
            // The first count demands a single neighbour on the edge, this one that it runs the
            // edge the opposite way, so the fill does not cross badly oriented edges.
            if (t->_CountEdgeNeighbours(k, n, true) != 1)
                continue;
            // The changed colour also serves as the visited flag: once recoloured, a triangle no
            // longer equals seed.
            if (n->GetColor() != seed || n->IsMarked() || (visibleOnly != 0 && !n->IsVisible()))
                continue;
            if (reset)
                n->ResetColor();
            else
                n->SetRGB(rgb);
            queue.Push(n);
        }
    }
}

// Finds a neighbour that runs edge k the opposite way; those running it the same way are passed
// over. With first set the first match is returned, otherwise several matches give null.
MStlTriangle* MStlTriangle::FindAdjacentTriangle(unsigned char k, bool first) const
{
    MStlPoint const* p = m_points[k];
    MStlPoint const* q = m_points[(k + 1) % 3];
    // A neighbour on the edge is listed at both ends, so the shorter list is searched.
    MStlPoint const* s = q->GetNumTriangles() < p->GetNumTriangles() ? q : p;
    if (!s->HasNeighbourArray())
        return nullptr;
    MStlTriangle* found = nullptr;
    for (std::uint32_t i = 0; i < s->GetNumTriangles(); ++i)
    {
        MStlTriangle* n = TriangleOf(s->GetNeighbour(i));
        if (n == this)
            continue;
        int const e = n->GetPointIndex(p);
        int const g = n->GetPointIndex(q);
        if (e < 0 || g < 0 || (e - g + 3) % 3 != 1)
            continue;
        if (first)
            return n;
        if (found != nullptr)
            return nullptr;
        found = n;
    }
    return found;
}

// Stricter than FindAdjacentTriangle: one opposite and one same-direction neighbour on the edge
// give the opposite one there, but null here.
MStlTriangle* MStlTriangle::FindAdjacentTriangleManifold(unsigned char k) const
{
    MStlPoint const* p = m_points[k];
    MStlPoint const* q = m_points[(k + 1) % 3];
    MStlPoint const* s = q->GetNumTriangles() < p->GetNumTriangles() ? q : p;
    if (!s->HasNeighbourArray())
        return nullptr;
    MStlTriangle* found = nullptr;
    for (std::uint32_t i = 0; i < s->GetNumTriangles(); ++i)
    {
        MStlTriangle* n = TriangleOf(s->GetNeighbour(i));
        if (n == this)
            continue;
        int const e = n->GetPointIndex(p);
        int const g = n->GetPointIndex(q);
        if (e < 0 || g < 0)
            continue;
        if ((e - g + 3) % 3 != 1)
            return nullptr;
        if (found != nullptr)
            return nullptr;
        found = n;
    }
    return found;
}

// Looks for a triangle listed at both points by comparing nodes. Direction is not checked, and the
// first match in a's order is returned even if there are more.
MStlTriangle* MStlTriangle::ADJACENT_TRIANGLE(MStlPoint const* a, MStlPoint const* b) const
{
    if (!a->HasNeighbourArray() || !b->HasNeighbourArray())
        return nullptr;
    for (std::uint32_t i = 0; i < a->GetNumTriangles(); ++i)
    {
        auto* node = a->GetNeighbour(i);
        if (&node->element == this)
            continue;
        for (std::uint32_t j = 0; j < b->GetNumTriangles(); ++j)
            if (b->GetNeighbour(j) == node)
                return &node->element;
    }
    return nullptr;
}

namespace TrevSDK::Triangles::Data::Utility
{
MTriangle3d<double> MStlTriangle2MTriangle3dDouble(MStlTriangle const* t)
{
    MTriangle3d<double> r;
    for (int k = 0; k < 3; ++k)
        r.m_points[k] = t->GetVertex(k);
    return r;
}

// Takes the integer coordinates straight from the points, where the double version goes through
// GetVertex.
MTriangle3d<long> MStlTriangle2MTriangle3dLong(MStlTriangle const* t)
{
    MTriangle3d<long> r;
    for (int k = 0; k < 3; ++k)
        r.m_points[k].Set(t->GetPoint(k)->GetX(), t->GetPoint(k)->GetY(), t->GetPoint(k)->GetZ());
    return r;
}

MTriangle3d<long> MStlTriangle2MTriangle3dLong(MStlTriangle const& t)
{
    return MStlTriangle2MTriangle3dLong(&t);
}

// Returns the index in t1 and in t2 of the first shared corner other than skip, or -1 twice. For
// corners A, B, C and C, B, D with skip B the result is {2, 0}. Passing the first shared point as
// skip finds the second.
std::pair<int, int> GetCommonVertexIndices(MStlTriangle const& t1, MStlTriangle const& t2,
                                           MStlPoint const* skip)
{
    for (int i = 0; i < 3; ++i)
    {
        if (t1.GetPoint(i) == skip)
            continue;
        int const j = t2.GetPointIndex(t1.GetPoint(i));
        if (j >= 0)
            return {i, j};
    }
    return {-1, -1};
}
} // namespace TrevSDK::Triangles::Data::Utility
