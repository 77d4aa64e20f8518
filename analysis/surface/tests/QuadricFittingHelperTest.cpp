#include "CurvatureTestSupport.h"
#include "SurfaceTestSupport.h"
#include "analysis/surface/curvature/MNeighborhoodPointsSampler.h"
#include "analysis/surface/curvature/MQuadricFittingHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using P = MMPoint3d<double>;
using Helper = MQuadricFittingHelper<MStlBaseContainer>;
using Sampler = MNeighborhoodPointsSampler<MAdjacentTrianglesCalculatorCached>;

namespace
{
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// The triangle with the given corner and that corner's index.
std::pair<MStlTriangle*, unsigned char> CornerAt(MStlBase& mesh, long x, long y, long z)
{
    for (MStlTriangle* t : Triangles(mesh))
        for (unsigned char k = 0; k < 3; ++k)
            if (t->GetPoint(k)->GetX() == x && t->GetPoint(k)->GetY() == y && t->GetPoint(k)->GetZ() == z)
                return {t, k};
    return {nullptr, 0};
}

P Corner(unsigned char k)
{
    return {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
}

// A closed fan of triangles, with their normals, from a centre over (0, 0) at height z to the ring's points
// in z = 0, in their order; returns the centre.
MStlPoint* AddFan(MStlBase& mesh, long z, std::vector<std::array<long, 2>> const& ring)
{
    MStlPoint* centre = mesh.AddPoint(0, 0, z, false);
    std::vector<MStlPoint*> p;
    for (auto const& r : ring)
        p.push_back(mesh.AddPoint(r[0], r[1], 0, false));
    for (std::size_t i = 0; i < p.size(); ++i)
        mesh.AddTriangle(centre, p[i], p[(i + 1) % p.size()]);
    mesh.UpdateNormals(true);
    return centre;
}

TEST(TriangleAdjacency, CreasesSharperThanTheAngleSeparateTriangles)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.UpdateNormals(true);
    MAdjacentTrianglesCalculatorCached smooth(MStlBaseContainer(&mesh), 0.8660254037844387);
    MAdjacentTrianglesCalculatorCached all(MStlBaseContainer(&mesh), -1.0);
    int kept = 0, keptAll = 0;
    for (MStlTriangle* t : Triangles(mesh))
        for (int k = 0; k < 3; ++k)
        {
            if (MStlTriangle* n = smooth.GetNeighbour(*t, k))
            {
                ++kept;
                EXPECT_EQ(n->GetNormal()[0], t->GetNormal()[0]); // only the coplanar face partner
            }
            keptAll += all.GetNeighbour(*t, k) != nullptr;
        }
    EXPECT_EQ(kept, 12);    // each triangle keeps its diagonal partner
    EXPECT_EQ(keptAll, 36); // at 90 degrees every neighbour stays with -1
}

// The limit itself is not enough: the box's faces meet at exactly 90 degrees (cosine 0) and a triangle
// folded back onto itself has exactly the opposite normal (cosine -1).
TEST(TriangleAdjacency, ANeighbourExactlyAtTheLimitIsDropped)
{
    MStlBase box;
    SurfaceTest::AddBox(box, 0, 0, 0, 10, 10, 10);
    box.UpdateNormals(true);
    MAdjacentTrianglesCalculatorCached right(MStlBaseContainer(&box), 0.0);
    int kept = 0;
    for (MStlTriangle* t : Triangles(box))
        for (int k = 0; k < 3; ++k)
            kept += right.GetNeighbour(*t, k) != nullptr;
    EXPECT_EQ(kept, 12); // only the diagonal partners in each face

    MStlBase folded;
    MStlPoint* a = folded.AddPoint(0, 0, 0, false);
    MStlPoint* b = folded.AddPoint(100, 0, 0, false);
    MStlPoint* c = folded.AddPoint(0, 100, 0, false);
    folded.AddTriangle(a, b, c);
    folded.AddTriangle(b, a, c);
    folded.UpdateNormals(true);
    MAdjacentTrianglesCalculatorCached all(MStlBaseContainer(&folded), -1.0);
    for (MStlTriangle* t : Triangles(folded))
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(all.GetNeighbour(*t, k), nullptr) << k;
}

TEST(TriangleAdjacency, TrianglesOutsideTheContainerKeepNoNeighbours)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 100);
    auto const triangles = Triangles(mesh);
    triangles[5]->Mark();
    triangles[6]->Mark();
    MAdjacentTrianglesCalculatorCached marked(MStlMarkedTrianglesContainer(&mesh), -1.0);
    int withNeighbours = 0;
    for (MStlTriangle* t : triangles)
        for (int k = 0; k < 3; ++k)
            if (marked.GetNeighbour(*t, k) != nullptr)
            {
                ++withNeighbours;
                EXPECT_TRUE(t->IsMarked());
            }
    EXPECT_GT(withNeighbours, 0);
}

