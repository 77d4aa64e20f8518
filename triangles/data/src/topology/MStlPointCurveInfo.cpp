/*
 * Keeps a growable array of pointers to border points and answers questions about them. The array
 * is freed and resized here, but the points themselves are never deleted. Adding and removing
 * share the count and capacity, and both may move the array, so iterators do not survive them.
 */
#include "triangles/data/topology/MStlPointCurveInfo.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <algorithm>

void MStlPointCurveInfo::ClearArray()
{
    delete[] m_points;
    m_points = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void MStlPointCurveInfo::_Reallocate(unsigned int capacity)
{
    MStlSurfaceBorderPoint** array = capacity > 0 ? new MStlSurfaceBorderPoint*[capacity] : nullptr;
    // m_count stays as it is, so a capacity below it would leave the count beyond the array's end.
    std::copy(m_points, m_points + std::min(m_count, capacity), array);
    delete[] m_points;
    m_points = array;
    m_capacity = capacity;
}

unsigned int MStlPointCurveInfo::AddPoint(MStlSurfaceBorderPoint* point)
{
    if (m_count == m_capacity)
        _Reallocate(m_capacity + 4);
    m_points[m_count] = point;
    return m_count++;
}

// Removes the first match; AddPoint does not reject duplicates, so another entry may remain.
void MStlPointCurveInfo::RemovePoint(MStlSurfaceBorderPoint* point)
{
    auto* found = std::find(begin(), end(), point);
    if (found != end())
        RemovePoint(static_cast<unsigned int>(found - m_points));
}

void MStlPointCurveInfo::RemovePoint(unsigned int index)
{
    if (index >= m_count)
        return;
    // Keeps the order; later points move down by one, which outdates the indices AddPoint returned
    // for them.
    std::copy(m_points + index + 1, m_points + m_count, m_points + index);
    --m_count;
    // With capacity 8, going down to 4 points keeps the array, and going down to 3 shrinks it to
    // 3.
    if (2 * m_count < m_capacity)
    {
        if (m_count == 0)
            ClearArray();
        else
            _Reallocate(m_count);
    }
}

bool MStlPointCurveInfo::IsOnContour(MStlSurfaceBorderContour* contour) const
{
    return std::any_of(begin(), end(),
                       [contour](MStlSurfaceBorderPoint* p) { return p->GetContour() == contour; });
}

unsigned int MStlPointCurveInfo::NumTopologicalEdges() const
{
    return static_cast<unsigned int>(
        std::count_if(begin(), end(), [](MStlSurfaceBorderPoint* p) { return p->IsTopologicalPoint(); }));
}

MStlPointCurveInfo* MStlPointCurveInfo::GetCurveInfo(MStlSurfaceBorderPoint* point)
{
    MStlPoint* p = point->GetStlPoint();
    return p != nullptr ? p->GetCurveInfo() : nullptr;
}

MStlPointCurveInfo const* MStlPointCurveInfo::GetCurveInfo(MStlSurfaceBorderPoint const* point)
{
    MStlPoint const* p = point->GetStlPoint();
    return p != nullptr ? p->GetCurveInfo() : nullptr;
}
