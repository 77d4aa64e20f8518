/*
 * Turns the meshes and slice stacks of an input part into triangles, points, boxes and voxels in
 * one common frame. The state of a mesh's hybrid storage picks one of three ways to read it, and
 * each mesh coordinate passes through Apply, which computes in double and truncates back to long.
 * The per-part functions pair mesh i with transform i, so both lists must run in step. Voxelizing
 * takes the triangles first and then lays the slice stacks on the same grid. Nothing is kept
 * between calls; failed compact reads and coordinates that do not fit surface as exceptions.
 */
#include "analysis/nesting/UserOperatorUtils.h"

#include "analysis/nesting/PartContainerOnDisk.h"
#include "analysis/nesting/voxel/PartVoxelizer.h"
#include "analysis/nesting/voxel/SliceStackUtils.h"
#include "analysis/nesting/voxel/SliceStackVoxelizer.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace UserOperatorUtils
{
namespace
{
// Converts one transformed coordinate or throws. Casting an out-of-range double to long is
// undefined behaviour, so the test has to come first. The isfinite part catches NaN, for which
// both comparisons are false.
long ToLong(double v)
{
    // 2^63 is exactly representable; anything at or beyond it (or not finite) does not fit.
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        throw std::range_error("transformed coordinate is not finite or beyond 64 bits");
    // 12.9 becomes 12 and -12.9 becomes -12, so a fraction moves the value towards 0 on either
    // side.
    return static_cast<long>(v); // truncation toward zero
}

MMPoint3dIntegerTypes<long> Apply(MMTransformMatrix const& t, long x, long y, long z)
{
    // The way through double is exact up to a magnitude of 2^53; larger coordinates can lose their
    // lowest bits here, even under an identity transform.
    MMPoint3d<double> const p = t(MMPoint3d<double>(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)), false);
    return {ToLong(p.x), ToLong(p.y), ToLong(p.z)};
}

MMPoint3dIntegerTypes<long> Apply(MMTransformMatrix const& t, MMPoint3dIntegerTypes<long> const& p)
{
    return Apply(t, p.x, p.y, p.z);
}

// Turns a failed read into an exception, so a bad index stops the whole read instead of yielding
// the zeros set below.
MMPoint3dIntegerTypes<long> CompactVertex(MStlHybrid& hybrid, unsigned long index)
{
    long x = 0, y = 0, z = 0;
    if (!hybrid.GetVertex(index, x, y, z))
        throw std::runtime_error("compact mesh vertex out of range");
    return {x, y, z};
}
} // namespace

// Replaces the content of out, unlike GetPartTriangles, which appends. If a read throws halfway,
// out holds the triangles gathered so far.
void GetStlTriangles(std::vector<Triangle>& out, MStlBase const& mesh, MMTransformMatrix const& transform)
{
    out.clear();
    switch (mesh.GetHybrid().GetState())
    {
    case MStlHybrid::OnDisk:
    {
        // The container's vertices already come through the mesh's own transformation to world.
        PartContainerOnDisk container(mesh);
        for (auto it = container.BeginTriangle(); it != container.EndTriangle(); ++it)
        {
            auto const t = *it;
            out.emplace_back(Apply(transform, t[0]), Apply(transform, t[1]), Apply(transform, t[2]));
        }
        return;
    }
    case MStlHybrid::Compact:
    {
        // Reading does not change the compact arrays; the hybrid's read calls are not marked const.
        auto& hybrid = const_cast<MStlHybrid&>(mesh.GetHybrid());
        unsigned long const n = hybrid.GetNumTriangles();
        for (unsigned long i = 0; i < n; ++i)
        {
            // These are indexes into the hybrid's vertices, resolved by CompactVertex. A vertex
            // shared by several triangles is transformed once for each of them.
            unsigned long a = 0, b = 0, c = 0;
            if (!hybrid.GetTriangle(i, a, b, c))
                throw std::runtime_error("compact mesh triangle out of range");
            out.emplace_back(Apply(transform, CompactVertex(hybrid, a)), Apply(transform, CompactVertex(hybrid, b)),
                             Apply(transform, CompactVertex(hybrid, c)));
        }
        return;
    }
    default:
        // The remaining states walk the linked triangle list. Corners are taken in the order 0, 1,
        // 2, so the winding carries over.
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlPoint const* p[3] = {node->element.GetPoint(0), node->element.GetPoint(1), node->element.GetPoint(2)};
            out.emplace_back(Apply(transform, p[0]->GetX(), p[0]->GetY(), p[0]->GetZ()),
                             Apply(transform, p[1]->GetX(), p[1]->GetY(), p[1]->GetZ()),
                             Apply(transform, p[2]->GetX(), p[2]->GetY(), p[2]->GetZ()));
        });
        return;
    }
}

