#pragma once

#include "analysis/nesting/voxel/Orientation.h"
#include "analysis/nesting/voxel/VoxelObject.h"

#include <vector>

namespace NesterImpl
{
/// A voxel object turned by one orientation once, for the many placements a search tries with it: the
/// turned bounding box and the turned boxes, each a half-open cell box at position (0, 0, 0). Placing it
/// at p covers the same cells as placing the object at p with the orientation.
class TurnedObject
{
public:
    using Box = M3DBoundingBox<long>;

    TurnedObject() = default;
    TurnedObject(VoxelObject const& o, Orientation const& r)
        : m_hull(r.ApplyTo(o.GetBoundingBox())), m_hasHull(VoxelObject::IsValid(o.GetBoundingBox()))
    {
        // An object with an empty bounding box places nothing, whatever boxes it lists.
        if (!m_hasHull)
            return;
        m_boxes.reserve(o.GetBoxes().size());
        for (auto const& b : o)
            m_boxes.push_back(r.ApplyTo(b));
    }

    /// False for an object with an empty bounding box (it fits anywhere and covers nothing).
    bool HasHull() const { return m_hasHull; }
    Box const& GetHull() const { return m_hull; }
    std::vector<Box> const& GetBoxes() const { return m_boxes; }

private:
    Box m_hull;
    bool m_hasHull = false;
    std::vector<Box> m_boxes;
};
} // namespace NesterImpl