TEST(GatheringCache, FillOutputOfNothingIsEmptyAndWeightsStartAtZero)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 2, 100);
    MCacheForMultipleCalculation cache{MCurvatureContainer<MStlBaseContainer>(&mesh)};
    std::vector<P> points{P(1, 2, 3)};
    std::vector<double> weights{4};
    cache.FillOutput(points, weights);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(weights.empty());
    MStlPoint const& corner = *Triangles(mesh)[0]->GetPoint(0);
    cache.AddCornerWeight(corner, 2.0);
    cache.AddCornerWeight(corner, 0.0);
    cache.AddCornerWeight(corner, 3.0);
    cache.AddExtraWeight(P(0.5, 0, 0), 1.0);
    cache.AddExtraWeight(P(0.5, 0, 0), 1.5);
    cache.FillOutput(points, weights);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(weights[0], 5.0);
    EXPECT_EQ(weights[1], 2.5);
    cache.AddCornerWeight(corner, 1.0);
    cache.FillOutput(points, weights);
    ASSERT_EQ(weights.size(), 1u);
    EXPECT_EQ(weights[0], 1.0); // the earlier weight was reset by the output
}

TEST(GatheringCache, ADiscardedGatheringLeavesNoWeightBehind)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 2, 100);
    MCacheForMultipleCalculation cache{MCurvatureContainer<MStlBaseContainer>(&mesh)};
    MStlPoint const& corner = *Triangles(mesh)[0]->GetPoint(0);
    cache.AddCornerWeight(corner, 2.0);
    cache.AddExtraWeight(P(0.5, 0, 0), 1.0);
    cache.DiscardGathering();
    EXPECT_EQ(cache.GetNumGathered(), 0u);
    cache.AddCornerWeight(corner, 1.0);
    std::vector<P> points;
    std::vector<double> weights;
    cache.FillOutput(points, weights);
    ASSERT_EQ(weights.size(), 1u) << "the corner is listed again, the extra point is gone";
    EXPECT_EQ(weights[0], 1.0);
}

TEST(PointsInRadius, CutPointsSharedByTwoTrianglesAppearOnceWithBothWeights)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 8, 1000);
    Helper helper(MStlBaseContainer(&mesh), {}, nullptr);
    auto [t, k] = CornerAt(mesh, 4000, 4000, 0);
    ASSERT_NE(t, nullptr);
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    helper.GetPointsInRadius(points, weights, normal, t, Corner(k), 1500.0);
    std::set<std::tuple<double, double, double>> distinct;
    for (auto const& p : points)
        distinct.emplace(p.x, p.y, p.z);
    EXPECT_EQ(distinct.size(), points.size());
    EXPECT_NEAR(normal.z, 1.0, 1e-12);
    // With no edge samples a fully inside triangle gives each corner its whole area: the centre vertex
    // (six triangles of area 500000 around it) carries 3,000,000.
    auto const centre = std::find(points.begin(), points.end(), P(4000, 4000, 0));
    ASSERT_NE(centre, points.end());
    EXPECT_DOUBLE_EQ(weights[centre - points.begin()], 3.0e6);
    // The gathering state is empty again: a second call gives the same cloud.
    std::vector<P> again;
    std::vector<double> againWeights;
    helper.GetPointsInRadius(again, againWeights, normal, t, Corner(k), 1500.0);
    EXPECT_EQ(again, points);
    EXPECT_EQ(againWeights, weights);
}

