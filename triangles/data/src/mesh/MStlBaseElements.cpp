/*
 * Puts points and triangles into the mesh, takes triangles out, and answers questions about its
 * measures and memory. The point overloads all end in the sorted point list, and the triangle
 * overloads all end in the one that takes three points and a surface, so the checks there hold for
 * each of them. Areas and volume come from the shared properties object and are scaled to user
 * units on the way out. The buffer methods work on the free lists of the element pools and add
 * whole blocks.
 */
#include "common/shared/MUnit.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

// Points, triangles, cached values and memory of the mesh.

MStlPoint* MStlBase::AddPoint(long x, long y, long z, bool allowDuplicate)
{
    return _points->AddPoint(x, y, z, allowDuplicate);
}

MStlPoint* MStlBase::AddPoint(long const* xyz, bool allowDuplicate)
{
    return AddPoint(xyz[0], xyz[1], xyz[2], allowDuplicate);
}

MStlPoint* MStlBase::AddPoint(MStlPoint const* point, bool allowDuplicate)
{
    return AddPoint(point->GetX(), point->GetY(), point->GetZ(), allowDuplicate);
}

MStlPoint* MStlBase::AddPoint(MMPoint3dIntegerTypes<long> const& p, bool allowDuplicate)
{
    return AddPoint(p.x, p.y, p.z, allowDuplicate);
}

MStlPoint* MStlBase::AddPoint(MMPoint3d<double> const& p, bool allowDuplicate)
{
    // Rounds to the nearest integer with halves going away from zero, so 2.5 becomes 3 and -2.5
    // becomes -3; a plain cast would cut both towards zero.
    return AddPoint(std::lround(p.x), std::lround(p.y), std::lround(p.z), allowDuplicate);
}

MStlPoint* MStlBase::AddUserDefinedPoint(long x, long y, long z, bool allowDuplicate)
{
    MStlPoint* p = AddPoint(x, y, z, allowDuplicate);
    // A point that triangles already use is not turned into a user defined one: the caller gets
    // null, although the point is in the mesh.
    if (p == nullptr || p->GetNumTriangles() > 0)
        return nullptr;
    p->SetUserDefined(true);
    return p;
}

MStlPoint* MStlBase::GetPoint(long x, long y, long z) const
{
    return _points->GetPoint(x, y, z);
}

MStlPoint* MStlBase::ChangePointCoordinates(MStlPoint* point, long x, long y, long z, bool merge)
{
    return _points->ChangePointCoordinates(point, x, y, z, merge);
}

DLIST_ELEMENT<MStlTriangle>* MStlBase::AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2,
                                                   MStlSurface* surface)
{
    // Corners are compared by address, not by coordinates, so two separate points at the same
    // place pass this test.
    if (p0 == p1 || p1 == p2 || p0 == p2 || p0 == nullptr || p1 == nullptr || p2 == nullptr)
        return nullptr;
    if (surface == nullptr)
        surface = GetMainSurface();
    MStlTriangleList& list = surface->GetTriangleList();
    DLIST_ELEMENT<MStlTriangle>* node = list._NewElement(p0, p1, p2);
    if (node != nullptr)
        list._AddTriangleElement(node);
    return node;
}

DLIST_ELEMENT<MStlTriangle>* MStlBase::AddTriangle(MStlPoint** corners, MStlSurface* surface)
{
    return AddTriangle(corners[0], corners[1], corners[2], surface);
}

// The corners are added before the triangle is checked, so a call that returns null because two
// corners coincide can still leave new points behind.
DLIST_ELEMENT<MStlTriangle>* MStlBase::AddTriangle(long x0, long y0, long z0, long x1, long y1, long z1,
                                                   long x2, long y2, long z2, MStlSurface* surface)
{
    MStlPoint* p0 = AddPoint(x0, y0, z0, false);
    MStlPoint* p1 = AddPoint(x1, y1, z1, false);
    MStlPoint* p2 = AddPoint(x2, y2, z2, false);
    return AddTriangle(p0, p1, p2, surface);
}

