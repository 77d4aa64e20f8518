/*
 * Writes slice stacks as CONCEPT Laser slice files through MCLFileIO and checks the result from
 * three sides: an independent script that parses the file, the bytes at known positions, and a
 * read back into a fresh stack. A write needs an open file, parameters and a slice source, all of
 * which MCLFileIO is given by address, so they have to outlive it; the caller opens and closes the
 * file. Other tests give the reader damaged or hand-built bytes, or call single steps such as the
 * split rule, the footer's tables and the type code conversions directly. Lengths are in units of
 * 1/1000 mm, and numbers in the files are 64-bit little-endian.
 */
#include "cl/MCLTestSupport.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/machines/cl/MCLProperties.h"
#include "slices/slicedata/M2DSliceQueryUtilities.h"
#include "testsupport/CancellingDelegate.h"

#include <boost/any.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

using namespace CLTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// Writes the stack at path with the test parameters, changed first by adjust where given, and gives what
// the independent reader sums up of the file; its status stays -1 where the write failed.
// Main and layer records go to the one file.
void UseOneFileFor(MCLFileIO& io, MFile& file)
{
    // io gets the address of the file and not a copy, so the file has to live as long as io uses
    // it. Opening and closing stay with the caller.
    io.SetMainFile(&file);
    io.SetLayerFile(&file);
}

// 600000 bytes already in the main file at path, a size limit of 1 MB, and io writing to that one file.
void PadMainFileUnderOneMegabyte(std::string const& path, MFile& file, MCLParameters& parameters,
                                 MCLFileIO& io)
{
    // The assertions end only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. File,
    // parameters and io belong to the test because io keeps using the addresses of the other two
    // after this function returns; declaring io last there destroys it first.
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    std::vector<unsigned char> zeros(600000, 0);
    ASSERT_EQ(file.WRITE(zeros.data(), static_cast<unsigned long>(zeros.size())), zeros.size());
    // The limit is given in megabytes of 1048576 bytes, which leaves 448576 bytes after the
    // padding, before the split rule takes off its reserves.
    parameters.SetCLFileSizeLimit(1);
    UseOneFileFor(io, file);
    io.SetParameters(&parameters);
}

// A stack of one slice at z 2 mm in 1 mm layers, with these border contours and areas.
void OneSliceStack(M2DSliceStack& stack, M2DSliceContourLayer border, M2DSliceContourLayer areas = {})
{
    stack.SetSliceThickness(1000);
    M2DSlice* slice = stack.AddSlicePosition(2000);
    slice->CopyBorderFrom(border, true);
    slice->CopyAreasFrom(areas, true);
}

// Layers 1 mm apart from z 1 mm, each of about 160 kB in the file: one hatch block of 4000 vectors of
// part 0.
void HeavyHatchStack(M2DSliceStack& stack, long layers)
{
    stack.SetSliceThickness(1000);
    for (long z = 1; z <= layers; ++z)
    {
        M2DSliceVectorLayer vectors;
        M2DSliceVectorBlock* block = vectors.AddNewBlock();
        // The vectors stand side by side: one ends at (i, z + 500) and the next begins at (i + 1,
        // z). As none touches the next, nothing is chained, and each goes out as a sequence of its
        // own with two points. That makes the layer large and its size predictable.
        block->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0));
        for (long i = 0; i < 4000; ++i)
            block->emplace_back(i, z, i, z + 500);
        stack.AddSlicePosition(z * 1000)->CopyVectorsFrom(vectors, true);
    }
}

// Writes the stack into the one file at path, tracing into a file of its own, and reports to progress;
// the result of Write.
bool WriteReporting(std::string const& path, M2DSliceStack const& stack,
                    std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    MFile file;
    if (!file.OPEN_WRITE(path.c_str()))
    {
        // ADD_FAILURE marks the test as failed even where the caller expects false, as the
        // cancelled writes do. Without it, a file that cannot be opened would look like a
        // cancelled write.
        ADD_FAILURE() << "cannot open " << path;
        return false;
    }
    bool written = false;
    {
        // The inner scope ends the life of io before the file is closed, so whatever io still does
        // with the file comes before CLOSE. The result of CLOSE is checked too, since bytes held
        // back until then can still fail to be written.
        MCLFileIO io;
        UseOneFileFor(io, file);
        io.SetParameters(&parameters);
        io.SetSliceSource(&stack);
        written = io.Write(progress);
    }
    EXPECT_TRUE(file.CLOSE());
    return written;
}

// Goes the whole way from stack to script output: adjust changes the test parameters, WriteFile
// writes the file, and the script sums it up. Failures are recorded without ending the test,
// because a function that returns a value cannot use ASSERT. After a failed write the caller gets
// a default result, and its text checks then fail as well.
TrevTest::CommandResult WrittenSummary(std::string const& path, M2DSliceStack const& stack,
                                       std::uint64_t version = 5,
                                       std::function<void(MCLParameters&)> const& adjust = {})
{
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    // An empty std::function throws when called, and the default argument is an empty one.
    if (adjust)
        adjust(parameters);
    if (!WriteFile(path, stack, parameters, version))
    {
        ADD_FAILURE() << "writing " << path << " failed";
        return {};
    }
    auto summary = RunScript("summary", path);
    EXPECT_EQ(summary.status, 0) << summary.output;
    return summary;
}

struct VersionRow
{
    std::uint64_t version;
    char const* layer1; // what the independent reader says of the first written layer
};

class ConceptLaserFileVersions : public ::testing::TestWithParam<VersionRow>
{
};

// Empty slices before the first filled one are dropped, those between filled ones are kept in place.
TEST_P(ConceptLaserFileVersions, TheIndependentReaderParsesWhatWeWriteAndWeReadItBack)
{
    VersionRow const& row = GetParam();
    M2DSliceStack stack;
    // Of these five slices, 1000 is dropped because nothing filled comes before it and 5000
    // because nothing filled follows. 2000, 3000 and 4000 remain, so the file holds three layers
    // and its layer 1 is the empty one at 3000.
    MakeStack(stack, {{1000, false}, {2000, true}, {3000, false}, {4000, true}, {5000, false}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    auto const summary = WrittenSummary(path, stack, row.version);

    EXPECT_THAT(summary.output, HasSubstr("version " + std::to_string(row.version) + "\n"));
    EXPECT_THAT(summary.output, HasSubstr(row.version >= 4 ? "header 512" : "header 256"));
    EXPECT_THAT(summary.output, HasSubstr("layers 3\n"));
    EXPECT_THAT(summary.output, HasSubstr(row.layer1)) << summary.output;
    EXPECT_THAT(summary.output, HasSubstr("layer 1 z 3000 border 0"));
    if (row.version == 5)
    {
        // One group of five parameter sets, each with eleven values. The layer_count shown here is
        // 5 although three layers are written, so the two figures must not be taken for one
        // another.
        EXPECT_THAT(summary.output, HasSubstr("sets 5\nvalues 11,11,11,11,11\nlayer_count 5\n"));
        EXPECT_THAT(summary.output, HasSubstr("files \n"));
    }

    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    ASSERT_EQ(back.GetNumSlices(), 3u);
    M2DSlice const* slice = back.GetSlice(0);
    EXPECT_EQ(slice->GetZArea().z, 2000);
    ASSERT_EQ(slice->GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(PointsOf(*slice->GetBorder().GetFirstContour()), Square(0, 0, 100000));
    // The square runs counter-clockwise (S < 0): the file's rule reads it back as inner.
    EXPECT_FALSE(slice->GetBorder().GetFirstContour()->IsOuter());
    std::vector<M2DSliceContour const*> found;
    M2DSliceUtilities::QueryContours(slice->GetAreas(), found,
                                     M2DSliceUtilities::VectorTypeFilterQuadrantSkin(-1));
    EXPECT_EQ(found.size(), 2u);
    if (row.version >= 2)
    {
        // found still holds the two skin contours of the query before; the expected size of 1
        // relies on QueryContours starting the list afresh. Version 1 has no compensated border,
        // hence the condition.
        M2DSliceUtilities::QueryContours(slice->GetAreas(), found,
                                         M2DSliceUtilities::VectorTypeFilterBeamCompensatedBorder());
        ASSERT_EQ(found.size(), 1u);
        // The compensated border lies 100 inside the nominal one on every side: it runs from 100
        // to 100 + 99800 = 99900 in a square of 0 .. 100000.
        EXPECT_EQ(PointsOf(*found[0]), Square(100, 100, 99800));
    }
    if (row.version == 5)
    {
        ASSERT_EQ(slice->GetVectors().GetNumBlocks(), 2u);
        M2DSliceVectorBlock const& hatch = *slice->GetVectors().GetFirstBlock();
        // The hatch block is stored as one sequence of four points and one of two, the 4+2 of the
        // summary. Reading turns them back into 3 + 1 = 4 vectors, so hatch[3] is the vector that
        // stands alone.
        ASSERT_EQ(hatch.size(), 4u);
        EXPECT_EQ(hatch[3], M2DSliceVector(50000, 50000, 60000, 50000));
        EXPECT_EQ(hatch.GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
        EXPECT_TRUE(
            slice->GetVectors().GetLastBlock()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
        ASSERT_EQ(slice->GetPoints().GetNumBlocks(), 1u);
        EXPECT_EQ(slice->GetPoints().GetFirstBlock()->size(), 2u);
    }
}

// A block such as V5:4+2/1 is a vector block of entity code 5 with sequences of four and two
// points and scanning index 1; P2/3 is a block of two points with index 3. Islands are given by
// their contour counts, and each bounds group is min x, max x, min y, max y. Quadrants appear up
// to version 4, islands and blocks in version 5.
INSTANTIATE_TEST_SUITE_P(
    AllVersions, ConceptLaserFileVersions,
    ::testing::Values(
        VersionRow{1, "layer 0 z 2000 border 1 quadrants 1 skin_contours 2"},
        VersionRow{2, "layer 0 z 2000 border 1 compensated 1 quadrants 1 skin_islands 2"},
        VersionRow{3, "layer 0 z 2000 border 1 compensated 1 inside  quadrants 1 skin_islands 2"},
        VersionRow{4, "layer 0 z 2000 border 1 compensated 1 inside  quadrants 1 skin_islands 2 support 1"},
        VersionRow{5, "layer 0 z 2000 border 1 compensated 1 inside  support 1 islands 2,1 bounds "
                      "2000,98000,2000,98000;21000,79000,21000,79000 blocks V5:4+2/1 V4:4/2 P2/3 "
                      "sets_ok 1"}),
    [](auto const& info) { return "Version" + std::to_string(info.param.version); });

TEST(ConceptLaserFile, OffsetsOfThePlatformSetAreWrittenForEveryLayer)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    auto const summary = WrittenSummary(path, stack, 5, [](MCLParameters& parameters) {
        // The platform asks for three inside offsets, but the stack has a contour for the first
        // one alone. The other two are still written, as empty entries, which gives 1,0,0.
        parameters.m_platform.GetPostProcessParameters().SetIncrementalInsideOffset(3, 1000);
    });
    EXPECT_THAT(summary.output, HasSubstr("inside 1,0,0 ")) << summary.output;
}

TEST(ConceptLaserFile, ScanningMapNumbersTheSetsAndUnknownPartsUseTheDefaultSet)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    // Part 0 is second in the map; its hatch set has speed 0, so its hatches are not written.
    MCLVectorTypeToScanningParameterMap scanning;
    // The order of these calls decides the numbering: part 7 gets set 0 with the indices 0 to 4,
    // part 0 gets set 1 with 5 to 9, and the default set comes last with 10 to 14. That makes 3 *
    // 5 = 15 sets.
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 7), MCLScanningParameters());
    MCLScanningParameters noHatch;
    noHatch.GetHatchingBuildParameters().m_laserSpeed = 0;
    // The exposure time of 0 does for the points what the speed of 0 does for the hatches, so
    // neither kind appears in the summary below.
    noHatch.GetPointsBuildParameters().m_exposureTime = 0;
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), noHatch);
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters, 5, &scanning));
    auto summary = RunScript("summary", path);
    EXPECT_THAT(summary.output, HasSubstr("sets 15\n"));
    // Only the support block of part 0 is left. Its index is 1 * 5 + 2 = 7: the second set, and
    // support in third place within it.
    EXPECT_THAT(summary.output, HasSubstr("blocks V4:4/7 sets_ok 1")) << summary.output;

    // Without an entry for part 0 its records name the default set after the map's two.
    MCLVectorTypeToScanningParameterMap other;
    // With a single entry, the map's part 7 is set 0 and the default set is set 1, ten sets in
    // all. The default set has a hatch speed and an exposure time, so all the blocks of part 0
    // return with the indices 5 + 1, 5 + 2 and 5 + 3.
    other.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 7), MCLScanningParameters());
    ASSERT_TRUE(WriteFile(path, stack, parameters, 5, &other));
    summary = RunScript("summary", path);
    EXPECT_THAT(summary.output, HasSubstr("sets 10\n"));
    EXPECT_THAT(summary.output, HasSubstr("blocks V5:4+2/6 V4:4/7 P2/8 sets_ok 1")) << summary.output;
}

