/*
 * Compares small hand-built target meshes with reference meshes and checks the distances that come
 * out. Params fills the settings, and Measure sets containers and parameters, runs the operator
 * and copies its output mask into a Measured. Methods 0 to 2 give one value per triangle (corners,
 * centre, or both), while 3 and 4 give one per point (nearest vertex, or projection onto the
 * surface). The tests about the mask itself drive the operator directly, since Measure keeps only
 * the numbers.
 */
#include "SurfaceTestSupport.h"
#include "analysis/surface/compare/MStlBaseOperatorStlCompare.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace
{
using Compare = MStlBaseOperatorStlCompare<MStlBaseContainer, MStlBaseContainer>;
// An infinite radius puts the whole reference in reach. With a finite one, a value of 0 can also
// mean that nothing was found.
constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// A reference square of 2000 x 2000 units in z = 0 facing +z.
void AddPlate(MStlBase& mesh)
{
    MStlPoint* a = mesh.AddPoint(-1000, -1000, 0, false);
    MStlPoint* b = mesh.AddPoint(1000, -1000, 0, false);
    MStlPoint* c = mesh.AddPoint(1000, 1000, 0, false);
    MStlPoint* d = mesh.AddPoint(-1000, 1000, 0, false);
    // Both triangles run counterclockwise seen from +z. The signed tests rely on this: reversing
    // the order would flip the sign of their expected values.
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, c, d);
    mesh.UpdateNormals(true);
}

// What one run left behind, copied out so that it outlives the operator. The keys of atPoint point
// into the target mesh, which must stay alive while they are used.
struct Measured
{
    bool ok;
    std::vector<float> values; // per triangle or per point, in mesh order
    // Filled only for a per point mask; after a triangle method it is empty and at() throws.
    std::map<MStlPoint const*, float> atPoint;
};

Measured Measure(MStlBase& target, MStlBase& reference, Compare::MParameters const& params,
                 bool strict = false)
{
    MStlBaseContainer t(&target), r(&reference);
    Compare compare;
    compare.SetContainers(t, r);
    compare.SetAllParameters(params);
    Measured run;
    run.ok = compare.Operate(strict);
    // The type of the mask tells whether the method worked per triangle or per point. Without an
    // output mask both casts give null and values stays empty, so a caller that only loops over
    // values would check nothing.
    if (auto* triangles = dynamic_cast<MStlScalarMaskTriangles*>(compare.GetOutputMask()))
        target.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            run.values.push_back(triangles->GetInfo(node->element));
        });
    else if (auto* points = dynamic_cast<MStlScalarMaskPoints*>(compare.GetOutputMask()))
        for (auto it = target.BeginPoint(); it != target.EndPoint(); ++it)
        {
            run.values.push_back(points->GetInfo(*it));
            run.atPoint[&*it] = points->GetInfo(*it);
        }
    return run;
}

Compare::MParameters Params(unsigned method, float maximal, bool signedDistances = false, bool exact = false)
{
    // Settings not passed in, such as the mask name, keep their defaults.
    Compare::MParameters p;
    p.m_method = method;
    p.m_maximalDistance = maximal;
    p.m_signedDistances = signedDistances;
    p.m_exactPointMatch = exact;
    return p;
}

TEST(MeshCompare, DefaultsAndMethodKinds)
{
    Compare::MParameters const p;
    EXPECT_EQ(p.m_method, 1u);
    EXPECT_EQ(p.m_maximalDistance, 0.0f);
    EXPECT_EQ(p.m_maskName, "distance mask");
    for (unsigned method : {0u, 1u, 2u})
        EXPECT_TRUE(Params(method, 0).IsTriangleMethod());
    for (unsigned method : {3u, 4u, 9u, 4294967295u})
        EXPECT_FALSE(Params(method, 0).IsTriangleMethod());
    // Without containers the run fails and no mask appears, so the output mask may be null and
    // needs a check after a failed run.
    Compare compare;
    EXPECT_FALSE(compare.Operate(false)); // no meshes
    EXPECT_EQ(compare.GetOutputMask(), nullptr);
}

