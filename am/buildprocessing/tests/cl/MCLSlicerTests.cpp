// The processed slice source and the slicer from meshes into one slice file, read back with the
// independent reader and measured with shapely.

#include "BuildProcessingTestSupport.h"
#include "cl/MCLTestSupport.h"

#include "am/buildprocessing/cl/MCLScanOrder.h"
#include "am/buildprocessing/cl/MCLSliceSourceProcessor.h"
#include "am/buildprocessing/cl/MCLSlicer.h"
#include "slices/slicedata/M2DSliceSourceVector.h"
#include "slices/slicedata/M2DSliceZArea.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "testsupport/CancellingDelegate.h"
#include "testsupport/Command.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

using namespace CLTest;
namespace fs = std::filesystem;

namespace
{
using ::testing::HasSubstr;
using ::testing::Not;

std::string CheckScript()
{
    return std::string(BUILDPROCESSING_TEST_DIR) + "/scripts/cl_slicer_check.py";
}

// Probes by running the import in the test's own interpreter. A nonzero status makes the area test
// skip instead of fail.
bool HaveShapely()
{
    return TrevTest::RunTool(std::string(TREV_PYTHON3) + " -c 'import shapely'").status == 0;
}

// Parameters that keep the files small: islands of 5 mm, 0.2 mm hatches, a 250 mm platform.
MCLParameters SlicerParameters(std::string const& trace, long thickness = 5000)
{
    MCLParameters parameters = TestParameters(trace);
    // Tracing stays off even though a trace name is handed to the parameters.
    parameters.GetTracingParameters().SetEnabled(false, false);
    // Lengths here count 10000 to the millimetre, so the default of 5000 is 0.5 mm and cuts a 20
    // mm cube into 40 layers. The tests that pass 1000 get 0.1 mm and 200 layers.
    parameters.m_slice.m_thickness = thickness;
    MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
    // Without compensation the borders stay on the outline of the part, which is what lets their
    // area be compared with a closed form. The boundary tests set their own value over this one.
    post.m_beamCompensation = 0;
    post.m_islands.m_enabled = true;
    post.m_islands.m_sizeX = post.m_islands.m_sizeY = 50000;
    post.m_hatching.SetEnabled(true);
    post.m_hatching.SetDistance(2000);
    post.m_hatching.SetOffset(0);
    parameters.m_platform.SetPreprocessSlices(true);
    parameters.m_platform.m_platform[0] = parameters.m_platform.m_platform[1] = 2500000;
    return parameters;
}

// A mesh together with whether it could be made. Tests check loaded and skip when it is false,
// since an unloaded mesh would otherwise look like a slicing failure.
struct Mesh
{
    MStlBase mesh;
    bool loaded = false;
};

void LoadScad(Mesh& m, std::string const& name, std::string const& scad)
{
    std::string const stl = BuildProcessingTest::OpenScadStl(name, scad);
    // The empty path is tested first, so no read is tried when no STL was produced. A failed read
    // also leaves loaded false, so callers can't tell the two cases apart.
    m.loaded = !stl.empty() && TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&m.mesh, stl);
}

// Text that isn't valid JSON makes read_json throw, which ends the calling test as a failure.
// Callers therefore check the script's status before they parse its output.
boost::property_tree::ptree Json(std::string const& text)
{
    boost::property_tree::ptree tree;
    std::istringstream in(text);
    boost::property_tree::read_json(in, tree);
    return tree;
}

// Uses a new slicer for every call, so two calls share nothing but the mesh and the output folder.
// Tests that look at the slicer after the run, run it twice or pass a delegate build their own.
bool Slice(MStlBase& mesh, MCLParameters const& parameters, std::string const& path)
{
    MCLSlicer slicer;
    // The part stays where the mesh has it, and the last argument says that it isn't a support.
    slicer.AddStl(&mesh, MMTransformMatrix(), false);
    slicer.SetParameters(parameters);
    slicer.m_outputPath = path;
    return slicer.Operate(nullptr);
}

// The files in a folder, by name.
std::vector<std::string> FilesIn(std::string const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no specified order, so they are sorted to let the tests
    // compare whole lists and rely on the first and last entry.
    std::sort(names.begin(), names.end());
    return names;
}

