/*
 * Builds sample solids, runs the autoplacement on them and returns each part's triangles beside
 * the transform found for it. Place makes the calls in order: settings, parts, Operate, then the
 * solution. The returned triangles are not yet placed, so a caller passes their corners through
 * Apply to get positions on the platform. Makers work in millimetres, the operator in internal
 * units.
 */
#pragma once
// Parts placed by the voxel autoplacement, as triangles with the placing transform, for the checks of
// the placed meshes.

#include "analysis/nesting/MUserOperatorAutoplacement.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/Spheres.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace PlacedTest
{
using Op = MUserOperatorAutoplacement;
using namespace TrevSDK::Triangles::Primitives;
using Maker = std::function<bool(MStlBase&)>;

// Shared by all files that include this header and read when a maker runs, not when RoundParts
// builds the list, so a change must come before Place.
inline double Edge = 0;

// Convex and round parts, in millimetres, about the origin.
inline std::vector<Maker> RoundParts(int count)
{
    std::vector<Maker> kinds{
        [](MStlBase& m) { return CreateCylinder(m, MMPoint3d<double>(0, 0, 10), 12, 20, 0.05, Edge); },
        [](MStlBase& m) { return CreateSphere(m, MMPoint3d<double>(0, 0, 0), 11, 0.05); },
        [](MStlBase& m) { return CreateCone(m, MMPoint3d<double>(0, 0, 8), 14, 4, 16, 0.05, Edge); },
        [](MStlBase& m) { return CreatePrism(m, MMPoint3d<double>(0, 0, 6), 16, 12, 5, Edge); },
        [](MStlBase& m) { return CreatePrism(m, MMPoint3d<double>(0, 0, 15), 7, 30, 3, Edge); },
    };
    std::vector<Maker> out;
    // The five kinds repeat in turn: a count of 15 gives three of each, and part 5 is a cylinder
    // again.
    for (int i = 0; i < count; ++i)
        out.push_back(kinds[static_cast<std::size_t>(i) % kinds.size()]);
    return out;
}

inline MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

struct Placed
{
    std::vector<UserOperatorUtils::Triangle> triangles; // own transform applied
    MMTransformMatrix placed;
};

// Runs the operator of type 5 on the parts, each given an own transform apart from the others, and
// returns the parts it placed.
inline std::vector<Placed> Place(std::vector<Maker> const& makers, int partModel, double sizeMm,
                                 double heightMm, int distance, int iterations,
                                 std::vector<std::unique_ptr<MStlBase>>& meshes, long& voxel)
{
    double const u = 10000; // internal units per mm
    Op op;
    Op::ContainerParams c;
    c.sizeX = long(sizeMm * u);
    // A width of 250 mm gives a depth of 210 mm.
    c.sizeY = long(sizeMm * u * 0.84);
    c.sizeZ = long(heightMm * u);
    op.SetContainerParams(c);
    Op::AutoplacementParams a;
    a.containerType = 5;
    a.partModel = partModel;
    a.sweetSpotX = c.sizeX / 2;
    a.sweetSpotY = c.sizeY / 2;
    op.SetAutoplacementParams(a);
    Op::StopCriteriaParams stop;
    stop.iterations = iterations;
    op.SetStopCriteriaParams(stop);
    std::vector<MMTransformMatrix> own;
    for (std::size_t i = 0; i < makers.size(); ++i)
    {
        // The caller owns the meshes and must pass an empty vector, because partIndex is used
        // below as an index into it.
        meshes.push_back(std::make_unique<MStlBase>());
        EXPECT_TRUE(makers[i](*meshes.back()));
        // Part 4, for example, starts at (160, -30, 0) mm.
        own.push_back(Translation(400000.0 * double(i), -300000.0 * double(i % 3), 70000.0 * double(i % 2)));
        Op::InputPart p(0, distance, Op::Free);
        p.AddStl(*meshes.back(), own.back());
        op.AddPart(p);
    }
    // ASSERT macros need a void function, so a failure here is recorded and the run continues.
    // Callers should check the number of parts returned.
    EXPECT_EQ(op.Operate(), 0);
    voxel = op.GetVoxelSize();
    Op::Solution s;
    EXPECT_TRUE(op.GetSolution(s));
    std::vector<Placed> out;
    for (auto const& e : s.parts)
    {
        Placed p;
        // The placing transform acts on the part as its own transform left it, so that one is
        // applied first. Solution entries are matched to their meshes by partIndex, not by
        // position.
        UserOperatorUtils::GetStlTriangles(p.triangles, *meshes[e.partIndex], own[e.partIndex]);
        p.placed = e.transform;
        out.push_back(std::move(p));
    }
    return out;
}

inline MMPoint3d<double> Apply(MMTransformMatrix const& t, MMPoint3dIntegerTypes<long> const& p)
{
    return t(MMPoint3d<double>(double(p.x), double(p.y), double(p.z)), false);
}
} // namespace PlacedTest
