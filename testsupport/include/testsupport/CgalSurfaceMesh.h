#pragma once
// A mesh of ours as a CGAL surface mesh, for the checks and benchmarks against CGAL. Header only: the
// including binary links the mesh library and CGAL.

#include "triangles/data/mesh/MStlBase.h"

#include <map>

namespace TrevTest
{

/// One vertex per point of `mesh` on its coordinates, one face per triangle in the mesh's order. `each` is
/// called with every triangle's node and the face it became (CGAL's null face where CGAL refused it).
template <typename Mesh, typename Each> Mesh ToCgalSurfaceMesh(MStlBase const& mesh, Each&& each)
{
    Mesh out;
    std::map<MStlPoint const*, typename Mesh::Vertex_index> index;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        typename Mesh::Vertex_index v[3];
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = node->element.GetPoint(k);
            auto it = index.find(p);
            if (it == index.end())
                it = index
                         .emplace(p, out.add_vertex(typename Mesh::Point(static_cast<double>(p->GetX()),
                                                                         static_cast<double>(p->GetY()),
                                                                         static_cast<double>(p->GetZ()))))
                         .first;
            v[k] = it->second;
        }
        each(node, out.add_face(v[0], v[1], v[2]));
    });
    return out;
}

template <typename Mesh> Mesh ToCgalSurfaceMesh(MStlBase const& mesh)
{
    return ToCgalSurfaceMesh<Mesh>(mesh, [](DLIST_ELEMENT<MStlTriangle>*, typename Mesh::Face_index) {});
}

} // namespace TrevTest