TEST(MeshCompare, AnIdenticalTargetIsZeroEverywhereWithTheDefaultRadius)
{
    MStlBase reference, target;
    SurfaceTest::AddBox(reference, 0, 0, 0, 1000, 1000, 1000);
    SurfaceTest::AddBox(target, 0, 0, 0, 1000, 1000, 1000);
    reference.UpdateNormals(true);
    // Radius 0 still reaches geometry at distance 0. The run is strict, so method 3 also has to
    // find a reference vertex for every target vertex.
    for (unsigned method : {0u, 1u, 2u, 3u, 4u})
    {
        Measured const run = Measure(target, reference, Params(method, 0.0f), true);
        EXPECT_TRUE(run.ok) << method;
        // The loop below would pass on an empty list, so the presence of values is checked first.
        ASSERT_FALSE(run.values.empty());
        for (float v : run.values)
            ASSERT_EQ(v, 0.0f) << method;
    }
}

TEST(MeshCompare, OutsideTheRadiusNothingIsMeasuredAndAStrictNearestVertexRunStops)
{
    MStlBase reference, target;
    AddPlate(reference);
    // The lower face of the box floats 50 above the plate, five times the radius of 10. The
    // plate's vertices, to which method 3 measures, are more than 1200 units away.
    SurfaceTest::AddBox(target, -100, -100, 50, 100, 100, 150);
    for (unsigned method : {0u, 1u, 2u, 4u})
        for (float v : Measure(target, reference, Params(method, 10.0f)).values)
            ASSERT_EQ(v, 0.0f) << method;
    // Only the strict flag turns a vertex without a partner into a failure; the lenient run below
    // succeeds and leaves 0, which looks the same as contact.
    EXPECT_FALSE(Measure(target, reference, Params(3, 10.0f), true).ok);
    Measured const lenient = Measure(target, reference, Params(3, 10.0f), false);
    EXPECT_TRUE(lenient.ok);
    for (float v : lenient.values)
        ASSERT_EQ(v, 0.0f);
}

TEST(MeshCompare, SignedProjectionFollowsTheReferenceNormal)
{
    MStlBase reference, target;
    AddPlate(reference);
    MStlPoint* above = target.AddPoint(100, 200, 1, false);
    MStlPoint* below = target.AddPoint(300, 200, -1, false);
    MStlPoint* far = target.AddPoint(5000, 0, 1, false);
    target.AddTriangle(above, below, far);
    Measured const signedRun = Measure(target, reference, Params(4, 1.5f, true));
    ASSERT_EQ(signedRun.values.size(), 3u);
    EXPECT_EQ(signedRun.atPoint.at(above), 1.0f);
    EXPECT_EQ(signedRun.atPoint.at(below), -1.0f);
    EXPECT_EQ(signedRun.atPoint.at(far), 0.0f); // beyond the radius
    Measured const plain = Measure(target, reference, Params(4, kUnlimited, false));
    EXPECT_EQ(plain.atPoint.at(below), 1.0f);
    // The plate ends at x = 1000, so the point nearest to (5000, 0, 1) is on its edge, 4000 away
    // in x and 1 in z.
    EXPECT_NEAR(plain.atPoint.at(far), std::hypot(4000.0, 1.0), 1e-3);
    // The nearest-vertex method ignores the sign.
    Measured const nearest = Measure(target, reference, Params(3, kUnlimited, true));
    for (float v : nearest.values)
        EXPECT_GT(v, 0.0f);
}

TEST(MeshCompare, TriangleValuesTakeTheLargestMagnitude)
{
    MStlBase reference, target;
    AddPlate(reference);
    target.AddTriangle(target.AddPoint(0, 0, 5, false), target.AddPoint(300, 0, -20, false),
                       target.AddPoint(0, 300, 10, false));
    // The corners measure 5, -20 and 10. The magnitude decides and the sign is kept, which gives
    // -20. Method 2 also weighs the centre, but its -5/3 is smaller.
    EXPECT_EQ(Measure(target, reference, Params(0, kUnlimited, true)).values, std::vector<float>{-20.0f});
    EXPECT_EQ(Measure(target, reference, Params(2, kUnlimited, true)).values, std::vector<float>{-20.0f});
    // The centre lies at z = -5/3.
    Measured const centre = Measure(target, reference, Params(1, kUnlimited, true));
    ASSERT_EQ(centre.values.size(), 1u);
    EXPECT_NEAR(centre.values[0], -5.0f / 3.0f, 1e-5f);
    // A centre without a reference triangle in reach leaves 0.
    EXPECT_EQ(Measure(target, reference, Params(1, 1.0f, true)).values, std::vector<float>{0.0f});
    // Of corners of equal magnitude the first stays: +20 before -20.
    MStlBase tie;
    tie.AddTriangle(tie.AddPoint(0, 0, 20, false), tie.AddPoint(300, 0, -20, false),
                    tie.AddPoint(0, 300, 5, false));
    EXPECT_EQ(Measure(tie, reference, Params(0, kUnlimited, true)).values, std::vector<float>{20.0f});
}

