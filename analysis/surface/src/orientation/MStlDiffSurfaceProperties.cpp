/*
 * Computes discrete Laplacian vectors at a mesh vertex from the vertices and edges around it. One
 * entry point averages differences to the neighbours and can repeat this to a given depth, with
 * results kept in a memo that lives for a single call. The other makes one pass over the edges of
 * the fan and yields both the evenly weighted vector and the cotangent weighted one. The
 * incomplete flag is optional and is only ever set to true, so the caller has to clear it
 * beforehand.
 */
#include "analysis/surface/orientation/MStlDiffSurfaceProperties.h"

#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/iterators/MStlEdge.h"
#include "triangles/iterators/MStlEdgeIterators.h"
#include "triangles/iterators/MStlFanContainers.h"

#include <map>
#include <utility>

namespace
{
using Vec = MMPoint3d<double>;

double Length(Vec const& v)
{
    return MMScaledLength(v.x, v.y, v.z);
}

// One call's Laplacians of depth k by vertex, so that a depth-k query costs its neighbourhood times k.
class LaplacianWalk
{
public:
    LaplacianWalk(MStlSurface* surface, bool* incomplete, bool onlyBorders)
        : m_surface(surface), m_incomplete(incomplete), m_onlyBorders(onlyBorders)
    {
        if (onlyBorders && surface != nullptr && surface->GetStl() != nullptr)
        {
            MStlBase* mesh = surface->GetStl();
            // Asking for group borders may change the mesh, since missing face group information
            // is created here. Without a surface or mesh m_groups stays null and no neighbour is
            // filtered out.
            m_groups =
                mesh->GetFaceGroupInfo() != nullptr ? mesh->GetFaceGroupInfo() : mesh->_CreateFaceGroupInfo();
        }
    }

    // The value of depth k added to result (set to zero first for k < 2).
    bool Compute(Vec& result, MStlPoint const* p, unsigned short k)
    {
        // Depths 0 and 1 both mean the plain average of differences and overwrite the result,
        // while larger depths add to what the caller passes in. Value zeroes its output first, so
        // the recursion gets the bare value at every depth.
        if (k < 2)
            result = Vec(0, 0, 0);
        auto const key = std::make_pair(p, k);
        if (k >= 2)
            if (auto it = m_memo.find(key); it != m_memo.end())
            {
                // The stored vector is the bare one, before it was added to any result. The
                // incomplete flag needs no replay, as the first computation in this same call has
                // already set it.
                result += it->second.first;
                return it->second.second;
            }
        Vec sum(0, 0, 0);
        Vec own(0, 0, 0);
        if (k < 2)
            own = static_cast<Vec>(*p);
        else
            Value(own, p, k - 1);
        MStlContainerFanPointUnOrdered neighbours;
        neighbours.Set(p, m_surface);
        unsigned long count = 0;
        for (MStlPoint const* q : neighbours)
        {
            Vec value(0, 0, 0);
            if (k < 2)
                value = static_cast<Vec>(*q);
            else if (!Value(value, q, k - 1))
                continue;
            if (m_groups != nullptr && _InsideOneGroup(p, q))
                continue;
            // At depth 1 with the vertex at the origin and neighbours (1, 0, 0), (0, 1, 0), (-1,
            // 0, 0) and (0, -1, 2), the sum is (0, 0, 2) and the average over 4 is (0, 0, 0.5).
            sum += value - own;
            ++count;
        }
        // In a closed fan neighbours and triangles are equal in number, say 6 and 6, while an open
        // fan of 3 triangles has 4 neighbours. Neighbours skipped above are not counted, so they
        // raise the flag as well.
        if (m_incomplete != nullptr && count != p->GetNumTriangles())
            *m_incomplete = true;
        if (count != 0)
            sum = sum * (1.0 / static_cast<double>(count));
        if (k >= 2)
            m_memo.emplace(key, std::make_pair(sum, count != 0));
        result += sum;
        return count != 0;
    }

private:
    bool Value(Vec& out, MStlPoint const* p, unsigned short k)
    {
        out = Vec(0, 0, 0);
        return Compute(out, p, k);
    }

