// The multipart collision checked against FCL (a test-only library; the tests skip with a message when
// the build did not find it).
#include "QueryTestSupport.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/dataqueries/Intersections.h"
#include "triangles/dataqueries/MUserOperatorCollisionDetectorWithToleranceMultipart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#ifdef TREV_HAVE_FCL
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/distance.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/narrowphase/collision_object.h>
#endif

using P = MMPoint3d<double>;

#ifdef TREV_HAVE_FCL
namespace
{
// A part: a box of random size, rotated and placed at random; its corners in common space for FCL.
struct RandomPart
{
    MStlBase mesh;
    MMTransformMatrix placement;
    // Three entries per triangle, with no sharing between triangles, already moved by the
    // placement.
    std::vector<fcl::Vector3d> vertices;
    std::vector<fcl::Triangle> triangles;
};
} // namespace

// Places the same boxes in two ways: the detector receives the untransformed mesh with its matrix,
// FCL receives corners that are already transformed. A wrong use of the matrix in the detector
// therefore shows up as a disagreement about some pair.
TEST(FclReference, MultipartPairsAgreeWithMeshDistance)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> pos(0, 70000), size(10000, 40000), angle(0, 6.283185307179586),
        axis(-1, 1);
    // Held by pointer so that the address of each mesh, which is handed to the detector later,
    // stays the same while the vector grows.
    std::vector<std::unique_ptr<RandomPart>> parts;
    for (int i = 0; i < 14; ++i)
    {
        auto part = std::make_unique<RandomPart>();
        QueryTest::AddBox(part->mesh, 0, 0, 0, std::lround(size(rng)), std::lround(size(rng)), std::lround(size(rng)));
        MMTransformMatrix rotation, translation;
        rotation.MakeRotation(P(0, 0, 0), P(axis(rng), axis(rng), axis(rng)), angle(rng));
        // The heights are spread over a quarter of the range only, which packs the boxes closer
        // and yields more pairs that touch or nearly touch.
        translation.MakeTranslation(P(pos(rng), pos(rng), pos(rng) / 4));
        // Rotation and translation do not commute, so the order of these two steps decides where
        // the part ends up.
        part->placement = translation;
        part->placement.PostMultiply(rotation);
        part->mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            // Taken before the three corners are appended, so it is the index of the first of
            // them.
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
        // FCL accepts geometry only between beginModel and endModel, and the latter builds the
        // hierarchy that the queries need.
        model->beginModel();
        model->addSubModel(part->vertices, part->triangles);
        model->endModel();
        // No transform is given, which means identity; the vertices are in common space already.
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
        // A pair may come in either order. Putting the smaller index first matches the loops
        // below, where a < b, and the set drops repeats. Part numbers are taken to follow the
        // order of the AddPart calls.
        for (auto [a, b] : pairs)
            ours.insert({std::min(a, b), std::max(a, b)});
        int colliding = 0;
        for (unsigned long a = 0; a < parts.size(); ++a)
            for (unsigned long b = a + 1; b < parts.size(); ++b)
            {
                fcl::DistanceRequestd request;
                fcl::DistanceResultd result;
                fcl::distance(objects[a].get(), objects[b].get(), request, result);
                // FCL may report a negative distance for overlapping objects; here that counts as
                // 0.
                double const d = std::max(0.0, result.min_distance);
                bool fclSays;
                if (tolerance == 0.0)
                {
                    // Distance 0 means touching or crossing; the collision query tells them from near misses.
                    fcl::CollisionRequestd creq;
                    fcl::CollisionResultd cres;
                    fclSays = fcl::collide(objects[a].get(), objects[b].get(), creq, cres) > 0;
                    // A near miss is left undecided: a gap of 1.5 is skipped, while a gap of 2.5
                    // must not be reported by the detector.
                    if (!fclSays && d < 2.0)
                        continue;
                }
                else
                {
                    if (std::fabs(d - tolerance) < 2.0)
                        continue; // right at the tolerance: either answer is right
                    // At tolerance 5000 a distance of 4990 must be reported and 5010 must not;
                    // 4999 has been skipped above.
                    fclSays = d <= tolerance;
                }
                colliding += fclSays;
                EXPECT_EQ(ours.count({a, b}) == 1, fclSays)
                    << "parts " << a << ", " << b << " at tolerance " << tolerance << ": FCL distance " << d;
            }
        // Guards against an empty success, in which both sides agree only because no pair collides
        // at this tolerance.
        EXPECT_GT(colliding, 0) << tolerance;
        RecordProperty("pairs_at_" + std::to_string(static_cast<long>(tolerance)), colliding);
    }
}
#else
TEST(FclReference, Skipped) { GTEST_SKIP() << "FCL (libfcl-dev) was not found when the build was configured"; }
#endif