// The walk crosses an edge only when one of its corners is strictly inside: the sphere of 1000 around the
// origin passes through (600, 800) exactly, and the chord of the edge from there to (-1200, 800) reaches
// into the sphere, yet the triangle beyond that edge, with its corner (0, 900) inside, is not entered.
TEST(PointsInRadius, AnEdgeWithACornerOnlyOnTheSphereIsNotCrossed)
{
    MStlBase mesh;
    MStlPoint* c = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* v = mesh.AddPoint(600, 800, 0, false);
    MStlPoint* w = mesh.AddPoint(-1200, 800, 0, false);
    MStlPoint* u = mesh.AddPoint(0, 900, 0, false);
    mesh.AddTriangle(c, v, w);
    mesh.AddTriangle(w, v, u);
    mesh.UpdateNormals(true);
    Helper::MParams params;
    params.m_cosMaxNormalAngle = -1.0;
    Helper helper(MStlBaseContainer(&mesh), params, nullptr);
    MStlTriangle* t = Triangles(mesh)[0];
    ASSERT_EQ(t->GetPoint(0), c);
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    helper.GetPointsInRadius(points, weights, normal, t, Corner(0), 1000.0);
    ASSERT_FALSE(points.empty());
    for (P const& p : points)
        EXPECT_LE(p.y, 800.0) << p.x << " " << p.y;
}

TEST(PointsInRadius, EdgeSamplesShareTheTriangleArea)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 1000);
    Helper::MParams params;
    params.m_sampleSpacing = 400.0;
    Helper helper(MStlBaseContainer(&mesh), params, nullptr);
    auto [t, k] = CornerAt(mesh, 2000, 2000, 0);
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    helper.GetPointsInRadius(points, weights, normal, t, Corner(k), 10000.0);
    double total = 0;
    for (double w : weights)
        total += w;
    EXPECT_NEAR(total, 16.0e6, 1.0); // the grid's whole area, spread over corners and samples
    EXPECT_GT(points.size(), 25u);
}

TEST(PointsInRadius, SmallSphereInsideOneTriangleGathersNothing)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 2, 10000);
    Helper helper(MStlBaseContainer(&mesh), {}, nullptr);
    MStlTriangle* t = Triangles(mesh)[0];
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    helper.GetPointsInRadius(points, weights, normal, t, P(1.0 / 3, 1.0 / 3, 1.0 / 3), 10.0);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(normal, P(0, 0, 1));
}

TEST(QuadricFittingHelper, WithoutARadiusGivesZeroAndTheTriangleNormal)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    mesh.UpdateNormals(true);
    Helper helper(MStlBaseContainer(&mesh), {}, nullptr);
    MStlTriangle* t = Triangles(mesh)[0];
    auto const r = helper._GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
        t, Corner(0), MQuadricFittingHelperBase::eNormalFromQuadric, 0.0);
    EXPECT_EQ(r.curvature, 0.0);
    EXPECT_EQ(r.normal, P(t->GetNormal()[0], t->GetNormal()[1], t->GetNormal()[2]));
}

TEST(QuadricFittingHelper, FixedRadiusNeighbourhoodNormalOfAFlatRegion)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 8, 1000);
    Helper::MParams params;
    params.m_neighbourhoodMode = MQuadricFittingHelperBase::eFixedRadius;
    params.m_radius = 2500;
    Helper helper(MStlBaseContainer(&mesh), params, nullptr);
    auto [t, k] = CornerAt(mesh, 4000, 4000, 0);
    for (auto method :
         {MQuadricFittingHelperBase::eNormalFromNeighbourhood, MQuadricFittingHelperBase::eNormalFromQuadric})
    {
        auto const r =
            helper._GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(t, Corner(k), method, 0.0);
        EXPECT_NEAR(r.curvature, 0.0, 1e-12);
        EXPECT_NEAR(r.normal.z, 1.0, 1e-12);
    }
}

TEST(QuadricFittingHelper, AnUnknownCurvatureTypeGivesZeroWithTheFittedNormal)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 300000, 100000, 48, 24);
    mesh.UpdateNormals(true);
    Helper::MParams params;
    params.m_radius = 40000;
    params.m_curvatureType = 7;
    Helper helper(MStlBaseContainer(&mesh), params, nullptr);
    MStlTriangle* t = Triangles(mesh)[0];
    auto const r = helper._GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
        t, Corner(0), MQuadricFittingHelperBase::eNormalFromQuadric, 0.0);
    EXPECT_EQ(r.curvature, 0.0);
    EXPECT_NEAR(r.normal.Length(), 1.0, 1e-9);
}

