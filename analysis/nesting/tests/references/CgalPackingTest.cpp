// Packings of mixed solids checked with CGAL's exact triangle-triangle test (libcgal-dev, test-only):
// no two placed parts of the subnester, the Corvane nester or VirazEziru3D have surfaces that meet.

#include "VirazEziru3DSupport.h"
#include "analysis/nesting/MUserOperatorNesterForCorvane.h"
#include "analysis/nesting/MUserOperatorSubnester.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "triangles/primitives/Spheres.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>

namespace
{
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using VirazTest::kMm;
namespace Prim = TrevSDK::Triangles::Primitives;

// Packs six solids with three nesters in turn and checks each result for parts whose surfaces
// meet. MixedMeshes supplies the solids, Apart gives each a starting position, and the nester's
// Operate yields one transform per placed part. Place applies the transforms to the part's
// triangles and keeps them here with the box around them all. ExpectSurfacesApart then compares
// the parts pair by pair, using the boxes to skip distant pairs. A part is traced back to its mesh
// by partIndex, so parts must be added in the order of the mesh list.
struct Placed
{
    std::vector<K::Triangle_3> triangles;
    CGAL::Bbox_3 box;
};

// Two spheres, two tori and two boxes, each a mesh of its own.
std::vector<std::unique_ptr<MStlBase>> MixedMeshes()
{
    // Each mesh has its own heap object, so its address stays the same while the vector grows.
    std::vector<std::unique_ptr<MStlBase>> meshes;
    for (int i = 0; i < 6; ++i)
    {
        meshes.push_back(std::make_unique<MStlBase>());
        MStlBase& m = *meshes.back();
        MMPoint3d<double> const c(10.0, 10.0, 10.0); // the primitives take millimetres
        // Indices 0 and 1 become spheres, 2 and 3 tori, 4 and 5 boxes. The comma expression
        // supplies true for the box, whose call is not checked, and box sizes are scaled by kMm
        // here.
        bool const ok = i < 2   ? Prim::CreateSphere(m, c, 6.0, 0.05)
                        : i < 4 ? Prim::CreateTorus(m, c, 8.0, 3.0, 0.05)
                                : (TrevTest::AddBox(m, 0, 0, 0, 14 * kMm, 9 * kMm, 5 * kMm), true);
        EXPECT_TRUE(ok) << i;
    }
    return meshes;
}

// Rebuilds a part where the nester put it. The matrix `own` must be the one under which the part's
// transform was reported, because `t` is applied after it to every corner. Passing the wrong one
// would test positions the nester never chose.
Placed Place(MStlBase const& mesh, MMTransformMatrix const& own, MMTransformMatrix const& t)
{
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(mesh, own);
    std::vector<UserOperatorUtils::Triangle> triangles;
    UserOperatorUtils::GetPartTriangles(triangles, part);
    Placed out;
    for (auto const& tri : triangles)
    {
        K::Point_3 p[3];
        for (int k = 0; k < 3; ++k)
        {
            auto const q = t(MMPoint3d<double>(double(tri[k].x), double(tri[k].y), double(tri[k].z)), false);
            p[k] = K::Point_3(q.x, q.y, q.z);
        }
        out.triangles.emplace_back(p[0], p[1], p[2]);
        // A default CGAL box is empty, so the first triangle sets its extent and later ones widen
        // it. A part without triangles would overlap nothing.
        out.box += out.triangles.back().bbox();
    }
    return out;
}

// Checks each unordered pair once and reports at most one failure per pair. Triangles are closed
// sets for CGAL, so mere contact at a point or an edge also counts as meeting.
void ExpectSurfacesApart(std::vector<Placed> const& parts, char const* name)
{
    for (std::size_t a = 0; a < parts.size(); ++a)
        for (std::size_t b = a + 1; b < parts.size(); ++b)
        {
            if (!CGAL::do_overlap(parts[a].box, parts[b].box))
                continue;
            // Once set, it short-circuits the remaining exact tests of this pair. The cheap box
            // test runs before the exact one for the same reason: the loops visit every
            // combination of triangles.
            bool meet = false;
            for (auto const& s : parts[a].triangles)
                for (auto const& u : parts[b].triangles)
                    if (!meet && CGAL::do_overlap(s.bbox(), u.bbox()) && CGAL::do_intersect(s, u))
                        meet = true;
            EXPECT_FALSE(meet) << name << ": parts " << a << " and " << b << " meet";
        }
}

// Spaces the inputs 60 mm apart along x, so part 2 starts at 120 mm. The transforms differ between
// parts, which makes a mix-up of own and resulting transforms show in the check.
MMTransformMatrix Apart(std::size_t i)
{
    return VirazTest::Translation(static_cast<double>(i) * 60.0 * kMm, 0, 0);
}
} // namespace