DLIST_ELEMENT<MStlTriangle>* MStlBase::AddTriangle(long* c0, long* c1, long* c2, MStlSurface* surface)
{
    return AddTriangle(c0[0], c0[1], c0[2], c1[0], c1[1], c1[2], c2[0], c2[1], c2[2], surface);
}

DLIST_ELEMENT<MStlTriangle>* MStlBase::AddTriangle(MMPoint3dIntegerTypes<long>& c0,
                                                   MMPoint3dIntegerTypes<long>& c1,
                                                   MMPoint3dIntegerTypes<long>& c2, MStlSurface* surface)
{
    long a[3] = {c0.x, c0.y, c0.z}, b[3] = {c1.x, c1.y, c1.z}, c[3] = {c2.x, c2.y, c2.z};
    return AddTriangle(a, b, c, surface);
}

// Uses the triangle's own points by address, so they have to belong to this mesh. The new triangle
// goes to the main surface, and the flag has no effect.
DLIST_ELEMENT<MStlTriangle>* MStlBase::AddTriangle(MStlTriangle& triangle, bool)
{
    return AddTriangle(triangle.GetPoint(0), triangle.GetPoint(1), triangle.GetPoint(2),
                       static_cast<MStlSurface*>(nullptr));
}

MStlTriangle* MStlBase::AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2, unsigned long surface)
{
    // Appends surfaces until the index exists: with 2 surfaces and index 4, three are added. This
    // happens even when the triangle is then refused.
    while (GetNumSurfaces() <= surface)
        AddNewSurface();
    auto* node = AddTriangle(p0, p1, p2, GetSurface(surface));
    return node != nullptr ? &node->element : nullptr;
}

void MStlBase::RemoveTriangle(DLIST_ELEMENT<MStlTriangle>* element)
{
    RemoveTriangle(element, _removeMode);
}

// The outcome follows the removal mode of the mesh that owns the element's surface; the argument is
// kept for overriding meshes.
void MStlBase::RemoveTriangle(DLIST_ELEMENT<MStlTriangle>* element, MRemoveTriangleMode)
{
    // An element that is in no surface's list is left alone.
    MStlTriangleList* list = element->element.GetOwnerList();
    if (list == nullptr || list->GetSurface() == nullptr)
        return;
    MStlBase* owner = list->GetStl();
    switch (owner->_removeMode)
    {
    case RemoveDelete:
        // The element has to leave the list before it is deleted, because unlinking still needs
        // its contents.
        list->_RemoveTriangleElement(element);
        list->_DeleteElement(element);
        break;
    case RemoveMoveToList:
        // Without a list for removed triangles, the triangle stays in its surface.
        if (owner->_removedTriangles != nullptr)
            owner->_removedTriangles->MoveTriangle(element, nullptr);
        break;
    default:
        break;
    }
}

// Looks at the main surface alone; a triangle added later to another surface is not found here.
DLIST_ELEMENT<MStlTriangle>* MStlBase::GetLastTriangle() const
{
    MStlSurface const* main = GetMainSurface();
    return main != nullptr ? main->GetTriangleList().GetTail() : nullptr;
}

void MStlBase::TruncatePointTriangleArrays()
{
    for (auto it = _points->Begin(); it != _points->End(); ++it)
        it->TruncateTriangleArray();
}

// The argument is a set of bits that may be combined: 0x41 runs the normals and then the extremes,
// while 0x02 alone does nothing.
void MStlBase::Update(unsigned long what, bool force)
{
    if (what & 0x40u)
        UpdateNormals(force);
    if (what & 0x01u)
        UpdateExtremes(force);
    if (what & 0x20u)
        UpdateSurfaceBorders(force);
}

// Recalculates every normal on each call, whatever the flag says.
void MStlBase::UpdateNormals(bool)
{
    ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { node->element.CalculateNormal(); });
}

