// The geometric kernels and the multipart collision checked against CGAL and FCL (test-only libraries;
// the tests skip with a message when the build found neither).
#include "QueryTestSupport.h"
#include "triangles/dataqueries/Intersections.h"
#include "triangles/dataqueries/MUserOperatorCollisionDetectorWithToleranceMultipart.h"
#include "triangles/dataqueries/TriangleDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#ifdef TREV_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/squared_distance_3.h>
#include <CGAL/intersections.h>
#endif
#ifdef TREV_HAVE_FCL
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/distance.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/narrowphase/collision_object.h>
#endif

using P = MMPoint3d<double>;

namespace
{
P Normal(P const* t)
{
    P n = (t[1] - t[0]).Cross(t[2] - t[0]);
    n.Normalise();
    return n;
}
} // namespace

#ifdef TREV_HAVE_CGAL
TEST(CgalReference, TriangleDistanceAgreesOnRandomTouchingAndCrossingPairs)
{
    using K = CGAL::Simple_cartesian<double>;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1000);
    auto cgal = [](P const* t) {
        return K::Triangle_3(K::Point_3(t[0].x, t[0].y, t[0].z), K::Point_3(t[1].x, t[1].y, t[1].z),
                             K::Point_3(t[2].x, t[2].y, t[2].z));
    };
    int crossing = 0, touching = 0;
    for (int i = 0; i < 3000; ++i)
    {
        P a[3], b[3];
        for (auto& p : a)
            p = P(u(rng), u(rng), u(rng));
        for (auto& p : b)
            p = P(u(rng), u(rng), u(rng));
        if (i % 5 == 1)
            b[0] = a[1]; // a shared corner
        if (i % 5 == 2)
            b[0] = (a[0] + a[1] + a[2]) * (1.0 / 3.0); // a corner on the other's face
        double const ours = MTriangle3dDistanceUtilities::DistanceT2T2<double>(a, Normal(a), b, Normal(b), nullptr, nullptr);
        double const theirs = CGAL::squared_distance(cgal(a), cgal(b));
        crossing += theirs == 0 && i % 5 > 2;
        touching += i % 5 == 1 || i % 5 == 2;
        EXPECT_NEAR(ours, theirs, 1e-6 * (1.0 + theirs)) << "pair " << i;
    }
    EXPECT_GT(crossing, 10);
    EXPECT_GT(touching, 100);
}

TEST(CgalReference, BoxTriangleTestAgreesWithDoIntersect)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0, 100), s(1, 40);
    int agreeHits = 0;
    for (int i = 0; i < 20000; ++i)
    {
        double const x = u(rng), y = u(rng), z = u(rng);
        M3DBoundingBox<double> const box(x, x + s(rng), y, y + s(rng), z, z + s(rng));
        P const t[3] = {P(u(rng), u(rng), u(rng)), P(u(rng), u(rng), u(rng)), P(u(rng), u(rng), u(rng))};
        bool const ours = Intersections::DoesIntersectTriangle(box, t);
        bool const theirs = CGAL::do_intersect(CGAL::Bbox_3(box[0], box[2], box[4], box[1], box[3], box[5]),
                                               K::Triangle_3(K::Point_3(t[0].x, t[0].y, t[0].z),
                                                             K::Point_3(t[1].x, t[1].y, t[1].z),
                                                             K::Point_3(t[2].x, t[2].y, t[2].z)));
        EXPECT_EQ(ours, theirs) << "case " << i;
        agreeHits += ours && theirs;
    }
    EXPECT_GT(agreeHits, 1000);
}
#else
TEST(CgalReference, Skipped) { GTEST_SKIP() << "CGAL (libcgal-dev) was not found when the build was configured"; }
#endif

#ifdef TREV_HAVE_FCL
namespace
{
// A part: a box of random size, rotated and placed at random; its corners in common space for FCL.
struct RandomPart
{
    MStlBase mesh;
    MMTransformMatrix placement;
    std::vector<fcl::Vector3d> vertices;
    std::vector<fcl::Triangle> triangles;
};
} // namespace

TEST(FclReference, MultipartPairsAgreeWithMeshDistance)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> pos(0, 70000), size(10000, 40000), angle(0, 6.283185307179586),
        axis(-1, 1);
    std::vector<std::unique_ptr<RandomPart>> parts;
    for (int i = 0; i < 14; ++i)
    {
        auto part = std::make_unique<RandomPart>();
        QueryTest::AddBox(part->mesh, 0, 0, 0, std::lround(size(rng)), std::lround(size(rng)), std::lround(size(rng)));
        MMTransformMatrix rotation, translation;
        rotation.MakeRotation(P(0, 0, 0), P(axis(rng), axis(rng), axis(rng)), angle(rng));
        translation.MakeTranslation(P(pos(rng), pos(rng), pos(rng) / 4));
        part->placement = translation;
        part->placement.PostMultiply(rotation);
        part->mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            std::size_t const base = part->vertices.size();
            for (int k = 0; k < 3; ++k)
            {
                P const q = part->placement(node->element.GetVertex(k), false);
                part->vertices.emplace_back(q.x, q.y, q.z);
            }
            part->triangles.emplace_back(base, base + 1, base + 2);
        });
        parts.push_back(std::move(part));
    }
    std::vector<std::shared_ptr<fcl::CollisionObjectd>> objects;
    for (auto& part : parts)
    {
        auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
        model->beginModel();
        model->addSubModel(part->vertices, part->triangles);
        model->endModel();
        objects.push_back(std::make_shared<fcl::CollisionObjectd>(model));
    }
    for (double tolerance : {0.0, 5000.0, 20000.0})
    {
        MUserOperatorCollisionDetectorWithToleranceMultipart detector;
        detector.SetAllParams({tolerance});
        for (auto& part : parts)
            detector.AddPart(&part->mesh, part->placement);
        ASSERT_EQ(detector.Operate(), 0);
        std::vector<std::pair<unsigned long, unsigned long>> pairs;
        detector.GetCollisions(pairs);
        std::set<std::pair<unsigned long, unsigned long>> ours;
        for (auto [a, b] : pairs)
            ours.insert({std::min(a, b), std::max(a, b)});
        int colliding = 0;
        for (unsigned long a = 0; a < parts.size(); ++a)
            for (unsigned long b = a + 1; b < parts.size(); ++b)
            {
                fcl::DistanceRequestd request;
                fcl::DistanceResultd result;
                fcl::distance(objects[a].get(), objects[b].get(), request, result);
                double const d = std::max(0.0, result.min_distance);
                bool fclSays;
                if (tolerance == 0.0)
                {
                    // Distance 0 means touching or crossing; the collision query tells them from near misses.
                    fcl::CollisionRequestd creq;
                    fcl::CollisionResultd cres;
                    fclSays = fcl::collide(objects[a].get(), objects[b].get(), creq, cres) > 0;
                    if (!fclSays && d < 2.0)
                        continue;
                }
                else
                {
                    if (std::fabs(d - tolerance) < 2.0)
                        continue; // right at the tolerance: either answer is right
                    fclSays = d <= tolerance;
                }
                colliding += fclSays;
                EXPECT_EQ(ours.count({a, b}) == 1, fclSays)
                    << "parts " << a << ", " << b << " at tolerance " << tolerance << ": FCL distance " << d;
            }
        EXPECT_GT(colliding, 0) << tolerance;
        RecordProperty("pairs_at_" + std::to_string(static_cast<long>(tolerance)), colliding);
    }
}
#else
TEST(FclReference, Skipped) { GTEST_SKIP() << "FCL (libfcl-dev) was not found when the build was configured"; }
#endif
