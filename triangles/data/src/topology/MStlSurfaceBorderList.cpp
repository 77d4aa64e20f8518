/*
 * Keeps a border's contours in a doubly linked list threaded through the contours themselves, and
 * passes point operations on to the contour that holds the point. Insertion and unlisting keep
 * head, tail, count and each contour's pointer back to its border in step, while sorting relinks
 * the same contours. Queries walk from the head and either sum or stop at the first contour that
 * settles the answer. The border owns what it lists, so clearing or destroying it deletes the
 * contours.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <algorithm>

// The contour list of a border and the operations that reach into its contours.

MStlSurfaceBorder::MStlSurfaceBorder(MStlBase* mesh) : MStlCallback(mesh), _mesh(mesh) {}

MStlSurfaceBorder::MStlSurfaceBorder(MStlBase* mesh, bool topological, bool)
    : MStlCallback(mesh), _mesh(mesh), _topological(topological)
{
}

MStlSurfaceBorder::~MStlSurfaceBorder()
{
    ClearBorder();
    _UnregisterObject(this);
}

MStlBase* MStlSurfaceBorder::GetStl() const
{
    return _surface != nullptr ? _surface->GetStl() : _mesh;
}

void MStlSurfaceBorder::SetSurface(MStlSurface* surface)
{
    _surface = surface;
    // A null surface skips the registration, and GetStl then falls back on _mesh.
    if (surface != nullptr)
        _valid.Register(&surface->GetValidityField(), "Surface Border");
}

MStlSurfaceBorderContour* MStlSurfaceBorder::AddContour(MStlSurfaceBorderContour* contour)
{
    return AddContourAfter(contour, _last);
}

MStlSurfaceBorderContour* MStlSurfaceBorder::AddContourAfter(MStlSurfaceBorderContour* contour,
                                                             MStlSurfaceBorderContour* after)
{
    // Null asks for a new contour. One passed in must not be on a list, because its links are
    // overwritten without being unhooked first.
    if (contour == nullptr)
        contour = new MStlSurfaceBorderContour(this, true);
    contour->m_border = this;
    contour->m_previous = after;
    // A null `after` means the front. With A, B listed, adding X after A gives X the next contour
    // B, then B and A are pointed at X, and the tail stays B.
    contour->m_next = after != nullptr ? after->m_next : _first;
    if (contour->m_next != nullptr)
        contour->m_next->m_previous = contour;
    else
        _last = contour;
    if (after != nullptr)
        after->m_next = contour;
    else
        _first = contour;
    ++_count;
    return contour;
}

void MStlSurfaceBorder::_Unlist(MStlSurfaceBorderContour* contour)
{
    // A contour of another border, or one already unlisted, is left alone, so the ends and the
    // count stay right.
    if (contour->m_border != this)
        return;
    if (contour->m_previous != nullptr)
        contour->m_previous->m_next = contour->m_next;
    else
        _first = contour->m_next;
    if (contour->m_next != nullptr)
        contour->m_next->m_previous = contour->m_previous;
    else
        _last = contour->m_previous;
    contour->m_next = contour->m_previous = nullptr;
    contour->m_border = nullptr;
    --_count;
}

void MStlSurfaceBorder::RemoveContour(MStlSurfaceBorderContour* contour, bool deleteIt)
{
    if (contour == nullptr)
        return;
    // Clearing comes before unlisting, while the contour still knows its border. Without deleteIt
    // the points stay and the caller takes over the contour.
    if (deleteIt)
        contour->Clear();
    _Unlist(contour);
    if (deleteIt)
        delete contour;
}

void MStlSurfaceBorder::ClearBorder()
{
    while (_first != nullptr)
        RemoveContour(_first, true);
}

MStlSurfaceBorder& MStlSurfaceBorder::operator=(MStlSurfaceBorder const& source)
{
    // Without this exit ClearBorder would delete the very contours that are to be copied.
    if (this == &source)
        return *this;
    ClearBorder();
    // Appending keeps the source's order. Only contours are copied: the surface, mesh and
    // topological flag remain this border's own.
    for (auto const* c = source._first; c != nullptr; c = c->m_next)
        *AddContour(nullptr) = *c;
    _valid.SetValidated();
    return *this;
}

unsigned long MStlSurfaceBorder::GetNumPoints() const
{
    unsigned long n = 0;
    for (auto const* c = _first; c != nullptr; c = c->m_next)
        n += c->GetNumPoints();
    return n;
}

unsigned long MStlSurfaceBorder::GetNumEdges() const
{
    unsigned long n = 0;
    for (auto const* c = _first; c != nullptr; c = c->m_next)
        n += c->GetNumEdges();
    return n;
}

bool MStlSurfaceBorder::HasBadEdges() const
{
    for (auto const* c = _first; c != nullptr; c = c->m_next)
        if (c->HasBadEdges())
            return true;
    return false;
}

MStlSurfaceBorderPoint* MStlSurfaceBorder::InsertPoint(MStlPoint* point, MStlSurfaceBorderPoint* after,
                                                       bool alsoLinked)
{
    // The contour is known only through `after`, so without one there is nowhere to insert and the
    // result is null.
    return after != nullptr && after->GetContour() != nullptr
               ? after->GetContour()->InsertPoint(point, after, alsoLinked)
               : nullptr;
}

MStlSurfaceBorderPoint* MStlSurfaceBorder::InsertPointAtEnd(MStlPoint* point)
{
    return _last != nullptr ? _last->InsertPointAtEnd(point) : nullptr;
}

void MStlSurfaceBorder::RemovePoint(MStlSurfaceBorderPoint* point, bool release)
{
    if (point != nullptr && point->GetContour() != nullptr)
        point->GetContour()->RemovePoint(point, release);
}

void MStlSurfaceBorder::ChangeStlPointOfPoint(MStlSurfaceBorderPoint* point, MStlPoint* meshPoint)
{
    // The change comes first because the invalidation reads the curve info of the new mesh point.
    // Both neighbours are passed, as the edges on either side each get a new end.
    point->ChangeStlPoint(meshPoint);
    if (_topological)
        point->_InvalidateLinkEdges(point->GetPrevious(), point->GetNext());
}

MStlSurfaceBorderPoint* MStlSurfaceBorder::FindPoint(MStlPoint const* point) const
{
    for (auto const* c = _first; c != nullptr; c = c->m_next)
        if (MStlSurfaceBorderPoint* p = c->FindPoint(point))
            return p;
    return nullptr;
}

bool MStlSurfaceBorder::IsCompletelySurrounded()
{
    // A border without contours counts as surrounded.
    for (auto* c = _first; c != nullptr; c = c->m_next)
        if (!c->IsCompletelySurrounded())
            return false;
    return true;
}

void MStlSurfaceBorder::UpdateAllLinkEdges()
{
    for (auto* c = _first; c != nullptr; c = c->m_next)
        c->UpdateAllLinkEdges();
}

void MStlSurfaceBorder::OrderContoursWrtNrOfEdges()
{
    std::vector<MStlSurfaceBorderContour*> contours;
    for (auto* c = _first; c != nullptr; c = c->m_next)
        contours.push_back(c);
    // Most edges first, with ties in their former order: counts 4, 9, 4 become 9, 4, 4.
    std::stable_sort(contours.begin(), contours.end(),
                     [](auto const* a, auto const* b) { return a->GetNumEdges() > b->GetNumEdges(); });
    MStlSurfaceBorderContour* previous = nullptr;
    for (auto* c : contours)
    {
        c->m_previous = previous;
        c->m_next = nullptr;
        if (previous != nullptr)
            previous->m_next = c;
        previous = c;
    }
    _first = contours.empty() ? nullptr : contours.front();
    _last = previous;
}
