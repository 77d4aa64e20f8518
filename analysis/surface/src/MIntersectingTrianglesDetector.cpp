/*
 * Finds the triangles of a mesh that intersect one another. Operate gathers pointers to the
 * triangles, fills a mask with their bounding boxes and hands both to the shared interference run,
 * with DoTrianglesIntersect as the pair test. It returns 1 without a mesh, 0 when that run reports
 * success and 2 for any other outcome.
 */
#include "analysis/surface/MIntersectingTrianglesDetector.h"

#include "MInterferingTrianglesDetector.h"
#include "analysis/surface/MTriangleIntersectionChecker.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/mesh/MStlBase.h"

std::unique_ptr<MDataMask<MStlTriangle, M3DBoundingBox<long>>> MIntersectingTrianglesDetector::
    ComputeTriangleBBoxes(MStlBase& mesh)
{
    // The default entry is an inverted box, minimum big above maximum -big, so a triangle without
    // a stored box does not pass for one at the origin.
    long const big = std::numeric_limits<long>::max();
    auto boxes = std::make_unique<MDataMask<MStlTriangle, M3DBoundingBox<long>>>(
        mesh.GetMasks(), M3DBoundingBox<long>(big, -big, big, -big, big, -big));
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        M3DBoundingBox<long> b;
        node->element.GetBoundingBox(b);
        boxes->SetInfo(node->element, b);
    });
    return boxes;
}

int MIntersectingTrianglesDetector::Operate()
{
    if (_mesh == nullptr)
        return 1;
    // The box mask is registered on the mesh for the run only, also when it is handed over as const.
    MStlBase& mesh = const_cast<MStlBase&>(*_mesh);
    MInterferingTrianglesDetector::Triangles triangles;
    triangles.reserve(mesh.GetNumTriangles());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    auto const boxes = ComputeTriangleBBoxes(mesh);
    auto const r = MInterferingTrianglesDetector::Operate(&MTriangleIntersectionChecker::DoTrianglesIntersect,
                                                          triangles, *boxes, _count, _list, _parallel);
    return r == MInterferingTrianglesDetector::eSuccess ? 0 : 2;
}
