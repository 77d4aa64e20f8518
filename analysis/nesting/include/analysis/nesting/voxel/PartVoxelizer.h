#pragma once

#include "analysis/nesting/voxel/VoxelGrid3d.h"
#include "analysis/nesting/voxel/VoxelObject.h"
#include "analysis/nesting/voxel/VoxelRaster.h"
#include "math/mathcore/MTriangle3D.h"

#include <memory>

namespace NesterImpl
{
/// Turns a part given as triangles (internal units) into a voxelized part: marks every cell a triangle
/// touches, optionally fills closed cavities, grows the result by the clearance rounded up to whole cells,
/// and stores it as boxes. Cell v of the result covers origin + s * v to origin + s * (v + 1).
class PartVoxelizer
{
public:
    using Triangle = MTriangle3D<MMPoint3dIntegerTypes<long>>;

    struct MParams
    {
        long voxelSize = 0;          ///< cell edge s, internal units, > 0
        long distance = 0;           ///< clearance added around the part, internal units, >= 0
        bool fillInterior = false;   ///< fill closed cavities before growing
        bool automaticOrigin = false; ///< origin = triangles' minimum - (10, 10, 10) instead of the set origin
    };

    PartVoxelizer() = default;
    void SetParams(MParams const& params) { m_params = params; }
    void SetOutputPart(VoxelizedPart* output) { m_output = output; }
    void SetOrigin(MMPoint3dIntegerTypes<long> const& origin) { m_origin = origin; }

    /// Voxelizes the triangles [first, last) into the output's object and sets its origin. An empty range
    /// does nothing. Throws std::invalid_argument for a voxel size <= 0 (or past 32 bits), a negative or
    /// oversized distance or a missing output, and std::length_error for a raster past 2^31 cells; both
    /// before anything is allocated or the output touched.
    void Operate(Triangle const* first, Triangle const* last);
    /// Marks the cells of one triangle; triangles of area below 10 square internal units are skipped.
    void _AddTriangle(Triangle const& t);

    /// Grows the box on all six sides by the distance rounded up to a whole number of voxels.
    static void ChangeContainerParams(M3DBoundingBox<long>& box, unsigned long distance, unsigned long voxelSize);
    /// Cells of size b needed to cover a length a: a / b, plus 1 when there is a remainder (b > 0).
    static int _GetBorderSize(int a, int b);

    MMPoint3dIntegerTypes<long> GetMinimumIndex() const { return m_minIndex; }
    MMPoint3dIntegerTypes<long> GetMaximumIndex() const { return m_maxIndex; }
    VoxelGrid3d const* GetGrid() const { return m_grid.get(); }

private:
    VoxelizedPart* m_output = nullptr;
    MMPoint3dIntegerTypes<long> m_origin;
    MParams m_params;
    std::unique_ptr<VoxelGrid3d> m_grid;
    MMPoint3dIntegerTypes<long> m_minIndex;
    MMPoint3dIntegerTypes<long> m_maxIndex;
    MMPoint3dIntegerTypes<long> m_extents;
    VoxelRasterFlags m_raster;
};
} // namespace NesterImpl
