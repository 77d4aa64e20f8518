#pragma once

#include <cstdint>

class MStlSurfaceBorderPoint;
class MStlSurfaceBorderContour;

// The surface-border points that lie on one mesh point, in the order they were added; a border point is
// listed at most once (its contour adds and removes it). The point owns its curve info. The array grows
// by 4 entries when full and shrinks to fit once fewer than half of its entries are used.
class MStlPointCurveInfo
{
public:
    // Empty, no array.
    MStlPointCurveInfo() = default;
    // Frees the array.
    ~MStlPointCurveInfo() { ClearArray(); }
    MStlPointCurveInfo(MStlPointCurveInfo const&) = delete;
    MStlPointCurveInfo& operator=(MStlPointCurveInfo const&) = delete;

    // Frees the array; count and capacity become 0.
    void ClearArray();
    // Appends the border point (growing the array by 4 when full) and returns its index.
    // Throws std::bad_alloc.
    unsigned int AddPoint(MStlSurfaceBorderPoint* point);
    // Removes the first entry equal to the point (nothing when absent), then shrinks the array to the
    // new count when twice the count is below the capacity.
    void RemovePoint(MStlSurfaceBorderPoint* point);
    // The same for the entry at index; nothing when index is not below the count.
    void RemovePoint(unsigned int index);
    // Whether a listed border point belongs to the contour.
    bool IsOnContour(MStlSurfaceBorderContour* contour) const;
    // The number of listed border points that are topological points.
    unsigned int NumTopologicalEdges() const;

    // The curve info of the mesh point under the border point; null when it has none.
    static MStlPointCurveInfo* GetCurveInfo(MStlSurfaceBorderPoint* point);
    static MStlPointCurveInfo const* GetCurveInfo(MStlSurfaceBorderPoint const* point);

    unsigned int GetCount() const { return m_count; }
    unsigned int GetCapacity() const { return m_capacity; }
    MStlSurfaceBorderPoint* GetPoint(unsigned int i) const { return m_points[i]; }
    // Number of border points listed (same as GetCount).
    std::uint32_t size() const { return m_count; }
    MStlSurfaceBorderPoint* const* begin() const { return m_points; }
    MStlSurfaceBorderPoint* const* end() const { return m_points + m_count; }

private:
    void _Reallocate(unsigned int capacity);

    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    MStlSurfaceBorderPoint** m_points = nullptr;
};
