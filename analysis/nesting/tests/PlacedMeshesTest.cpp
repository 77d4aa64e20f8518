// Solutions of the voxel autoplacement checked with a tool nobody here wrote: the application's footprints
// keep the part distance less one voxel (shapely).

#include "FootprintCheck.h"
#include "PlacedMeshesSupport.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace PlacedTest;

namespace
{
TEST(PlacedMeshes, ApplicationFootprintsKeepThePartDistanceLessOneVoxel)
{
    // The application's settings (type 5, footprints, 100 iterations, 5 mm distance) on a 250 x 210 mm
    // platform with fifteen round parts.
    int const distance = 50000;
    std::vector<std::unique_ptr<MStlBase>> meshes;
    long voxel = 0;
    auto const placed = Place(RoundParts(15), 0, 250, 200, distance, 100, meshes, voxel);
    ASSERT_EQ(placed.size(), 15u);
    std::string text = std::to_string(distance - voxel) + "\n";
    for (auto const& p : placed)
    {
        std::string line;
        for (auto const& t : p.triangles)
            for (int k = 0; k < 3; ++k)
            {
                MMPoint3d<double> const q = Apply(p.placed, t[k]);
                line += std::to_string(q.x) + " " + std::to_string(q.y) + " ";
            }
        text += line + "\n";
    }
    auto const result = NestTest::CheckFootprintsByShapely(text, "footprints.txt");
    if (result.status == 2)
        GTEST_SKIP() << "python3-shapely is not installed";
    EXPECT_EQ(result.output.substr(0, 3), "ok ") << result.output;
    std::printf("[ figures  ] footprints: 15 parts, voxel %ld units, gap required %ld, smallest %s", voxel,
                long(distance - voxel), result.output.substr(3).c_str());
}
} // namespace
