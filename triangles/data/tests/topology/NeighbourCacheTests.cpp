#include "MeshBuilding.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <utility>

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

namespace
{
// Three pages on each side of the edge a -> b: along it t0 and t1 of surface S and x of another surface,
// against it y of the other surface and then u0 and u1 of S, all added in this order.
TEST(NeighbourCache, ExtensionRulesPairNonManifoldPages)
{
    MStlBase mesh;
    MStlSurface* other = mesh.AddNewSurface();
    MStlSurface* s = mesh.AddNewSurface();
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(100, 0, 0, false);
    auto page = [&](bool along, long y, long z, MStlSurface* surface) {
        MStlPoint* q = mesh.AddPoint(50, y, z, false);
        return &(along ? mesh.AddTriangle(a, b, q, surface) : mesh.AddTriangle(b, a, q, surface))->element;
    };
    MStlTriangle* t0 = page(true, 100, 0, s);
    MStlTriangle* t1 = page(true, 70, 70, s);
    MStlTriangle* x = page(true, 0, 100, other);
    MStlTriangle* y = page(false, -100, 0, other);
    MStlTriangle* u0 = page(false, -70, -70, s);
    MStlTriangle* u1 = page(false, 0, -100, s);
    ASSERT_EQ(t1->GetSurface(), s);
    ASSERT_EQ(y->GetSurface(), other);

    struct Row
    {
        MStlTriangle* page;
        MStlTriangle* badEdges;      // the page at the same place on the other side
        MStlTriangle* surfaceBorder; // the same, counting only pages of the page's own surface
    };
    const Row rows[] = {{t0, y, u0}, {t1, u0, u1}, {x, u1, y}};
    MStlNeighbourCache& cache = mesh.GetNeighbourCache();
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.page == t0 ? "t0" : row.page == t1 ? "t1" : "x");
        MStlTriangle* out = row.page;
        cache._ValidateNeighbour(*row.page, 0, out);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(cache.GetNonManifold());
        MStlTriangle* partner = nullptr;
        EXPECT_FALSE(cache._NonManifoldExtensionBadEdges(partner));
        EXPECT_EQ(partner, row.badEdges);
        partner = nullptr;
        EXPECT_FALSE(cache._NonManifoldExtensionSurfaceBorder(partner));
        EXPECT_EQ(partner, row.surfaceBorder);
    }

    // A page past the end of the other side, or without a partner of its surface, finds none.
    MStlTriangle* t2 = page(true, 40, 90, s);
    MStlTriangle* out = nullptr;
    cache._ValidateNeighbour(*t2, 0, out);
    MStlTriangle* partner = nullptr;
    EXPECT_TRUE(cache._NonManifoldExtensionBadEdges(partner));
    EXPECT_TRUE(cache._NonManifoldExtensionSurfaceBorder(partner));
    EXPECT_EQ(partner, nullptr);
}

// The scan walks the end with fewer triangles; with as many at both ends, the lower address, whichever
// order the caller gives the ends in. The direction lists keep the caller's order either way.
TEST(NeighbourCache, ScanPointAndDirectionLists)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(100, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(50, 100, 0, false);
    MStlPoint* d = mesh.AddPoint(50, -100, 0, false);
    MStlTriangle* ab = &mesh.AddTriangle(a, b, c, nullptr)->element;
    MStlTriangle* ba = &mesh.AddTriangle(b, a, d, nullptr)->element;
    MStlPoint* low = std::less<MStlPoint*>()(a, b) ? a : b;
    MStlPoint* e = mesh.AddPoint(-50, 0, 0, false);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "equal counts" : "b has more triangles");
        for (auto [p1, p2] : {std::pair{a, b}, std::pair{b, a}})
        {
            MNeighbourFinder finder;
            finder.SetEdge(p1, p2, true);
            finder.Operate();
            EXPECT_EQ(finder.m_a, round == 0 ? low : a);
            ASSERT_EQ(finder.GetList(0).size(), 1u);
            ASSERT_EQ(finder.GetList(1).size(), 1u);
            EXPECT_EQ(&finder.GetList(0)[0].m_triangle->element, p1 == a ? ab : ba);
            EXPECT_EQ(&finder.GetList(1)[0].m_triangle->element, p1 == a ? ba : ab);
            // Each entry names the triangle's edge on (a, b) and its third corner.
            for (int list = 0; list < 2; ++list)
            {
                MNeighbour const& entry = finder.GetList(list)[0];
                MStlTriangle const& t = entry.m_triangle->element;
                EXPECT_EQ(
                    (std::set<MStlPoint*>{t.GetPoint(entry.m_edge), t.GetPoint((entry.m_edge + 1) % 3)}),
                    (std::set<MStlPoint*>{a, b}))
                    << list;
                EXPECT_EQ(entry.m_third, t.GetPoint((entry.m_edge + 2) % 3)) << list;
            }
            // One direction only fills list 0 with the triangle running p1 -> p2.
            finder.SetEdge(p1, p2, false);
            finder.Operate();
            ASSERT_EQ(finder.GetList(0).size(), 1u);
            EXPECT_EQ(finder.GetList(1).size(), 0u);
            EXPECT_EQ(&finder.GetList(0)[0].m_triangle->element, p1 == a ? ab : ba);
        }
        mesh.AddTriangle(b, e, c, nullptr);
        mesh.AddTriangle(b, d, e, nullptr);
    }
}
} // namespace
