/*
 * Flattens the mesh's feature trees and borders into plain lists of pointers to surfaces, graphs
 * and contours. The storage conversions use these lists both to visit the elements in a repeatable
 * order and to match stored blocks to live objects. The mesh keeps ownership, so a list must not
 * be used after its objects are gone. A missing feature or border adds nothing. PointNumber stands
 * apart and reads the current number of a single point.
 */
#include "storage/MStlHybridElements.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceList.h"

namespace TrevSDK::Triangles::Data::HybridElements
{
namespace
{
// Appends to out, so the recursion shares one list: a feature with graphs A and B and a
// sub-feature with C yields A, B, C.
void CollectGraphs(MStlFeature const* feature, std::vector<MStlGraph*>& out)
{
    if (feature == nullptr)
        return;
    for (unsigned long i = 0; i < feature->GetNumGraphs(false); ++i)
        out.push_back(feature->GetGraph(i));
    for (unsigned long i = 0; i < feature->GetNumFeatures(false); ++i)
        CollectGraphs(feature->GetFeature(i), out);
}

void AddBorder(MStlSurfaceBorder* border, std::vector<CurveGroup>& out)
{
    if (border == nullptr)
        return;
    // A border without contours still gets a group, so that callers can handle its validity.
    CurveGroup group;
    group.border = border;
    for (MStlSurfaceBorderContour* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        group.contours.push_back(c);
    out.push_back(std::move(group));
}
} // namespace

std::vector<MStlSurface*> Surfaces(MStlBase const& mesh)
{
    std::vector<MStlSurface*> surfaces;
    if (mesh.GetMainFeature() != nullptr)
        mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    return surfaces;
}

std::vector<MStlGraph*> Graphs(MStlBase const& mesh)
{
    std::vector<MStlGraph*> graphs;
    CollectGraphs(mesh.GetGraphsFeature(), graphs);
    return graphs;
}

std::vector<CurveGroup> CurveGroups(MStlBase& mesh)
{
    std::vector<CurveGroup> groups;
    AddBorder(mesh.GetBorderBadEdges(false), groups);
    AddBorder(mesh.GetWireframe(false), groups);
    if (MStlFeature* curves = mesh.GetCurvesFeature())
    {
        for (unsigned long i = 0; i < curves->GetNumCurves(false); ++i)
        {
            CurveGroup group;
            group.contours.push_back(curves->GetCurve(i));
            groups.push_back(std::move(group));
        }
        for (unsigned long i = 0; i < curves->GetNumCurveSets(false); ++i)
            AddBorder(curves->GetCurveSet(i), groups);
    }
    return groups;
}

long PointNumber(void const* point)
{
    // The cast is unchecked, so the caller must pass an MStlPoint. The owner value is a number
    // just while the owner kind says so.
    auto const* p = static_cast<MStlPoint const*>(point);
    if (p == nullptr || p->GetOwnerKind() != MStlPoint::OWNER_SEQUENCE_NUMBER)
        return -1;
    return static_cast<long>(p->_GetOwnerValue());
}
} // namespace TrevSDK::Triangles::Data::HybridElements
