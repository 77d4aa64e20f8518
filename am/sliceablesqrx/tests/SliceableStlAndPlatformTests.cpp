/*
 * Checks how a single mesh and a platform of mesh instances are sliced, through the two calls both
 * adapters answer: the extremes and the cut at one z. A failure can show in two ways, the result
 * of SliceContext and the messages gathered in the context, so many tests look at both. Each
 * DirectSlice brings its own slice and context, so contours and messages of one cut cannot leak
 * into the next.
 */
#include "SliceablesTestSupport.h"

#include "am/assemblies/AssemblyStlDependency.h"
#include "am/sliceablesqrx/SliceablePlatform.h"
#include "am/sliceablesqrx/SliceableStl.h"

#include <gtest/gtest.h>

using namespace TrevAM;
using namespace SliceablesTest;

TEST(SliceableStl, LabelsOnlyLeavesAPlainMeshUntouched)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    ITrevAMSliceable::Options options;
    options.labels.labelsOnly = true;
    SliceableStl const sliceable(&mesh, nullptr, options);
    DirectSlice direct(500);
    // The cut at 500 runs through the middle of the box, so the empty slice comes from labelsOnly
    // and not from missing the mesh.
    EXPECT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_TRUE(direct.slice.IsEmpty());
    EXPECT_TRUE(direct.context.errors.empty());
}

TEST(SliceableStl, AMeshCarryingAnAssemblyIsSlicedThroughIt)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    AssemblyStlDependency::CreateInstance(&mesh);
    SliceableStl const sliceable(&mesh, nullptr, ITrevAMSliceable::Options());
    Box const box = Extremes(sliceable);
    EXPECT_EQ(box, (Box{0, 1000, 0, 1000, 0, 1000}));
    DirectSlice direct(500);
    EXPECT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_TRUE(direct.context.errors.empty());
    EXPECT_EQ(NumContours(direct.slice), 1u);
}

// A solid mesh with a wall missing cuts into an open contour: refused, unless open contours are allowed.
TEST(SliceableStl, AllowingOpenContoursAcceptsThemOfASolidMesh)
{
    for (bool allow : {false, true})
    {
        MStlBase mesh;
        AddBox(mesh, 0, 0, 0, 1000, 1000, 1000, true);
        // The error expected below is for solid meshes, so the test stops here if the missing wall
        // changed that property.
        ASSERT_TRUE(mesh.GetProperties().GetIsSupposedSolid());
        SliceableStl sliceable(&mesh, nullptr, ITrevAMSliceable::Options());
        sliceable.allowOpenContours = allow;
        DirectSlice direct(500);
        // The result is left unchecked; only the number of messages differs between the two
        // passes.
        sliceable.SliceContext(direct.context);
        EXPECT_EQ(direct.context.errors.size(), allow ? 0u : 1u) << allow;
    }
}

TEST(SliceableStl, WithoutAMeshTheBoxIsEmptyAndSlicingFails)
{
    SliceableStl const sliceable(nullptr, nullptr, ITrevAMSliceable::Options());
    // In the empty box each minimum lies above its maximum.
    EXPECT_EQ(Extremes(sliceable), EmptyBox());
    DirectSlice direct(500);
    EXPECT_FALSE(sliceable.SliceContext(direct.context));
}

TEST(SliceablePlatform, AnEmptyPlatformGivesTheEmptyBoxAndAnUntouchedSlice)
{
    Platform platform;
    SliceablePlatform const sliceable(&platform, ITrevAMSliceable::Options());
    EXPECT_EQ(Extremes(sliceable), EmptyBox());
    DirectSlice direct(500);
    // Unlike a missing mesh, having no instances counts as success.
    EXPECT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_TRUE(direct.slice.IsEmpty());
}

TEST(SliceablePlatform, AllInstancesGoIntoOneSliceInsideTheCombinedBox)
{
    Platform platform;
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 1000, 1000, 2000);
    platform.AddPartInstance(&mesh, 2);
    // Shifts the second instance to x 5000..6000, so the combined box spans x 0..6000.
    platform.GetPartInstanceList()[1]->SetPosition(Moved(5000, 0, 0));
    SliceablePlatform const sliceable(&platform, ITrevAMSliceable::Options());
    Box const box = Extremes(sliceable);
    EXPECT_EQ(box, (Box{0, 6000, 0, 1000, 0, 2000}));
    M2DSliceStack stack;
    ASSERT_TRUE(Slice(sliceable, {&stack}));
    // A height of 2000 at the default thickness of 1000 gives two layers; the assertion also
    // guards GetSlice(1).
    ASSERT_EQ(stack.GetSize(), 2u);
    EXPECT_EQ(NumContours(*stack.GetSlice(1)), 2u);
    long const* index = stack.GetProperties()->GetProperty<long>("ModelIndex");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(*index, 0);
}

TEST(SliceablePlatform, AFailingInstanceFailsThePlatformWithItsErrors)
{
    Platform platform;
    MStlBase plain, open, assembled;
    AddBox(plain, 0, 0, 0, 1000, 1000, 2000);
    AddBox(open, 2000, 0, 0, 3000, 1000, 2000, true);
    AddBox(assembled, 4000, 0, 0, 5000, 1000, 2000);
    AssemblyStlDependency::CreateInstance(&assembled);
    platform.AddPartInstance(&plain);
    platform.AddPartInstance(&open);
    SliceablePlatform const openOnly(&platform, ITrevAMSliceable::Options());
    DirectSlice first(1000);
    // An open contour adds a message but leaves the result true.
    EXPECT_TRUE(openOnly.SliceContext(first.context));
    EXPECT_EQ(first.context.errors, std::vector<std::string>{"Unexpected open contour detected."});

    platform.AddPartInstance(&assembled);
    // An instance whose part has no mesh turns the result false without adding a message of its
    // own.
    platform.AddPartInstance(std::make_shared<UniquePart>(nullptr, false));
    SliceablePlatform const withMissingMesh(&platform, ITrevAMSliceable::Options());
    DirectSlice second(1000);
    EXPECT_FALSE(withMissingMesh.SliceContext(second.context));
    EXPECT_EQ(second.context.errors, std::vector<std::string>{"Unexpected open contour detected."});
    // The failure does not empty the slice: at least three contours remain, one for each instance
    // that has a mesh.
    EXPECT_GE(NumContours(second.slice), 3u);
}
