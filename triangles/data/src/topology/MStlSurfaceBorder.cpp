/*
 * Implements the contours of a surface border as circular doubly linked rings of points, along
 * with searches by coordinates over contours and borders. m_first only marks where the ring
 * begins, and the last point is the one before it; an open contour is the same ring with its
 * closed flag off. Each change of the ring has to keep four things in step: the point count, the
 * curve info at the mesh points, the cached link edges to neighbouring contours, and the
 * sub-contours, which the contour owns. Insertions therefore meet in _InsertAfter and
 * _InsertAtEnd, and removals that release points go through RemovePoint.
 */
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"
#include "triangles/data/topology/MStlSubContour.h"

#include <algorithm>
#include <cmath>
#include <limits>

MStlSurfaceBorderContour::MStlSurfaceBorderContour(MStlBase* mesh) : m_mesh(mesh) {}

// Takes the mesh from the border but does not enter itself in the border's list; the destructor
// does take it off.
MStlSurfaceBorderContour::MStlSurfaceBorderContour(MStlSurfaceBorder* border, bool)
    : m_border(border), m_mesh(border->GetStl())
{
}

MStlSurfaceBorderContour::~MStlSurfaceBorderContour()
{
    // Leaves the border's list first, so the border no longer lists a contour that is being
    // emptied. The border must still exist here, as Clear asks it whether it is topological.
    if (m_border != nullptr)
        m_border->_Unlist(this);
    MStlSurfaceBorderContour::Clear();
    _UnregisterObject(this);
}

bool MStlSurfaceBorderContour::IsTopologicalContour() const
{
    return m_border != nullptr && m_border->IsTopological();
}

void MStlSurfaceBorderContour::_LinkAtEnd(MStlSurfaceBorderPoint* point)
{
    if (m_first == nullptr)
    {
        point->m_next = point->m_previous = point;
        m_first = point;
    }
    else
    {
        MStlSurfaceBorderPoint* last = m_first->m_previous;
        point->m_previous = last;
        point->m_next = m_first;
        last->m_next = point;
        m_first->m_previous = point;
    }
    point->m_contour = this;
    ++m_count;
}

void MStlSurfaceBorderContour::_Unlink(MStlSurfaceBorderPoint* point)
{
    // The only point is linked to itself, so there are no neighbours to join and the ring just
    // becomes empty.
    if (m_count <= 1)
        m_first = nullptr;
    else
    {
        point->m_previous->m_next = point->m_next;
        point->m_next->m_previous = point->m_previous;
        if (m_first == point)
            m_first = point->m_next;
    }
    point->m_next = point->m_previous = nullptr;
    point->m_contour = nullptr;
    --m_count;
}

bool MStlSurfaceBorderContour::_Contains(MStlSurfaceBorderPoint const* point) const
{
    // The back pointer answers without walking the ring, which is why linking and unlinking must
    // keep it exact.
    return point != nullptr && point->m_contour == this;
}

MStlSurfaceBorderPoint* MStlSurfaceBorderContour::_CreatePoint(MStlPoint* point)
{
    // RemovePoint gives points back to the pool of its own mesh, so a point may only change over
    // to a contour of the same mesh.
    return m_mesh->GetMemoryPool().GetCurvePool().NewElement(point);
}

void MStlSurfaceBorderContour::_InsertAfter(MStlSurfaceBorderPoint* point, MStlSurfaceBorderPoint* after)
{
    if (m_first == nullptr || after == nullptr)
    {
        _InsertAtEnd(point);
        return;
    }
    point->m_previous = after;
    point->m_next = after->m_next;
    // The old successor has to be reached through after->m_next before that pointer is
    // overwritten.
    after->m_next->m_previous = point;
    after->m_next = point;
    point->m_contour = this;
    ++m_count;
    point->_AddToNeighbourInfo();
    // The edge from after to its successor is now two edges, so links cached for it no longer
    // hold.
    if (IsTopologicalContour())
        point->_InvalidateLinkEdges(point->m_previous, point->m_next);
}

void MStlSurfaceBorderContour::_InsertAtEnd(MStlSurfaceBorderPoint* point)
{
    if (m_first != nullptr)
    {
        // The last point is never null here, so _InsertAfter does the linking and does not call
        // back.
        _InsertAfter(point, m_first->m_previous);
        return;
    }
    point->m_next = point->m_previous = point;
    m_first = point;
    m_count = 1;
    point->m_contour = this;
    point->_AddToNeighbourInfo();
}