TEST(CgalPackingCheck, PlacedMixedSolidsNeverMeet)
{
    auto const meshes = MixedMeshes();
    {
        MUserOperatorSubnester op;
        for (std::size_t i = 0; i < meshes.size(); ++i)
        {
            MUserOperatorSubnester::InputPart p(2 * kMm, MUserOperatorSubnester::AnyOrientation);
            p.AddStl(*meshes[i], Apart(i));
            op.AddPart(p);
        }
        MUserOperatorSubnester::InputParams params(MUserOperatorSubnester::Box);
        params.maxIterations = 3;
        op.SetParams(params);
        ASSERT_EQ(op.Operate(), 0);
        MUserOperatorSubnester::Solution s;
        ASSERT_TRUE(op.GetSolution(s));
        std::vector<Placed> placed;
        // The transform is relative to the part as it was added, so the same Apart matrix has to
        // be applied first.
        for (auto const& info : s.parts)
            placed.push_back(Place(*meshes[info.partIndex], Apart(info.partIndex), info.transform));
        // Guards against an empty success: with fewer than two parts there would be no pair to
        // compare. Not all six are demanded of this short run.
        EXPECT_GE(placed.size(), 3u);
        ExpectSurfacesApart(placed, "subnester");
    }
    {
        MUserOperatorNesterForCorvane op;
        for (std::size_t i = 0; i < meshes.size(); ++i)
        {
            MUserOperatorNesterForCorvane::InputPart p;
            // Only the raw pointer is handed over; `meshes` keeps ownership and outlives the
            // nester.
            p.mesh = meshes[i].get();
            p.transform = Apart(i);
            p.interval = 20000;
            op.AddPart(p);
        }
        op.SetContainerParams(MUserOperatorNesterForCorvane::ContainerParams({60 * kMm, 60 * kMm, 60 * kMm}, {0, 0, 0}));
        op.SetNestingParams(MUserOperatorNesterForCorvane::NestingParams());
        // Stops once every part is handled; the processor-time limit only ends a run that stalls.
        MUserOperatorNesterForCorvane::StopConditions stop;
        stop.heightTarget = 60 * kMm;
        stop.timeLimit = 60.0;
        op.SetStopConditions(stop);
        ASSERT_EQ(op.Operate(), 0);
        std::vector<Placed> placed;
        // Here Place gets a default matrix instead of Apart, so the reported transform must lead
        // from the mesh's own coordinates to the final position, with the input transform already
        // included. Entries not placed are skipped, and the count below then requires every mesh.
        for (auto const& info : op.GetLastSolution()->parts)
            if (info.isPlaced)
                placed.push_back(Place(*meshes[info.partIndex], MMTransformMatrix(), info.transform));
        EXPECT_EQ(placed.size(), meshes.size());
        ExpectSurfacesApart(placed, "Corvane nester");
    }
    {
        MUserOperatorVirazEziru3D op;
        for (std::size_t i = 0; i < meshes.size(); ++i)
        {
            MUserOperatorVirazEziru3D::InputPart p(0, 2.0 * kMm, MUserOperatorVirazEziru3D::AnyOrientation,
                                                   MUserOperatorVirazEziru3D::NoSafety);
            p.AddStl(*meshes[i], Apart(i));
            op.AddPart(p);
        }
        VirazTest::Recorder r;
        r.untilFirstSolution = true;
        op.SetProgressController(r);
        op.SetContainerParams(MUserOperatorVirazEziru3D::ContainerParams({60 * kMm, 60 * kMm, 60 * kMm}, false, {0, 0, 0}));
        op.SetNestingParams(MUserOperatorVirazEziru3D::NestingParams());
        ASSERT_EQ(op.Operate(), 0);
        // Solutions are read from the recorder, so it must be registered before Operate, and
        // back() needs at least one entry.
        ASSERT_FALSE(r.solutions.empty());
        std::vector<Placed> placed;
        for (auto const& info : r.solutions.back().parts)
            placed.push_back(Place(*meshes[info.partIndex], Apart(info.partIndex), info.transform));
        EXPECT_EQ(placed.size(), meshes.size());
        ExpectSurfacesApart(placed, "VirazEziru3D");
    }
}
