/*
 * Answers questions about a border point and the directed edge from it to its next point: length,
 * triangles along it, whether the border breaks there, and its link edge, which runs the opposite
 * way between the same mesh points. Links are cached and looked up again only after being marked
 * invalid. Lookup and invalidation both search the curve info of a mesh point, which lists the
 * border points on it, so a listed point must leave the old list and join the new one when its
 * mesh point changes. The breakpoint angle is one atomic cosine shared by all points.
 */
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include "mesh/VectorMath.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// cos(30): the default breakpoint angle is 30 radians.
std::atomic<double> g_cosineBreakpoint{0.15425144988758405};

double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

// Whether the direction turns at p (from a to p to b) by more than the breakpoint angle.
bool TurnsSharply(MStlPoint const* a, MStlPoint const* p, MStlPoint const* b)
{
    double const f = UnitsPerMm();
    double u[3] = {(p->GetX() - a->GetX()) / f, (p->GetY() - a->GetY()) / f, (p->GetZ() - a->GetZ()) / f};
    double v[3] = {(b->GetX() - p->GetX()) / f, (b->GetY() - p->GetY()) / f, (b->GetZ() - p->GetZ()) / f};
    NormaliseByLargestComponent(u);
    NormaliseByLargestComponent(v);
    // The smaller the dot product, the larger the turn. A right angle gives 0, which is below the
    // default 0.154 and so counts as sharp; a larger stored cosine makes gentler turns count too.
    return MStlSurfaceBorderPoint::GetCosineBreakPointAngle() > u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}
} // namespace

MStlBase* MStlSurfaceBorderPoint::_GetStl() const
{
    return m_contour != nullptr ? m_contour->GetStl() : nullptr;
}

void MStlSurfaceBorderPoint::SetPointValues(double u, double v)
{
    // A pair of zeros is stored as no array, so only points with a non-zero value hold the
    // allocation.
    if (u == 0.0 && v == 0.0)
    {
        ClearPointValues();
        return;
    }
    if (m_values == nullptr)
        m_values = new double[2];
    m_values[0] = u;
    m_values[1] = v;
}

void MStlSurfaceBorderPoint::_Reset(MStlPoint* point)
{
    // Only this point's fields change. Its neighbours and the curve info are not told, so a listed
    // point has to be taken out first.
    m_point = point;
    m_breakpoint = false;
    m_contour = nullptr;
    m_link = nullptr;
    // No link counts as a valid answer, so GetLinkEdge returns null without a search until
    // something invalidates it.
    m_link_valid = true;
    m_next = m_previous = nullptr;
    ClearPointValues();
}

void MStlSurfaceBorderPoint::SetBreakpointAngle(double angleRadians)
{
    // Storing the cosine lets the turn test compare it directly with a dot product.
    g_cosineBreakpoint = std::cos(angleRadians);
}

double MStlSurfaceBorderPoint::GetCosineBreakPointAngle()
{
    return g_cosineBreakpoint.load();
}

bool MStlSurfaceBorderPoint::IsTopologicalPoint() const
{
    return m_contour != nullptr && m_contour->IsTopologicalContour();
}

bool MStlSurfaceBorderPoint::IsOppositeOf(MStlSurfaceBorderPoint const* other) const
{
    // Edge a to b is the opposite of b to a. Only mesh points are compared, so the two edges need
    // not be linked.
    return other != nullptr && m_next != nullptr && other->m_next != nullptr &&
           other->m_point == m_next->m_point && other->m_next->m_point == m_point;
}