MStlSurfaceBorderPoint* MStlSurfaceBorderContour::_RemoveFirstPoint()
{
    MStlSurfaceBorderPoint* first = m_first;
    // Only unlinks: curve info and sub-contours keep referring to the point, unlike after
    // RemovePoint.
    if (first != nullptr)
        _Unlink(first);
    return first;
}

MStlSurfaceBorderPoint* MStlSurfaceBorderContour::InsertPointAtEnd(MStlPoint* point)
{
    MStlSurfaceBorderPoint* p = _CreatePoint(point);
    _InsertAtEnd(p);
    return p;
}

MStlSurfaceBorderPoint* MStlSurfaceBorderContour::InsertPointAtFront(MStlPoint* point)
{
    MStlSurfaceBorderPoint* p = _CreatePoint(point);
    // Between last and first is the same place in the ring for both ends; moving m_first onto the
    // new point makes it the front.
    _InsertAtEnd(p);
    SetFirstPointAt(p);
    return p;
}

MStlSurfaceBorderPoint* MStlSurfaceBorderContour::InsertPoint(MStlPoint* point, MStlSurfaceBorderPoint* after,
                                                              bool alsoLinked)
{
    // Read before the insertion, which in a topological contour invalidates the links around the
    // new point.
    MStlSurfaceBorderPoint* link = alsoLinked && after != nullptr ? after->GetLinkEdge() : nullptr;
    MStlSurfaceBorderPoint* p = _CreatePoint(point);
    _InsertAfter(p, after);
    if (link != nullptr && link->m_contour != nullptr)
    {
        MStlSurfaceBorderContour* other = link->m_contour;
        // The neighbouring contour gets a point of its own on the same mesh point, so both sides
        // of the shared edge stay split alike.
        other->_InsertAfter(other->_CreatePoint(point), link);
    }
    return p;
}

void MStlSurfaceBorderContour::SetFirstPointAt(MStlSurfaceBorderPoint* point)
{
    // Runs from the back because entries are erased on the way.
    for (std::size_t i = m_sub_contours.size(); i > 0; --i)
    {
        MStlSubContour* s = m_sub_contours[i - 1];
        if (s->IsCyclic())
        {
            // A cyclic sub-contour covers the ring from any point, so it is only rebased to the
            // new first and last point.
            s->_SetPoints(point, point->m_previous);
            continue;
        }
        // An open run must not pass the ring's beginning. With points P0 to P4 and a run P1 to P3,
        // a new first point P1, P4 or P0 keeps the run, while P2 or P3 deletes it.
        if (s->GetStartPoint() != point && s->_Covers(point))
        {
            m_sub_contours.erase(m_sub_contours.begin() + static_cast<long>(i - 1));
            delete s;
        }
    }
    m_first = point;
}

void MStlSurfaceBorderContour::_DeleteSubContoursAt(MStlSurfaceBorderPoint const* point)
{
    for (std::size_t i = m_sub_contours.size(); i > 0; --i)
    {
        MStlSubContour* s = m_sub_contours[i - 1];
        // Only end points matter: a run with the point in its middle stays and becomes one edge
        // shorter.
        if (s->GetStartPoint() == point || s->GetEndPoint() == point)
        {
            m_sub_contours.erase(m_sub_contours.begin() + static_cast<long>(i - 1));
            delete s;
        }
    }
}

void MStlSurfaceBorderContour::RemovePoint(MStlSurfaceBorderPoint* point, bool release)
{
    if (point == nullptr || point->m_contour != this)
        return;
    MStlSurfaceBorderPoint* previous = point->m_previous;
    // Done while the point is still linked and knows its contour.
    point->_RemovePointFromNeighbourInfo();
    // Unlinking clears the contour; the link invalidation below needs the old neighbours only.
    _Unlink(point);
    // A point that was alone in the ring is its own predecessor and leaves no edge to invalidate.
    if (previous != nullptr && previous != point && m_border != nullptr && m_border->IsTopological())
    {
        // The contour is put back just for this call, and previous->m_next is already the point
        // that followed the removed one.
        point->m_contour = this;
        point->_InvalidateLinkEdges(previous, previous->m_next);
        point->m_contour = nullptr;
    }
    // Must come before the point returns to the pool, where its address could be reused while a
    // sub-contour still held it.
    _DeleteSubContoursAt(point);
    point->m_link = nullptr;
    // Without release the caller keeps the point with its values and can link it into another
    // contour.
    if (release)
    {
        point->ClearPointValues();
        m_mesh->GetMemoryPool().GetCurvePool().ReturnElement(point);
    }
}

