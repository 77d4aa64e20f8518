/*
 * Removes the marked triangles of a mesh, as judged by the given strategy or by the mesh's own
 * when null is passed, and returns how many were collected.
 */
#include "triangles/data/editing/MStlMarkedTrianglesUtils.h"

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlBase.h"

#include <vector>

unsigned long MStlMarkedTrianglesUtils::RemoveMarkedTriangles(MStlBase& mesh, bool removeFreePoints,
                                                              IStlMarkTriangles* strategy)
{
    IStlMarkTriangles& s = strategy != nullptr ? *strategy : mesh.GetMarkTriangles();
    // Collected first: removal must not disturb the walk over the triangles.
    std::vector<DLIST_ELEMENT<MStlTriangle>*> marked;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (s.IsTriangleMarked(node->element))
            marked.push_back(node);
    });
    for (DLIST_ELEMENT<MStlTriangle>* node : marked)
        mesh.RemoveTriangle(node);
    // Comes after the removals, because a point is free only once its last triangle has gone.
    if (removeFreePoints)
        mesh.RemoveFreePoints(false);
    return static_cast<unsigned long>(marked.size());
}