TEST(ConceptLaserFile, AllEmptySlicesGiveAFileWithoutLayersThatDoesNotReadBack)
{
    M2DSliceStack stack;
    MakeStack(stack, {{1000, false}, {2000, false}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    // The write itself succeeds, which WrittenSummary checks: all slices are dropped and a
    // well-formed file without layers remains. It is the reader that treats a file without layers
    // as a failure.
    auto const summary = WrittenSummary(path, stack);
    EXPECT_THAT(summary.output, HasSubstr("layer_count none\n"));
    EXPECT_THAT(summary.output, HasSubstr("layers 0"));
    M2DSliceStack back;
    EXPECT_FALSE(ReadFile(path, back));
}

TEST(ConceptLaserFile, WriteWithoutSourceOrParametersWritesNothing)
{
    std::string const path = TrevTest::ScratchPath("build.cls");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    MCLFileIO io;
    UseOneFileFor(io, file);
    // The first call lacks both source and parameters, the second lacks the parameters alone. The
    // file position of 0 at the end shows that both were turned down before the first header byte.
    EXPECT_FALSE(io.Write({}));
    M2DSliceStack stack;
    io.SetSliceSource(&stack);
    EXPECT_FALSE(io.Write({}));
    EXPECT_EQ(file.TELL(), 0);
}

TEST(ConceptLaserFile, ACancelledWriteIsFalseButLeavesACompleteFile)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}, {3000, true}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    // The delegate is cancelled from the start, so no layer gets into the file. The closing parts
    // are written all the same: the script parses the file with status 0, and the trace reaches
    // its section on all slices.
    EXPECT_FALSE(WriteReporting(path, stack, std::make_shared<TrevTest::CancellingDelegate>(true)));
    auto const summary = RunScript("summary", path);
    ASSERT_EQ(summary.status, 0) << summary.output;
    EXPECT_THAT(summary.output, HasSubstr("layers 0"));
    EXPECT_THAT(TrevTest::ReadBytes(path + ".log"), HasSubstr("All Slices"));
}

TEST(ConceptLaserFile, AFailedWriteMakesWriteFalse)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    MCLParameters parameters;
    parameters.GetTracingParameters().SetEnabled(false, false);
    MFile file(4096);
    // On Linux /dev/full can be opened for writing but answers every write with a full-disk error.
    // Opening therefore succeeds, and the failure has to be noticed by Write and passed on in its
    // result.
    ASSERT_TRUE(file.OPEN_WRITE("/dev/full"));
    MCLFileIO io;
    UseOneFileFor(io, file);
    io.SetParameters(&parameters);
    io.SetSliceSource(&stack);
    EXPECT_FALSE(io.Write({}));
    file.CLOSE();
}

struct RefusedCountRow
{
    char const* what;
    std::uint64_t version;
    // A plain function pointer takes lambdas without captures only, so a row has to set everything
    // through its argument.
    void (*setUp)(MCLParameters&);
};

class ConceptLaserFileRefusedCounts : public ::testing::TestWithParam<RefusedCountRow>
{
};

TEST_P(ConceptLaserFileRefusedCounts, WriteIsFalse)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    // Each row asks for 32768 items, one more than the largest signed 16-bit number, 32767, in a
    // version that stores this kind of count. The change is made before WriteFile, and the write
    // has to report false.
    GetParam().setUp(parameters);
    EXPECT_FALSE(WriteFile(path, stack, parameters, GetParam().version)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserFileRefusedCounts,
    ::testing::Values(RefusedCountRow{"32768 quadrants", 4,
                                      [](MCLParameters& p) {
                                          // 32768 / 1 columns by 1 / 1 rows give 32768 quadrants
                                          // of one unit each.
                                          p.m_platform.m_platform[0] = 32768;
                                          p.m_platform.m_platform[1] = 1;
                                          p.m_platform.m_quadrants.m_enabled = true;
                                          p.m_platform.m_quadrants.m_sizeX = 1;
                                          p.m_platform.m_quadrants.m_sizeY = 1;
                                      }},
                      RefusedCountRow{"32768 inside offsets", 5,
                                      [](MCLParameters& p) {
                                          p.m_platform.GetPostProcessParameters().SetIncrementalInsideOffset(
                                              32768, 1);
                                      }},
                      RefusedCountRow{"32768 outside offsets", 3, [](MCLParameters& p) {
                                          p.m_platform.GetPostProcessParameters().SetIncrementalOutsideOffset(
                                              32768, 1);
                                      }}));

TEST(ConceptLaserFile, QuadrantGridOfThePlatform)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    auto const summary = WrittenSummary(path, stack, 4, [](MCLParameters& parameters) {
        // The platform divides into 2500000 / 500000 = 5 columns and 2600000 / 500000 = 5.2,
        // rounded up to 6 rows, hence 30 quadrants. Rounding down would leave a strip at the upper
        // edge without one and give 25.
        parameters.m_platform.m_platform[0] = 2500000;
        parameters.m_platform.m_platform[1] = 2600000;
        parameters.m_platform.m_quadrants.m_enabled = true;
        parameters.m_platform.m_quadrants.m_sizeX = 500000;
        parameters.m_platform.m_quadrants.m_sizeY = 500000;
    });
    EXPECT_THAT(summary.output, HasSubstr("quadrants 30 ")) << summary.output;
}

TEST(ConceptLaserFile, TheSplitRuleOpensALayerFileWhenOneAndAHalfLayersNoLongerFit)
{
    std::string const path = TrevTest::ScratchPath("build.cls");
    MFile file;
    MCLParameters parameters;
    MCLFileIO io;
    ASSERT_NO_FATAL_FAILURE(PadMainFileUnderOneMegabyte(path, file, parameters, io));

    // remaining = 1048576 - 600000 - 76 - 120 = 448380
    io._SetSplitState(10, 298920); // needs 448380: stays
    // A need equal to the room still fits, since 298920 * 1.5 is exactly 448380. The function
    // returns true whether or not it opens a layer file, so the number of table entries is what
    // tells the two cases apart.
    EXPECT_TRUE(io.CreateNewLayerOutputFileIfNeeded());
    EXPECT_EQ(io.GetFileExtensionTable().GetNumberOfEntries(), 0u);
    io._SetSplitState(10, 300000); // needs 450000: a layer file
    EXPECT_TRUE(io.CreateNewLayerOutputFileIfNeeded());
    std::string name;
    // The table numbers the layer files from 1 while their names count from 0, so id 1 belongs to
    // the name ending in 0.clsi. The name is stored without a folder; the file itself lies beside
    // the main file.
    ASSERT_TRUE(io.GetFileExtensionTable().GetFileName(name, 1));
    std::string const stem = BaseName(path).substr(0, BaseName(path).size() - 4);
    EXPECT_EQ(name, stem + "0.clsi");
    // A failed lookup leaves the caller's string as it was, which the repeated comparison of name
    // checks.
    EXPECT_FALSE(io.GetFileExtensionTable().GetFileName(name, 2)); // no such layer file
    EXPECT_EQ(name, stem + "0.clsi");
    EXPECT_TRUE(std::ifstream(path.substr(0, path.size() - 4) + "0.clsi").good());
    file.CLOSE();
}

TEST(ConceptLaserFile, LargeBuildsSpreadOverLayerFilesAndReadBack)
{
    // About 0.2 MB a layer with a limit of 1 MB: several layer files.
    M2DSliceStack stack;
    HeavyHatchStack(stack, 16);
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    parameters.SetCLFileSizeLimit(1);
    // After five layers about 800 kB are used and some 248 kB are left, enough for one and a half
    // layers of 160 kB, which is 240 kB, so the sixth goes into the same file. After six about 88
    // kB are left and the next layer opens a new file. The same happens again after twelve.
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    auto const summary = RunScript("summary", path);
    ASSERT_EQ(summary.status, 0) << summary.output;
    EXPECT_THAT(summary.output, HasSubstr("layers 16\n"));
    EXPECT_THAT(summary.output, HasSubstr("blocks V5:2*4000/1 sets_ok 1"));
    EXPECT_THAT(summary.output, HasSubstr("files 1="));
    EXPECT_THAT(summary.output, HasSubstr(" 2="));
    // Six layers of about 160 kB fit a file with room for one and a half more: 6 + 6 + 4.
    EXPECT_THAT(summary.output, Not(HasSubstr(" 3=")));

    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    ASSERT_EQ(back.GetNumSlices(), 16u);
    // The last layer lies in the second layer file, so its vectors and height show that reading
    // went on across both changes of file.
    EXPECT_EQ(back.GetSlice(15)->GetVectors().GetNumVectorsTotal(), 4000u);
    EXPECT_EQ(back.GetSlice(15)->GetZArea().z, 16000);
}