// The triangle (0, 0), (1000, 0), (0, 1000) cut by the sphere of radius 600 around (500, 0): the corners
// (0, 0) and (1000, 0) are inside, the cuts lie at (0, sqrt(110000)) and, on the hypotenuse, at
// (1000 - s, s) with s = (500 + sqrt(470000)) / 2. The inside quadrilateral has the area 363920.7096...
TEST(PointsInRadius, ACutTriangleSpreadsTheAreaOfItsInsideQuadrilateral)
{
    double const area = 363920.70964384323;
    struct Case
    {
        double spacing;
        double sum; // of all the weights
    } const cases[] = {
        {0.0, 4 * area}, // no samples: the two corners and two cuts each carry the whole area
        {100.0, area},   // samples: the area is shared by corners, cuts and samples
    };
    for (Case const& c : cases)
    {
        MStlBase mesh;
        mesh.AddTriangle(mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(1000, 0, 0, false),
                         mesh.AddPoint(0, 1000, 0, false));
        mesh.UpdateNormals(true);
        Helper::MParams params;
        params.m_sampleSpacing = c.spacing;
        Helper helper(MStlBaseContainer(&mesh), params, nullptr);
        std::vector<P> points;
        std::vector<double> weights;
        P normal;
        helper.GetPointsInRadius(points, weights, normal, Triangles(mesh)[0], P(0.5, 0.5, 0), 600.0);
        double sum = 0;
        for (double w : weights)
            sum += w;
        EXPECT_NEAR(sum, c.sum, 1e-6 * c.sum) << c.spacing;
        EXPECT_NEAR(normal.z, 1.0, 1e-12) << c.spacing;
        if (c.spacing == 0.0)
        {
            ASSERT_EQ(points.size(), 4u);
            EXPECT_EQ(points[0].x + points[1].x, 1000.0) << "the two inside corners come first";
        }
    }
}

// The growing radius tries r, 2r, 4r, 8r and 16r: a sphere around the centre of a torus triangle that
// reaches a corner only at 16r gives the same result as a call with 16r at once.
TEST(QuadricFittingHelper, AGrowingRadiusIsTriedUpToSixteenTimes)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 300000, 100000, 48, 24);
    mesh.UpdateNormals(true);
    Helper helper(MStlBaseContainer(&mesh), {}, nullptr);
    MStlTriangle* t = Triangles(mesh)[0];
    P const centre = (t->GetVertex(0) + t->GetVertex(1) + t->GetVertex(2)) * (1.0 / 3);
    double nearest = 1e300;
    for (int k = 0; k < 3; ++k)
        nearest = std::min(nearest, (t->GetVertex(k) - centre).Length());
    double const r = nearest / 12; // 8r misses every corner, 16r reaches one
    P const third(1.0 / 3, 1.0 / 3, 1.0 / 3);
    auto const small = helper._GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
        t, third, MQuadricFittingHelperBase::eNormalFromQuadric, r);
    auto const large = helper._GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
        t, third, MQuadricFittingHelperBase::eNormalFromQuadric, 16 * r);
    EXPECT_NE(large.curvature, 0.0);
    EXPECT_EQ(small.curvature, large.curvature);
    EXPECT_EQ(small.normal, large.normal);
}

// A box corner met by at most four edges gives fewer than 6 points up to 16r: the call returns 0 and the
// triangle's own normal, not the tilted mean normal of the three faces around the corner.
TEST(QuadricFittingHelper, AGrowingRadiusThatNeverFindsSixPointsGivesTheTriangleNormal)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    mesh.UpdateNormals(true);
    Helper::MParams params;
    params.m_cosMaxNormalAngle = -1.0; // the faces at the corner are neighbours
    Helper helper(MStlBaseContainer(&mesh), params, nullptr);
    bool found = false;
    for (MStlTriangle* t : Triangles(mesh))
        for (unsigned char k = 0; k < 3 && !found; ++k)
        {
            std::vector<P> points;
            std::vector<double> weights;
            P mean;
            helper.GetPointsInRadius(points, weights, mean, t, Corner(k), 160.0);
            P const own(t->GetNormal()[0], t->GetNormal()[1], t->GetNormal()[2]);
            if (points.size() >= 6 || std::fabs(mean.Dot(own)) > 0.99)
                continue;
            found = true;
            auto const r = helper._GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
                t, Corner(k), MQuadricFittingHelperBase::eNormalFromQuadric, 10.0);
            EXPECT_EQ(r.curvature, 0.0);
            EXPECT_EQ(r.normal, own);
        }
    EXPECT_TRUE(found);
}

