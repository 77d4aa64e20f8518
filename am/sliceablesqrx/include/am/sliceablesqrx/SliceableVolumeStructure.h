#pragma once

#include "am/sliceablesqrx/SliceableShape.h"

#include <atomic>
#include <cstdint>
#include <memory>

class M2DSlice;
class MMTransform;
class MMTransformMatrix;

namespace TrevAM
{

class AssemblyComponent;
class ShapeInstances;
class VolumeStructure;

/// The lattice fill of a component: a unit cell repeated through the volume. Without positioning the
/// unit shape is tiled on a regular grid from the component mesh's lower corner (plus the structure's
/// offset); with positioning the installed pre-processing operator places the cells once and each is
/// sliced where it lies. The structure, the component and the transform are not owned. One thread at a
/// time; the gap fix is process-wide.
class SliceableVolumeStructure : public SliceableShape
{
public:
    /// Most tiles one slice is built of; beyond it the slice is refused.
    static constexpr std::int64_t MaxTilesPerSlice = 1000000;

    SliceableVolumeStructure(VolumeStructure const* structure, AssemblyComponent const* component,
                             MMTransform const* transform);
    ~SliceableVolumeStructure() override;

    VolumeStructure const* GetStructure() const { return m_structure; }

    /// Merges the structure's geometry at `zArea` for the x and y range (internal units) into `out`.
    /// False, `out` untouched, when the unit has no height, a unit size along x or y is below one unit,
    /// or the range would need more than MaxTilesPerSlice tiles.
    bool CalculateSlice(M2DSlice& out, M2DSliceZArea zArea, std::int64_t xMin, std::int64_t xMax,
                        std::int64_t yMin, std::int64_t yMax) const;

    /// The offset (internal units) by which merged cells of a solid unit are grown to close the seams
    /// between them; 0 unites them instead.
    static void SetGapFix(std::int64_t gap);
    static std::int64_t GetGapFix();

private:
    void _CalculateAllCells();
    bool _CalculateTiled(M2DSlice& out, M2DSliceZArea const& zArea, std::int64_t xMin, std::int64_t xMax,
                         std::int64_t yMin, std::int64_t yMax) const;
    bool _CalculateCells(M2DSlice& out, M2DSliceZArea const& zArea) const;

    VolumeStructure const* m_structure;
    AssemblyComponent const* m_component;
    MMTransform const* m_transform;
    std::unique_ptr<ShapeInstances> m_cellInstances;
    std::unique_ptr<MMTransformMatrix> m_cellTransform;
    std::unique_ptr<SliceableShape> m_cellSliceable;

    static std::atomic<std::int64_t> m_gap_fix;
};

/// A plain matrix is copied (true); a transform stack becomes the product of its elements' matrices in
/// stack order (false when one cannot be converted); any other kind of transform gives false.
bool ConvertToTransformMatrix(MMTransform const& transform, MMTransformMatrix& matrix);

} // namespace TrevAM