double MStlSurfaceBorderPoint::GetLength() const
{
    // Without a next point there is no edge, hence length 0. The result stays in the coordinates'
    // own units, unlike the scaled differences in TurnsSharply.
    if (m_next == nullptr || m_point == nullptr || m_next->m_point == nullptr)
        return 0.0;
    double const dx = static_cast<double>(m_next->m_point->GetX() - m_point->GetX());
    double const dy = static_cast<double>(m_next->m_point->GetY() - m_point->GetY());
    double const dz = static_cast<double>(m_next->m_point->GetZ() - m_point->GetZ());
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool MStlSurfaceBorderPoint::IsEdgeOfTriangle() const
{
    if (m_next == nullptr || m_point == nullptr || m_next->m_point == nullptr)
        return false;
    unsigned long f = 0, b = 0;
    CountEdgeTriangles(m_point, m_next->m_point, f, b);
    return f + b > 0;
}

bool MStlSurfaceBorderPoint::IsForwardEdgeOfTriangle() const
{
    if (m_next == nullptr || m_point == nullptr || m_next->m_point == nullptr)
        return false;
    unsigned long f = 0, b = 0;
    CountEdgeTriangles(m_point, m_next->m_point, f, b);
    return f > 0;
}

bool MStlSurfaceBorderPoint::IsBackwardEdgeOfTriangle() const
{
    if (m_next == nullptr || m_point == nullptr || m_next->m_point == nullptr)
        return false;
    unsigned long f = 0, b = 0;
    CountEdgeTriangles(m_point, m_next->m_point, f, b);
    return b > 0;
}

MStlTriangle* MStlSurfaceBorderPoint::GetTriangle() const
{
    if (m_next == nullptr || m_point == nullptr || m_next->m_point == nullptr ||
        !m_point->HasNeighbourArray())
        return nullptr;
    MStlPoint const* b = m_next->m_point;
    MStlSurface const* surface = m_contour != nullptr && m_contour->GetBorder() != nullptr
                                     ? m_contour->GetBorder()->GetSurface()
                                     : nullptr;
    MStlTriangle* any = nullptr;
    for (std::uint32_t i = 0; i < m_point->GetNumTriangles(); ++i)
    {
        MStlTriangle* t = &m_point->GetNeighbour(i)->element;
        int const c = t->GetPointIndex(m_point);
        if (t->GetPointIndex(b) < 0)
            continue;
        if (surface != nullptr)
        {
            // On a surface's border, only that surface's triangles qualify, whichever way they run
            // along the edge; if none does, the result is null.
            if (t->GetSurface() == surface)
                return t;
            continue;
        }
        // Without a surface, a triangle running from this point to b is preferred, and the first
        // one running the other way is the fallback. For c = 2 the corner after it is (2 + 1) % 3
        // = 0.
        if (t->GetPoint((c + 1) % 3) == b)
            return t;
        if (any == nullptr)
            any = t;
    }
    return any;
}

void MStlSurfaceBorderPoint::_AddToNeighbourInfo()
{
    if (m_point == nullptr)
        return;
    MStlPointCurveInfo* info = m_point->GetCurveInfo();
    if (info == nullptr)
        m_point->_SetCurveInfo(info = new MStlPointCurveInfo);
    info->AddPoint(this);
}

void MStlSurfaceBorderPoint::_RemovePointFromNeighbourInfo()
{
    if (m_point == nullptr)
        return;
    if (MStlPointCurveInfo* info = m_point->GetCurveInfo())
    {
        info->RemovePoint(this);
        // The info goes with its last border point and is made again by _AddToNeighbourInfo when
        // needed.
        if (info->GetCount() == 0)
            m_point->_SetCurveInfo(nullptr);
    }
}

void MStlSurfaceBorderPoint::ChangeStlPoint(MStlPoint* point)
{
    if (point == m_point)
        return;
    // Only points on a contour are listed in a curve info. The removal must run before m_point
    // changes, because it finds the list through m_point.
    bool const listed = m_contour != nullptr;
    if (listed)
        _RemovePointFromNeighbourInfo();
    m_point = point;
    if (listed)
        _AddToNeighbourInfo();
}

void MStlSurfaceBorderPoint::_InvalidateLinkEdges(MStlSurfaceBorderPoint* p1)
{
    if (m_point == nullptr || p1 == nullptr || p1->m_point == nullptr)
        return;
    MStlPointCurveInfo* info = m_point->GetCurveInfo();
    if (info == nullptr)
        return;
    for (MStlSurfaceBorderPoint* x : *info)
    {
        // The edge from here to p1 belongs to x, while the edge from p1 to here belongs to x's
        // previous point. Both directions are marked, since links pair opposite edges.
        if (x->m_next != nullptr && x->m_next->m_point == p1->m_point)
            x->m_link_valid = false;
        if (x->m_previous != nullptr && x->m_previous->m_point == p1->m_point)
            x->m_previous->m_link_valid = false;
    }
}

void MStlSurfaceBorderPoint::_InvalidateLinkEdges(MStlSurfaceBorderPoint* p1, MStlSurfaceBorderPoint* p2)
{
    if (!IsTopologicalPoint())
        return;
    _InvalidateLinkEdges(p1);
    _InvalidateLinkEdges(p2);
    // The third pair is the edge that joins the neighbours directly: with a, p, b in a row, a to b
    // appears when p goes and vanishes when p comes in.
    if (p1 != nullptr)
        p1->_InvalidateLinkEdges(p2);
}

MStlSurfaceBorderPoint* MStlSurfaceBorderPoint::GetLinkEdge()
{
    if (!m_link_valid)
        _UpdateLinkEdge();
    return m_link;
}

void MStlSurfaceBorderPoint::_UpdateLinkEdge()
{
    m_link = nullptr;
    if (!IsTopologicalPoint() || m_next == nullptr || m_point == nullptr)
    {
        // Marked valid although null, so the next call does not search again.
        m_link_valid = true;
        return;
    }
    if (MStlBase* mesh = _GetStl())
        mesh->ValidateSurfaceBorders(false);
    MStlPoint* a = m_point;
    MStlPoint* b = m_next->m_point;
    MStlPointCurveInfo* infoA = a->GetCurveInfo();
    MStlPointCurveInfo* infoB = b != nullptr ? b->GetCurveInfo() : nullptr;
    // k becomes this edge's rank among the topological edges from a to b in a's list; 255 means it
    // was not found there.
    unsigned int k = 255;
    if (infoA != nullptr)
    {
        unsigned int n = 0;
        for (MStlSurfaceBorderPoint* q : *infoA)
        {
            if (!q->IsTopologicalPoint() || q->m_next == nullptr || q->m_next->m_point != b)
                continue;
            if (q == this)
            {
                k = n;
                break;
            }
            ++n;
        }
    }
    // The k-th edge from a to b is paired with the k-th from b to a. With two each way, the second
    // (k = 1) skips one match and links to the second opposite edge. If there is only one opposite
    // edge, the link stays null.
    if (infoB != nullptr && k != 255)
    {
        unsigned int n = 0;
        for (MStlSurfaceBorderPoint* r : *infoB)
        {
            if (!r->IsTopologicalPoint() || r->m_next == nullptr || r->m_next->m_point != a)
                continue;
            if (n++ == k)
            {
                m_link = r;
                // The partner is linked back at once, so both sides agree.
                r->m_link = this;
                break;
            }
        }
    }
    m_link_valid = true;
}

bool MStlSurfaceBorderPoint::IsBreakpoint()
{
    // Without both neighbours nothing can be derived, so the stored flag decides.
    if (m_contour == nullptr || m_previous == nullptr || m_next == nullptr)
        return m_breakpoint;
    if (!m_contour->IsClosed() && (this == m_contour->GetFirstPoint() || this == m_contour->GetLastPoint()))
        return true;
    MStlSurfaceBorderPoint* a = m_previous;
    if (!m_contour->IsTopologicalContour())
    {
        // Off topological contours, the border breaks where it passes between triangle edges and
        // lines that follow none.
        if (a->IsEdgeOfTriangle() != IsEdgeOfTriangle())
            return true;
        return m_breakpoint;
    }
    MStlSurfaceBorderPoint* l = GetLinkEdge();
    MStlSurfaceBorderPoint* m = a->GetLinkEdge();
    // l belongs to the edge leaving this point and m to the one arriving. The border breaks where
    // only one of them has a partner, or where the partners lie on different contours.
    if ((l == nullptr) != (m == nullptr))
        return true;
    if (l != nullptr && m != nullptr && l->m_contour != m->m_contour)
        return true;
    if (TurnsSharply(a->m_point, m_point, m_next->m_point))
        return true;
    MStlPointCurveInfo const* info = m_point != nullptr ? m_point->GetCurveInfo() : nullptr;
    // With more than two topological edges at the mesh point, the border does not simply run
    // through it.
    return info != nullptr && info->NumTopologicalEdges() > 2;
}