    bool _InsideOneGroup(MStlPoint const* p, MStlPoint const* q) const
    {
        DLIST_ELEMENT<MStlTriangle>* t21 = nullptr;
        DLIST_ELEMENT<MStlTriangle>* t12 = nullptr;
        FindEdgeNeighbours(p, q, t21, t12);
        // An edge with a triangle on one side only is never inside a group, so its neighbour is
        // kept. The same holds below for face ID 0.
        if (t21 == nullptr || t12 == nullptr)
            return false;
        unsigned long const a = m_groups->GetFaceID(t21->element), b = m_groups->GetFaceID(t12->element);
        return a != 0 && a == b;
    }

    MStlSurface* m_surface;
    bool* m_incomplete;
    bool m_onlyBorders;
    MStlBaseFaceGroupInfo* m_groups = nullptr;
    std::map<std::pair<MStlPoint const*, unsigned short>, std::pair<Vec, bool>> m_memo;
};
} // namespace

bool MStlDiffSurfaceProperties::CalculateNbhdLaplacian(Vec& result, MStlPoint const* vertex,
                                                       MStlSurface* surface, bool* incomplete,
                                                       unsigned short depth, bool onlyFaceGroupBorders)
{
    LaplacianWalk walk(surface, incomplete, onlyFaceGroupBorders);
    return walk.Compute(result, vertex, depth);
}

// Both vectors are added to the caller's values, not assigned. The return value tells whether at
// least one edge had two usable triangles; it can be true with a weight of zero, as when both
// opposite angles are 90 degrees.
bool MStlDiffSurfaceProperties::CalculateNbhdCurvature(Vec& umbrella, Vec& cotangent, MStlPoint* vertex,
                                                       MStlSurface* surface, bool* incomplete,
                                                       double minCrossLength)
{
    MStlContainerFanEdgeUnOrdered edges(vertex, surface);
    Vec const P = static_cast<Vec>(*vertex);
    Vec laplacian(0, 0, 0), weighted(0, 0, 0);
    double weightSum = 0.0;
    std::size_t count = 0;
    bool anyValid = false;
    for (MStlEdge& e : edges)
    {
        ++count;
        Vec const Q = static_cast<Vec>(*e.GetSecondPoint());
        laplacian += Q - P;
        MStlPoint const* c = e.GetOtherForwardPoint();
        MStlPoint const* d = e.GetOtherBackwardPoint();
        // Such an edge has already entered the umbrella average and the count; it only drops out
        // of the cotangent sum.
        if (c == nullptr || d == nullptr)
            continue;
        Vec const C = static_cast<Vec>(*c), D = static_cast<Vec>(*d);
        double const lD = Length((P - D).Cross(Q - D)), lC = Length((Q - C).Cross(P - C));
        double weight = 0.0;
        // The cross lengths are twice the triangle areas, so minCrossLength is in squared mesh
        // units. The separate tests against zero keep the divisions valid when that limit is zero
        // or negative.
        if (lD >= minCrossLength && lC >= minCrossLength && lD > 0.0 && lC > 0.0)
        {
            // Dot product over cross length is the cotangent of the angle at C and at D. Two
            // equilateral triangles give 0.577 + 0.577 = 1.155; an obtuse angle contributes a
            // negative term.
            weight = (P - C).Dot(Q - C) / lC + (P - D).Dot(Q - D) / lD;
            anyValid = true;
        }
        weighted += (Q - P) * weight;
        weightSum += weight;
    }
    if (count != 0)
        laplacian = laplacian * (1.0 / static_cast<double>(count));
    if (incomplete != nullptr && count != vertex->GetNumTriangles())
        *incomplete = true;
    if (weightSum != 0.0)
        weighted = weighted * (1.0 / weightSum);
    umbrella += laplacian;
    cotangent += weighted;
    return anyValid;
}
