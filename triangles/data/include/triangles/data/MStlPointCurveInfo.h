#pragma once

#include <cstddef>
#include <vector>

class MStlSurfaceBorderPoint;

// The surface-border points that lie on one mesh point. Only what the points and pools need of it is
// here: the list of entries; the curve operations complete it.
class MStlPointCurveInfo
{
public:
    // Number of border points listed.
    std::size_t size() const { return m_points.size(); }
    std::vector<MStlSurfaceBorderPoint*> m_points;
};