TEST(ConceptLaserFile, ALayerFileThatCannotBeMadeStopsTheWrite)
{
    M2DSliceStack stack;
    // Ten layers of about 160 kB come to more than the limit of 1 MB, so the write cannot do
    // without a layer file.
    HeavyHatchStack(stack, 10);
    std::string const path = TrevTest::ScratchPath("build.cls");
    // A folder where the first layer file would go.
    std::string const blocked = path.substr(0, path.size() - 4) + "0.clsi";
    // A folder of that name cannot be opened as a file for writing, whatever the permissions of
    // the user running the test.
    std::filesystem::create_directories(blocked);
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    parameters.SetCLFileSizeLimit(1);
    EXPECT_FALSE(WriteFile(path, stack, parameters));
    std::filesystem::remove_all(blocked);
}

TEST(ConceptLaserFile, FilesOfTheIndependentWriterLoad)
{
    std::string const v4 = TrevTest::ScratchPath("v4.cls");
    ASSERT_EQ(RunScript("write-v4", v4).status, 0);
    M2DSliceStack stack4;
    ASSERT_TRUE(ReadFile(v4, stack4));
    ASSERT_EQ(stack4.GetNumSlices(), 1u);
    M2DSlice const* slice = stack4.GetSlice(0);
    EXPECT_EQ(slice->GetZArea().z, 500);
    EXPECT_EQ(slice->GetBorder().GetFirstContour()->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
    std::vector<M2DSliceContour const*> skin;
    M2DSliceUtilities::QueryContours(slice->GetAreas(), skin,
                                     M2DSliceUtilities::VectorTypeFilterQuadrantSkin(0));
    ASSERT_EQ(skin.size(), 2u);
    EXPECT_EQ(PointsOf(*skin[1]), (Points{{20000, 20000}, {20000, 80000}, {80000, 80000}, {80000, 20000}}));

    std::string const v5 = TrevTest::ScratchPath("v5.cls");
    ASSERT_EQ(RunScript("write-v5", v5).status, 0);
    M2DSliceStack stack5;
    ASSERT_TRUE(ReadFile(v5, stack5));
    // The second layer comes from a layer file beside the main file, so a count of 2 also shows
    // that its name was looked up and the file was found.
    ASSERT_EQ(stack5.GetNumSlices(), 2u);
    for (unsigned long i = 0; i < 2; ++i)
    {
        M2DSlice const* s = stack5.GetSlice(i);
        EXPECT_EQ(s->GetZArea().z, long(i + 1) * 1000);
        EXPECT_EQ(s->GetBorder().GetNumContours(), 1u);
        EXPECT_EQ(s->GetVectors().GetNumVectorsTotal(), 3u);
        EXPECT_EQ(s->GetPoints().GetNumPointsTotal(), 2u);
        // The islands come back with every contour turned to S >= 0: the counter-clockwise outer square is
        // turned round, the clockwise hole stays.
        std::vector<M2DSliceContour const*> islands;
        M2DSliceUtilities::QueryContours(s->GetAreas(), islands,
                                         M2DSliceUtilities::VectorTypeFilterQuadrantCore(-1));
        ASSERT_EQ(islands.size(), 2u);
        EXPECT_EQ(PointsOf(*islands[0]), (Points{{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}}));
        EXPECT_EQ(PointsOf(*islands[1]),
                  (Points{{20000, 20000}, {20000, 80000}, {80000, 80000}, {80000, 20000}}));
    }
}

TEST(ConceptLaserFile, AFooterPastFourGigabytesIsFound)
{
    std::string const path = TrevTest::ScratchPath("sparse.cls");
    auto const made = RunScript("write-sparse", path);
    if (made.status != 0)
        GTEST_SKIP() << "no sparse 4 GB file here: " << made.output;
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MCLFileIO io;
    // MCLFileIO is used directly here, without the ReadFile helper, because the test asks it for
    // the footer position afterwards.
    UseOneFileFor(io, file);
    M2DSliceStack stack;
    io.SetSliceDestination(&stack);
    bool const ok = io.Read();
    file.CLOSE();
    // The file is removed before the first assertion on the result, so a failing test does not
    // leave a file of over 4 GB behind.
    std::remove(path.c_str());
    ASSERT_TRUE(ok);
    // The footer stands at 4294967296 + 100 = 4294967396. A position cut to 32 bits would be 100
    // and point into the header. The cast matters as well: shifting a plain int by 32 is
    // undefined.
    EXPECT_EQ(io.GetFooterPosition(), (std::int64_t(1) << 32) + 100);
    ASSERT_EQ(stack.GetNumSlices(), 1u);
    EXPECT_EQ(stack.GetSlice(0)->GetVectors().GetNumVectorsTotal(), 3u);
}

TEST(ConceptLaserFile, ALayerFileNamedOutsideTheFolderIsRefused)
{
    std::string const path = TrevTest::ScratchPath("v5.cls");
    ASSERT_EQ(RunScript("write-v5", path, "'../" + BaseName(path) + "0.clsi'").status, 0);
    M2DSliceStack stack;
    // The result of ReadFile is left open on purpose and the stack is what counts: the layer in
    // the main file arrives, and the one whose file name leads out of the folder does not.
    ReadFile(path, stack);
    EXPECT_EQ(stack.GetNumSlices(), 1u);
    std::string const outside = path.substr(0, path.find_last_of('/'));
    // The layer file was placed one folder above the main file, so two path components are cut off
    // to find and remove it.
    std::remove((outside.substr(0, outside.find_last_of('/')) + "/" + BaseName(path) + "0.clsi").c_str());
}

struct HeaderRow
{
    char const* what;
    // A std::string and not a char pointer, because the bytes contain zeros, which would end a C
    // string.
    std::string bytes;
    bool loads;
    std::uint64_t version;
};

class ConceptLaserFileHeaders : public ::testing::TestWithParam<HeaderRow>
{
};

std::string Block(std::string const& line, std::size_t size)
{
    // resize fills up with zero bytes, or cuts a line longer than size. An empty line gives a
    // block of zeros, which the rows without a version line use.
    std::string b = line;
    b.resize(size, '\0');
    return b;
}

TEST_P(ConceptLaserFileHeaders, VersionLine)
{
    std::string const path = TrevTest::ScratchPath("header.cls");
    TrevTest::WriteBytes(path, GetParam().bytes);
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MCLFileIO io;
    UseOneFileFor(io, file);
    // The test calls LoadHeader alone, so a row's bytes can end after the parameter sets. The
    // version is compared only for headers that load, which makes the 0 in the refused rows a mere
    // filler.
    EXPECT_EQ(io.LoadHeader(), GetParam().loads) << GetParam().what;
    if (GetParam().loads)
        EXPECT_EQ(io.GetFileVersion(), GetParam().version);
}

// The rows without a version line follow the frame of version 5: CLSHEADER, a block of 512 bytes,
// two footer position values, then the parameter sets. Strings with zeros inside are built with an
// explicit length, as they would otherwise end at the first zero. The last row has 0x10 in the
// highest byte of the set count, which makes it 2 to the power of 60, far more sets than the file
// could hold.
INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserFileHeaders,
    ::testing::Values(
        HeaderRow{"version 6", Block("CONCEPT Laser Slice File version 0006;", 512), false, 0},
        HeaderRow{"version 4", Block("CONCEPT Laser Slice File version 0004;", 512), true, 4},
        HeaderRow{"version 2", Block("CONCEPT Laser Slice File version 0002;", 256), true, 2},
        HeaderRow{"short block", Block("CONCEPT Laser Slice File version 0002;", 200), false, 0},
        HeaderRow{"no version line is 5, then needs its tags",
                  "CLSHEADER" + Block("", 512) + std::string(16, '\0') + "EO_HEADERPARSETS" +
                      std::string(8, '\0') + "EO_PARSETS",
                  true, 5},
        HeaderRow{"parameter id 12",
                  "CLSHEADER" + Block("", 512) + std::string(16, '\0') + "EO_HEADERPARSETS" +
                      std::string("\x01\0\0\0\0\0\0\0", 8) + "PARSET" + std::string(8, '\0') +
                      std::string("\x01\0\0\0\0\0\0\0", 8) + std::string("\x0c\0\0\0\0\0\0\0", 8) +
                      std::string(8, '\0') + "EO_PARSETEO_PARSETS",
                  false, 0},
        HeaderRow{"set count beyond the file",
                  "CLSHEADER" + Block("", 512) + std::string(16, '\0') + "EO_HEADERPARSETS" +
                      std::string("\0\0\0\0\0\0\0\x10", 8) + "EO_PARSETS",
                  false, 0}));

TEST(ConceptLaserFile, VersionSixWritesTwelveValuesAndIsRefused)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    parameters.GetTracingParameters().SetEnabled(false, false);
    // Writing and reading do not accept the same versions: the writer produces a version 6 file
    // and reports success, while the reader refuses it.
    ASSERT_TRUE(WriteFile(path, stack, parameters, 6));

    // The frame of version 5 around the header block, whose version line says 0006.
    std::string const bytes = TrevTest::ReadBytes(path);
    std::string const versionLine = "CONCEPT Laser Slice File version 0006;";
    ASSERT_GT(bytes.size(), 9u + 512u + 16u);
    EXPECT_EQ(bytes.substr(0, 9), "CLSHEADER");
    EXPECT_EQ(bytes.substr(9, versionLine.size()), versionLine);
    EXPECT_EQ(bytes.substr(9 + 512 + 16, 16), "EO_HEADERPARSETS");
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "EO_CLS");
    // Every parameter set holds twelve values, ids 0 to 11 in order.
    auto const int64At = [&bytes](std::size_t at) {
        std::int64_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    // The set count follows CLSHEADER (9 bytes), the block (512), the two footer position values
    // (16) and EO_HEADERPARSETS (16), so it stands at 553. The first set begins 8 bytes later.
    std::size_t const sets = 9 + 512 + 16 + 16;
    std::int64_t const setCount = int64At(sets);
    ASSERT_GT(setCount, 0);
    std::size_t at = sets + 8;
    for (std::int64_t set = 0; set < setCount; ++set)
    {
        SCOPED_TRACE(set);
        // One set takes 6 bytes of tag, 16 for its number and value count, 12 * 16 for the pairs
        // of id and value, and 9 for the end tag, 223 in all. The check comes first because
        // int64At would read past the end of a short file.
        ASSERT_LE(at + 6 + 16 + 12 * 16 + 9, bytes.size());
        EXPECT_EQ(bytes.substr(at, 6), "PARSET");
        EXPECT_EQ(int64At(at + 6), set);
        EXPECT_EQ(int64At(at + 14), 12);
        for (std::int64_t id = 0; id < 12; ++id)
            EXPECT_EQ(int64At(at + 22 + std::size_t(id) * 16), id);
        // The 22 bytes are the tag PARSET with 6 and the two numbers after it with 8 each. at now
        // points behind the last value, where the end tag has to stand.
        at += 22 + 12 * 16;
        EXPECT_EQ(bytes.substr(at, 9), "EO_PARSET");
        at += 9;
    }
    EXPECT_EQ(bytes.substr(at, 10), "EO_PARSETS");

    M2DSliceStack back;
    EXPECT_FALSE(ReadFile(path, back));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MCLFileIO io;
    UseOneFileFor(io, file);
    // LoadHeader on its own fails already, so the refusal does not depend on the layers or the
    // footer.
    EXPECT_FALSE(io.LoadHeader());
    file.CLOSE();
}

