#include "triangles/data/editing/MZeroTriangleRemover.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

namespace
{
double Along(MStlPoint const* from, MStlPoint const* to, double const* d)
{
    return static_cast<double>(to->GetX() - from->GetX()) * d[0] +
           static_cast<double>(to->GetY() - from->GetY()) * d[1] +
           static_cast<double>(to->GetZ() - from->GetZ()) * d[2];
}
} // namespace

MZeroTriangleRemover::MZeroTriangleRemover() = default;

MZeroTriangleRemover::~MZeroTriangleRemover() = default;



void MZeroTriangleRemover::_Remove(DLIST_ELEMENT<MStlTriangle>* element)
{
    _mesh->RemoveTriangle(element);
}

unsigned long MZeroTriangleRemover::REMOVE_ZERO_TRIANGLES()
{
    return REMOVE_ZERO_TRIANGLES({});
}

unsigned long MZeroTriangleRemover::REMOVE_ZERO_TRIANGLES(std::vector<DLIST_ELEMENT<MStlTriangle>*> known)
{
    if (_mesh == nullptr)
        return 0;
    unsigned long const triangles = _mesh->GetNumTriangles();
    // Splits along a sliver whose neighbours are themselves collinear make new collapsed triangles, which
    // a further pass takes in turn; the bounds keep degenerate input from going on for ever.
    unsigned long const maxSlivers = 2 * triangles + 16;
    constexpr int MaxPasses = 8;
    unsigned long removed = 0, slivers = 0;
    // Each listed element with the list that held it: an element taken by an earlier sliver has gone
    // back to the mesh's pool (whose blocks live as long as the mesh), so it is no longer in that list
    // unless a split made a new triangle in it.
    std::vector<std::pair<DLIST_ELEMENT<MStlTriangle>*, MStlTriangleList*>> collapsed;
    collapsed.reserve(known.size());
    for (DLIST_ELEMENT<MStlTriangle>* node : known)
        collapsed.emplace_back(node, node->element.GetOwnerList());
    bool listed = !collapsed.empty();
    for (int pass = 0; pass < MaxPasses; ++pass)
    {
        // One walk over the mesh lists the collapsed triangles in mesh order and clears their status
        // bytes: the grower takes only collapsed triangles, so only theirs matter, and no sliver needs a
        // reset or a new walk of the whole mesh.
        if (!listed)
            _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                if (_IsCollapsed(node->element))
                    collapsed.emplace_back(node, node->element.GetOwnerList());
            });
        listed = false;
        for (auto const& entry : collapsed)
            entry.first->element.SetStatus(0);
        if (collapsed.empty())
            break;
        _madeCollapsed = false;
        for (auto const& [node, list] : collapsed)
        {
            // Taken by an earlier sliver (and not made again in its list), or no longer collapsed.
            if (node->element.GetOwnerList() != list || !_IsCollapsed(node->element))
                continue;
            MStlTriangle& t = node->element;
            if (++slivers > maxSlivers)
            {
                DeleteAllContours();
                return removed;
            }
            // The sliver's line: its longest edge (corner 1 minus corner 0 vanishes when those two
            // corners coincide, and would leave every turn of the outline unsplit).
            double best = -1.0;
            for (int k = 0; k < 3; ++k)
            {
                MStlPoint const* a = t.GetPoint(k);
                MStlPoint const* b = t.GetPoint((k + 1) % 3);
                double const d[3] = {static_cast<double>(b->GetX() - a->GetX()),
                                     static_cast<double>(b->GetY() - a->GetY()),
                                     static_cast<double>(b->GetZ() - a->GetZ())};
                double const length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                if (length > best)
                {
                    best = length;
                    for (int a2 = 0; a2 < 3; ++a2)
                        _direction[a2] = d[a2];
                }
            }
            if (_shortcut && _IsLone(t))
            {
                _RemoveLoneSliver(node);
                ++removed;
                continue;
            }
            removed += GROW_ZERO_SURFACE_FROM_TRIANGLE(t);
            _Remove(node);
            ++removed;
            DIVIDE_NEIGHBOURS();
        }
        collapsed.clear();
        if (!_madeCollapsed)
            break;
    }
    return removed;
}

unsigned long MZeroTriangleRemover::GROW_ZERO_SURFACE_FROM_TRIANGLE(MStlTriangle& triangle)
{
    // The collapsed triangles' statuses were cleared once for the whole run: the sliver's triangles
    // leave the mesh as they join, and the border counts drop back to 0 when the outline is consumed, so
    // no sliver needs a reset of the whole mesh.
    unsigned long removed = 0;
    StartWithTriangle(&triangle);
    triangle.SetStatus(1);
    while (GetCurrentPoint() != nullptr)
    {
        if (CurrentPointIsExpandable() && _IsCollapsed(*GetExpansionTriangle()))
        {
            MStlTriangle* expansion = GetExpansionTriangle();
            if (Expand())
            {
                expansion->SetStatus(1);
                _Remove(DListNodeOf(expansion));
                _stopPoint = _currentPoint;
                ++removed;
                continue;
            }
        }
        ShiftCurrentEdge();
    }
    return removed;
}