TEST(MeshCompare, TheCentreWinsWhenItLiesFartherThanEveryCorner)
{
    // A small reference triangle under each corner of the target and nothing under its centre: the
    // corners measure 0, the centre (1000, 1000) lies 1000 sqrt 2 from the hypotenuse of the first.
    MStlBase reference, target;
    // Each hypotenuse runs from (x + 100, y - 100) to (x - 100, y + 100) and so passes through (x,
    // y): the target corner lies exactly on the reference and measures 0.
    for (auto const [x, y] : {std::pair<long, long>{0, 0}, {3000, 0}, {0, 3000}})
        reference.AddTriangle(reference.AddPoint(x - 100, y - 100, 0, false),
                              reference.AddPoint(x + 100, y - 100, 0, false),
                              reference.AddPoint(x - 100, y + 100, 0, false));
    reference.UpdateNormals(true);
    target.AddTriangle(target.AddPoint(0, 0, 0, false), target.AddPoint(3000, 0, 0, false),
                       target.AddPoint(0, 3000, 0, false));
    EXPECT_EQ(Measure(target, reference, Params(0, kUnlimited)).values, std::vector<float>{0.0f})
        << "corners";
    float const centre = std::hypot(1000.0f, 1000.0f);
    // Method 1 takes the centre alone and method 2 the largest of centre and corners, so both give
    // about 1414.2 where method 0 gave 0.
    for (unsigned method : {1u, 2u})
    {
        std::vector<float> const values = Measure(target, reference, Params(method, kUnlimited)).values;
        ASSERT_EQ(values.size(), 1u);
        EXPECT_NEAR(values[0], centre, 0.5f) << method;
    }
}

TEST(MeshCompare, ExactPointMatchGivesZeroEvenWithoutRadius)
{
    MStlBase reference, target;
    AddPlate(reference);
    target.AddTriangle(target.AddPoint(-1000, -1000, 0, false), target.AddPoint(500, 0, 7, false),
                       target.AddPoint(0, 500, 7, false));
    // Two corners lie 7 above the plate and away from its vertices, so radius 0 finds nothing for
    // them and the strict run fails. The exact run is lenient, which lets the one matching corner
    // be checked by itself.
    EXPECT_FALSE(Measure(target, reference, Params(3, 0.0f, false, false), true).ok);
    Measured const exact = Measure(target, reference, Params(3, 0.0f, false, true), false);
    EXPECT_EQ(exact.atPoint.at(target.GetPoint(-1000, -1000, 0)), 0.0f);
}

// In the projection methods the query point is truncated toward zero before the exact match: a triangle
// centre just past a reference corner counts as on it.
TEST(MeshCompare, ExactPointMatchTakesTheTruncatedProjectionPoint)
{
    MStlBase reference, target;
    AddPlate(reference);
    // Centre (1000.67, 1000.33, 0.67): about one unit beyond the plate's corner (1000, 1000, 0).
    target.AddTriangle(target.AddPoint(1000, 1000, 0, false), target.AddPoint(1002, 1000, 1, false),
                       target.AddPoint(1000, 1001, 1, false));
    Measured const projected = Measure(target, reference, Params(1, kUnlimited, false, false));
    ASSERT_EQ(projected.values.size(), 1u);
    // The nearest reference point is the plate's corner, 2/3, 1/3 and 2/3 away along the axes, so
    // the distance is 1.
    EXPECT_NEAR(projected.values[0], std::sqrt(4.0 / 9 + 1.0 / 9 + 4.0 / 9), 1e-4);
    // Truncation turns the centre into (1000, 1000, 0), a reference vertex, and the match replaces
    // the distance of 1 by 0. Rounding to nearest would give (1001, 1000, 1) and miss it.
    EXPECT_EQ(Measure(target, reference, Params(1, kUnlimited, false, true)).values,
              std::vector<float>{0.0f});
}