TEST(ConceptLaserFile, TruncatedAndBitFlippedFilesFailWithoutHarm)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}, {3000, true}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    std::string const bytes = TrevTest::ReadBytes(path);
    std::string const damaged = TrevTest::ScratchPath("damaged.cls");

    // A step of 97 samples the cuts in few reads; the test after this one tries every length.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 97)
    {
        TrevTest::WriteBytes(damaged, bytes.substr(0, cut));
        M2DSliceStack back;
        EXPECT_FALSE(ReadFile(damaged, back)) << "cut at " << cut;
    }
    // Where the tags lie: every occurrence of a tag text (numbers here never spell one).
    std::vector<bool> inTag(bytes.size(), false);
    // The search begins at 522, behind CLSHEADER and the 512-byte block, because the block holds
    // free text in which a tag's letters would mean nothing. Continuing from at + 1 also finds
    // occurrences that overlap or lie within longer tags.
    for (char const* tag : {"CLS", "HEADER", "PARSET", "LAYER", "BORDER", "CONTOUR", "INC_OFFSETS", "SUPPORT",
                            "ISLAND", "DATA_BLOCK", "FOOTER", "FILE_EXTENSION_TABLE", "FILE_INFO", "EO_"})
        for (std::size_t at = bytes.find(tag, 522); at != std::string::npos; at = bytes.find(tag, at + 1))
            for (std::size_t k = 0; k < std::string(tag).size(); ++k)
                inTag[at + k] = true;
    // With a fixed seed the generator gives the same sequence with every standard library. The
    // distributions of the library do not promise that, so the numbers are reduced with a plain
    // remainder.
    std::mt19937 random(104);
    int tagFlips = 0;
    for (int round = 0; round < 300; ++round)
    {
        std::size_t const at = random() % bytes.size();
        std::string copy = bytes;
        // Exactly one bit changes, so the copy always differs from the original. The shift and the
        // XOR work on int, hence the cast back to char.
        copy[at] = static_cast<char>(copy[at] ^ (1 << (random() % 8)));
        TrevTest::WriteBytes(damaged, copy);
        M2DSliceStack back;
        // Outside the tags either result is accepted, since a changed coordinate can still be
        // read; there the test asks no more than that reading comes to an end. Within a tag, the
        // file must not come back as if both layers were intact.
        bool const read = ReadFile(damaged, back);
        if (inTag[at])
        {
            ++tagFlips;
            EXPECT_FALSE(read && back.GetNumSlices() == 2) << "flip at " << at;
        }
    }
    // Without a minimum of hits the check on tags could pass without ever having run.
    EXPECT_GT(tagFlips, 10);
}

// A file cut anywhere does not read, up to its very last byte.
TEST(ConceptLaserFile, EveryCutFails)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}, {3000, true}});
    std::string const path = TrevTest::ScratchPath("whole.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    std::string const bytes = TrevTest::ReadBytes(path);
    std::string const cutPath = TrevTest::ScratchPath("cut.cls");
    // The cuts run from an empty file to one that lacks its last byte alone. That last case fails
    // because the closing tag is incomplete, even though all layers and tables are there.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        TrevTest::WriteBytes(cutPath, bytes.substr(0, cut));
        M2DSliceStack back;
        EXPECT_FALSE(ReadFile(cutPath, back)) << "cut at " << cut << " of " << bytes.size();
    }
}

// The file stores no outer flag: a border contour read back is outer when its signed sum is 0 or more,
// inner when it is negative. Only a closed byte of 1 reads as closed.
TEST(ConceptLaserFile, BorderContoursReadBackOuterByTheirSumAndClosedOnlyForAOne)
{
    M2DSliceContourLayer border;
    // The flags passed below contradict the sums on purpose in the first three contours. An outer
    // flag taken over from the writer would therefore show up in the result.
    M2DSliceVectorTypeInfo const type = OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0);
    AddContour(border, Square(0, 0, 100000), type, true);                              // S < 0, written outer
    AddContour(border, Reversed(Square(200000, 0, 100000)), type, false);              // S > 0, written inner
    AddContour(border, {{0, 200000}, {50000, 200000}, {100000, 200000}}, type, false); // S = 0
    AddContour(border, Reversed(Square(400000, 0, 100000)), type, true, false);        // open
    M2DSliceStack stack;
    OneSliceStack(stack, border);
    std::string const path = TrevTest::ScratchPath("orientation.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters));

    // A closed byte of 2 in the first contour: neither 0 nor 1, read as open.
    std::string bytes = TrevTest::ReadBytes(path);
    // After the tag BORDER come the contour count with 8 bytes and then the first contour. Its
    // closed byte follows the tag CONTOUR and four 64-bit numbers, 7 + 32 = 39 bytes in. The two
    // assertions stop the test if the layout is not as assumed, before a wrong byte is changed.
    std::size_t const record = bytes.find("BORDER", 522);
    ASSERT_NE(record, std::string::npos);
    std::size_t const contour = record + 6 + 8;
    ASSERT_EQ(bytes.substr(contour, 7), "CONTOUR");
    std::size_t const closedByte = contour + 7 + 4 * 8;
    ASSERT_EQ(bytes[closedByte], '\x01');
    bytes[closedByte] = '\x02';
    TrevTest::WriteBytes(path, bytes);

    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    std::vector<std::pair<bool, bool>> read; // outer, closed
    for (M2DSliceContour const* c = back.GetSlice(0)->GetBorder().GetFirstContour(); c;
         c = c->GetNextContour())
        read.emplace_back(c->IsOuter(), c->IsClosed());
    // The first contour is inner by its negative sum and open by the byte 2. The second and third
    // are outer with sums above and equal to 0, although written as inner. The fourth is outer and
    // keeps its open state.
    EXPECT_EQ(read, (std::vector<std::pair<bool, bool>>{
                        {false, false}, {true, true}, {true, true}, {true, false}}));
}

// An island is a contour and the inner contours that follow it, whatever the flag of the first: the list
// [inner E, outer A, inner B, inner C, outer D] gives {E}, {A, B, C} and {D}, each with the box of its
// contours.
TEST(ConceptLaserFile, IslandsAreGroupedByTheOuterFlagsOfTheList)
{
    M2DSliceContourLayer border, areas;
    AddContour(border, Square(0, 0, 300000), OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
    M2DSliceVectorTypeInfo const skin = OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantSkin(0), 0);
    // An inner contour at the head of the list has no outer one to belong to and so has to begin
    // an island by itself.
    AddContour(areas, Square(250000, 250000, 10000), skin, false);         // E
    AddContour(areas, Square(0, 0, 100000), skin, true);                   // A
    AddContour(areas, Reversed(Square(10000, 10000, 20000)), skin, false); // B
    AddContour(areas, Reversed(Square(50000, 50000, 20000)), skin, false); // C
    AddContour(areas, Square(150000, 0, 100000), skin, true);              // D
    M2DSliceStack stack;
    OneSliceStack(stack, border, areas);
    std::string const path = TrevTest::ScratchPath("islands.cls");
    auto const summary = WrittenSummary(path, stack);
    // Each group is min x, max x, min y, max y. A gives the box of its island, since B and C lie
    // within it, and D's x range is 150000 to 150000 + 100000.
    EXPECT_THAT(summary.output,
                HasSubstr("islands 1,3,1 bounds 250000,260000,250000,260000;0,100000,0,100000;"
                          "150000,250000,0,100000 "))
        << summary.output;
}

TEST(ConceptLaserFile, ParameterSetIndicesAsText)
{
    MCLFileIO io;
    // The quotient by five is the set and the remainder the kind: 16 = 3 * 5 + 1 is the hatch of
    // set 3, 4 = 0 * 5 + 4 the inner contour of set 0, and 13 = 2 * 5 + 3 the points of set 2,
    // shown under the name Porous.
    EXPECT_EQ(io._ConvertFileScanningParameterIndexToDataModelParameterIndex(16), "3/Hatches");
    EXPECT_EQ(io._ConvertFileScanningParameterIndexToDataModelParameterIndex(4), "0/Inner Contour");
    EXPECT_EQ(io._ConvertFileScanningParameterIndexToDataModelParameterIndex(13), "2/Porous");
}

