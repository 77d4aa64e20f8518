/*
 * Slices several meshes as if they were one. Each mesh is sliced by its own SliceableStl into a
 * scratch slice, and the borders are gathered in one layer. ConnectOpenContours runs once over
 * that layer, after the loop, so that it sees the contours of all meshes together.
 */
#include "am/sliceablesqrx/SliceableStlVector.h"

#include "SliceableBox.h"
#include "am/sliceablesqrx/ConnectOpenContours.h"
#include "am/sliceablesqrx/SliceableStl.h"
#include "slices/slicedata/M2DSlice.h"

namespace TrevAM
{

SliceableStlVector::SliceableStlVector(std::vector<MStlBase const*> const* meshes, MMTransform const* transform,
                                       bool allowOpenContours)
    : m_transform(transform), m_allowOpenContours(allowOpenContours)
{
    _CreateSliceables(meshes);
}

SliceableStlVector::~SliceableStlVector() = default;

void SliceableStlVector::_CreateSliceables(std::vector<MStlBase const*> const* meshes)
{
    if (meshes == nullptr)
        return;
    for (MStlBase const* mesh : *meshes)
    {
        auto sliceable = std::make_shared<SliceableStl>(mesh, m_transform, ITrevAMSliceable::Options());
        // Has to be set before the first slice or extremes call, since SliceableStl reads it only
        // when it makes its inner sliceable.
        sliceable->allowOpenContours = m_allowOpenContours;
        m_sliceables.push_back(sliceable);
    }
}

void SliceableStlVector::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                        std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    SliceableBox box;
    for (auto const& sliceable : m_sliceables)
        box.Widen(*sliceable);
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

bool SliceableStlVector::_OnSliceContext(ContextSlice& context) const
{
    // There is no z area to build the scratch slices from without a target, so this fails before a
    // mesh is sliced.
    if (context.target == nullptr)
        return false;
    M2DSliceContourLayer joined;
    bool result = true;
    for (auto const& sliceable : m_sliceables)
    {
        M2DSlice fresh(context.target->GetZArea());
        ContextSlice local;
        local.errors = context.errors;
        local.zArea = context.zArea;
        local.target = &fresh;
        if (!sliceable->SliceContext(local))
            result = false;
        joined.Add(*fresh.GetBorderUpdate(), true);
    }
    ConnectOpenContours(joined);
    context.target->GetBorderUpdate()->Add(joined, true);
    return result;
}

} // namespace TrevAM