// Clears what an earlier run left, because the tests compare the complete list of files in the
// folder. A leftover layer file would break those comparisons. The folder must also exist before
// slicing: a path in a missing one makes the run fail.
std::string FreshFolder(std::string const& name)
{
    std::string const folder = TrevTest::ScratchPath(name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Gives the slicer the test parameters and a fresh folder of that name for its build file.
void TracedRunInFreshFolder(MCLSlicer& slicer, std::string const& folder)
{
    slicer.SetParameters(SlicerParameters("trace.log"));
    slicer.m_outputPath = FreshFolder(folder) + "/build.cls";
}

// The post-processing parameters of the slicer's last run, the build box among them.
MCLPostProcessParameters const& PostProcessOfTheRun(MCLSlicer& slicer)
{
    // Read from the slicer's processor and not from the parameters a test passed in, because the
    // run works out m_dataMin and m_dataMax there.
    return slicer.GetProcessor().GetParameters().m_platform.GetPostProcessParameters();
}

// One solid given twice: as OpenSCAD source for the mesh, and as the shape argument from which the
// check script computes the expected area. Both must describe the same solid, so tube:10:3:48
// repeats the radii 10 and 3 and the 48 segments of the source. The name serves as STL name and as
// test name.
struct ShapeRow
{
    char const* name;
    char const* scad;
    char const* shape;
};

class ConceptLaserSlicerShapes : public ::testing::TestWithParam<ShapeRow>
{
};

// Checks two things about the written file, both through the script's JSON: the layer heights
// against a list built here from the mesh's z range, and the border area of each layer against the
// closed form. Both solids have the same cross section at all heights, so one expected area serves
// all layers.
TEST_P(ConceptLaserSlicerShapes, LayersFollowTheZAreaListAndBordersMatchTheClosedForm)
{
    ShapeRow const& row = GetParam();
    if (!HaveShapely())
        GTEST_SKIP() << "python3-shapely missing";
    Mesh m;
    LoadScad(m, row.name, row.scad);
    if (!m.loaded)
        GTEST_SKIP() << "openscad missing";
    std::string const folder = FreshFolder("out");
    std::string const path = folder + "/build.cls";
    ASSERT_TRUE(Slice(m.mesh, SlicerParameters("trace.log"), path));

    auto const result = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + CheckScript() + "' areas '" +
                                          path + "' " + row.shape);
    ASSERT_EQ(result.status, 0) << result.output;
    auto const tree = Json(result.output);
    double const expected = tree.get<double>("expected");

    M2DSliceZAreaTypeInfo info;
    info.Type = 2;
    info.TypeEffective = 2;
    // Has to equal the default thickness of SlicerParameters, or the expected heights would be
    // spaced differently from those in the file.
    info.Thickness = 5000;
    std::vector<M2DSliceZArea> areas;
    Create2DSliceZAreaList(areas, m.mesh.GetZMin(), m.mesh.GetZMax(), info);
    // The slabs reaching below the bottom or starting at the lid cut nothing; the writer drops those.
    std::vector<std::int64_t> expectedZ;
    // The range is half open: a height equal to the bottom is kept and one equal to the top is
    // dropped.
    for (M2DSliceZArea const& area : areas)
        if (area.zEffective >= m.mesh.GetZMin() && area.zEffective < m.mesh.GetZMax())
            expectedZ.push_back(area.zEffective);
    std::vector<std::int64_t> zs;
    double worst = 0;
    for (auto const& layer : tree.get_child("layers"))
    {
        zs.push_back(layer.second.get<std::int64_t>("z"));
        // Relative deviation, so one limit fits both solids. A layer with 99.6 % of the expected
        // area gives 0.004 and passes the limit of 0.005. Taking the maximum lets a single bad
        // layer fail the test.
        worst = std::max(worst, std::abs(layer.second.get<double>("area") / expected - 1));
    }
    EXPECT_EQ(zs, expectedZ);
    // Both solids are 20 mm high, and 200000 / 5000 is 40. The fixed number also catches the case
    // where both lists are wrong in the same way, such as both being empty.
    EXPECT_EQ(zs.size(), 40u);
    EXPECT_LE(worst, 0.005) << result.output.substr(0, 400);
    RecordProperty("layers", int(zs.size()));
    RecordProperty("worst_area_deviation", std::to_string(worst));
    // Without a size limit the run leaves one file, with no layer files or temporary files beside
    // it.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"build.cls"});
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ConceptLaserSlicerShapes,
    ::testing::Values(
        ShapeRow{"cube", "cube(20);", "cube:20"},
        ShapeRow{"tube",
                 "difference(){cylinder(r=10,h=20,$fn=48);translate([0,0,-1])cylinder(r=3,h=22,$fn=48);}",
                 "tube:10:3:48"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ConceptLaserSlicer, ASizeLimitSpreadsTheLayersOverLayerFilesThatReadBackAsTheUnsplitFile)
{
    Mesh m;
    LoadScad(m, "cube", "cube(20);");
    if (!m.loaded)
        GTEST_SKIP() << "openscad missing";
    std::string const folder = FreshFolder("split");
    // Layers and hatches of 0.1 mm make the cube's data large enough to go over the limit set
    // below. With coarser values there might be nothing to split.
    MCLParameters parameters = SlicerParameters("trace.log", 1000);
    parameters.m_platform.GetPostProcessParameters().m_hatching.SetDistance(1000);
    ASSERT_TRUE(Slice(m.mesh, parameters, folder + "/whole.cls"));
    // The limit counts in units of 1048576 bytes, as the size check below shows. It is the only
    // parameter that differs between the two runs, so any difference in content comes from
    // splitting.
    parameters.SetCLFileSizeLimit(1);
    ASSERT_TRUE(Slice(m.mesh, parameters, folder + "/build.cls"));

    std::vector<std::string> const files = FilesIn(folder);
    ASSERT_GE(files.size(), 3u) << "the file should need a layer file";
    // In the sorted list build.cls comes before build0.clsi because a dot sorts before a digit,
    // and whole.cls comes last.
    EXPECT_EQ(files[0], "build.cls");
    EXPECT_EQ(files[1], "build0.clsi");
    EXPECT_EQ(files.back(), "whole.cls");
    // The limit holds for the main file as well as for the layer files. The unsplit file is left
    // out because it was written without a limit.
    for (std::string const& name : files)
        if (name != "whole.cls")
            EXPECT_LE(fs::file_size(folder + "/" + name), 1048576u) << name;

    auto const same = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + CheckScript() + "' same '" +
                                        folder + "/build.cls' '" + folder + "/whole.cls'");
    // The two numbers are the layer files behind each of the two builds. All names in the folder
    // except the two main files are layer files, so a folder of three files gives 1,0.
    EXPECT_EQ(same.output, "same files " + std::to_string(files.size() - 2) + ",0\n");
    M2DSliceStack split, whole;
    ASSERT_TRUE(ReadFile(folder + "/build.cls", split));
    ASSERT_TRUE(ReadFile(folder + "/whole.cls", whole));
    EXPECT_EQ(split.GetNumSlices(), whole.GetNumSlices());
    // 20 mm in layers of 0.1 mm.
    EXPECT_EQ(split.GetNumSlices(), 200u);
}

// A failing run leaves the earlier file as it was and no file of its own.
TEST(ConceptLaserSlicer, AFailedWriteLeavesNoFileAndKeepsTheEarlierOne)
{
    Mesh m;
    LoadScad(m, "cube", "cube(20);");
    if (!m.loaded)
        GTEST_SKIP() << "openscad missing";
    std::string const folder = FreshFolder("limited");
    std::string const path = folder + "/build.cls";
    ASSERT_TRUE(Slice(m.mesh, SlicerParameters("trace.log"), path));
    std::string const before = TrevTest::ReadBytes(path);

    // The file size limit applies to a whole process and can't be raised again without privileges
    // once the hard limit is lowered. A child takes it, so the parent can go on writing in the
    // later steps.
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default this signal ends the process. When it is ignored, the write that goes past
        // the limit returns an error instead, and the slicer gets to handle it.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit of 20000 bytes, for any file the child writes.
        rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        MCLParameters parameters = SlicerParameters("trace.log");
        // Halves the hatch distance of the first run, so the new data differs from the earlier
        // file and a replaced file would show in the byte comparison.
        parameters.m_platform.GetPostProcessParameters().m_hatching.SetDistance(1000);
        // The exit code is turned round: 0 means that slicing failed as wanted, 1 that it claimed
        // success. _exit leaves without running exit handlers or flushing the output buffers
        // copied from the parent, so the test report isn't written twice.
        _exit(Slice(m.mesh, parameters, path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case the exit code below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write under the size limit was reported as success";
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"build.cls"});
    EXPECT_EQ(TrevTest::ReadBytes(path), before);

    // A cancelled run, with a size limit that would have split the file.
    MCLParameters parameters = SlicerParameters("trace.log", 1000);
    parameters.SetCLFileSizeLimit(1);
    MCLSlicer slicer;
    slicer.AddStl(&m.mesh, MMTransformMatrix(), false);
    slicer.SetParameters(parameters);
    slicer.m_outputPath = path;
    EXPECT_FALSE(slicer.Operate(std::make_shared<TrevTest::CancellingDelegate>(true)));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"build.cls"});
    EXPECT_EQ(TrevTest::ReadBytes(path), before);

    // A layer file that cannot take its name once everything is written (a folder holds it).
    fs::create_directories(folder + "/build0.clsi/inside");
    // The same slicer that was cancelled runs again, now without a delegate, so the failure can
    // only come from the occupied name. The folder has content, so a plain remove or rename can't
    // clear it out of the way.
    EXPECT_FALSE(slicer.Operate(nullptr));
    // Only names at the top level are listed, and build0.clsi is here the folder made above, not a
    // layer file.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"build.cls", "build0.clsi"}));
    EXPECT_EQ(TrevTest::ReadBytes(path), before);
}