// In the fixed-radius mode a cloud of exactly m_minPointCount points is fitted. The centre of a 4 x 4 grid
// raised by 100 and a sphere of 500 around it give 7 points: the centre and one cut on each of its six
// edges.
TEST(QuadricFittingHelper, FixedRadiusFitsACloudOfExactlyTheLeastCount)
{
    MStlBase mesh;
    std::vector<MStlPoint*> p(25);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            p[i * 5 + j] = mesh.AddPoint(i * 1000, j * 1000, i == 2 && j == 2 ? 100 : 0, false);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            mesh.AddTriangle(p[i * 5 + j], p[(i + 1) * 5 + j], p[(i + 1) * 5 + j + 1]);
            mesh.AddTriangle(p[i * 5 + j], p[(i + 1) * 5 + j + 1], p[i * 5 + j + 1]);
        }
    mesh.UpdateNormals(true);
    auto [t, k] = CornerAt(mesh, 2000, 2000, 100);
    ASSERT_NE(t, nullptr);
    for (unsigned long least : {7ul, 8ul})
    {
        Helper::MParams params;
        params.m_neighbourhoodMode = MQuadricFittingHelperBase::eFixedRadius;
        params.m_minPointCount = least;
        params.m_cosMaxNormalAngle = -1.0;
        Helper helper(MStlBaseContainer(&mesh), params, nullptr);
        std::vector<P> points;
        std::vector<double> weights;
        P normal;
        helper.GetPointsInRadius(points, weights, normal, t, Corner(k), 500.0);
        ASSERT_EQ(points.size(), 7u);
        auto const r = helper._GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
            t, Corner(k), MQuadricFittingHelperBase::eNormalFromQuadric, 500.0);
        if (least == 7)
            EXPECT_NE(r.curvature, 0.0) << "fitted";
        else
            EXPECT_EQ(r.curvature, 0.0) << "too few points";
    }
}

// Six gathered points are enough for the fixed-radius mode: around the centre of a flat fan of five
// triangles a sphere of 500 gathers the centre and one cut on each of the five spokes, and these six are the
// cloud (not the sampler's points on the arcs between the spokes).
TEST(PointsInRadius, SixGatheredPointsAreTheFixedRadiusCloud)
{
    MStlBase mesh;
    std::vector<std::array<long, 2>> const ring = {
        {1000, 0}, {309, 951}, {-809, 588}, {-809, -588}, {309, -951}};
    AddFan(mesh, 0, ring);
    Helper::MParams params;
    params.m_neighbourhoodMode = MQuadricFittingHelperBase::eFixedRadius;
    Helper helper(MStlBaseContainer(&mesh), params, nullptr);
    auto [t, k] = CornerAt(mesh, 0, 0, 0);
    ASSERT_NE(t, nullptr);
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    helper.GetPointsInRadius(points, weights, normal, t, Corner(k), 500.0);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_NE(std::find(points.begin(), points.end(), P(0, 0, 0)), points.end());
    for (auto const& r : ring)
    {
        P const cut = P(double(r[0]), double(r[1]), 0) * (500.0 / std::hypot(double(r[0]), double(r[1])));
        EXPECT_TRUE(
            std::any_of(points.begin(), points.end(), [&](P const& q) { return (q - cut).Length() < 1e-6; }))
            << r[0] << " " << r[1];
    }
}

TEST(NeighbourhoodSampler, AnArcCrossingAddsItsMidpointAndNeighboursMergeOnce)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 1000);
    MAdjacentTrianglesCalculatorCached adjacency(MStlBaseContainer(&mesh), -1.0);
    auto [t, k] = CornerAt(mesh, 2000, 2000, 0);
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    Sampler::AddPointsInNeighborhood(points, weights, normal, t, P(2000, 2000, 0), 500.0, adjacency);
    // Around an interior vertex the sphere cuts every one of its six triangles along one arc.
    ASSERT_FALSE(points.empty());
    double total = 0;
    for (double w : weights)
        total += w;
    EXPECT_GT(total, 0.0);
    EXPECT_GT(normal.z, 0.0);
    EXPECT_NEAR(normal.x, 0.0, 1e-6);
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
        {
            P const d = points[i] - points[j];
            EXPECT_GE(d.Dot(d), 0.0003452669770922512);
        }
    // Two crossings and the midpoint of the arc between them, on the circle of radius 500.
    std::vector<P> polygon;
    bool crosses[3];
    Sampler::GetIntersectionVertices(polygon, crosses, t, P(2000, 2000, 0), 500.0);
    ASSERT_EQ(polygon.size(), 3u); // the vertex itself and two crossings
    std::vector<P> crossings;
    for (P const& p : polygon)
        if (p != P(2000, 2000, 0))
            crossings.push_back(p);
    ASSERT_EQ(crossings.size(), 2u);
    P const arc = Sampler::AddPointOnArc(t, crossings[0], crossings[1], P(2000, 2000, 0), 500.0);
    P const mid = (crossings[0] + crossings[1]) * 0.5 - P(2000, 2000, 0);
    EXPECT_NEAR((arc - P(2000, 2000, 0)).Cross(mid).Length(), 0.0, 1e-6); // on the bisector
    EXPECT_NEAR((arc - P(2000, 2000, 0)).Length(), 500.0, 1e-9);
}

