#pragma once
// The fixer operator a mesh carries, the shared STL models and a way to punch holes into a closed mesh,
// for the hole-filling tests and their reference check.

#include "triangles/data/editing/MStlFixerOperator.h"
#include "triangles/data/mesh/MStlBase.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace FixerTest
{
// The fixer operator of the mesh, made when it has none yet.
inline MStlFixerOperator& AttachFixer(MStlBase& mesh)
{
    return *mesh.GetDependencies().GetStlDependency<MStlFixerOperator>(
        GetDepTypeIndex<MStlFixerOperator>(&mesh), true);
}

// A model of testdata/stl.
inline std::string Model(char const* name)
{
    return (std::filesystem::path(TREV_TESTDATA_DIR) / "stl" / name).string();
}

// Removes up to `count` pairs of coplanar neighbours (a flat quad each), no two pairs touching; answers
// how many triangles went.
inline unsigned long PunchFlatQuads(MStlBase& mesh, unsigned long count)
{
    std::set<MStlPoint*> used;
    std::vector<DLIST_ELEMENT<MStlTriangle>*> doomed;
    unsigned long pairs = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (pairs >= count)
            return;
        MStlTriangle& t = node->element;
        for (unsigned char k = 0; k < 3; ++k)
        {
            MStlTriangle* n = t.FindAdjacentTriangleManifold(k);
            if (n == nullptr)
                continue;
            float const* a = t.GetNormal();
            float const* b = n->GetNormal();
            if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < 0.999999f)
                continue;
            bool free = true;
            for (MStlTriangle* x : {&t, n})
                for (int c = 0; c < 3; ++c)
                    free = free && used.count(x->GetPoint(c)) == 0;
            if (!free)
                continue;
            for (MStlTriangle* x : {&t, n})
                for (int c = 0; c < 3; ++c)
                    used.insert(x->GetPoint(c));
            doomed.push_back(node);
            // The neighbour's element: found through its first corner's array.
            MStlPoint* p = n->GetPoint(0);
            for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
                if (&p->GetNeighbour(i)->element == n)
                    doomed.push_back(p->GetNeighbour(i));
            ++pairs;
            return;
        }
    });
    for (auto* e : doomed)
        mesh.RemoveTriangle(e);
    return doomed.size();
}
} // namespace FixerTest
