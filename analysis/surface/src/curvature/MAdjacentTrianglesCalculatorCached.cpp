/*
 * Caches, for each triangle, the edge neighbours whose stored normal is close enough to its own.
 * The dot product must be strictly above m_minCosine; a missing or more steeply tilted neighbour
 * leaves its slot at the entry's default.
 */
#include "analysis/surface/curvature/MAdjacentTrianglesCalculatorCached.h"

void MAdjacentTrianglesCalculatorCached::_Fill(MStlTriangle& t)
{
    MTriangleNeighbours entry;
    float const* nt = t.GetNormal();
    for (unsigned char k = 0; k < 3; ++k)
    {
        MStlTriangle* n = t.FindAdjacentTriangle(k, true);
        if (n == nullptr)
            continue;
        float const* nn = n->GetNormal();
        double const cosine = static_cast<double>(nt[0]) * nn[0] + static_cast<double>(nt[1]) * nn[1] +
                              static_cast<double>(nt[2]) * nn[2];
        if (m_minCosine < cosine)
            entry.m_neighbours[k] = n;
    }
    m_pNeighbourMask->SetInfo(t, entry);
}