// Both triangles of a cut square give their polygon: the sphere of 300 around (600, 0) crosses the diagonal
// y = 2 x - 1000 at the distance 200 / sqrt(5) from its centre, each triangle's polygon is the two crossings
// with the arc point beyond the chord, and each polygon spreads three times its area. The upper triangle,
// (0, 1000), (1000, 1000), (0, -1000), counts as much as the lower one.
TEST(NeighbourhoodSampler, EachTriangleWithAreaAddsItsPolygon)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 1000, 0, false);
    MStlPoint* b = mesh.AddPoint(1000, 1000, 0, false);
    MStlPoint* c = mesh.AddPoint(0, -1000, 0, false);
    MStlPoint* d = mesh.AddPoint(1000, -1000, 0, false);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(c, b, d);
    mesh.UpdateNormals(true);
    MAdjacentTrianglesCalculatorCached adjacency(MStlBaseContainer(&mesh), -1.0);
    MStlTriangle* lower = Triangles(mesh)[1];
    ASSERT_EQ(lower->GetPoint(2), d);
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    Sampler::AddPointsInNeighborhood(points, weights, normal, lower, P(600, 0, 0), 300.0, adjacency);
    double total = 0;
    for (double w : weights)
        total += w;
    double const chordDistance = 200.0 / std::sqrt(5.0);
    double const polygon = std::sqrt(300.0 * 300.0 - chordDistance * chordDistance) * (300.0 - chordDistance);
    EXPECT_NEAR(total, 2 * 3 * polygon, 1e-6 * polygon);
}

TEST(NeighbourhoodSampler, OnlyTheStartTriangleGivesItsNormalAndNoPoints)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 2, 10000);
    MAdjacentTrianglesCalculatorCached adjacency(MStlBaseContainer(&mesh), -1.0);
    MStlTriangle* t = Triangles(mesh)[0];
    P const c = (t->GetVertex(0) + t->GetVertex(1) + t->GetVertex(2)) * (1.0 / 3);
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    Sampler::AddPointsInNeighborhood(points, weights, normal, t, c, 10.0, adjacency);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(normal, P(0, 0, 1));
}

struct FanCase
{
    char const* what;
    int markedRows; // rows of grid cells marked (all when 0)
    bool closed;
    std::size_t size;
};

class FanWalk : public ::testing::TestWithParam<FanCase>
{
};

TEST_P(FanWalk, StopsAtTheContainerAndClosesAroundInteriorVertices)
{
    FanCase const& c = GetParam();
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 1000);
    for (MStlTriangle* t : Triangles(mesh))
        if (c.markedRows == 0 ||
            (t->GetVertex(0).y + t->GetVertex(1).y + t->GetVertex(2).y) / 3 < c.markedRows * 1000)
            t->Mark();
    MQuadricFittingHelper<MStlMarkedTrianglesContainer> helper(MStlMarkedTrianglesContainer(&mesh), {},
                                                               nullptr);
    auto [t, k] = CornerAt(mesh, 2000, 2000, 0);
    if (!t->IsMarked())
        for (MStlTriangle* other : Triangles(mesh))
            if (other->IsMarked() && other->GetPointIndex(t->GetPoint(k)) >= 0)
            {
                k = static_cast<unsigned char>(other->GetPointIndex(t->GetPoint(k)));
                t = other;
                break;
            }
    helper.GetCache().m_orderedTriangles.clear();
    helper.GetOrderedTriangleListAndMasking(t->GetPoint(k), t);
    auto const& fan = helper.GetCache().m_orderedTriangles;
    EXPECT_EQ(helper.GetCache().m_fanClosed, c.closed);
    EXPECT_EQ(fan.size(), c.size);
    std::set<MStlTriangle*> distinct(fan.begin(), fan.end());
    EXPECT_EQ(distinct.size(), fan.size());
}

