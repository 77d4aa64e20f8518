// The post-processing on several threads: a torus (skins on most layers), the 20 mm cube and a cone
// (an up-skin ring on every layer, the lowest among them), sliced by the mesh slicer into stacks that
// cache to temporary files, give the same toolpaths on every thread count as on one. The
// ThreadSanitizer run of the tree runs these.

#include "SliceProcessingTestSupport.h"
#include "SlicedCubeTestSupport.h"

#include "slices/slicedata/M2DSliceStackCaching.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace M2DSliceStackPostProcess;

namespace
{
void SliceTorus(M2DSliceStack& sliced)
{
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateTorus(mesh, MMPoint3d<double>(30, 30, 5), 15, 5, 0.05));
    slicetest::SliceMesh(mesh, sliced);
}

std::vector<std::string> PostProcessOn(M2DSliceStack const& sliced, Parameters const& p, std::int64_t threads)
{
    M2DSliceStack out;
    Operator op;
    ThreadingParameters threading;
    threading.NumThreads = threads;
    op.SetThreadingParameters(threading);
    op.SetInput(&sliced);
    op.SetOutputs({&out});
    op.SetParameters(p);
    EXPECT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    EXPECT_EQ(out.GetNumSlices(), sliced.GetNumSlices());
    return slicetest::Toolpaths(out);
}

void ExpectTheSameOnEveryThreadCount(char const* name, M2DSliceStack const& sliced, Parameters const& p)
{
    std::vector<std::string> const one = PostProcessOn(sliced, p, 1);
    ASSERT_GT(one.size(), 40u) << name;
    // 3 and 7 leave a short last batch; 16 threads share batches of 48 layers.
    for (std::int64_t threads : {2, 3, 7, 16})
    {
        std::vector<std::string> const many = PostProcessOn(sliced, p, threads);
        ASSERT_EQ(many.size(), one.size()) << name << " on " << threads << " threads";
        for (std::size_t i = 0; i < one.size(); ++i)
            ASSERT_EQ(many[i], one[i]) << name << " on " << threads << " threads, layer " << i;
    }
}

TEST(PostProcessThreads, SameToolpathsOnEveryThreadCount)
{
    ASSERT_EQ(M2DSliceStack::GetDefaultCachingStrategy(), e2DSliceStackCachingMultipleTempFiles);
    M2DSliceStack torus;
    ASSERT_NO_FATAL_FAILURE(SliceTorus(torus));
    M2DSliceStack cube;
    ASSERT_NO_FATAL_FAILURE(slicetest::SliceCube20(cube));

    Parameters p;
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = MmToUnits(0.4);
    p.SkinFills.Enabled = true;
    p.SkinFills.Down.NumLayers = 2;
    p.SkinFills.Up.NumLayers = 2;

    struct Case
    {
        char const* name;
        M2DSliceStack const* sliced;
    } const cases[] = {{"torus", &torus}, {"cube", &cube}};
    for (Case const& c : cases)
        ASSERT_NO_FATAL_FAILURE(ExpectTheSameOnEveryThreadCount(c.name, *c.sliced, p));
}

// Without down-skin layers the lowest layer of the window is the first layer of the part, and its
// up-skin is made by the step of the layer above it, on another thread.
TEST(PostProcessThreads, TheFirstLayersUpSkinIsKeptOnEveryThreadCount)
{
    MStlBase mesh;
    double edge = 0;
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateCone(mesh, MMPoint3d<double>(30, 30, 5), 25, 5, 10, 0.05, edge));
    M2DSliceStack cone;
    ASSERT_NO_FATAL_FAILURE(slicetest::SliceMesh(mesh, cone));

    Parameters p;
    p.Borders.NumberOfBorders = 1;
    p.Borders.BorderOffset = MmToUnits(0.4);
    std::vector<std::string> const plain = PostProcessOn(cone, p, 1);
    p.SkinFills.Enabled = true;
    p.SkinFills.Down.NumLayers = 0;
    p.SkinFills.Up.NumLayers = 1;
    std::vector<std::string> const skinned = PostProcessOn(cone, p, 1);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(skinned.size(), plain.size());
    EXPECT_NE(skinned[0], plain[0]); // the ring the second layer leaves uncovered is up-skin
    ASSERT_NO_FATAL_FAILURE(ExpectTheSameOnEveryThreadCount("cone", cone, p));
}
} // namespace