// Slices the mesh through its own sliceable and throws at the given layer.
class FailingSliceable : public ISliceable
{
public:
    // The inner sliceable is given the address of the mesh, so the mesh has to outlive this
    // object.
    FailingSliceable(MStlBase const& mesh, int failAt) : m_inner(&mesh, nullptr), m_failAt(failAt) {}

protected:
    // Passes on the real extent, so the slicer plans the same layers as for the plain mesh and
    // fails only while cutting.
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        m_inner.GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    }
    bool _OnSliceContext(ContextSlice& context) const override
    {
        // The count goes up before the comparison. With failAt 180, the first 179 calls are cut
        // normally and the 180th throws, as would any call after it.
        if (++m_calls >= m_failAt)
            throw std::runtime_error("slicing failed");
        return m_inner.SliceContext(context);
    }

private:
    MSliceableStlBase m_inner;
    int m_failAt;
    // Mutable because the slicing hook that counts is const.
    mutable int m_calls = 0;
};

// An exception after the first layer file was made passes out and leaves none of the run's files.
TEST(ConceptLaserSlicer, AnExceptionPassesOutAndLeavesNoFile)
{
    Mesh m;
    LoadScad(m, "cube", "cube(20);");
    if (!m.loaded)
        GTEST_SKIP() << "openscad missing";
    std::string const folder = FreshFolder("throwing");
    MCLParameters parameters = SlicerParameters("trace.log", 1000);
    parameters.SetCLFileSizeLimit(1);
    MCLSlicer slicer;
    // The cube has 200 layers of 0.1 mm, so the throw comes near the end, when files of this run
    // already exist and have to be removed.
    slicer.AddStl(&m.mesh, std::make_shared<FailingSliceable>(m.mesh, 180));
    slicer.SetParameters(parameters);
    slicer.m_outputPath = folder + "/build.cls";
    EXPECT_THROW(slicer.Operate(nullptr), std::runtime_error);
    // The folder was empty before, so anything found here, temporary or final, would have been
    // left by the failed run.
    EXPECT_TRUE(FilesIn(folder).empty());
}