// Appends the triangles of each mesh; out is not cleared, so the caller has to pass an empty
// vector to get this part alone.
void GetPartTriangles(std::vector<Triangle>& out, InputPartBase const& part)
{
    // A scratch buffer is needed because GetStlTriangles clears its target: reading straight into
    // out would leave just the last mesh.
    std::vector<Triangle> one;
    for (std::size_t i = 0; i < part.GetStls().size(); ++i)
    {
        GetStlTriangles(one, *part.GetStls()[i], part.GetStlTransforms()[i]);
        out.insert(out.end(), one.begin(), one.end());
    }
}

// Collects stored vertices instead of triangle corners, so in the compact state a vertex used by
// six triangles appears once. The content of out is replaced.
void GetStlPoints(std::vector<MMPoint3dIntegerTypes<long>>& out, MStlBase const& mesh, MMTransformMatrix const& transform)
{
    out.clear();
    switch (mesh.GetHybrid().GetState())
    {
    case MStlHybrid::OnDisk:
    {
        PartContainerOnDisk container(mesh);
        for (auto it = container.BeginVertex(); it != container.EndVertex(); ++it)
            out.push_back(Apply(transform, *it));
        return;
    }
    case MStlHybrid::Compact:
    {
        auto& hybrid = const_cast<MStlHybrid&>(mesh.GetHybrid());
        unsigned long const n = hybrid.GetNumVertices();
        for (unsigned long i = 0; i < n; ++i)
            out.push_back(Apply(transform, CompactVertex(hybrid, i)));
        return;
    }
    default:
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            out.push_back(Apply(transform, it->GetX(), it->GetY(), it->GetZ()));
        return;
    }
}

// Appends like GetPartTriangles, so a caller that reuses one vector for several parts must clear
// it in between.
void GetPartPoints(std::vector<MMPoint3dIntegerTypes<long>>& out, InputPartBase const& part)
{
    std::vector<MMPoint3dIntegerTypes<long>> one;
    for (std::size_t i = 0; i < part.GetStls().size(); ++i)
    {
        GetStlPoints(one, *part.GetStls()[i], part.GetStlTransforms()[i]);
        out.insert(out.end(), one.begin(), one.end());
    }
}

// The box keeps minimum and maximum of axis k at 2k and 2k + 1. Points are taken in first, then
// the same box goes through the slice stacks.
void GetBoundingBox(M3DBoundingBox<long>& box, InputPartBase const& part)
{
    // Starts inverted, minimum above maximum, so the first point sets both ends. A part with no
    // points and no slice stacks keeps this inverted box.
    box = M3DBoundingBox<long>(LONG_MAX, LONG_MIN + 1, LONG_MAX, LONG_MIN + 1, LONG_MAX, LONG_MIN + 1);
    std::vector<MMPoint3dIntegerTypes<long>> points;
    GetPartPoints(points, part);
    for (auto const& p : points)
        for (int k = 0; k < 3; ++k)
        {
            box[2 * k] = std::min(box[2 * k], p[k]);
            box[2 * k + 1] = std::max(box[2 * k + 1], p[k]);
        }
    for (std::size_t i = 0; i < part.GetSliceStacks().size(); ++i)
        SliceStackUtils::GetSliceStackBoxTransformed(box, *part.GetSliceStacks()[i], part.GetSliceStackTransforms()[i]);
}