INSTANTIATE_TEST_SUITE_P(Containers, FanWalk,
                         ::testing::Values(FanCase{"whole grid: six triangles, closed", 0, true, 6},
                                           FanCase{"lower half marked: three triangles, open", 2, false, 3}),
                         [](auto const& info) { return std::to_string(info.index); });

struct OneRingCase
{
    char const* what;
    int type;
};

class OneRingFlat : public ::testing::TestWithParam<OneRingCase>
{
};

TEST_P(OneRingFlat, BothMethodsVanishAtAnInteriorVertexOfAFlatRegion)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 1000);
    Helper::MParams params;
    params.m_curvatureType = GetParam().type;
    Helper helper(MStlBaseContainer(&mesh), params, nullptr);
    auto [t, k] = CornerAt(mesh, 2000, 2000, 0);
    helper.GetOrderedTriangleListAndMasking(t->GetPoint(k), t);
    EXPECT_TRUE(helper.GetCache().m_fanClosed);
    EXPECT_NEAR(helper.GetCurvatureOfTrianglePointGriemsFormula(t, k), 0.0, 1e-12);
    EXPECT_NEAR(helper.GetCurvatureOfTrianglePointLSRParaboloid(t, k), 0.0, 1e-12);
}

// At a vertex on the edge of a flat grid the fan is open and the cotangent sum lies in the plane: the mean
// curvature of an open fan is its part along the normal, which is 0 here, not half the sum's length.
TEST(OneRing, AnOpenFanOfAFlatRegionHasNoMeanCurvature)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 1000);
    Helper helper(MStlBaseContainer(&mesh), {}, nullptr);
    auto [t, k] = CornerAt(mesh, 2000, 0, 0);
    ASSERT_NE(t, nullptr);
    helper.GetOrderedTriangleListAndMasking(t->GetPoint(k), t);
    EXPECT_FALSE(helper.GetCache().m_fanClosed);
    EXPECT_NEAR(helper.GetCurvatureOfTrianglePointGriemsFormula(t, k), 0.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Types, OneRingFlat,
                         ::testing::Values(OneRingCase{"mean", 0}, OneRingCase{"Gaussian", 1},
                                           OneRingCase{"k1", 2}, OneRingCase{"k2", 3},
                                           OneRingCase{"unknown", 9}),
                         [](auto const& info) { return std::to_string(info.index); });

// A raised and a lowered centre of a hexagonal fan (normals up) are mirror images: the one-ring values have
// one size, and the lowered one, whose cotangent sum points against the normals, takes the other sign, the
// Gaussian curvature as well as the mean.
TEST(OneRing, ADentTakesTheOppositeSignOfTheBumpItMirrors)
{
    for (int type : {0, 1})
    {
        double value[2] = {};
        for (int dent = 0; dent < 2; ++dent)
        {
            MStlBase mesh;
            MStlPoint* centre =
                AddFan(mesh, dent ? -100 : 100,
                       {{1000, 0}, {500, 866}, {-500, 866}, {-1000, 0}, {-500, -866}, {500, -866}});
            Helper::MParams params;
            params.m_curvatureType = type;
            Helper helper(MStlBaseContainer(&mesh), params, nullptr);
            MStlTriangle* t = Triangles(mesh)[0];
            helper.GetOrderedTriangleListAndMasking(centre, t);
            ASSERT_TRUE(helper.GetCache().m_fanClosed);
            value[dent] = helper.GetCurvatureOfTrianglePointGriemsFormula(
                t, static_cast<unsigned char>(t->GetPointIndex(centre)));
        }
        EXPECT_GT(value[0], 0.0) << "type " << type;
        EXPECT_NEAR(value[1], -value[0], 1e-9 * value[0]) << "type " << type;
    }
}

