/*
 * Holds a mesh vertex in integer coordinates together with the triangles that use it. Coordinate
 * setters end in one write routine, which tells the owning mesh's listeners and invalidates its
 * cached fields; the mesh is found through the owning point list. The neighbour array is either
 * owned or lent, and m_lent decides whether it may be freed. Replacing a corner of a triangle
 * updates the neighbour data of both points before the normal is recomputed.
 */
#include "triangles/data/mesh/MStlPoint.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPointList.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"

#include <cmath>
#include <cstring>

unsigned char const point_status_mask[8] = {1, 3, 7, 15, 31, 63, 127, 255};

// Neighbour triangles and curve info are not taken over, so the copy shares no pointer with its
// source.
MStlPoint::MStlPoint(MStlPoint const& other)
    : m_x(other.m_x), m_y(other.m_y), m_z(other.m_z), m_status(other.m_status),
      m_multiplicity(other.m_multiplicity)
{
}

MStlPoint& MStlPoint::operator=(MStlPoint const& other)
{
    if (this == &other)
        return *this;
    m_x = other.m_x;
    m_y = other.m_y;
    m_z = other.m_z;
    m_status = other.m_status;
    m_multiplicity = other.m_multiplicity;
    m_num_triangles = 0;
    m_capacity = 0;
    m_neighbours = nullptr;
    m_lent = 0;
    SetUserDefined(false);
    return *this;
}

MStlPoint::~MStlPoint()
{
    // A lent array belongs to whoever supplied it; the curve info is owned by the point.
    if (m_lent == 0)
        delete[] m_neighbours;
    delete m_curve_info;
}

MStlBase* MStlPoint::GetStl() const
{
    MStlPointList const* list = GetOwnerPointList();
    return list != nullptr ? list->GetStl() : nullptr;
}

void MStlPoint::_Write(long x, long y, long z)
{
    MStlBase* mesh = GetStl();
    // A point outside a mesh has no listeners or cached fields, so storing the values is enough.
    if (mesh == nullptr)
    {
        m_x = x;
        m_y = y;
        m_z = z;
        return;
    }
    if (mesh->_HasCallbacks(STL_EVENT_POINT_MOVED))
    {
        // The event follows the write: listeners read the new position from the point and the old
        // one from the parameters.
        MMPoint3dIntegerTypes<long> const previous(m_x, m_y, m_z);
        m_x = x;
        m_y = y;
        m_z = z;
        _OnCoordinatesChanged(previous);
    }
    else
    {
        m_x = x;
        m_y = y;
        m_z = z;
    }
    mesh->InvalidateField(MStlValidity::Geometry);
    mesh->InvalidateField(MStlValidity::Extremes);
    mesh->InvalidateField(MStlValidity::PointPositions);
}

void MStlPoint::Set(long x, long y, long z)
{
    _Write(x, y, z);
}

void MStlPoint::SetCoordinate(unsigned char axis, long value)
{
    // An axis above 2 changes no coordinate but still passes through the event and invalidation.
    _Write(axis == 0 ? value : m_x, axis == 1 ? value : m_y, axis == 2 ? value : m_z);
}

void MStlPoint::SetMM(double const* mm)
{
    double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // Truncation goes towards zero, so a product of -2.7 becomes -2.
    Set(static_cast<long>(std::trunc(mm[0] * units)), static_cast<long>(std::trunc(mm[1] * units)),
        static_cast<long>(std::trunc(mm[2] * units)));
}

void MStlPoint::_OnCoordinatesChanged(MMPoint3dIntegerTypes<long> const& previous)
{
    MStlBase* mesh = GetStl();
    if (mesh == nullptr || !mesh->_HasCallbacks(STL_EVENT_POINT_MOVED))
        return;
    MStlCallBackEventParameters p;
    p.m_point = this;
    p.m_x = previous.x;
    p.m_y = previous.y;
    p.m_z = previous.z;
    mesh->_RaiseEvent(STL_EVENT_POINT_MOVED, p);
}

void MStlPoint::_AllocateNeighbours(std::uint32_t n)
{
    DLIST_ELEMENT<MStlTriangle>** array = nullptr;
    if (n > 0)
    {
        array = new DLIST_ELEMENT<MStlTriangle>*[n];
        if (m_neighbours != nullptr)
        {
            // When shrinking, entries from index n on are dropped; m_num_triangles itself is left
            // for the caller to keep in step.
            std::uint32_t const keep = m_num_triangles < n ? m_num_triangles : n;
            std::memcpy(array, m_neighbours, sizeof(*array) * keep);
        }
    }
    if (m_lent == 0)
        delete[] m_neighbours;
    m_neighbours = array;
    m_capacity = n;
    // The point now owns its array, even if the entries were copied out of a lent one.
    m_lent = 0;
}

// Adopts the array without copying the old entries or changing m_num_triangles, so the entries it
// must hold are the caller's responsibility.
void MStlPoint::_UseNeighbourArray(DLIST_ELEMENT<MStlTriangle>** array, std::uint32_t n)
{
    if (m_lent == 0)
        delete[] m_neighbours;
    m_neighbours = array;
    m_capacity = n;
    m_lent = 1;
}

