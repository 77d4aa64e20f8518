#pragma once

// The manifold and open edges of every triangle of a mesh searched once (a manifold-only
// ManifoldNeighbourTable), for walks over the same triangles that would each search them: the shell split and
// the border of a surface that holds every triangle, taken side by side.

#include "topology/ManifoldNeighbourTable.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class PresearchedEdges
{
public:
    using Table = ManifoldNeighbourTable<std::uint32_t>;

    // Searches the mesh's triangles, in mesh order, on the given number of threads; Available() is false for
    // a mesh too large for 32-bit positions (nothing searched).
    PresearchedEdges(MStlBase const& mesh, unsigned int threads)
    {
        _triangles.reserve(mesh.GetNumTriangles());
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            _triangles.push_back(&node->element);
            _last = std::max(_last, node->element.GetMaskIndex());
        });
        if (_triangles.size() >= 0xFFFFFFF0u || _last >= 0xFFFFFFF0u)
            return;
        _table = std::make_unique<Table>(_triangles, _last);
        _table->Fill(threads, true);
    }
    PresearchedEdges(PresearchedEdges const&) = delete;
    PresearchedEdges& operator=(PresearchedEdges const&) = delete;

    bool Available() const { return _table != nullptr; }
    // The search, when it was made for exactly these triangles in this order (null otherwise).
    Table const* For(std::vector<MStlTriangle*> const& triangles) const
    {
        return _table != nullptr && triangles == _triangles ? _table.get() : nullptr;
    }

private:
    std::vector<MStlTriangle*> _triangles;
    unsigned long _last = 0;
    std::unique_ptr<Table> _table;
};