TEST(OneRing, TrianglesWithoutAreaAddNothing)
{
    // A fan around a vertex whose triangles all lie on one line: no cotangent, no tangent plane.
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(1000, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(2000, 0, 0, false);
    MStlPoint* d = mesh.AddPoint(3000, 0, 0, false);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, c, d);
    mesh.UpdateNormals(true);
    Helper helper(MStlBaseContainer(&mesh), {}, nullptr);
    MStlTriangle* t = Triangles(mesh)[0];
    helper.GetOrderedTriangleListAndMasking(a, t);
    double const griems = helper.GetCurvatureOfTrianglePointGriemsFormula(t, 0);
    double const paraboloid = helper.GetCurvatureOfTrianglePointLSRParaboloid(t, 0);
    EXPECT_EQ(griems, 0.0);
    EXPECT_EQ(paraboloid, 0.0);
}
// Two fan triangles mirrored about a plane through the vertex: their normal sum is +z, and the two outer
// neighbours stand opposite each other, so their rows of the fit are equal and the 3 x 3 system is singular.
// The fit drops the cross term and finds the parabola through the heights, z = 100 x^2 / 2e6 (x^2 = 2e6).
TEST(OneRing, ASingularParaboloidFitKeepsTheCurvatureItCanDetermine)
{
    struct Case
    {
        int type;
        double expected;
    };
    double const a = 100.0 / 2e6;
    Case const cases[] = {{0, -a}, {1, 0.0}, {2, 0.0}, {3, -2.0 * a}};
    for (Case const& c : cases)
    {
        MStlBase mesh;
        MStlPoint* p = mesh.AddPoint(0, 0, 0, false);
        MStlPoint* q1 = mesh.AddPoint(1000, 1000, 100, false);
        MStlPoint* q2 = mesh.AddPoint(-1000, 1000, 0, false);
        MStlPoint* q3 = mesh.AddPoint(-1000, -1000, 100, false);
        mesh.AddTriangle(p, q1, q2);
        mesh.AddTriangle(p, q2, q3);
        mesh.UpdateNormals(true);
        Helper::MParams params;
        params.m_curvatureType = c.type;
        Helper helper(MStlBaseContainer(&mesh), params, nullptr);
        MStlTriangle* t = Triangles(mesh)[0];
        helper.GetOrderedTriangleListAndMasking(p, t);
        ASSERT_EQ(helper.GetCache().m_orderedTriangles.size(), 2u);
        EXPECT_NEAR(helper.GetCurvatureOfTrianglePointLSRParaboloid(
                        t, static_cast<unsigned char>(t->GetPointIndex(p))),
                    c.expected, 1e-12)
            << "type " << c.type;
    }
}

// A closed fan folded along the x axis, z = 100 |y| / 512: its neighbours (+-1024, 0, 0) lie on the tangent
// line y = -x and (-512, 512, 100), (512, -512, 100) on the tangent y axis (the tangent frame is the diagonal
// of x and y). The 3 x 3 system is singular, and so is its pair of the first two coefficients: the pair of
// the first and the last, tried next, gives a = -c and b = 0 with c = 100 / (2 * 512^2); the last pair would
// give a = 0 and b = c / 2.
TEST(OneRing, ASingularParaboloidFitTriesTheFirstAndLastCoefficientsSecond)
{
    double const c = 100.0 / (2.0 * 512.0 * 512.0);
    struct Case
    {
        int type;
        double expected;
    };
    Case const cases[] = {{0, 0.0}, {1, 2.0 * c}};
    for (Case const& k : cases)
    {
        MStlBase mesh;
        MStlPoint* p = mesh.AddPoint(0, 0, 0, false);
        MStlPoint* q[4] = {mesh.AddPoint(1024, 0, 0, false), mesh.AddPoint(-512, 512, 100, false),
                           mesh.AddPoint(-1024, 0, 0, false), mesh.AddPoint(512, -512, 100, false)};
        for (int i = 0; i < 4; ++i)
            mesh.AddTriangle(p, q[i], q[(i + 1) % 4]);
        mesh.UpdateNormals(true);
        Helper::MParams params;
        params.m_curvatureType = k.type;
        Helper helper(MStlBaseContainer(&mesh), params, nullptr);
        MStlTriangle* t = Triangles(mesh)[0];
        helper.GetOrderedTriangleListAndMasking(p, t);
        ASSERT_TRUE(helper.GetCache().m_fanClosed);
        EXPECT_NEAR(helper.GetCurvatureOfTrianglePointLSRParaboloid(
                        t, static_cast<unsigned char>(t->GetPointIndex(p))),
                    k.expected, 1e-12)
            << "type " << k.type;
    }
}

} // namespace