TEST(MeshCompare, DistancesIntoTheCallersMaskLeaveTheOutputMask)
{
    MStlBase reference, target;
    AddPlate(reference);
    MStlTriangle* triangle =
        target.AddTriangle(target.AddPoint(0, 0, 5, false), target.AddPoint(300, 0, -20, false),
                           target.AddPoint(0, 300, 10, false));
    MStlBaseContainer t(&target), r(&reference);
    Compare compare;
    compare.SetContainers(t, r);
    compare.SetAllParameters(Params(0, kUnlimited, true));
    MStlScalarMaskTriangles* mine = MStlScalarMaskTriangles::Create(&target, "mine");
    ASSERT_NE(mine, nullptr);
    // With both masks null there is nowhere to write, and the call returns false.
    EXPECT_FALSE(compare.ComputeDistancesMask(nullptr, nullptr));
    // This works before any Operate: containers and parameters are enough.
    ASSERT_TRUE(compare.ComputeDistancesMask(mine, nullptr));
    EXPECT_EQ(mine->GetInfo(*triangle), -20.0f);
    EXPECT_EQ(compare.GetOutputMask(), nullptr) << "no mask of its own is made or shown";
    // Now the operator has a mask of its own to show; filling the caller's mask once more must
    // neither replace nor clear it.
    ASSERT_TRUE(compare.Operate(false));
    IAmANamedStlMask* const shown = compare.GetOutputMask();
    ASSERT_TRUE(compare.ComputeDistancesMask(mine, nullptr));
    EXPECT_EQ(compare.GetOutputMask(), shown);
}

// Whether per triangle or per point, the mask a run shows carries lengths, under the mask name.
TEST(MeshCompare, TheOutputMaskHoldsLengthsUnderItsName)
{
    MStlBase reference, target;
    AddPlate(reference);
    SurfaceTest::AddBox(target, 0, 0, 10, 100, 100, 110);
    MStlBaseContainer t(&target), r(&reference);
    // Method 1 covers the per triangle mask, 3 and 4 the per point mask.
    for (unsigned method : {1u, 3u, 4u})
    {
        Compare compare;
        compare.SetContainers(t, r);
        Compare::MParameters p = Params(method, kUnlimited);
        p.m_maskName = "gap";
        compare.SetAllParameters(p);
        ASSERT_TRUE(compare.Operate(false)) << method;
        IAmANamedStlMask* const mask = compare.GetOutputMask();
        ASSERT_NE(mask, nullptr) << method;
        // A search with rfind from position 0 can match only at the start, so the ID must begin
        // with the name but may carry a suffix.
        EXPECT_EQ(mask->GetMaskID().rfind("gap", 0), 0u) << method;
        auto* const scalar = dynamic_cast<IScalarMask*>(mask);
        ASSERT_NE(scalar, nullptr) << method;
        // A millimetre dimension of 1 is a length; an area would have 2.
        EXPECT_EQ(scalar->GetUnitDimensions().GetDimensionMm(), 1) << method;
    }
}

TEST(MeshCompare, EachRunAddsANewMask)
{
    MStlBase reference, target;
    AddPlate(reference);
    SurfaceTest::AddBox(target, 0, 0, 10, 100, 100, 110);
    MStlBaseContainer t(&target), r(&reference);
    Compare compare;
    compare.SetContainers(t, r);
    compare.SetAllParameters(Params(4, kUnlimited));
    ASSERT_TRUE(compare.Operate(false));
    IAmANamedStlMask* first = compare.GetOutputMask();
    ASSERT_TRUE(compare.Operate(false));
    // The second run does not refill the first mask, so a pointer taken after one run does not
    // follow later runs and has to be fetched again.
    EXPECT_NE(compare.GetOutputMask(), first);
}
} // namespace
