#include "triangles/data/editing/MStlMarkTriangles.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <vector>

// Whole-selection operations of the marking strategies.

namespace
{
std::vector<MStlTriangle*> TrianglesInMeshOrder(MStlBase const* mesh)
{
    std::vector<MStlTriangle*> triangles;
    if (mesh == nullptr)
        return triangles;
    triangles.reserve(mesh->GetNumTriangles());
    mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    return triangles;
}

void RecalculateBorderIfOutOfDate(IStlMarkTriangles& strategy)
{
    MStlMarkedTrianglesInfo& info = strategy.GetMarkedTrianglesInfo();
    if (info.GetBorder() == nullptr || !info.IsBorderValid())
        info._CalculateBorder();
}
} // namespace

void IStlMarkTriangles::MarkAll()
{
    for (MStlTriangle* t : TrianglesInMeshOrder(GetStl()))
        MarkTriangle(*t);
}

void IStlMarkTriangles::UnmarkAll()
{
    for (MStlTriangle* t : TrianglesInMeshOrder(GetStl()))
        UnmarkTriangle(*t);
}

void IStlMarkTriangles::ToggleAll()
{
    for (MStlTriangle* t : TrianglesInMeshOrder(GetStl()))
    {
        if (IsTriangleMarked(*t))
            UnmarkTriangle(*t);
        else
            MarkTriangle(*t);
    }
}

void IStlMarkTriangles::CopyTo(IStlMarkTriangles& other) const
{
    if (&other == this)
        return;
    std::vector<MStlTriangle*> const mine = TrianglesInMeshOrder(GetStl());
    if (other.GetStl() == GetStl())
        for (MStlTriangle* t : mine)
            other.SetTriangleBits(*t, GetTriangleBits(*t));
    else
    {
        std::vector<MStlTriangle*> const theirs = TrianglesInMeshOrder(other.GetStl());
        std::size_t const n = std::min(mine.size(), theirs.size());
        for (std::size_t i = 0; i < n; ++i)
            other.SetTriangleBits(*theirs[i], GetTriangleBits(*mine[i]));
    }
    RecalculateBorderIfOutOfDate(other);
}

void IStlMarkTriangles::SwapWith(IStlMarkTriangles& other)
{
    if (&other == this)
        return;
    std::vector<MStlTriangle*> const mine = TrianglesInMeshOrder(GetStl());
    std::vector<MStlTriangle*> const theirs =
        other.GetStl() == GetStl() ? mine : TrianglesInMeshOrder(other.GetStl());
    std::size_t const n = std::min(mine.size(), theirs.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        unsigned int const a = GetTriangleBits(*mine[i]);
        unsigned int const b = other.GetTriangleBits(*theirs[i]);
        SetTriangleBits(*mine[i], b);
        other.SetTriangleBits(*theirs[i], a);
    }
    RecalculateBorderIfOutOfDate(*this);
    RecalculateBorderIfOutOfDate(other);
}
