#include "MeshBuilding.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using MeshBuild::AddBox;

// An edge a -> b held by t and s in one direction and by u and v in the other (a "book" of four pages),
// all four added in this order, so the neighbour arrays of a and b list them in that order too.
struct Book : ::testing::Test
{
    MStlBase mesh;
    MStlPoint *a, *b, *p[4];
    MStlTriangle *t = nullptr, *s = nullptr, *u = nullptr, *v = nullptr;
    void SetUp() override
    {
        a = mesh.AddPoint(0, 0, 0, false);
        b = mesh.AddPoint(100, 0, 0, false);
        p[0] = mesh.AddPoint(50, 100, 0, false);
        p[1] = mesh.AddPoint(50, 0, 100, false);
        p[2] = mesh.AddPoint(50, -100, 0, false);
        p[3] = mesh.AddPoint(50, 0, -100, false);
        t = &mesh.AddTriangle(a, b, p[0], nullptr)->element;
        s = &mesh.AddTriangle(a, b, p[1], nullptr)->element;
        u = &mesh.AddTriangle(b, a, p[2], nullptr)->element;
        v = &mesh.AddTriangle(b, a, p[3], nullptr)->element;
    }
};

TEST_F(Book, FindAdjacentTriangleExPairsPagesInArrayOrder)
{
    EXPECT_EQ(u, FindAdjacentTriangleEx(t, 0));
    EXPECT_EQ(v, FindAdjacentTriangleEx(s, 0));
    // From the other side the pairing is the same.
    EXPECT_EQ(t, FindAdjacentTriangleEx(u, 0));
    EXPECT_EQ(s, FindAdjacentTriangleEx(v, 0));
}

TEST_F(Book, FindAdjacentTriangleExWithOneOppositePageGivesItToBoth)
{
    mesh.RemoveTriangle(v);
    EXPECT_EQ(u, FindAdjacentTriangleEx(t, 0));
    EXPECT_EQ(u, FindAdjacentTriangleEx(s, 0));
}

TEST_F(Book, FindAdjacentTriangleExOnOpenAndSurplusEdges)
{
    // Edge 1 of t (b -> p0) is open.
    EXPECT_EQ(nullptr, FindAdjacentTriangleEx(t, 1));
    // Three pages on one side, one on the other: the third has no partner.
    MStlPoint* q = mesh.AddPoint(50, 70, 70, false);
    MStlTriangle* w = &mesh.AddTriangle(a, b, q, nullptr)->element;
    mesh.RemoveTriangle(v);
    MStlPoint* r = mesh.AddPoint(50, -70, -70, false);
    MStlTriangle* x = &mesh.AddTriangle(b, a, r, nullptr)->element;
    EXPECT_EQ(u, FindAdjacentTriangleEx(t, 0));
    EXPECT_EQ(x, FindAdjacentTriangleEx(s, 0));
    EXPECT_EQ(nullptr, FindAdjacentTriangleEx(w, 0));
}

TEST_F(Book, NumberOfNeighbourTrianglesCountsByDirection)
{
    DLIST_ELEMENT<MStlTriangle>* one = nullptr;
    EXPECT_EQ(3u, NumberOfNeighbourTriangles(0, t, one, false));
    EXPECT_EQ(2u, NumberOfNeighbourTriangles(0, t, one, true));
    EXPECT_EQ(v, &one->element) << "the last one counted";
    // Two triangles holding the edge in the same direction only.
    mesh.RemoveTriangle(u);
    mesh.RemoveTriangle(v);
    EXPECT_EQ(0u, NumberOfNeighbourTriangles(0, t, one, true));
    EXPECT_EQ(nullptr, one);
    EXPECT_EQ(1u, NumberOfNeighbourTriangles(0, t, one, false));
    EXPECT_EQ(s, &one->element);
}