// Two runs that must report failure: one with an output path but no part, and one with a part but
// a folder that doesn't exist. The second also shows that the slicer doesn't create missing
// folders.
TEST(ConceptLaserSlicer, NothingIsWrittenWithoutPartsOrAnOpenableFile)
{
    Mesh m;
    LoadScad(m, "cube", "cube(20);");
    std::string const folder = FreshFolder("none");
    MCLSlicer empty;
    empty.m_outputPath = folder + "/build.cls";
    EXPECT_FALSE(empty.Operate(nullptr));
    EXPECT_FALSE(Slice(m.mesh, SlicerParameters("trace.log"), folder + "/missing/build.cls"));
    EXPECT_TRUE(FilesIn(folder).empty());
}

struct BeamRow
{
    long beam;
    long grow; // how far the boundaries reach beyond the parts
};

class ConceptLaserSlicerBoundaries : public ::testing::TestWithParam<BeamRow>
{
};

// Compares the build box after the run with the cube's own box. With a beam of -500 the x range
// 50000 to 150000 becomes 49000 to 151000. The rows with 500 and 0 must leave the box unchanged.
TEST_P(ConceptLaserSlicerBoundaries, NegativeBeamCompensationGrowsTheBuildBoxByTwiceItsAmount)
{
    Mesh m;
    LoadScad(m, "cube", "translate([5,6,0]) cube([10,12,3]);");
    if (!m.loaded)
        GTEST_SKIP() << "openscad missing";
    MCLParameters parameters = SlicerParameters("trace.log");
    parameters.m_platform.GetPostProcessParameters().m_beamCompensation = GetParam().beam;
    MCLSlicer slicer;
    slicer.AddStl(&m.mesh, MMTransformMatrix(), false);
    slicer.SetParameters(parameters);
    slicer.m_outputPath = FreshFolder("beam") + "/build.cls";
    ASSERT_TRUE(slicer.Operate(nullptr));
    MCLPostProcessParameters const& post = PostProcessOfTheRun(slicer);
    long const mins[3] = {50000, 60000, 0}, maxs[3] = {150000, 180000, 30000};
    // The growth is the same along z as in the plane: for -500 the range 0 to 30000 becomes -1000
    // to 31000, below the platform's zero height.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(post.m_dataMin[k], mins[k] - GetParam().grow) << k;
        EXPECT_EQ(post.m_dataMax[k], maxs[k] + GetParam().grow) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Beams, ConceptLaserSlicerBoundaries,
                         ::testing::Values(BeamRow{-500, 1000}, BeamRow{500, 0}, BeamRow{0, 0}));