void MStlBase::UpdateExtremes(bool force)
{
    if (force)
        _properties->InvalidateExtremes();
    _properties->ValidateExtremes();
}

namespace
{
// Divisor from stored lengths to user lengths. Areas divide by its square and volumes by its cube:
// with a factor of 1000, a stored area of 5,000,000 gives 5, and so does a stored volume of
// 5,000,000,000.
double UserUnit()
{
    return static_cast<double>(MUnit::GetISU());
}
} // namespace

double MStlBase::Volume() const
{
    double const f = UserUnit();
    return _properties->GetGeomProperties().m_volume / (f * f * f);
}

double MStlBase::SurfaceArea() const
{
    double const f = UserUnit();
    return _properties->GetGeomProperties().m_area / (f * f);
}

double MStlBase::SurfaceAreaXY() const
{
    double const f = UserUnit();
    return _properties->GetGeomProperties().m_areaXY / (f * f);
}

double MStlBase::SurfaceAreaZ() const
{
    double const f = UserUnit();
    return _properties->GetGeomProperties().m_areaZ / (f * f);
}

void MStlBase::SetTriangleBufferSize(unsigned long const& n)
{
    MStlTriangleElementPool& pool = _pool->GetTrianglePool();
    // The request is for n elements still free, not for n in total, so triangles already in the
    // mesh do not count towards it.
    unsigned long const free = pool.GetFreeList()->GetCount();
    // Rounds the shortfall up to whole blocks: n = 2500 with 300 free and blocks of 1000 gives
    // (2200 + 999) / 1000 = 3. The test also keeps the unsigned subtraction from wrapping.
    if (free < n)
        pool._AllocateExtraPools((n - free + pool.GetBlockSize() - 1) / pool.GetBlockSize());
}

void MStlBase::SetPointBufferSize(unsigned long const& n)
{
    MStlPointElementPool& pool = _pool->GetPointPool();
    while (pool.GetFreeList()->GetCount() < n)
        pool._AllocateExtraPool();
    _points->Reserve(n);
}

void MStlBase::Reserve(unsigned long const& points, unsigned long const& triangles)
{
    SetTriangleBufferSize(triangles);
    SetPointBufferSize(points);
}

// 160 bytes per triangle element, 72 per point node, 8 per neighbour entry and 1456 for the mesh; a
// mesh without triangles is estimated with two triangles and six neighbour entries per point.
unsigned long MStlBase::CalculateSizeOf(unsigned long points, unsigned long triangles,
                                        unsigned long neighbourEntries)
{
    // Each zero count is replaced on its own. For 100 points and two zeros this gives 200 * 160 +
    // 100 * 72 + 600 * 8 + 1456 = 45456 bytes.
    unsigned long const t = triangles != 0 ? triangles : 2 * points;
    unsigned long const n = neighbourEntries != 0 ? neighbourEntries : 6 * points;
    return t * 160 + points * 72 + n * 8 + 1456;
}

unsigned long MStlBase::CalculateSizeOf() const
{
    unsigned long neighbours = 0;
    if (_keepNeighbourInfo)
        for (auto it = _points->Begin(); it != _points->End(); ++it)
            neighbours += it->GetNumTriangles();
    return CalculateSizeOf(_points->GetNumberOfPoints(), GetNumTriangles(), neighbours);
}

unsigned long MStlBase::EstimateNumberOfPoints(unsigned long bytes)
{
    // Reverses CalculateSizeOf for its default ratios: 440 is 72 for the point, 2 * 160 for its
    // triangles and 6 * 8 for its neighbour entries.
    double const q = (static_cast<double>(bytes) - 1456.0) / 440.0;
    // Sizes below the fixed 1456 bytes end here, since converting a negative double to an unsigned
    // type is undefined.
    if (q < 0.0)
        return 0;
    auto const n = static_cast<unsigned long>(q);
    // Stays one point below the computed count, except at 0 and 1: 45456 bytes give q = 100 and a
    // result of 99.
    return n > 1 ? n - 1 : n;
}