// Little-endian 64-bit numbers of the file, read and written in place.
std::int64_t Int64At(std::string const& bytes, std::size_t at)
{
    // The copy takes the host's byte order, so the tests expect a little-endian machine. The
    // position is not checked; callers first make sure that the bytes are long enough.
    std::int64_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::string Int64Bytes(std::int64_t value)
{
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// One layer holding a rectangle border of part 0 with the given corners.
void RectangleStack(M2DSliceStack& stack, std::int64_t minX, std::int64_t minY, std::int64_t maxX,
                    std::int64_t maxY)
{
    M2DSliceContourLayer border;
    // The corners are listed counter-clockwise and then reversed, which gives the positive sum of
    // a contour that reads back as outer.
    AddContour(border, Reversed({{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}),
               OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
    OneSliceStack(stack, border);
}

struct QuadrantBoundsRow
{
    char const* what;
    // The third value is z. It never shows in bounds, which has x and y only, but it belongs to
    // the boundaries that the row sets.
    long dataMin[3];
    long dataMax[3];
    std::int64_t bounds[4]; // min x, max x, min y, max y
};

class ConceptLaserFileQuadrantBounds : public ::testing::TestWithParam<QuadrantBoundsRow>
{
};

// Version 4 quadrants reach over the platform (here of size 0 at the origin) and the data: the
// processing boundaries when any of them is set, else the source's XY area.
TEST_P(ConceptLaserFileQuadrantBounds, ReachTheDataExtremes)
{
    QuadrantBoundsRow const& row = GetParam();
    M2DSliceStack stack;
    RectangleStack(stack, -30000, -40000, 120000, 150000);
    std::string const path = TrevTest::ScratchPath("bounds.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
    for (int i = 0; i < 3; ++i)
    {
        post.m_dataMin[i] = row.dataMin[i];
        post.m_dataMax[i] = row.dataMax[i];
    }
    ASSERT_TRUE(WriteFile(path, stack, parameters, 4));
    // The one quadrant record: its tag, then min x, max x, min y, max y.
    std::string const bytes = TrevTest::ReadBytes(path);
    // Version 4 has no CLSHEADER in front, so the layers begin at 512. The tag has 12 characters,
    // and the four bounds follow it directly.
    std::size_t const quadrant = bytes.find("NEW_QUADRANT", 512);
    ASSERT_NE(quadrant, std::string::npos);
    std::int64_t bounds[4];
    for (std::size_t k = 0; k < 4; ++k)
        bounds[k] = Int64At(bytes, quadrant + 12 + 8 * k);
    // Built-in arrays would compare as pointers, so both sides are copied into vectors first.
    EXPECT_EQ(std::vector<std::int64_t>(bounds, bounds + 4),
              std::vector<std::int64_t>(row.bounds, row.bounds + 4))
        << row.what;
}

// The first row has no boundaries, so the rectangle's own extremes count. In the second row the
// maxima alone are set, yet all six values are used: the minima are taken as 0 and the rectangle's
// -30000 and -40000 play no part. In the third row -7 and -8 reach below the platform's origin.
INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserFileQuadrantBounds,
    ::testing::Values(
        QuadrantBoundsRow{
            "no boundaries: the XY area", {0, 0, 0}, {0, 0, 0}, {-30000, 120000, -40000, 150000}},
        QuadrantBoundsRow{"only the maxima set", {0, 0, 0}, {200007, 200008, 9}, {0, 200007, 0, 200008}},
        QuadrantBoundsRow{"all six set", {-7, -8, -9}, {200007, 200008, 9}, {-7, 200007, -8, 200008}}));

// The header block is the version line, the parameter summary and, in version 5 only, an update
// identifier after it; zeros fill the rest of the block.
TEST(ConceptLaserFile, TheHeaderBlockIsItsTextThenZerosAndOnlyVersionFiveAddsAnUpdateIdentifier)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string texts[2];
    for (std::uint64_t version : {4u, 5u})
    {
        std::string const path = TrevTest::ScratchPath("header" + std::to_string(version) + ".cls");
        MCLParameters parameters = TestParameters(BaseName(path) + ".log");
        ASSERT_TRUE(WriteFile(path, stack, parameters, version));
        std::string const bytes = TrevTest::ReadBytes(path);
        // The block starts at 0 in version 4 and after the 9 bytes of CLSHEADER in version 5.
        std::size_t const start = version == 5 ? 9 : 0;
        ASSERT_GE(bytes.size(), start + 512);
        std::string const block = bytes.substr(start, 512);
        std::size_t const end = block.find('\0');
        ASSERT_NE(end, std::string::npos);
        // Searching from the first zero for anything else shows that no text follows the padding.
        EXPECT_EQ(block.find_first_not_of('\0', end), std::string::npos) << version;
        std::string const line = "CONCEPT Laser Slice File version 000" + std::to_string(version) + ";";
        ASSERT_EQ(block.substr(0, line.size()), line);
        texts[version - 4] = block.substr(line.size(), end - line.size());
    }
    EXPECT_FALSE(texts[0].empty());
    EXPECT_GT(texts[1].size(), texts[0].size());
    // The longer text of version 5 begins with the whole text of version 4, so whatever it adds
    // stands at the end. The version lines were cut off before, as they differ by their number.
    EXPECT_EQ(texts[1].substr(0, texts[0].size()), texts[0]);
}

// Parameters that the source carries as its "CLParameters" property replace the caller's: here they
// name the trace file.
TEST(ConceptLaserFile, ParametersTheSourceCarriesReplaceTheCallers)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("carried.cls");
    std::string const own = path + ".own.log";
    std::string const callers = path + ".callers.log";
    // The test judges by which trace file exists, so files left over from an earlier run have to
    // go first.
    std::filesystem::remove(own);
    std::filesystem::remove(callers);
    ASSERT_NE(stack.GetProperties(), nullptr);
    // The two sets of parameters differ in the name of their trace file, which makes visible which
    // of them the write used. The property has to be on the stack before WriteFile starts.
    stack.GetProperties()->SetProperty("CLParameters", TestParameters(BaseName(own)));
    ASSERT_TRUE(WriteFile(path, stack, TestParameters(BaseName(callers))));
    EXPECT_TRUE(std::filesystem::exists(own));
    EXPECT_FALSE(std::filesystem::exists(callers));
}

// Empty layers between filled ones are written once each, in their place, however many gaps there are.
TEST(ConceptLaserFile, EveryGapBetweenFilledLayersIsWrittenOnce)
{
    M2DSliceStack stack;
    // Whether an empty slice belongs in the file depends on what follows it: 3000 counts because
    // 4000 is filled, and 6000 because 7000 is. The two gaps are separated by two filled layers,
    // so a gap that was not forgotten after it was written would show up a second time in front of
    // 7000.
    MakeStack(stack, {{2000, true}, {3000, false}, {4000, true}, {5000, true}, {6000, false}, {7000, true}});
    std::string const path = TrevTest::ScratchPath("gaps.cls");
    auto const summary = WrittenSummary(path, stack);
    EXPECT_THAT(summary.output, HasSubstr("layers 6\n")) << summary.output;
    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    std::vector<long> heights;
    for (unsigned long i = 0; i < back.GetNumSlices(); ++i)
        heights.push_back(back.GetSlice(i)->GetZArea().z);
    EXPECT_EQ(heights, (std::vector<long>{2000, 3000, 4000, 5000, 6000, 7000}));
}

// The writer tells its delegate of every slice it has handled, written or dropped, with its index and
// the number of slices.
TEST(ConceptLaserFile, TheWriterNotifiesEverySliceWithItsIndex)
{
    struct Listening : TrevTest::CancellingDelegate
    {
        // With false the delegate does not start out cancelled, so the write runs through to its
        // end.
        Listening() : CancellingDelegate(false) {}
        void OnProgressNotify(std::string const& name, boost::any const& value) override
        {
            // any_cast on a pointer gives null for another type instead of throwing, and the
            // question mark then shows in the comparison that the value was not a ProgressInfo.
            auto const* info = boost::any_cast<MCLFileIO::ProgressInfo>(&value);
            heard.push_back(name + " " +
                            (info ? std::to_string(info->slice) + "/" + std::to_string(info->numSlices)
                                  : std::string("?")));
        }
        std::vector<std::string> heard;
    };
    M2DSliceStack stack;
    MakeStack(stack, {{1000, false}, {2000, true}, {3000, false}});
    auto listening = std::make_shared<Listening>();
    EXPECT_TRUE(WriteReporting(TrevTest::ScratchPath("told.cls"), stack, listening));
    // The index counts the slices of the source and not the layers of the file: slices 0 and 2 are
    // dropped and are reported all the same.
    EXPECT_EQ(listening->heard, (std::vector<std::string>{"TrevStlSlicer.MCLFileIO.Write 0/3",
                                                          "TrevStlSlicer.MCLFileIO.Write 1/3",
                                                          "TrevStlSlicer.MCLFileIO.Write 2/3"}));
}

// A write cancelled after the third of five slices ends its progress at 3 of 5: one step for every slice
// handled.
TEST(ConceptLaserFile, ACancelledWriteEndsItsProgressAtTheSlicesHandled)
{
    struct CancellingAfterThree : TrevTest::CancellingDelegate
    {
        CancellingAfterThree() : CancellingDelegate(false) {}
        void OnProgressNotify(std::string const&, boost::any const& value) override
        {
            // The index starts at 0, so 2 is the third slice. The cancel comes from inside the
            // notification, after that slice has been handled, and so takes effect before the
            // fourth.
            auto const* info = boost::any_cast<MCLFileIO::ProgressInfo>(&value);
            if (info != nullptr && info->slice == 2)
                Cancel();
        }
        void OnProgressFinish(TrevSDK::Common::IProgressInfo const& info) override
        {
            ends.push_back(info.GetProgressId() + " " + std::to_string(info.GetValue()) + "/" +
                           std::to_string(info.GetMaxValue()));
        }
        std::vector<std::string> ends;
    };
    M2DSliceStack stack;
    MakeStack(stack, {{1000, true}, {2000, false}, {3000, true}, {4000, true}, {5000, true}});
    auto cancelling = std::make_shared<CancellingAfterThree>();
    EXPECT_FALSE(WriteReporting(TrevTest::ScratchPath("stopped.cls"), stack, cancelling));
    // The value of 3 includes the empty slice at 2000, since progress counts slices and not
    // written layers. A single entry also shows that the progress is finished once, even after a
    // cancel.
    EXPECT_EQ(cancelling->ends, std::vector<std::string>{"TrevStlSlicer.MCLFileIO.Write 3/5"});
}

// One byte more than the room the main file has left (the footer's share reserved) opens a layer file.
TEST(ConceptLaserFile, TheSplitRuleReservesTheFootersShareOfTheMainFile)
{
    std::string const path = TrevTest::ScratchPath("edge.cls");
    MFile file;
    MCLParameters parameters;
    MCLFileIO io;
    ASSERT_NO_FATAL_FAILURE(PadMainFileUnderOneMegabyte(path, file, parameters, io));
    // remaining = 1048576 - 600000 - 76 - 12 * 10 = 448380; 298921 * 1.5 = 448381
    io._SetSplitState(10, 298921);
    EXPECT_TRUE(io.CreateNewLayerOutputFileIfNeeded());
    // The need exceeds the room by one byte. Without the 12 bytes reserved for each of the ten
    // layers the room would be 448500, and the layer would have stayed in the main file.
    EXPECT_EQ(io.GetFileExtensionTable().GetNumberOfEntries(), 1u);
    file.CLOSE();
}

// Byte positions of a written file: the footer position's second value and the layer table's entries.
struct WrittenFile
{
    std::string bytes;
    std::size_t footerValue = 0; // the second of the two footer-position values
    std::size_t layerTable = 0;  // the first entry of the layer table
};

WrittenFile Locate(std::string const& path)
{
    WrittenFile w;
    w.bytes = TrevTest::ReadBytes(path);
    // The two footer position values start at 9 + 512 = 521, behind CLSHEADER and the block, so
    // the second one is at 529.
    w.footerValue = 9 + 512 + 8;
    // The end tag contains the text LAYER_TABLE as well, three characters in. The second search
    // therefore ends one position before the end tag and finds the opening tag. Behind its 11
    // characters stands the entry count with 8 bytes, then the first entry. If no table is found,
    // layerTable stays 0.
    std::size_t const end = w.bytes.rfind("EO_LAYER_TABLE");
    std::size_t const table =
        end != std::string::npos && end > 0 ? w.bytes.rfind("LAYER_TABLE", end - 1) : end;
    if (table != std::string::npos)
        w.layerTable = table + 11 + 8;
    return w;
}

// Only the low 32 bits of the footer position's second value count.
TEST(ConceptLaserFile, TheReaderTakesTheLowHalfOfTheSecondFooterValue)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("low.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    WrittenFile w = Locate(path);
    std::int64_t const footer = Int64At(w.bytes, w.footerValue);
    // For a file this small the first value is 0, so the position rests on the second value alone.
    ASSERT_EQ(Int64At(w.bytes, w.footerValue - 8), 0);
    // Adding 2 to the power of 32 leaves the low half unchanged. A reader that used the whole
    // value would look for the footer 4 GB behind the end of the file and fail.
    w.bytes.replace(w.footerValue, 8, Int64Bytes(footer + (std::int64_t(1) << 32)));
    TrevTest::WriteBytes(path, w.bytes);
    M2DSliceStack back;
    EXPECT_TRUE(ReadFile(path, back));
    EXPECT_EQ(back.GetNumSlices(), 1u);
}

// A layer in the file being read follows where reading stands: its table position is not used. Layers
// of another file are sought, the main file's too when reading comes back to it.
TEST(ConceptLaserFile, TheLayerTableIsFollowedOnlyWhereTheFileChanges)
{
    std::string const path = TrevTest::ScratchPath("table.cls");
    ASSERT_EQ(RunScript("write-v5", path).status, 0); // layer 1000 in the main file, 2000 in a layer file
    WrittenFile w = Locate(path);
    ASSERT_NE(w.layerTable, 0u);
    // The entry count stands directly before the first entry, so this also confirms that Locate
    // found the right place. The file id -1 names the main file.
    ASSERT_EQ(Int64At(w.bytes, w.layerTable - 8), 2);
    ASSERT_EQ(Int64At(w.bytes, w.layerTable), -1);
    std::string const original = w.bytes;

    // The main file's first layer with a wrong position.
    w.bytes.replace(w.layerTable + 16, 8, Int64Bytes(0));
    TrevTest::WriteBytes(path, w.bytes);
    M2DSliceStack first;
    EXPECT_TRUE(ReadFile(path, first));
    EXPECT_EQ(first.GetNumSlices(), 2u);

    // The layer file's layer first, then back to the main file's.
    w.bytes = original;
    std::string const entry0 = original.substr(w.layerTable, 24);
    std::string const entry1 = original.substr(w.layerTable + 24, 24);
    // Swapping the two entries changes the reading order without moving any layer data.
    w.bytes.replace(w.layerTable, 48, entry1 + entry0);
    TrevTest::WriteBytes(path, w.bytes);
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MCLFileIO io;
    UseOneFileFor(io, file);
    // The header has to be loaded first, and the footer comes after the last layer. Going step by
    // step shows the order in which the layers arrive, which is what this part checks.
    ASSERT_TRUE(io.LoadHeader());
    std::vector<long> heights;
    M2DSlice slice;
    while (io.LoadLayer(slice, true))
        heights.push_back(slice.GetZArea().z);
    // Reading begins in the main file, moves to the layer file for 2000 and returns for 1000.
    // Without a seek on the return it would go on from wherever the main file was left.
    EXPECT_EQ(heights, (std::vector<long>{2000, 1000}));
    EXPECT_TRUE(io.LoadFooter());
    file.CLOSE();
}

// The two tables of the footer on their own.
std::string TableFile(std::string const& name, std::string const& bytes)
{
    std::string const path = TrevTest::ScratchPath(name);
    TrevTest::WriteBytes(path, bytes);
    return path;
}

std::string FileInfo(std::int64_t id, std::string const& name)
{
    // The length comes from size(), so a name with a zero byte inside is stored in full.
    return "FILE_INFO" + Int64Bytes(id) + Int64Bytes(std::int64_t(name.size())) + name + "EO_FILE_INFO";
}

TEST(ConceptLaserFileTables, ExtensionTableKeepsTheFirstNameOfAnIdAndCutsANameAtAZeroByte)
{
    MCLFileExtensionTable table;
    EXPECT_TRUE(table.AddFileName(1, "a.clsi"));
    // A second name for a known id is refused with false, and the first one stays.
    EXPECT_FALSE(table.AddFileName(1, "b.clsi"));
    std::string name;
    ASSERT_TRUE(table.GetFileName(name, 1));
    EXPECT_EQ(name, "a.clsi");

    // Reading replaces what the table held.
    std::string const path =
        TableFile("extensions.bin", Int64Bytes(3) + FileInfo(2, std::string("ab\0cd", 5)) + FileInfo(3, "x") +
                                        FileInfo(3, "y"));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    ASSERT_TRUE(table.ReadFromFile(&file));
    file.CLOSE();
    EXPECT_EQ(table.GetNumberOfEntries(), 2u);
    EXPECT_FALSE(table.GetFileName(name, 1));
    ASSERT_TRUE(table.GetFileName(name, 2));
    EXPECT_EQ(name, "ab");
    ASSERT_TRUE(table.GetFileName(name, 3));
    EXPECT_EQ(name, "x");
}

TEST(ConceptLaserFileTables, LayerTableStoresThePositionsHighPartAndReadsTheSecondValueUnmasked)
{
    MCLLayerTable table;
    table.AddLayerDataEntry(MCLLayerTable::LayerDataEntry(1, (std::int64_t(1) << 32) + 5));
    MCLLayerTable::LayerDataEntry entry;
    EXPECT_TRUE(table.GetLayerDataEntry(entry, 0));
    // Entries are numbered from 0, so with one entry the index 1 is already out of range.
    EXPECT_FALSE(table.GetLayerDataEntry(entry, 1));

    std::string const written = TrevTest::ScratchPath("layers.bin");
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(written.c_str()));
        EXPECT_TRUE(table.WriteToFile(&file));
        ASSERT_TRUE(file.CLOSE());
    }
    // After the entry count and the file id come the high part, here 1, and then the whole
    // position. The second value is not reduced to its low half, so the high part is in the file
    // twice.
    EXPECT_EQ(TrevTest::ReadBytes(written),
              Int64Bytes(1) + Int64Bytes(1) + Int64Bytes(1) + Int64Bytes((std::int64_t(1) << 32) + 5));

    // A high part of 0 and a second value past 4 GB: the position is the second value as it stands.
    std::string const path = TableFile("layers-read.bin", Int64Bytes(1) + Int64Bytes(-1) + Int64Bytes(0) +
                                                              Int64Bytes((std::int64_t(1) << 32) + 7));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    ASSERT_TRUE(table.ReadFromFile(&file));
    file.CLOSE();
    // Unlike the footer position, whose second value is cut to its low half, the value here is
    // used in full. Reading both in the same way would turn this position into 7.
    ASSERT_EQ(table.GetNumberOfEntries(), 1u);
    ASSERT_TRUE(table.GetLayerDataEntry(entry, 0));
    EXPECT_EQ(entry.GetLayerFileId(), -1);
    EXPECT_EQ(entry.GetLayerOffsetInFile(), (std::int64_t(1) << 32) + 7);
}