// A part's box is that of its placed mesh, each coordinate cut toward zero: moved 20.00005 mm in x, the
// 10 mm cube from x 5 mm reaches from 25.00005 to 35.00005 mm, boxed as 250000 to 350000.
TEST(ConceptLaserSlicer, APartsBoxIsThatOfItsPlacedMeshCutTowardZero)
{
    Mesh m;
    LoadScad(m, "placed", "translate([5,6,0]) cube([10,12,3]);");
    if (!m.loaded)
        GTEST_SKIP() << "openscad missing";
    MMTransformMatrix placement;
    // The half unit is what tests the cut: the edges lie at 250000.5 and 350000.5, and rounding up
    // would give 250001 and 350001.
    placement.AddTranslation(MMPoint3d<double>(200000.5, 0, 0));
    MCLSlicer slicer;
    slicer.AddStl(&m.mesh, placement, false);
    TracedRunInFreshFolder(slicer, "placed");
    ASSERT_TRUE(slicer.Operate(nullptr));
    MCLPostProcessParameters const& post = PostProcessOfTheRun(slicer);
    EXPECT_EQ(post.m_dataMin[0], 250000);
    EXPECT_EQ(post.m_dataMax[0], 350000);
    EXPECT_EQ(post.m_dataMin[1], 60000);
    EXPECT_EQ(post.m_dataMax[1], 180000);
    // No support part: the header's summary has no support entry.
    EXPECT_THAT(TrevTest::ReadBytes(slicer.m_outputPath).substr(0, 521), Not(HasSubstr(" Support;")));
}

