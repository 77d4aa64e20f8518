#pragma once

#include "analysis/nesting/InputPartBase.h"
#include "analysis/nesting/voxel/Nester.h"
#include "analysis/nesting/voxel/VoxelObject.h"
#include "math/mathcore/MTriangle3D.h"

#include <boost/optional.hpp>

#include <vector>

/// Integer geometry of the nesting operators' input parts, in internal units: transformed triangles and
/// points, boxes, voxelized parts and the extents of a nesting solution. Stateless; different parts may be
/// processed on different threads.
///
/// A transformed coordinate that is not finite or does not fit 64 bits raises std::range_error.
namespace UserOperatorUtils
{
using Triangle = MTriangle3D<MMPoint3dIntegerTypes<long>>;

/// Replaces `out` with every triangle of the mesh, transformed, read in the storage the mesh is in.
void GetStlTriangles(std::vector<Triangle>& out, MStlBase const& mesh, MMTransformMatrix const& transform);
/// Appends the transformed triangles of every mesh of the part.
void GetPartTriangles(std::vector<Triangle>& out, InputPartBase const& part);
/// Replaces `out` with every vertex of the mesh, transformed, once per vertex.
void GetStlPoints(std::vector<MMPoint3dIntegerTypes<long>>& out, MStlBase const& mesh, MMTransformMatrix const& transform);
/// Appends the transformed vertices of every mesh of the part.
void GetPartPoints(std::vector<MMPoint3dIntegerTypes<long>>& out, InputPartBase const& part);
/// The box of the whole part; empty for a part without geometry.
void GetBoundingBox(M3DBoundingBox<long>& box, InputPartBase const& part);
/// Voxelizes the part's meshes into `out` (grown by `distance`, inside filled), on `origin` when given,
/// then its slice stacks on the same grid. True only when slice stacks were voxelized and merged; a slice
/// thicker than the voxel size leaves `out` with the meshes' voxels and gives false.
bool VoxelizeInputPart(NesterImpl::VoxelizedPart& out, InputPartBase const& part,
                       boost::optional<MMPoint3dIntegerTypes<long>> const& origin, int distance, int voxelSize);
/// False when the part has no slice stack (thickness untouched); else the largest slice thickness.
bool GetMaximalSliceThickness(unsigned long& thickness, InputPartBase const& part);
/// Extents in voxels of the box around every part of a solution; (0, 0, 0) for a solution without parts.
MMPoint3dIntegerTypes<long> GetPartsBoxDimensions(NesterImpl::Nester::OutputSolution const& solution,
                                                  std::vector<NesterImpl::VoxelObject const*> const& objects);
} // namespace UserOperatorUtils