struct ToCodesRow
{
    char const* what;
    M2DSliceVectorTypeInfo info;
    std::int32_t entity; // what the caller's entity code becomes (it starts at -1)
    std::int32_t area;
};

M2DSliceVectorTypeInfo WithCore(M2DSliceVectorTypeInfo info, long core)
{
    // The type info is taken by value, so the change stays in the copy and the helpers can be
    // nested in the rows below.
    info.SetIndex(e2DSliceVectorTypeIndexCore2D, core);
    return info;
}

M2DSliceVectorTypeInfo AsSupport(M2DSliceVectorTypeInfo info)
{
    info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    return info;
}

class ConceptLaserFileToCodes : public ::testing::TestWithParam<ToCodesRow>
{
};

TEST_P(ConceptLaserFileToCodes, EntityAndAreaOfATypeInfo)
{
    // Both values start at -1 so that the test can tell a code that was written from one that was
    // left alone. For types without an entity code the entity keeps its -1 while the area is still
    // set to 0.
    std::int32_t entity = -1, area = -1;
    MCLFileIO::ConvertVectorTypeInfoToMCLTypeInfo(GetParam().info, entity, area);
    EXPECT_EQ(entity, GetParam().entity) << GetParam().what;
    EXPECT_EQ(area, GetParam().area) << GetParam().what;
}

// Core index 0 becomes area 2 and core index 1 becomes area 1; without a core index the area is 0.
// The support flag goes before the type, so a support hatch is 4 and not 5. The three border types
// share code 1, so what told them apart is lost in the file.
INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserFileToCodes,
    ::testing::Values(
        ToCodesRow{"border", M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 1, 0},
        ToCodesRow{"down border", M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderDown), 1, 0},
        ToCodesRow{"up border", M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderUp), 1, 0},
        ToCodesRow{"inside offset", M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderAdditional), 2, 0},
        ToCodesRow{"outside offset", M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderAdditionalOutside), 3, 0},
        ToCodesRow{"hatch of the skin", WithCore(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0), 5,
                   2},
        ToCodesRow{"down-skin hatch of the core",
                   WithCore(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingDown), 1), 6, 1},
        ToCodesRow{"up-skin hatch", M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingUp), 7, 0},
        ToCodesRow{"support hatch", AsSupport(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching)), 4, 0},
        ToCodesRow{"general: left as passed", M2DSliceVectorTypeInfo(e2DSliceVectorTypeGeneral), -1, 0},
        ToCodesRow{"hatch border: left as passed", M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingBorder),
                   -1, 0}),
    [](auto const& info) { return "Row" + std::to_string(info.index); });

struct FromCodesRow
{
    std::int32_t entity;
    std::int32_t area;
    std::int32_t type; // of a type info that starts as a custom type
    bool support;
    long core; // -1: unset
};