// Expect the cached answers of every edge of the mesh to equal fresh searches without caching.
::testing::AssertionResult CacheAgreesWithSearch(MStlBase& mesh)
{
    MStlNeighbourCache fresh(&mesh);
    MStlNeighbourCache& cache = mesh.GetNeighbourCache();
    std::size_t edge = 0;
    bool ok = true;
    std::string failure;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (unsigned char k = 0; k < 3; ++k, ++edge)
        {
            MStlTriangle *cached = nullptr, *searched = nullptr;
            cache._ValidateNeighbour(node->element, k, cached);
            fresh._ValidateNeighbour(node->element, k, searched);
            if (ok && (cached != searched || cache.GetNonManifold() != fresh.GetNonManifold()))
            {
                ok = false;
                failure = "edge " + std::to_string(edge) + " differs";
            }
        }
    });
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << failure;
}

TEST(NeighbourCache, CachingMakesAndDropsMasks)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlNeighbourCache& cache = mesh.GetNeighbourCache();
    EXPECT_FALSE(cache.IsCaching());
    unsigned long const masks = mesh.GetMasks().GetTriangleMasks().GetNumberOfMasks();
    cache.EnableCaching();
    cache.EnableCaching();
    EXPECT_TRUE(cache.IsCaching());
    EXPECT_EQ(masks + 6, mesh.GetMasks().GetTriangleMasks().GetNumberOfMasks());
    cache.DisableCaching();
    cache.DisableCaching();
    EXPECT_FALSE(cache.IsCaching());
    EXPECT_EQ(masks, mesh.GetMasks().GetTriangleMasks().GetNumberOfMasks());
}

TEST(NeighbourCache, ValidateClearsTouchedPointsAndValidatesTheCache)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlNeighbourCache& cache = mesh.GetNeighbourCache();
    cache.Validate();
    EXPECT_FALSE(cache.IsValid()) << "without caching Validate does nothing";
    cache.EnableCaching();
    cache.Validate();
    EXPECT_TRUE(cache.IsValid());
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        EXPECT_FALSE(it->IsTouched());
    // A topology change puts the cache's bit out of date.
    mesh.RemoveTriangle(&mesh.GetMainSurface()->GetBeginTriangle()->element);
    EXPECT_FALSE(cache.IsValid());
}

TEST(NeighbourCache, CachedAnswersFollowTopologyChanges)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.GetNeighbourCache().EnableCaching();
    mesh.GetNeighbourCache().Validate();
    EXPECT_TRUE(CacheAgreesWithSearch(mesh));
    EXPECT_TRUE(CacheAgreesWithSearch(mesh)) << "second round answered from the masks";

    // Remove a few triangles and add others (non-manifold and open edges appear), with fixed seeds.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round)
    {
        std::vector<DLIST_ELEMENT<MStlTriangle>*> nodes;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { nodes.push_back(node); });
        if (!nodes.empty())
            mesh.RemoveTriangle(nodes[random() % nodes.size()]);
        std::vector<MStlPoint*> points;
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            points.push_back(&*it);
        MStlPoint* corners[3] = {points[random() % points.size()], points[random() % points.size()],
                                 points[random() % points.size()]};
        mesh.AddTriangle(corners[0], corners[1], corners[2], nullptr);
        EXPECT_TRUE(CacheAgreesWithSearch(mesh)) << "round " << round;
    }
    mesh.GetNeighbourCache().DisableCaching();
    EXPECT_TRUE(CacheAgreesWithSearch(mesh));
}

TEST(NeighbourCache, UpdateValidityMaskOnlyDropsEdgesToTouchedPoints)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlNeighbourCache& cache = mesh.GetNeighbourCache();
    cache.EnableCaching();
    cache.Validate();
    EXPECT_TRUE(CacheAgreesWithSearch(mesh));
    MStlPoint* p = &*mesh.BeginPoint();
    p->SetTouched(true);
    cache._UpdateValidityMask(*p);
    EXPECT_FALSE(p->IsTouched());
    EXPECT_TRUE(CacheAgreesWithSearch(mesh));
}
} // namespace