void MStlSurfaceBorderContour::Clear()
{
    // Deleted first, so that removing the points has no sub-contours left to search.
    for (MStlSubContour* s : m_sub_contours)
        delete s;
    m_sub_contours.clear();
    while (m_first != nullptr)
        RemovePoint(m_first, true);
}

void MStlSurfaceBorderContour::InvertPointOrder()
{
    if (m_first == nullptr)
        return;
    MStlSurfaceBorderPoint* last = m_first->m_previous;
    MStlSurfaceBorderPoint* p = m_first;
    for (unsigned long i = 0; i < m_count; ++i)
    {
        MStlSurfaceBorderPoint* next = p->m_next;
        std::swap(p->m_next, p->m_previous);
        // Each point now starts a different edge: in A, B, C the point A started A-B and now
        // starts A-C.
        p->m_link_valid = false;
        p = next;
    }
    for (MStlSubContour* s : m_sub_contours)
        s->_SetPoints(s->GetEndPoint(), s->GetStartPoint());
    // An open contour has its gap between last and first, and the gap must stay there. Reversing
    // A, B, C without this would give A, C, B with a false edge A-C; starting at C gives C, B, A.
    // The sub-contours were turned round beforehand, so a run that ended at the old last point now
    // starts there and survives.
    if (!m_closed)
        SetFirstPointAt(last);
}

bool MStlSurfaceBorderContour::HasBadEdges() const
{
    // Good means that every edge has triangles running in both directions.
    return GetNumEdges() != GetNumOfAttachedEdges(3);
}

MStlSurfaceBorderContour& MStlSurfaceBorderContour::operator=(MStlSurfaceBorderContour const& source)
{
    // Clear would otherwise empty the source before it is read. Sub-contours are not copied.
    if (this == &source)
        return *this;
    Clear();
    SetIsClosed(source.m_closed);
    MStlSurfaceBorderPoint* s = source.m_first;
    for (unsigned long i = 0; i < source.m_count; ++i, s = s->m_next)
    {
        MStlPoint* point = s->m_point;
        // Within one mesh the points are shared; from another mesh they are added here by their
        // coordinates.
        if (source.m_mesh != m_mesh && point != nullptr)
            point = m_mesh->GetPointList().AddPoint(point->GetX(), point->GetY(), point->GetZ(), false);
        MStlSurfaceBorderPoint* p = _CreatePoint(point);
        _InsertAtEnd(p);
        if (s->m_values != nullptr)
        {
            // Each point has its own pair of values, so the array is duplicated.
            p->m_values = new double[2];
            p->m_values[0] = s->m_values[0];
            p->m_values[1] = s->m_values[1];
        }
        p->m_breakpoint = const_cast<MStlSurfaceBorderPoint*>(s)->IsBreakpoint();
    }
    return *this;
}

MStlSurfaceBorderPoint* MStlSurfaceBorderContour::FindPoint(MStlPoint const* point) const
{
    MStlSurfaceBorderPoint* p = m_first;
    for (unsigned long i = 0; i < m_count; ++i, p = p->m_next)
        if (p->m_point == point)
            return p;
    return nullptr;
}

void MStlSurfaceBorderContour::UpdateAllLinkEdges()
{
    MStlSurfaceBorderPoint* p = m_first;
    for (unsigned long i = 0; i < m_count; ++i, p = p->m_next)
        p->_UpdateLinkEdge();
}

bool MStlSurfaceBorderContour::IsCompletelySurrounded()
{
    MStlSurfaceBorderPoint* p = m_first;
    // Asks every point, including the last one of an open contour; an empty contour counts as
    // surrounded.
    for (unsigned long i = 0; i < m_count; ++i, p = p->m_next)
        if (p->GetLinkEdge() == nullptr)
            return false;
    return true;
}

double MStlSurfaceBorderContour::GetTotalLength() const
{
    double sum = 0.0;
    MStlSurfaceBorderPoint* p = m_first;
    for (unsigned long i = 0; i < GetNumEdges(); ++i, p = p->m_next)
        sum += p->GetLength();
    return sum;
}

double MStlSurfaceBorderContour::GetLengthOfAttachment() const
{
    double sum = 0.0;
    MStlSurfaceBorderPoint* p = m_first;
    for (unsigned long i = 0; i < GetNumEdges(); ++i, p = p->m_next)
        if (p->IsEdgeOfTriangle())
            sum += p->GetLength();
    return sum;
}