void MStlPoint::_AddNeighbourTriangle(DLIST_ELEMENT<MStlTriangle>* element, bool store)
{
    _SetNeighbourhoodChanged(true);
    // Without store only the count is kept, and no element can be looked up later.
    if (store)
    {
        // Growing by six spares an allocation per triangle: with 6 of 6 slots used, the next one
        // raises the capacity to 12.
        if (m_num_triangles >= m_capacity)
            _AllocateNeighbours(m_num_triangles + 6);
        m_neighbours[m_num_triangles] = element;
    }
    ++m_num_triangles;
}

void MStlPoint::_RemoveNeighbourTriangle(DLIST_ELEMENT<MStlTriangle>* element)
{
    _SetNeighbourhoodChanged(true);
    if (m_neighbours == nullptr)
    {
        if (m_num_triangles > 0)
            --m_num_triangles;
        return;
    }
    std::uint32_t k = 0;
    while (k < m_num_triangles && m_neighbours[k] != element)
        ++k;
    // An element that is not listed leaves the count unchanged.
    if (k == m_num_triangles)
        return;
    --m_num_triangles;
    // The count is already lowered, so it gives the entries behind k: removing k = 1 of 5 moves 3.
    std::memmove(&m_neighbours[k], &m_neighbours[k + 1], sizeof(*m_neighbours) * (m_num_triangles - k));
    // Shrinks once six slots are spare, for example at capacity 12 when the count falls to 6; at
    // zero the array is released.
    if (m_capacity - m_num_triangles == 6 || m_num_triangles == 0)
        _AllocateNeighbours(m_num_triangles);
}

void MStlPoint::TruncateTriangleArray()
{
    if (m_capacity > m_num_triangles)
        _AllocateNeighbours(m_num_triangles);
}

// True means the triangle now has other as its corner, or that both points are the same; false
// means no replacement took place.
bool MStlPoint::ReplaceByPointInTriangleElement(MStlPoint* other, DLIST_ELEMENT<MStlTriangle>* element)
{
    if (other == this)
        return true;
    MStlTriangle& t = element->element;
    int const c = t.GetPointIndex(this);
    MStlBase* mesh = GetStl();
    if (c < 0 || mesh == nullptr)
        return false;
    // With other already a corner, the replacement would give the triangle two identical corners,
    // so it is removed instead.
    if (t.GetPointIndex(other) >= 0)
    {
        mesh->RemoveTriangle(&t);
        return false;
    }
    mesh->InvalidateField(MStlValidity::Geometry);
    mesh->InvalidateField(MStlValidity::Topology);
    if (MStlSurface* surface = t.GetSurface())
        surface->GetValidityField().Invalidate();
    // Raised before the corner changes, so listeners still find the old point at m_index.
    if (mesh->_HasCallbacks(STL_EVENT_POINT_REPLACED_IN_TRIANGLE))
    {
        MStlCallBackEventParameters p;
        p.m_triangle = &t;
        p.m_point = other;
        p.m_index = static_cast<unsigned char>(c);
        mesh->_RaiseEvent(STL_EVENT_POINT_REPLACED_IN_TRIANGLE, p);
    }
    t._SetPoint(c, other);
    _RemoveNeighbourTriangle(element);
    other->_AddNeighbourTriangle(element, mesh->GetKeepNeighbourInfo());
    t.CalculateNormal();
    t._TouchPoints();
    return true;
}

void MStlPoint::_SetCurveInfo(MStlPointCurveInfo* info)
{
    // Takes ownership of info; passing the current pointer again must not delete it.
    if (info != m_curve_info)
        delete m_curve_info;
    m_curve_info = info;
}

// Overwrites the pointers in to without freeing them, so to must not own an array or curve info
// beforehand.
void MStlPoint::_TransferContents(MStlPoint& to, MStlPoint& from)
{
    to.m_x = from.m_x;
    to.m_y = from.m_y;
    to.m_z = from.m_z;
    to.m_mask_index = from.m_mask_index;
    to.m_status = from.m_status;
    to.m_flags = from.m_flags;
    to.m_multiplicity = from.m_multiplicity;
    to.m_num_triangles = from.m_num_triangles;
    to.m_capacity = from.m_capacity;
    to.m_neighbours = from.m_neighbours;
    to.m_lent = from.m_lent;
    to.m_owner = from.m_owner;
    to.m_curve_info = from.m_curve_info;
    // Clearing these leaves from's destructor nothing to free that to now owns.
    from.m_neighbours = nullptr;
    from.m_capacity = 0;
    from.m_lent = 0;
    from.m_curve_info = nullptr;
}

double AFSTAND_3D(MStlPoint const* a, MStlPoint const* b)
{
    // Each coordinate is rounded to float before subtracting, so 16777217 and 16777216 count as
    // equal.
    float const dx = static_cast<float>(a->GetX()) - static_cast<float>(b->GetX());
    float const dy = static_cast<float>(a->GetY()) - static_cast<float>(b->GetY());
    float const dz = static_cast<float>(a->GetZ()) - static_cast<float>(b->GetZ());
    float const sum = dx * dx + dy * dy + dz * dz;
    return std::sqrt(static_cast<double>(sum));
}