class ConceptLaserFileFromCodes : public ::testing::TestWithParam<FromCodesRow>
{
};

TEST_P(ConceptLaserFileFromCodes, TypeInfoOfAnEntityAndArea)
{
    FromCodesRow const& row = GetParam();
    // No entity code leads to this type, so finding it afterwards shows that the conversion left
    // the type as it was.
    M2DSliceVectorTypeInfo info(e2DSliceVectorTypeHatchingUpBorder);
    MCLFileIO::ConvertMCLTypeInfoToVectorTypeInfo(row.entity, row.area, info);
    EXPECT_EQ(info.GetTypeID(), row.type) << row.entity << "/" << row.area;
    EXPECT_EQ(info.GetFlag(e2DSliceVectorTypeFlagIsSupport), row.support) << row.entity << "/" << row.area;
    EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexCore2D), row.core) << row.entity << "/" << row.area;
}

// Codes 0 and 8 change nothing, and 4 sets the support flag without touching the type. The areas 2
// and 1 return as core index 0 and 1, the reverse of the table above, and an unknown area such as
// 3 leaves the index unset.
INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserFileFromCodes,
    ::testing::Values(FromCodesRow{0, 0, e2DSliceVectorTypeHatchingUpBorder, false, -1},
                      FromCodesRow{1, 0, e2DSliceVectorTypeBorder, false, -1},
                      FromCodesRow{2, 0, e2DSliceVectorTypeBorderAdditional, false, -1},
                      FromCodesRow{3, 0, e2DSliceVectorTypeBorderAdditionalOutside, false, -1},
                      FromCodesRow{4, 0, e2DSliceVectorTypeHatchingUpBorder, true, -1},
                      FromCodesRow{5, 2, e2DSliceVectorTypeHatching, false, 0},
                      FromCodesRow{6, 1, e2DSliceVectorTypeHatchingDown, false, 1},
                      FromCodesRow{7, 3, e2DSliceVectorTypeHatchingUp, false, -1},
                      FromCodesRow{8, 0, e2DSliceVectorTypeHatchingUpBorder, false, -1}));

// Islands read back all run with S >= 0: a contour read the wrong way round is reversed, and an open one
// then starts at the point that was its last.
TEST(ConceptLaserFile, IslandContoursReadTheWrongWayRoundAreTurned)
{
    M2DSliceContourLayer border, areas;
    AddContour(border, Square(0, 0, 300000), OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
    M2DSliceVectorTypeInfo const skin = OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantSkin(0), 0);
    AddContour(areas, Square(0, 0, 100000), skin, true);                       // S < 0, closed
    AddContour(areas, Square(150000, 0, 100000), skin, true, false);           // S < 0, open
    AddContour(areas, Reversed(Square(0, 150000, 100000)), skin, true, false); // S > 0, open: stays
    M2DSliceStack stack;
    OneSliceStack(stack, border, areas);
    std::string const path = TrevTest::ScratchPath("turned.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    std::vector<M2DSliceContour const*> islands;
    M2DSliceUtilities::QueryContours(back.GetSlice(0)->GetAreas(), islands,
                                     M2DSliceUtilities::VectorTypeFilterQuadrantSkin(-1));
    ASSERT_EQ(islands.size(), 3u);
    // A closed contour keeps its first point when it is turned: (0, 0) stays in front and the
    // other three follow in reverse. The open contour after it is reversed as a whole, because its
    // two ends may not be joined.
    EXPECT_EQ(PointsOf(*islands[0]), (Points{{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}}));
    EXPECT_EQ(PointsOf(*islands[1]), Reversed(Square(150000, 0, 100000)));
    EXPECT_EQ(PointsOf(*islands[2]), Reversed(Square(0, 150000, 100000)));
}

// Columns and rows of the version 4 quadrant grid are rounded up, each on its own axis, and written
// columns first.
TEST(ConceptLaserFile, QuadrantColumnsAndRowsRoundUpAndComeInThatOrder)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("grid.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    parameters.m_platform.m_platform[0] = 2600000;
    parameters.m_platform.m_platform[1] = 1500000;
    parameters.m_platform.m_quadrants.m_enabled = true;
    parameters.m_platform.m_quadrants.m_sizeX = 500000;
    parameters.m_platform.m_quadrants.m_sizeY = 500000;
    ASSERT_TRUE(WriteFile(path, stack, parameters, 4));
    // The header block, "NEW_LAYER" and z, then columns and rows.
    std::string const bytes = TrevTest::ReadBytes(path);
    ASSERT_EQ(bytes.substr(512, 9), "NEW_LAYER");
    // 2600000 / 500000 = 5.2 rounds up to 6 columns, and 1500000 / 500000 is exactly 3 rows, with
    // nothing added. The two counts differ, so a swapped order would be noticed, which the product
    // in the summary cannot show.
    EXPECT_EQ(Int64At(bytes, 512 + 9 + 8), 6);
    EXPECT_EQ(Int64At(bytes, 512 + 9 + 16), 3);
}

struct ScanningIndexRow
{
    char const* what;
    M2DSliceVectorTypeInfo info;
    bool points;
    std::int64_t index; // of set 3
};

class ConceptLaserFileScanningIndex : public ::testing::TestWithParam<ScanningIndexRow>
{
};

TEST_P(ConceptLaserFileScanningIndex, FiveSetsAPartInTheirKindOrder)
{
    // The index is five times the set number plus the kind, here 3 * 5 = 15 plus 0 to 4.
    EXPECT_EQ(MCLFileIO::_DetermineScanningParameterIndex(GetParam().info, 3, GetParam().points),
              GetParam().index)
        << GetParam().what;
}

M2DSliceVectorTypeInfo AsInner(M2DSliceVectorTypeInfo info)
{
    info.SetFlag(e2DSliceVectorTypeFlagIsInnerContour, true);
    return info;
}

// The kinds are border 0, hatch 1, support 2, points 3 and inner contour 4. Where several apply,
// points come first, then support, then hatch, and the inner contour flag counts only when none of
// these does. A support hatch of an inner contour is therefore 17 and a plain hatch of one is 16.
INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserFileScanningIndex,
    ::testing::Values(
        ScanningIndexRow{"border", M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), false, 15},
        ScanningIndexRow{"hatch", M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), false, 16},
        ScanningIndexRow{"support", AsSupport(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)), false, 17},
        ScanningIndexRow{"points, whatever their type",
                         AsSupport(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching)), true, 18},
        ScanningIndexRow{"inner contour", AsInner(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)), false,
                         19},
        ScanningIndexRow{"support hatch of an inner contour",
                         AsInner(AsSupport(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching))), false, 17},
        ScanningIndexRow{"hatch of an inner contour",
                         AsInner(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching)), false, 16}),
    [](auto const& info) { return "Row" + std::to_string(info.index); });

boost::property_tree::ptree ParsedFile(std::string const& path)
{
    // The script's status is not checked here. If it prints no valid JSON, read_json throws, and
    // the test fails through the exception.
    auto const parsed = RunScript("parse", path);
    boost::property_tree::ptree tree;
    std::istringstream in(parsed.output);
    boost::property_tree::read_json(in, tree);
    return tree;
}

// The entity codes of the entries of a list of contours of the independent reader's tree.
std::vector<int> EntitiesOf(boost::property_tree::ptree const& contours)
{
    std::vector<int> codes;
    // A JSON array becomes children with empty keys, so only the second half of each pair is of
    // use.
    for (auto const& c : contours)
        codes.push_back(c.second.get<int>("entity"));
    return codes;
}

// Every contour record of version 5 names the record it belongs to.
TEST(ConceptLaserFile, ContoursCarryTheEntityOfTheirRecord)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    // An outside offset, and a border chain that is no support: the support record takes only support.
    M2DSlice extra;
    M2DSliceContourLayer areas;
    AddContour(areas, Square(-1000, -1000, 102000),
               OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoIncrementalOffsetOutside(0), 0));
    AddContour(areas, Square(-2000, -2000, 104000),
               OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoIncrementalOffsetOutside(1), 0));
    AddContour(areas, Square(3000, 3000, 94000),
               OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoIncrementalOffsetInside(1), 0));
    extra.CopyAreasFrom(areas, true);
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* chain = vectors.AddNewBlock();
    // This chain has the border type and lacks the support flag. If the support record took every
    // chain, it would show two entries below instead of one.
    chain->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
    chain->emplace_back(0, 0, 5000, 0);
    chain->emplace_back(5000, 0, 5000, 5000);
    chain->emplace_back(5000, 5000, 0, 0);
    extra.CopyVectorsFrom(vectors, true);
    stack.GetSlice(0)->Add(extra);
    std::string const path = TrevTest::ScratchPath("entities.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    // Only as many offsets are written as the counts ask for, so both sides are set to 2. The
    // inside offset 0 comes from MakeStack; the inside offset 1 and both outside ones were added
    // above.
    parameters.m_platform.GetPostProcessParameters().SetIncrementalInsideOffset(2, 1000);
    parameters.m_platform.GetPostProcessParameters().SetIncrementalOutsideOffset(2, 1000);
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    auto const tree = ParsedFile(path);
    // layer refers into tree, so the parsed tree has to be kept in a variable of its own for as
    // long as layer is used.
    auto const& layer = tree.get_child("layers").begin()->second;
    EXPECT_EQ(EntitiesOf(layer.get_child("border")), std::vector<int>{0});
    EXPECT_EQ(EntitiesOf(layer.get_child("compensated")), std::vector<int>{1});
    for (auto const& side : {std::make_pair("inside", 2), std::make_pair("outside", 3)})
        for (auto const& offset : layer.get_child(side.first))
            EXPECT_EQ(EntitiesOf(offset.second), std::vector<int>{side.second}) << side.first;
    EXPECT_EQ(EntitiesOf(layer.get_child("support")), std::vector<int>{4});
    std::vector<int> islands;
    for (auto const& island : layer.get_child("islands"))
        for (int code : EntitiesOf(island.second.get_child("contours")))
            islands.push_back(code);
    // Skin and core contours both carry code 5, so the entity does not tell them apart.
    EXPECT_EQ(islands, (std::vector<int>{5, 5, 5}));

    // Read back, the offsets take the type of their place in the record, the support its own.
    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    auto const count = [&back](M2DSliceUtilities::IVectorTypeFilterObject const& filter) {
        std::vector<M2DSliceContour const*> found;
        M2DSliceUtilities::QueryContours(back.GetSlice(0)->GetAreas(), found, filter);
        return found.size();
    };
    EXPECT_EQ(count(M2DSliceUtilities::VectorTypeFilterIncrementalOffsetInside(0)), 1u);
    EXPECT_EQ(count(M2DSliceUtilities::VectorTypeFilterIncrementalOffsetInside(1)), 1u);
    EXPECT_EQ(count(M2DSliceUtilities::VectorTypeFilterIncrementalOffsetOutside(0)), 1u);
    EXPECT_EQ(count(M2DSliceUtilities::VectorTypeFilterIncrementalOffsetOutside(1)), 1u);
    EXPECT_EQ(count(M2DSliceUtilities::VectorTypeFilterSupport()), 1u);
}