// Voxelizes the meshes into out and then merges in the slices. The result tells whether slices
// were added, not whether voxelizing worked: a part made of meshes alone returns false with its
// voxels already in out.
bool VoxelizeInputPart(NesterImpl::VoxelizedPart& out, InputPartBase const& part,
                       boost::optional<MMPoint3dIntegerTypes<long>> const& origin, int distance, int voxelSize)
{
    std::vector<Triangle> triangles;
    GetPartTriangles(triangles, part);
    NesterImpl::PartVoxelizer voxelizer;
    // The last flag is true when the caller gave no origin; a given origin is set before Operate
    // runs.
    voxelizer.SetParams({voxelSize, distance, true, !origin.has_value()});
    if (origin)
        voxelizer.SetOrigin(*origin);
    voxelizer.SetOutputPart(&out);
    voxelizer.Operate(triangles.data(), triangles.data() + triangles.size());
    if (!part.DoesContainSlices())
        return false;
    // The slices go on the grid the meshes chose, so both sets of voxels line up.
    NesterImpl::SliceStackVoxelizer::MParams params(static_cast<unsigned long>(std::max(0, voxelSize)),
                                                    static_cast<unsigned long>(std::max(0, distance)));
    // If there are triangles, the origin that the mesh pass left in out wins over the caller's.
    // Without triangles the caller's origin is used, and without either the params keep their
    // default.
    if (!triangles.empty())
        params.origin = out.GetOrigin();
    else if (origin)
        params.origin = *origin;
    NesterImpl::SliceStackVoxelizer slices;
    slices.SetParams(params);
    for (std::size_t i = 0; i < part.GetSliceStacks().size(); ++i)
        slices.AddSlices(*part.GetSliceStacks()[i], part.GetSliceStackTransforms()[i]);
    // The slices fill a part of their own, so a failed slice run returns with the mesh voxels in
    // out untouched.
    NesterImpl::VoxelizedPart sliced;
    slices.SetOutputPart(sliced);
    if (slices.Operate() != 0)
        return false;
    out.GetVoxelObject().AddVoxels(sliced.GetVoxelObject());
    out.SetOrigin(sliced.GetOrigin());
    return true;
}

// On false, thickness keeps the caller's value; it is reset to 0 only after the test for slices.
bool GetMaximalSliceThickness(unsigned long& thickness, InputPartBase const& part)
{
    if (!part.DoesContainSlices())
        return false;
    thickness = 0;
    for (auto const* stack : part.GetSliceStacks())
        thickness = std::max(thickness, SliceStackUtils::GetMaximalSliceThickness(*stack));
    return true;
}

// Measures the box around the placed parts in voxels. Each object's box is turned before it is
// shifted, as the position belongs to the turned part. Example: x ranges 0..4 at position 3 and
// 0..2 at position 10 span 3..12, which gives 9.
MMPoint3dIntegerTypes<long> GetPartsBoxDimensions(NesterImpl::Nester::OutputSolution const& solution,
                                                  std::vector<NesterImpl::VoxelObject const*> const& objects)
{
    // Without this exit the inverted start box would reach the subtraction at the end and overflow
    // long.
    if (solution.parts.empty())
        return {0, 0, 0};
    M3DBoundingBox<long> all(LONG_MAX, LONG_MIN + 1, LONG_MAX, LONG_MIN + 1, LONG_MAX, LONG_MIN + 1);
    for (auto const& e : solution.parts)
    {
        auto const b = e.orientation->ApplyTo(objects.at(e.partIndex)->GetBoundingBox());
        for (int k = 0; k < 3; ++k)
        {
            all[2 * k] = std::min(all[2 * k], b[2 * k] + e.position[k]);
            all[2 * k + 1] = std::max(all[2 * k + 1], b[2 * k + 1] + e.position[k]);
        }
    }
    return {all[1] - all[0], all[3] - all[2], all[5] - all[4]};
}
} // namespace UserOperatorUtils
