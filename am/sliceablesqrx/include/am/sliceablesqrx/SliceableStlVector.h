#pragma once

#include "am/common/objects/Object.h"
#include "slices/slicer/ISliceable.h"

#include <memory>
#include <vector>

class MMTransform;
class MStlBase;

namespace TrevAM
{

class SliceableStl;

/// Several meshes sliced together, whose open cuts are joined at common end points into contours (a
/// wall split over several meshes becomes one closed contour). The list, the meshes and the transform
/// are not owned; the list is read at construction. The slice context must have a current slice.
class SliceableStlVector : public ISliceable, public ISourcePropertyHolder
{
public:
    /// One mesh sliceable per mesh of `meshes` (may be null: no meshes), with default options.
    SliceableStlVector(std::vector<MStlBase const*> const* meshes, MMTransform const* transform,
                       bool allowOpenContours = false);
    ~SliceableStlVector() override;
    SliceableStlVector(SliceableStlVector const&) = delete;
    SliceableStlVector& operator=(SliceableStlVector const&) = delete;

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    /// Every mesh into a slice of its own; their borders joined and moved into the current slice's
    /// border. False when a mesh sliceable fails (the others are still sliced) or there is no current
    /// slice.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    void _CreateSliceables(std::vector<MStlBase const*> const* meshes);

    MMTransform const* m_transform;
    bool m_allowOpenContours;
    std::vector<std::shared_ptr<SliceableStl>> m_sliceables;
};

} // namespace TrevAM
