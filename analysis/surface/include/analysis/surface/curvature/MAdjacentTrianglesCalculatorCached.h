#pragma once

#include "analysis/surface/curvature/MCurvatureContainer.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <memory>

// The neighbour of every triangle of a container across each of its edges, computed once. A neighbour
// counts only when the dot product of the two stored unit normals is strictly above the minimum cosine,
// so creases sharper than that angle separate triangles. Triangles outside the container keep no
// neighbours. The adjacency describes the mesh as it was when built; the mask lives on the container's
// mesh until the calculator is destroyed.
class MAdjacentTrianglesCalculatorCached
{
public:
    // Neighbour across edge k (corner k to corner k+1 mod 3); null where there is none or it was dropped.
    struct MTriangleNeighbours
    {
        MStlTriangle* m_neighbours[3] = {nullptr, nullptr, nullptr};
    };

    // Builds the neighbour mask on the container's mesh and fills it for the container's triangles.
    template <class Container>
    MAdjacentTrianglesCalculatorCached(Container const& container, double minCosine)
        : MAdjacentTrianglesCalculatorCached(MCurvatureContainer<Container>(container), minCosine)
    {
    }
    template <class Container>
    MAdjacentTrianglesCalculatorCached(MCurvatureContainer<Container> const& container, double minCosine)
        : m_minCosine(minCosine),
          m_pNeighbourMask(std::make_unique<Mask>(container.GetStl()->GetMasks(), MTriangleNeighbours{}))
    {
        container.ForEach([this](MStlTriangle& t) { _Fill(t); });
    }
    MAdjacentTrianglesCalculatorCached(MAdjacentTrianglesCalculatorCached const&) = delete;
    MAdjacentTrianglesCalculatorCached& operator=(MAdjacentTrianglesCalculatorCached const&) = delete;

    // The neighbour of t across edge k (0 to 2), or null.
    MStlTriangle* GetNeighbour(MStlTriangle const& t, int k) const
    {
        return m_pNeighbourMask->GetInfo(t).m_neighbours[k];
    }
    double GetMinCosine() const { return m_minCosine; }

private:
    using Mask = MDataMask<MStlTriangle, MTriangleNeighbours>;
    void _Fill(MStlTriangle& t);

    double m_minCosine;
    std::unique_ptr<Mask> m_pNeighbourMask;
};