// The slicer writes the file version it holds, and a second run finds the same boundaries (the box
// starts afresh, so a negative beam compensation grows it only once).
TEST(ConceptLaserSlicer, TheFileVersionIsTheSlicersAndASecondRunStartsTheBoxAfresh)
{
    Mesh m;
    LoadScad(m, "again", "translate([5,6,0]) cube([10,12,3]);");
    if (!m.loaded)
        GTEST_SKIP() << "openscad missing";
    MCLParameters parameters = SlicerParameters("trace.log");
    parameters.m_platform.GetPostProcessParameters().m_beamCompensation = -500;
    MCLSlicer slicer;
    slicer.AddStl(&m.mesh, MMTransformMatrix(), false);
    slicer.SetParameters(parameters);
    slicer.m_fileVersion = 4;
    slicer.m_outputPath = FreshFolder("again") + "/build.cls";
    // Both runs use the same slicer and parameters. If the second run began with the box of the
    // first, it would grow again, to 48000 and 152000.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_TRUE(slicer.Operate(nullptr));
        MCLPostProcessParameters const& post = PostProcessOfTheRun(slicer);
        EXPECT_EQ(post.m_dataMin[0], 49000);
        EXPECT_EQ(post.m_dataMax[0], 151000);
        // The first 38 characters are exactly the version line up to its semicolon, with the 4
        // padded to four digits.
        EXPECT_EQ(TrevTest::ReadBytes(slicer.m_outputPath).substr(0, 38),
                  "CONCEPT Laser Slice File version 0004;");
    }
}

// A 10 mm cube at the origin and one 20 mm further along x, for the runs over two parts.
struct TwoCubes
{
    TwoCubes()
    {
        LoadScad(near, "near", "cube(10);");
        LoadScad(far, "far", "translate([20,0,0]) cube(10);");
    }
    bool Loaded() const { return near.loaded && far.loaded; }
    Mesh near, far;
};

// The build box is the union of the parts' boxes, whichever part reaches furthest.
TEST(ConceptLaserSlicer, TheBuildBoxHoldsEveryPart)
{
    TwoCubes cubes;
    if (!cubes.Loaded())
        GTEST_SKIP() << "openscad missing";
    MCLSlicer slicer;
    // The far cube goes in first, so the lower x bound comes from the second part and the upper
    // one from the first. A box taken from just the first or the last part would fail.
    slicer.AddStl(&cubes.far.mesh, MMTransformMatrix(), false);
    slicer.AddStl(&cubes.near.mesh, MMTransformMatrix(), false);
    TracedRunInFreshFolder(slicer, "union");
    ASSERT_TRUE(slicer.Operate(nullptr));
    MCLPostProcessParameters const& post = PostProcessOfTheRun(slicer);
    EXPECT_EQ(post.m_dataMin[0], 0);
    EXPECT_EQ(post.m_dataMax[0], 300000);
}

// With no vertices nothing narrows the starting values: the minimum stays at the largest 32-bit
// number and the maximum at the smallest. Code that reads the box must expect a minimum above the
// maximum in this case.
TEST(ConceptLaserSlicer, AnEmptyMeshKeepsThe32BitExtremesAsBoundaries)
{
    MStlBase mesh;
    MCLSlicer slicer;
    slicer.AddStl(&mesh, MMTransformMatrix(), false);
    TracedRunInFreshFolder(slicer, "empty");
    // The result isn't looked at, since this test is about the boundaries only.
    slicer.Operate(nullptr);
    MCLPostProcessParameters const& post = PostProcessOfTheRun(slicer);
    ASSERT_EQ(slicer.GetParts().size(), 1u);
    for (int k = 0; k < 3; ++k)
    {
        // The box holds the three minima first and then the three maxima, so 3 + k is the upper
        // bound of axis k.
        EXPECT_EQ(slicer.GetParts().front().box[k], 2147483647);
        EXPECT_EQ(slicer.GetParts().front().box[3 + k], -2147483648LL);
        EXPECT_EQ(post.m_dataMin[k], 2147483647);
        EXPECT_EQ(post.m_dataMax[k], -2147483648LL);
    }
}

