/*
 * Computes the layers of a box or a sphere on request. The first query for a count or an area asks
 * the shape for its extremes and builds the list of z areas, which later queries reuse. A slice
 * request goes to the shape, which looks up its area, clears the slice and draws the contours for
 * that height; the result is kept until another index is asked for. Set the shape before the first
 * query, because later changes do not rebuild the list.
 */
#include "slices/sliceprimitives/M2DSliceSourcePrimitive.h"

#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

M2DSliceXYArea M2DSliceSourcePrimitive::_OnGetXYArea() const
{
    return M2DSliceXYArea(); // empty: minima at the largest, maxima at the smallest value
}

void M2DSliceSourcePrimitive::_Init() const
{
    if (!m_zAreas.empty())
        return;
    // The shape reports three minima and then three maxima, while m_range stores min and max in
    // pairs, hence the crossed indices.
    _GetPrimitveExtremes(m_range[0], m_range[2], m_range[4], m_range[1], m_range[3], m_range[5]);
    M2DSliceZAreaTypeInfo info;
    info.Type = 2;
    info.TypeEffective = 1;
    info.Thickness = m_thickness;
    // Layers that only touch an extreme are listed too: 0 to 100 with thickness 10 gives 12
    // layers, at -10 to 100.
    Create2DSliceZAreaList(m_zAreas, m_range[4], m_range[5], info);
}

unsigned long M2DSliceSourcePrimitive::_OnGetNumSlices() const
{
    _Init();
    return static_cast<unsigned long>(m_zAreas.size());
}

M2DSliceZArea const& M2DSliceSourcePrimitive::_Area(unsigned long i) const
{
    _Init();
    if (i >= m_zAreas.size())
        throw std::out_of_range("Primitive slice source has " + std::to_string(m_zAreas.size()) +
                                " slices; slice " + std::to_string(i) + " was asked for");
    return m_zAreas[i];
}

M2DSliceZArea M2DSliceSourcePrimitive::_OnGetSliceZArea(unsigned long i) const { return _Area(i); }

boost::shared_ptr<M2DSlice const> M2DSliceSourcePrimitive::_OnGetSlice(unsigned long i) const
{
    // The slice is filled before it replaces the cached one, so an exception for a bad index
    // leaves the cache as it was. Callers holding the earlier slice keep it alive through their
    // own pointer.
    if (i != m_cachedIndex || !m_cached)
    {
        boost::shared_ptr<M2DSlice> slice(new M2DSlice());
        _OnGetSlice(*slice, i);
        m_cached = slice;
        m_cachedIndex = i;
    }
    return m_cached;
}

void M2DSliceSourceBox::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    // The lookup comes before Clear, so an index out of range throws while the caller's slice is
    // still untouched.
    M2DSliceZArea const area = _Area(i);
    slice.Clear();
    slice.GetZArea() = area;
    std::int64_t const z = area.z;
    // The upper end is excluded: for corners at 0 and 100 and thickness 10, layers 0 to 90 get a
    // rectangle, while those at -10 and 100 stay empty.
    if (std::min(m_corner1.z, m_corner2.z) <= z && z < std::max(m_corner1.z, m_corner2.z))
    {
        auto border = slice.GetBorderUpdate();
        M2DSliceUtilities::CreateRectangle(*border->AddNewContour(), m_corner1.x, m_corner1.y, m_corner2.x,
                                           m_corner2.y);
    }
}

void M2DSliceSourceBox::_GetPrimitveExtremes(std::int64_t& xmin, std::int64_t& ymin, std::int64_t& zmin,
                                             std::int64_t& xmax, std::int64_t& ymax, std::int64_t& zmax) const
{
    xmin = std::min(m_corner1.x, m_corner2.x);
    xmax = std::max(m_corner1.x, m_corner2.x);
    ymin = std::min(m_corner1.y, m_corner2.y);
    ymax = std::max(m_corner1.y, m_corner2.y);
    zmin = std::min(m_corner1.z, m_corner2.z);
    zmax = std::max(m_corner1.z, m_corner2.z);
}

void M2DSliceSourceSphere::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    M2DSliceZArea const area = _Area(i);
    slice.Clear();
    slice.GetZArea() = area;
    double const d = std::fabs(static_cast<double>(m_centre.z - area.z));
    if (d > static_cast<double>(m_outer))
        return;
    auto border = slice.GetBorderUpdate();
    double const R = static_cast<double>(m_outer);
    // The radius of the cut comes from Pythagoras: R = 1000 at distance 600 gives 800.
    M2DSliceUtilities::CreateCircle(*border->AddNewContour(), static_cast<std::int64_t>(std::sqrt(R * R - d * d)), 32,
                                    m_centre.x, m_centre.y);
    if (m_inner > 0 && d <= static_cast<double>(m_inner))
    {
        double const r = static_cast<double>(m_inner);
        M2DSliceContour* hole = border->AddNewContour();
        M2DSliceUtilities::CreateCircle(*hole, static_cast<std::int64_t>(std::sqrt(r * r - d * d)), 32, m_centre.x,
                                        m_centre.y);
        // CreateCircle makes a clockwise outer contour, so both changes must follow it to turn the
        // circle into a hole.
        hole->Reverse();
        hole->SetOuter(false);
    }
}

void M2DSliceSourceSphere::_GetPrimitveExtremes(std::int64_t& xmin, std::int64_t& ymin, std::int64_t& zmin,
                                                std::int64_t& xmax, std::int64_t& ymax, std::int64_t& zmax) const
{
    xmin = m_centre.x - m_outer;
    xmax = m_centre.x + m_outer;
    ymin = m_centre.y - m_outer;
    ymax = m_centre.y + m_outer;
    zmin = m_centre.z - m_outer;
    zmax = m_centre.z + m_outer;
}