bool MZeroTriangleRemover::_IsLone(MStlTriangle const& triangle)
{
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint const* p = triangle.GetPoint(k);
        if (!p->HasNeighbourArray())
            return false;
        for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
        {
            MStlTriangle const& other = p->GetNeighbour(i)->element;
            if (&other != &triangle && _IsCollapsed(other))
                return false;
        }
    }
    return true;
}

void MZeroTriangleRemover::_RemoveLoneSliver(DLIST_ELEMENT<MStlTriangle>* node)
{
    // The grower would start a border on the three corners in their order, take the sliver in (status 1),
    // find no collapsed triangle to grow into, and leave that border; the sliver is removed, and the
    // split walk goes round the border from its first point until it meets a point where the outline
    // turns back along the line, splits there (or not) and ends, the border being down to two points.
    AddTriangleElement(node);
    MStlPoint* corner[3] = {node->element.GetPoint(0), node->element.GetPoint(1), node->element.GetPoint(2)};
    _Remove(node);
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint* before = corner[(k + 2) % 3];
        MStlPoint* p = corner[k];
        MStlPoint* after = corner[(k + 1) % 3];
        double const g = Along(before, p, _direction);
        double const h = Along(p, after, _direction);
        if (g * h > 0.0)
            continue;
        MStlPoint *l = nullptr, *m = nullptr;
        DLIST_ELEMENT<MStlTriangle>* t1 = _OnlyNeighbourOfEdge(before, p, l);
        DLIST_ELEMENT<MStlTriangle>* t2 = _OnlyNeighbourOfEdge(p, after, m);
        if (std::fabs(h) > std::fabs(g) && t2 != nullptr)
        {
            MStlPoint* first[3] = {before, p, m};
            MStlPoint* second[3] = {after, before, m};
            _DivideTriangle(t2, first, second);
        }
        else if (std::fabs(h) < std::fabs(g) && t1 != nullptr)
        {
            MStlPoint* first[3] = {after, before, l};
            MStlPoint* second[3] = {p, after, l};
            _DivideTriangle(t1, first, second);
        }
        return;
    }
}

DLIST_ELEMENT<MStlTriangle>* MZeroTriangleRemover::ONLY_NEIGHBOUR_OF_EDGE(MStlBorderPoint& point,
                                                                          MStlPoint*& third)
{
    return _OnlyNeighbourOfEdge(point.data.meshPoint, point.next != nullptr ? point.next->data.meshPoint : nullptr,
                                third);
}

DLIST_ELEMENT<MStlTriangle>* MZeroTriangleRemover::_OnlyNeighbourOfEdge(MStlPoint* p, MStlPoint* n,
                                                                        MStlPoint*& third)
{
    third = nullptr;
    if (p == nullptr || n == nullptr || !p->HasNeighbourArray())
        return nullptr;
    DLIST_ELEMENT<MStlTriangle>* found = nullptr;
    for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
    {
        DLIST_ELEMENT<MStlTriangle>* node = p->GetNeighbour(i);
        int const c = node->element.GetPointIndex(p);
        if (c < 0 || node->element.GetPoint((c + 2) % 3) != n)
            continue;
        if (found != nullptr)
        {
            third = nullptr;
            return nullptr;
        }
        found = node;
        third = node->element.GetPoint((c + 1) % 3);
    }
    return found;
}

void MZeroTriangleRemover::_DropContour(MStlBorderContour* contour)
{
    while (contour->GetFirstPoint() != nullptr)
        _RemoveBorderPoint(contour, contour->GetFirstPoint());
    _DeleteContour(contour);
}