// Two parts side by side, the second a support: blocks of both models, and the header's support entry.
TEST(ConceptLaserSlicer, PartsCarryTheirPositionAsModelIndex)
{
    TwoCubes cubes;
    if (!cubes.Loaded())
        GTEST_SKIP() << "openscad missing";
    MCLSlicer slicer;
    slicer.AddStl(&cubes.near.mesh, MMTransformMatrix(), false);
    slicer.AddStl(&cubes.far.mesh, MMTransformMatrix(), true);
    TracedRunInFreshFolder(slicer, "two");
    std::string const path = slicer.m_outputPath;
    ASSERT_TRUE(slicer.Operate(nullptr));
    auto const parsed = RunScript("parse", path);
    ASSERT_EQ(parsed.status, 0) << parsed.output;
    auto const tree = Json(parsed.output);
    // Collected over all layers, apart for contours and blocks, so a part that lost only its
    // blocks would still be noticed.
    std::set<int> models, blockModels;
    for (auto const& layer : tree.get_child("layers"))
    {
        for (auto const& c : layer.second.get_child("border"))
        {
            models.insert(c.second.get<int>("model"));
            // The support part's contours are exposed with the support set, the other's with the border set.
            EXPECT_EQ(c.second.get<int>("set") % 5, c.second.get<int>("model") == 1 ? 2 : 0);
        }
        for (auto const& b : layer.second.get_child("blocks"))
            blockModels.insert(b.second.get<int>("model"));
    }
    EXPECT_EQ(models, (std::set<int>{0, 1}));
    EXPECT_EQ(blockModels, (std::set<int>{0, 1}));
    // The build box holds both parts.
    MCLPostProcessParameters const& post = PostProcessOfTheRun(slicer);
    EXPECT_EQ(post.m_dataMin[0], 0);
    EXPECT_EQ(post.m_dataMax[0], 300000);
    // Only the start of the file is searched, so matching bytes in the slice data can't pass for a
    // header entry.
    EXPECT_THAT(TrevTest::ReadBytes(path).substr(0, 512), ::testing::HasSubstr(" Support;"));
}

// The wrapped source: one filled and one empty slice of a small stack.
class ProcessedSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Slice 0 at height 1000 has content and slice 1 at 2000 has none. The tests below use
        // these indices.
        MakeStack(m_stack, {{1000, true}, {2000, false}});
        m_stack.SetSliceThickness(1000);
        MCLParameters parameters = SlicerParameters("trace.log");
        m_processor.SetParameters(parameters);
    }
    M2DSliceStack m_stack;
    MCLSliceProcessor m_processor;
};

TEST_F(ProcessedSource, ForwardsCountAndThicknessAndRefusesRandomAccess)
{
    MCLSliceSourceProcessor source(&m_stack, m_processor);
    EXPECT_EQ(source.GetNumSlices(), 2u);
    EXPECT_EQ(source.GetSliceThickness(), 1000);
    EXPECT_FALSE(source.GetAllowsRandomAccess());
    EXPECT_EQ(&source.GetProcessor(), &m_processor);
    // Built without arguments, a source brings its own processor. The one built above works with
    // the processor it was given, not with a copy.
    MCLSliceSourceProcessor own;
    EXPECT_NE(&own.GetProcessor(), &m_processor);
}

// Starting to get slices is passed on to the wrapped source.
TEST_F(ProcessedSource, StartingIsPassedOn)
{
    struct Counting : M2DSliceStack
    {
        mutable int starts = 0;
        void _OnStartGettingSlices() const override { ++starts; }
    } counting;
    MakeStack(counting, {{1000, true}});
    MCLSliceSourceProcessor source(&counting, m_processor);
    source.StartGettingSlices();
    EXPECT_EQ(counting.starts, 1);
}

TEST_F(ProcessedSource, AnEmptySliceGivesAnEmptySliceAtItsHeightAndNoItems)
{
    MCLSliceSourceProcessor source(&m_stack, m_processor);
    source.StartGettingSlices();
    M2DSlice slice;
    source.GetSlice(slice, 1);
    EXPECT_TRUE(slice.IsEmpty());
    // An empty slice still has to carry its height, otherwise it would lose its place in the
    // stack.
    EXPECT_EQ(slice.GetZArea().z, m_stack.GetSlice(1)->GetZArea().z);
    M2DSliceConstDataItems items;
    items.m_items.emplace_back(); // what the items held before goes
    source.GetSliceItems(items, 1);
    EXPECT_TRUE(items.m_items.empty());
    EXPECT_EQ(source.GetSliceZPosition(1), 2000);
}

