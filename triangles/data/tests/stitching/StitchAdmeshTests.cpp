// Stitching checked with admesh: a model opened along an edge loop is closed again by the mode-0 passes.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include "testsupport/Admesh.h"
#include "testsupport/Command.h"

using IO = TrevSDK::Triangles::IO::MStlBaseFileUtilities;
namespace fs = std::filesystem;

namespace
{
// Opens a gap of known width in a sphere and uses the external admesh program as an independent
// judge of whether the stitcher closes it. The model is read from STL, rebuilt with its upper part
// lifted, and written out for admesh to measure. The stitcher then works on the same in-memory
// mesh, which is written to a second file and measured again. Each check compares figures parsed
// from admesh's text report.
std::string RunCommand(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

// The "Final" column of an admesh figure.
long FinalFigure(std::string const& report, std::string const& label)
{
    return TrevTest::AdmeshFigure(report, label, 1);
}

// Copies the model, lifting every triangle above the ring of points nearest to its middle height by `gap`: the mesh
// opens along that edge loop and its two sides face each other `gap` apart.
void OpenAlongRing(MStlBase const& source, MStlBase& target, long gap)
{
    std::map<long, int> levels;
    source.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        for (int k = 0; k < 3; ++k)
            ++levels[n->element.GetPoint(k)->GetZ()];
    });
    long const middle = (levels.begin()->first + levels.rbegin()->first) / 2;
    long ring = levels.begin()->first;
    // The strict comparison keeps the lower of two equally near heights: with levels -300, -100,
    // 100 and 300 the middle is 0 and the ring is -100.
    for (auto const& [z, count] : levels)
        if (std::labs(z - middle) < std::labs(ring - middle))
            ring = z;
    source.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        MStlTriangle const& t = n->element;
        long sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += t.GetPoint(k)->GetZ() - ring;
        // Summing heights relative to the ring decides the side for the whole triangle: offsets 0,
        // 0, 300 lift it, while 0, 0, -300 leave it. A triangle lying flat in the ring sums to 0
        // and stays.
        long const lift = sum > 0 ? gap : 0;
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = target.AddPoint(t.GetPoint(k)->GetX(), t.GetPoint(k)->GetY(), t.GetPoint(k)->GetZ() + lift, false);
        target.AddTriangle(p[0], p[1], p[2]);
    });
    target.RecalculateNormals(false);
}
} // namespace

TEST(StitchAdmesh, OpenedRingIsClosedAsAfterAdmeshNearby)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed (scripts/setup installs it)";
    char const* env = std::getenv("TEST_TMPDIR");
    fs::path const dir = (env != nullptr ? fs::path(env) : fs::temp_directory_path()) / "stitch-admesh";
    fs::create_directories(dir);
    MStlBase model;
    ASSERT_TRUE(IO::ReadStlMM(&model, (fs::path(TREV_TESTDATA_DIR) / "stl" / "sphere_binary.stl").string()));
    MStlBase cracked;
    OpenAlongRing(model, cracked, 200); // 0.02 mm
    fs::path const open = dir / "sphere_open.stl", ours = dir / "sphere_stitched.stl";
    ASSERT_TRUE(IO::WriteStlMM(&cracked, open.string()));

    std::string const before = RunCommand("admesh -e '" + open.string() + "' 2>&1");
    // Without a visible crack here, the zero expected after stitching would prove nothing.
    ASSERT_GT(FinalFigure(before, "Total disconnected facets"), 0) << before;
    // A control run: admesh's own nearby matching must manage this gap within 0.05 mm. No output
    // file is requested, so only its report is used.
    std::string const nearby = RunCommand("admesh -n -t 0.05 -i 4 '" + open.string() + "' 2>&1");
    EXPECT_EQ(FinalFigure(nearby, "Total disconnected facets"), 0) << nearby;

    MStlSurfaceStitcher stitcher;
    stitcher.SetStl(&cracked);
    stitcher.SetMode(MStlSurfaceStitcher::StitchAll, false);
    // At 200 units to 0.02 mm, 500 units are the 0.05 mm given to admesh, and the 4 passes match
    // its 4 iterations.
    stitcher.SetTolerances(500, 100, 30.0, 4);
    stitcher.SetStitchCompleteStl(true);
    stitcher.Operate(nullptr);
    cracked.RecalculateNormals(true);
    ASSERT_TRUE(IO::WriteStlMM(&cracked, ours.string()));
    std::string const after = RunCommand("admesh -e '" + ours.string() + "' 2>&1");
    EXPECT_EQ(FinalFigure(after, "Total disconnected facets"), 0) << after;
    // An equal count rules out a closure that gained or lost triangles overall.
    EXPECT_EQ(FinalFigure(after, "Number of facets"), FinalFigure(before, "Number of facets")) << after;
}