// With pre-processed slices the skin and core go out as hatches only: the islands record stays empty.
TEST(ConceptLaserFile, PreprocessedSlicesWriteNoIslands)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("preprocessed.cls");
    auto const summary = WrittenSummary(
        path, stack, 5, [](MCLParameters& parameters) { parameters.m_platform.SetPreprocessSlices(true); });
    // The same stack without this setting gives islands 2,1 with their bounds. Here both lists are
    // empty, while the support record before them is unaffected.
    EXPECT_THAT(summary.output, HasSubstr(" support 1 islands  bounds  blocks ")) << summary.output;
}

// Every layer holds as many offset borders as the platform's set or the largest set of a part asks for,
// from the counts as they stand (the lists of distances are brought up to date first).
TEST(ConceptLaserFile, OffsetBordersFollowThePlatformOrTheLargestPartSet)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("offsets.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    MCLPostProcessParameters& platform = parameters.m_platform.GetPostProcessParameters();
    // The two fields are set directly, not through SetIncrementalInsideOffset, so the write has to
    // derive the distances from them by itself. Lists left as they were would give no offsets at
    // all.
    platform.m_insideOffsetCount = 2;
    platform.m_insideOffsetInterval = 1000;
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    auto tree = ParsedFile(path);
    EXPECT_EQ(tree.get_child("layers").begin()->second.get_child("inside").size(), 2u);
    EXPECT_EQ(tree.get_child("layers").begin()->second.get_child("outside").size(), 0u);

    MCLPostProcessParameters part;
    part.m_insideOffsetCount = 3;
    part.m_insideOffsetInterval = 500;
    part.m_outsideOffsetCount = 2;
    part.m_outsideOffsetInterval = 500;
    MCLVectorTypeToPostprocessParameterMap post;
    post.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), part);
    ASSERT_TRUE(WriteFile(path, stack, parameters, 5, nullptr, nullptr, &post));
    tree = ParsedFile(path);
    // The larger count wins on each side separately: inside the part's 3 against the platform's 2,
    // outside the part's 2 against 0.
    EXPECT_EQ(tree.get_child("layers").begin()->second.get_child("inside").size(), 3u);
    EXPECT_EQ(tree.get_child("layers").begin()->second.get_child("outside").size(), 2u);
}

// A quadrant record of versions 1 to 4 holds the skin and the core of its own quadrant.
TEST(ConceptLaserFile, QuadrantRecordsHoldTheSkinAndCoreOfTheirQuadrant)
{
    for (std::uint64_t version : {1u, 4u})
    {
        SCOPED_TRACE(version);
        M2DSliceContourLayer border, areas;
        AddContour(border, Reversed(Square(0, 0, 200000)),
                   OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
        AddContour(areas, Reversed(Square(1000, 1000, 10000)),
                   OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantSkin(0), 0));
        AddContour(areas, Reversed(Square(20000, 1000, 10000)),
                   OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantCore(0), 0));
        AddContour(areas, Reversed(Square(120000, 1000, 10000)),
                   OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantSkin(1), 0));
        M2DSliceStack stack;
        OneSliceStack(stack, border, areas);
        std::string const path = TrevTest::ScratchPath("quadrants.cls");
        MCLParameters parameters = TestParameters(BaseName(path) + ".log");
        // 200000 by 100000 in squares of 100000 gives two quadrants side by side, meeting at x =
        // 100000. The contours at 1000 and 20000 lie in quadrant 0, the one at 120000 in quadrant
        // 1.
        parameters.m_platform.m_platform[0] = 200000;
        parameters.m_platform.m_platform[1] = 100000;
        parameters.m_platform.m_quadrants.m_enabled = true;
        parameters.m_platform.m_quadrants.m_sizeX = 100000;
        parameters.m_platform.m_quadrants.m_sizeY = 100000;
        ASSERT_TRUE(WriteFile(path, stack, parameters, version));
        M2DSliceStack back;
        ASSERT_TRUE(ReadFile(path, back));
        ASSERT_EQ(back.GetNumSlices(), 1u);
        auto const points = [&back](M2DSliceUtilities::IVectorTypeFilterObject const& filter) {
            std::vector<M2DSliceContour const*> found;
            M2DSliceUtilities::QueryContours(back.GetSlice(0)->GetAreas(), found, filter);
            std::vector<std::int64_t> firstX;
            for (M2DSliceContour const* c : found)
                firstX.push_back(c->GetFirstPoint()->x);
            return firstX;
        };
        EXPECT_EQ(points(M2DSliceUtilities::VectorTypeFilterQuadrantSkin(0)),
                  std::vector<std::int64_t>{1000});
        EXPECT_EQ(points(M2DSliceUtilities::VectorTypeFilterQuadrantCore(0)),
                  std::vector<std::int64_t>{20000});
        EXPECT_EQ(points(M2DSliceUtilities::VectorTypeFilterQuadrantSkin(1)),
                  std::vector<std::int64_t>{120000});
        // Quadrant 1 was given a skin and no core, so a core found here would have come from the
        // record of the other quadrant.
        EXPECT_TRUE(points(M2DSliceUtilities::VectorTypeFilterQuadrantCore(1)).empty());
    }
}

// The box of an island starts from the 32-bit extremes: one wholly below zero keeps its own maxima.
TEST(ConceptLaserFile, TheBoxOfAnIslandBelowZeroIsItsOwn)
{
    M2DSliceContourLayer border, areas;
    AddContour(border, Square(-100000, -100000, 90000),
               OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
    AddContour(areas, Square(-50000, -60000, 10000),
               OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantSkin(0), 0));
    M2DSliceStack stack;
    OneSliceStack(stack, border, areas);
    std::string const path = TrevTest::ScratchPath("below.cls");
    auto const summary = WrittenSummary(path, stack);
    // The square runs from -50000 to -40000 in x and from -60000 to -50000 in y. A box whose
    // maxima started at 0 would end at 0 on both axes.
    EXPECT_THAT(summary.output, HasSubstr("islands 1 bounds -50000,-40000,-60000,-50000 ")) << summary.output;
}

// A vector block goes out as chains of touching vectors: three chained vectors are one sequence of four
// points; two on one line that do not touch are two sequences, though their ends share a coordinate.
TEST(ConceptLaserFile, VectorBlocksSplitWhereVectorsDoNotTouch)
{
    M2DSliceStack stack;
    stack.SetSliceThickness(1000);
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* block = vectors.AddNewBlock();
    block->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0));
    block->emplace_back(0, 0, 10000, 0);
    block->emplace_back(10000, 0, 10000, 10000);
    block->emplace_back(10000, 10000, 0, 10000);
    block->emplace_back(0, 50000, 10000, 50000);
    // This vector has the y of the one before but starts 20000 further on, and the next one has
    // the x where this one ends but another y. Both coordinates have to agree for a chain, so each
    // of the last three vectors is a sequence of its own, the 2*3 of the summary.
    block->emplace_back(30000, 50000, 40000, 50000);
    block->emplace_back(40000, 60000, 50000, 60000);
    stack.AddSlicePosition(2000)->CopyVectorsFrom(vectors, true);
    std::string const path = TrevTest::ScratchPath("chains.cls");
    auto const summary = WrittenSummary(path, stack);
    EXPECT_THAT(summary.output, HasSubstr("blocks V5:4+2*3/1 ")) << summary.output;
}

// Contours and blocks read back carry their part's model index and its scanning set number (the file
// index divided by five).
TEST(ConceptLaserFile, ReadBackItemsCarryTheirModelAndSetNumber)
{
    M2DSliceStack stack;
    stack.SetSliceThickness(1000);
    M2DSliceContourLayer border;
    AddContour(border, Reversed(Square(0, 0, 100000)),
               OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 7));
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* hatch = vectors.AddNewBlock();
    hatch->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 7));
    hatch->emplace_back(0, 0, 10000, 0);
    M2DSlice* slice = stack.AddSlicePosition(2000);
    slice->CopyBorderFrom(border, true);
    slice->CopyVectorsFrom(vectors, true);
    MCLVectorTypeToScanningParameterMap scanning;
    // The models get their sets in the order of these calls, so model 7 is set 2. The model index
    // and the set number then differ, and a mix-up of the two would be noticed.
    for (long model : {5L, 6L, 7L})
        scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), model), MCLScanningParameters());
    std::string const path = TrevTest::ScratchPath("numbers.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters, 5, &scanning));
    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    M2DSliceVectorTypeInfo const& contour = back.GetSlice(0)->GetBorder().GetFirstContour()->GetTypeInfo();
    EXPECT_EQ(contour.GetIndex(e2DSliceVectorTypeIndexModel), 7);
    // The file index is 2 * 5 + 0 for the border and 2 * 5 + 1 for the hatch below; divided by
    // five, both give set 2 again.
    EXPECT_EQ(contour.GetIndex(e2DSliceVectorTypeIndexProcessParameters), 2); // index 10
    ASSERT_EQ(back.GetSlice(0)->GetVectors().GetNumBlocks(), 1u);
    M2DSliceVectorTypeInfo const& block = back.GetSlice(0)->GetVectors().GetFirstBlock()->GetTypeInfo();
    EXPECT_EQ(block.GetIndex(e2DSliceVectorTypeIndexModel), 7);
    EXPECT_EQ(block.GetIndex(e2DSliceVectorTypeIndexProcessParameters), 2); // index 11
    EXPECT_EQ(block.GetTypeID(), e2DSliceVectorTypeHatching);
}

// Version 4 support contours carry no codes: reading gives them the support type.
TEST(ConceptLaserFile, VersionFourSupportReadsBackAsSupport)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    std::string const path = TrevTest::ScratchPath("support4.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters, 4));
    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    std::vector<M2DSliceContour const*> support;
    M2DSliceUtilities::QueryContours(back.GetSlice(0)->GetAreas(), support,
                                     M2DSliceUtilities::VectorTypeFilterSupport());
    // The version 4 row of the table of versions shows one support contour for the same kind of
    // slice, and that one has to be found by its type after reading.
    EXPECT_EQ(support.size(), 1u);
}

} // namespace