// Sorted by the vector order of the processor's parameters: the parts one after the other (the
// default), or every kind of all parts before the next kind.
TEST_F(ProcessedSource, ItemsOfASliceComeInTheScanOrder)
{
    // Runs the whole check for both values of the first sort key. The expected order isn't written
    // out here but comes from the comparison object further down.
    for (std::int32_t const partsFirst : {0, 1})
    {
        SCOPED_TRACE(partsFirst);
        // Two parts side by side, models 0 and 1.
        M2DSlice slice(1000);
        M2DSliceContourLayer border;
        // Outer contours run clockwise (y up).
        AddContour(border, Reversed(Square(0, 0, 100000)),
                   OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
        AddContour(border, Reversed(Square(200000, 0, 100000)),
                   OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 1));
        slice.CopyBorderFrom(border, true);
        M2DSlicePointLayer points;
        M2DSlicePointBlock* dots = points.AddNewBlock();
        dots->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(), 0));
        dots->Append(M2DSlicePoint{50000, 50000});
        slice.CopyPointsFrom(points, true);
        // Created on the heap in a shared pointer because the source is to share ownership. The
        // raw pointer below is only for filling the stack.
        auto holder = boost::shared_ptr<ISource2DSlices>(new M2DSliceStack(e2DSliceStackCachingNoTempFiles));
        auto* stack = static_cast<M2DSliceStack*>(holder.get());
        stack->SetSliceThickness(1000);
        stack->AddSlicePosition(1000)->Add(slice);
        MCLSliceSourceProcessor source;
        MCLParameters parameters = SlicerParameters("trace.log");
        parameters.m_platform.GetPostProcessParameters().m_vectorOrder.m_sorting.m_order[0] = partsFirst;
        source.GetProcessor().SetParameters(parameters);
        // In a full run the slicer works out the boundaries. Here they are set by hand to the
        // extent of both squares, x from 0 to 300000 and y from 0 to 100000, with the slice height
        // as the top.
        source.GetProcessor().UpdateProcessingBoundaries(0, 0, 0, 300000, 100000, 1000, false);
        source.SetSource(holder);
        // Gives up the test's own reference, so from here on only the source keeps the stack
        // alive. The calls below would fail if it held no share.
        holder.reset();
        source.StartGettingSlices();
        M2DSliceConstDataItems items;
        source.GetSliceItems(items, 0);
        ASSERT_FALSE(items.m_items.empty());
        ASSERT_EQ(items.m_slices.size(), 1u);
        std::set<long> models;
        std::size_t pointItems = 0;
        // Uses the vector order stored in the source's processor, so the check follows the same
        // setting as the sorting.
        M2DSliceUtilities::VectorBlockCompareConceptLaser const compare(
            &source.GetProcessor().GetParameters().m_platform.GetPostProcessParameters().m_vectorOrder);
        for (std::size_t i = 0; i < items.m_items.size(); ++i)
        {
            // The contours were put in as border contours, but they must not come out as items of
            // the plain contour kind.
            EXPECT_NE(items.m_items[i].GetKind(), M2DSliceConstDataItem::eContour);
            pointItems += items.m_items[i].GetKind() == M2DSliceConstDataItem::ePointBlock ? 1 : 0;
            models.insert(items.m_items[i].GetVectorTypeInfo()->GetIndex(e2DSliceVectorTypeIndexModel));
            if (i > 0)
                EXPECT_NE(compare.Compare(items.m_items[i - 1], items.m_items[i]), 1) << i;
        }
        // Sorting must not lose a part: the order check alone would also pass if the items of one
        // model were missing.
        EXPECT_EQ(models, (std::set<long>{0, 1}));
        EXPECT_EQ(pointItems, 1u); // the point block is sorted among the hatches
    }
}

} // namespace
