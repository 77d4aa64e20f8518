#pragma once

#include <vector>

class MStlBase;
class MStlGraph;
class MStlSurface;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;

namespace TrevSDK::Triangles::Data::HybridElements
{
// The surfaces of the mesh's main feature in file order (a feature's own, then its sub-features').
std::vector<MStlSurface*> Surfaces(MStlBase const& mesh);
// The graphs of the mesh's graphs feature in file order.
std::vector<MStlGraph*> Graphs(MStlBase const& mesh);

// The contours that travel as point-index lists between the storages, in their fixed order: the bad-edge
// border, the wireframe, each curve of the curves feature, each curve set of the curves feature. A border
// entry lists its contours; a curve has no border.
struct CurveGroup
{
    MStlSurfaceBorder* border = nullptr;
    std::vector<MStlSurfaceBorderContour*> contours;
};
std::vector<CurveGroup> CurveGroups(MStlBase& mesh);

// The number a point carries while the mesh's point numbering is active, else -1.
long PointNumber(void const* point);
} // namespace TrevSDK::Triangles::Data::HybridElements
