#pragma once

#include "analysis/nesting/voxel/VoxelObject.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <boost/optional.hpp>

#include <vector>

class ISliceContainer;

namespace NesterImpl
{
/// Turns slice stacks, each with its own transformation, into one voxelized part: every voxel layer is the
/// union of the slices whose height range touches it; cavities are filled and the part is grown by the
/// distance. The containers are not owned and must outlive `Operate`.
class SliceStackVoxelizer
{
public:
    struct MParams
    {
        MParams(unsigned long voxelSize_, unsigned long distance_) : voxelSize(voxelSize_), distance(distance_) {}
        unsigned long voxelSize;
        unsigned long distance;
        /// World position of voxel (0, 0, 0); derived from the slices' box when absent.
        boost::optional<MMPoint3dIntegerTypes<long>> origin;
    };

    SliceStackVoxelizer() = default;
    void SetParams(MParams const& params) { m_params = params; }
    void AddSlices(ISliceContainer const& container, MMTransformMatrix const& transform);
    void SetOutputPart(VoxelizedPart& part) { m_output = &part; }

    /// 0 success; 3 no output part, 1 no container, 2 no parameters or a voxel size of 0, 4 a slice
    /// thicker than the voxel size. On any code but 0 the output part is untouched.
    int Operate();

private:
    bool _SliceThicknessLessThanVoxelSize() const;
    void _InitializeDimensions();
    void _Fill3dGrid(std::vector<bool>& raster) const;

    std::vector<ISliceContainer const*> m_containers;
    std::vector<MMTransformMatrix> m_transforms;
    boost::optional<MParams> m_params;
    VoxelizedPart* m_output = nullptr;
    MMPoint3dIntegerTypes<long> m_min;
    MMPoint3dIntegerTypes<long> m_end;
    MMPoint3dIntegerTypes<long> m_origin;
    MMPoint3dIntegerTypes<long> m_dims;
};
} // namespace NesterImpl