void MZeroTriangleRemover::DIVIDE_NEIGHBOURS()
{
    MStlBorderContour* contour = GetFirstContour();
    if (contour == nullptr)
        return;
    MStlBorderPoint* p = contour->GetFirstPoint();
    MStlBorderPoint* stop = p;
    while (true)
    {
        if (contour->GetNumPoints() <= 2)
        {
            _DropContour(contour);
            contour = GetFirstContour();
            if (contour == nullptr)
                break;
            p = stop = contour->GetFirstPoint();
            continue;
        }
        MStlBorderPoint* before = p->prev;
        MStlBorderPoint* after = p->next;
        double const g = Along(before->data.meshPoint, p->data.meshPoint, _direction);
        double const h = Along(p->data.meshPoint, after->data.meshPoint, _direction);
        if (g * h <= 0.0)
        {
            // The outline turns back along the line at P: the shorter of its two edges at P has its far
            // end inside the longer one, and that end is put onto the triangle across the longer edge.
            MStlPoint *l = nullptr, *m = nullptr;
            DLIST_ELEMENT<MStlTriangle>* t1 = ONLY_NEIGHBOUR_OF_EDGE(*before, l);
            DLIST_ELEMENT<MStlTriangle>* t2 = ONLY_NEIGHBOUR_OF_EDGE(*p, m);
            if (std::fabs(h) > std::fabs(g) && t2 != nullptr)
            {
                MStlPoint* first[3] = {before->data.meshPoint, p->data.meshPoint, m};
                MStlPoint* second[3] = {after->data.meshPoint, before->data.meshPoint, m};
                _DivideTriangle(t2, first, second);
            }
            else if (std::fabs(h) < std::fabs(g) && t1 != nullptr)
            {
                MStlPoint* first[3] = {after->data.meshPoint, before->data.meshPoint, l};
                MStlPoint* second[3] = {p->data.meshPoint, after->data.meshPoint, l};
                _DivideTriangle(t1, first, second);
            }
            _RemoveBorderPoint(contour, p);
            p = stop = after;
            continue;
        }
        p = p->next;
        if (p == contour->GetFirstPoint())
        {
            contour = contour->GetNextContour() != nullptr ? contour->GetNextContour() : GetFirstContour();
            p = contour->GetFirstPoint();
        }
        if (p == stop)
            break;
    }
    DeleteAllContours();
}

DLIST_ELEMENT<MStlTriangle>* MZeroTriangleRemover::_Add(MStlPoint** corners, MStlSurface* surface,
                                                        MStlTriangle const& state)
{
    DLIST_ELEMENT<MStlTriangle>* added = _mesh->AddTriangle(corners[0], corners[1], corners[2], surface);
    if (added == nullptr)
        return nullptr;
    added->element.CopyStateFrom(state, true, true, true, false);
    // The mesh computed the normal as it made the triangle.
    if (_IsCollapsed(added->element))
    {
        _madeCollapsed = true;
        added->element.SetStatus(0);
    }
    return added;
}

bool MZeroTriangleRemover::_DivideTriangle(DLIST_ELEMENT<MStlTriangle>* triangle, MStlPoint** first,
                                           MStlPoint** second)
{
    if (MStlTextureFactory* factory = _mesh->GetTextureFactory())
        if (factory->GetTextureFromTriangle(&triangle->element, 0) != nullptr)
            return _DivideTrianglePreservingTextureCoords(triangle, first, second);
    MStlSurface* surface = triangle->element.GetSurface();
    DLIST_ELEMENT<MStlTriangle>* a = _Add(first, surface, triangle->element);
    if (a == nullptr)
        return false;
    if (_Add(second, surface, triangle->element) == nullptr)
    {
        _Remove(a);
        return false;
    }
    _Remove(triangle);
    return true;
}

bool MZeroTriangleRemover::_DivideTrianglePreservingTextureCoords(DLIST_ELEMENT<MStlTriangle>* triangle,
                                                                  MStlPoint** first, MStlPoint** second)
{
    MStlTriangle const& t = triangle->element;
    MStlTexture* texture = _mesh->GetTextureFactory()->GetTextureFromTriangle(&t, 0);
    MStlTextureCoordinates coordinates;
    if (texture == nullptr || !texture->GetCoordinates(&t, coordinates, true))
        return false;
    // A corner of the triangle keeps its pair; another point gets the pair interpolated at it.
    auto pairsOf = [&](MStlPoint** corners) {
        MStlTextureCoordinates out;
        for (int k = 0; k < 3; ++k)
        {
            int const own = t.GetPointIndex(corners[k]);
            if (own >= 0)
            {
                out.u[k] = coordinates.u[own];
                out.v[k] = coordinates.v[own];
            }
            else
                MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(
                    out.u[k], out.v[k],
                    MMPoint3d<float>(static_cast<float>(corners[k]->GetX()), static_cast<float>(corners[k]->GetY()),
                                     static_cast<float>(corners[k]->GetZ())),
                    t, coordinates);
        }
        return out;
    };
    MStlSurface* surface = t.GetSurface();
    DLIST_ELEMENT<MStlTriangle>* a = _Add(first, surface, t);
    if (a == nullptr)
        return false;
    texture->AddTriangle(&a->element, pairsOf(first), true);
    DLIST_ELEMENT<MStlTriangle>* b = _Add(second, surface, t);
    if (b == nullptr)
    {
        texture->RemoveTriangle(&a->element);
        _Remove(a);
        return false;
    }
    texture->AddTriangle(&b->element, pairsOf(second), true);
    texture->RemoveTriangle(&t);
    _Remove(triangle);
    return true;
}