double MStlSurfaceBorderContour::GetDegreeOfAttachment() const
{
    // Without edges there is no length to divide by, so the result is NaN rather than 0. An
    // attached length of 6 out of 8 gives 75.
    if (GetNumEdges() == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return 100.0 * GetLengthOfAttachment() / GetTotalLength();
}

unsigned long MStlSurfaceBorderContour::GetNumOfAttachedEdges(int type) const
{
    if (type < 0 || type > 3)
        return 0;
    unsigned long n = 0;
    MStlSurfaceBorderPoint* p = m_first;
    for (unsigned long i = 0; i < GetNumEdges(); ++i, p = p->m_next)
    {
        unsigned long f = 0, b = 0;
        CountEdgeTriangles(p->m_point, p->m_next->m_point, f, b);
        bool const hit = type == 0 ? f + b > 0 : type == 1 ? f > 0 : type == 2 ? b > 0 : (f > 0 && b > 0);
        n += hit ? 1 : 0;
    }
    return n;
}

double MStlSurfaceBorderContour::SurfaceAreaWithSignUV() const
{
    double sum = 0.0;
    MStlSurfaceBorderPoint* p = m_first;
    for (unsigned long i = 0; i < m_count; ++i, p = p->m_next)
    {
        MStlSurfaceBorderPoint const* q = p->m_next;
        // Sums the signed trapezoids between each edge and the U axis; edges of constant U add
        // nothing. The unit square (0,0), (1,0), (1,1), (0,1) gives -1, so counter-clockwise is
        // negative and clockwise positive.
        if (q->GetU() != p->GetU())
            sum += (q->GetV() + p->GetV()) * (q->GetU() - p->GetU()) / 2.0;
    }
    return sum;
}

MStlSubContour* MStlSurfaceBorderContour::AddSubContour(MStlSurfaceBorderPoint* start,
                                                        MStlSurfaceBorderPoint* end, bool cyclic)
{
    // Both ends must lie on this contour, and only a closed one accepts equal ends, which stand
    // for the whole ring.
    if (!_Contains(start) || !_Contains(end) || (!m_closed && start == end))
        return nullptr;
    auto* s = new MStlSubContour(this, start, end);
    // Set after construction, so the argument overrides the flag the constructor derived from
    // equal end points.
    s->SetCyclic(cyclic);
    m_sub_contours.push_back(s);
    return s;
}

MStlSubContour* MStlSurfaceBorderContour::AddSubContour(MStlSurfaceBorderPoint* point)
{
    if (!_Contains(point))
        return nullptr;
    auto* s = new MStlSubContour(this, point);
    m_sub_contours.push_back(s);
    return s;
}

MStlSubContour* MStlSurfaceBorderContour::FindSubContour(MStlSurfaceBorderPoint const* start,
                                                         MStlSurfaceBorderPoint const* end) const
{
    for (MStlSubContour* s : m_sub_contours)
        if (s->GetStartPoint() == start && s->GetEndPoint() == end)
            return s;
    return nullptr;
}

void MStlSurfaceBorderContour::RemoveSubContour(MStlSubContour const* subContour)
{
    // The values are copied first because subContour may itself be in the list and be deleted by
    // the loop. All entries equal to it go, so a copy serves as well as the original.
    MStlSurfaceBorderContour const* c = subContour->GetContour();
    MStlSurfaceBorderPoint const* start = subContour->GetStartPoint();
    MStlSurfaceBorderPoint const* end = subContour->GetEndPoint();
    bool const cyclic = subContour->IsCyclic();
    for (std::size_t i = m_sub_contours.size(); i > 0; --i)
    {
        MStlSubContour* s = m_sub_contours[i - 1];
        if (s->GetContour() == c && s->GetStartPoint() == start && s->GetEndPoint() == end &&
            s->IsCyclic() == cyclic)
        {
            m_sub_contours.erase(m_sub_contours.begin() + static_cast<long>(i - 1));
            delete s;
        }
    }
}

bool PointOnContour(MStlSurfaceBorderPoint const*& found, MStlSurfaceBorderContour const* contour,
                    MStlPoint const* point)
{
    found = nullptr;
    MStlSurfaceBorderPoint const* p = contour->GetFirstPoint();
    for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, p = p->GetNext())
    {
        MStlPoint const* q = p->GetStlPoint();
        // Coordinates must match exactly, without tolerance, so the point may come from another
        // mesh.
        if (q != nullptr && q->GetX() == point->GetX() && q->GetY() == point->GetY() &&
            q->GetZ() == point->GetZ())
        {
            found = p;
            return true;
        }
    }
    return false;
}

bool PointOnBorder(MStlSurfaceBorderPoint const*& found, MStlSurfaceBorder const* border,
                   MStlPoint const* point)
{
    for (auto const* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        if (PointOnContour(found, c, point))
            return true;
    return false;
}
