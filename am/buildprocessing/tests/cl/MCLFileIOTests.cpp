#include "cl/MCLTestSupport.h"

#include "slices/slicedata/M2DSliceQueryUtilities.h"
#include "testsupport/CancellingDelegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

using namespace CLTest;
using ::testing::HasSubstr;

namespace
{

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
    MakeStack(stack, {{1000, false}, {2000, true}, {3000, false}, {4000, true}, {5000, false}});
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters, row.version));

    auto const summary = RunScript("summary", path);
    ASSERT_EQ(summary.status, 0) << summary.output;
    EXPECT_THAT(summary.output, HasSubstr("version " + std::to_string(row.version) + "\n"));
    EXPECT_THAT(summary.output, HasSubstr(row.version >= 4 ? "header 512" : "header 256"));
    EXPECT_THAT(summary.output, HasSubstr("layers 3\n"));
    EXPECT_THAT(summary.output, HasSubstr(row.layer1)) << summary.output;
    EXPECT_THAT(summary.output, HasSubstr("layer 1 z 3000 border 0"));
    if (row.version == 5)
    {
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
        M2DSliceUtilities::QueryContours(slice->GetAreas(), found,
                                         M2DSliceUtilities::VectorTypeFilterBeamCompensatedBorder());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(PointsOf(*found[0]), Square(100, 100, 99800));
    }
    if (row.version == 5)
    {
        ASSERT_EQ(slice->GetVectors().GetNumBlocks(), 2u);
        M2DSliceVectorBlock const& hatch = *slice->GetVectors().GetFirstBlock();
        ASSERT_EQ(hatch.size(), 4u);
        EXPECT_EQ(hatch[3], M2DSliceVector(50000, 50000, 60000, 50000));
        EXPECT_EQ(hatch.GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
        EXPECT_TRUE(
            slice->GetVectors().GetLastBlock()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
        ASSERT_EQ(slice->GetPoints().GetNumBlocks(), 1u);
        EXPECT_EQ(slice->GetPoints().GetFirstBlock()->size(), 2u);
    }
}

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
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    parameters.m_platform.GetPostProcessParameters().SetIncrementalInsideOffset(3, 1000);
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    auto const summary = RunScript("summary", path);
    EXPECT_THAT(summary.output, HasSubstr("inside 1,0,0 ")) << summary.output;
}

TEST(ConceptLaserFile, ScanningMapNumbersTheSetsAndUnknownPartsUseTheDefaultSet)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    // Part 0 is second in the map; its hatch set has speed 0, so its hatches are not written.
    MCLVectorTypeToScanningParameterMap scanning;
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 7), MCLScanningParameters());
    MCLScanningParameters noHatch;
    noHatch.GetHatchingBuildParameters().m_laserSpeed = 0;
    noHatch.GetPointsBuildParameters().m_exposureTime = 0;
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), noHatch);
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters, 5, &scanning));
    auto summary = RunScript("summary", path);
    EXPECT_THAT(summary.output, HasSubstr("sets 15\n"));
    EXPECT_THAT(summary.output, HasSubstr("blocks V4:4/7 sets_ok 1")) << summary.output;

    // Without an entry for part 0 its records name the default set after the map's two.
    MCLVectorTypeToScanningParameterMap other;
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
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    auto const summary = RunScript("summary", path);
    ASSERT_EQ(summary.status, 0) << summary.output;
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
    io.SetMainFile(&file);
    io.SetLayerFile(&file);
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
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    {
        MCLFileIO io;
        io.SetMainFile(&file);
        io.SetLayerFile(&file);
        io.SetParameters(&parameters);
        io.SetSliceSource(&stack);
        EXPECT_FALSE(io.Write(std::make_shared<TrevTest::CancellingDelegate>(true)));
    }
    ASSERT_TRUE(file.CLOSE());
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
    ASSERT_TRUE(file.OPEN_WRITE("/dev/full"));
    MCLFileIO io;
    io.SetMainFile(&file);
    io.SetLayerFile(&file);
    io.SetParameters(&parameters);
    io.SetSliceSource(&stack);
    EXPECT_FALSE(io.Write({}));
    file.CLOSE();
}

struct RefusedCountRow
{
    char const* what;
    std::uint64_t version;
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
    GetParam().setUp(parameters);
    EXPECT_FALSE(WriteFile(path, stack, parameters, GetParam().version)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserFileRefusedCounts,
    ::testing::Values(RefusedCountRow{"32768 quadrants", 4,
                                      [](MCLParameters& p) {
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
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    parameters.m_platform.m_platform[0] = 2500000;
    parameters.m_platform.m_platform[1] = 2600000;
    parameters.m_platform.m_quadrants.m_enabled = true;
    parameters.m_platform.m_quadrants.m_sizeX = 500000;
    parameters.m_platform.m_quadrants.m_sizeY = 500000;
    ASSERT_TRUE(WriteFile(path, stack, parameters, 4));
    auto const summary = RunScript("summary", path);
    EXPECT_THAT(summary.output, HasSubstr("quadrants 30 ")) << summary.output;
}

TEST(ConceptLaserFile, TheSplitRuleOpensALayerFileWhenOneAndAHalfLayersNoLongerFit)
{
    std::string const path = TrevTest::ScratchPath("build.cls");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    std::vector<unsigned char> zeros(600000, 0);
    ASSERT_EQ(file.WRITE(zeros.data(), static_cast<unsigned long>(zeros.size())), zeros.size());
    MCLParameters parameters;
    parameters.SetCLFileSizeLimit(1);
    MCLFileIO io;
    io.SetMainFile(&file);
    io.SetLayerFile(&file);
    io.SetParameters(&parameters);

    // remaining = 1048576 - 600000 - 76 - 120 = 448380
    io._SetSplitState(10, 298920); // needs 448380: stays
    EXPECT_TRUE(io.CreateNewLayerOutputFileIfNeeded());
    EXPECT_EQ(io.GetFileExtensionTable().GetNumberOfEntries(), 0u);
    io._SetSplitState(10, 300000); // needs 450000: a layer file
    EXPECT_TRUE(io.CreateNewLayerOutputFileIfNeeded());
    std::string name;
    ASSERT_TRUE(io.GetFileExtensionTable().GetFileName(name, 1));
    std::string const stem = BaseName(path).substr(0, BaseName(path).size() - 4);
    EXPECT_EQ(name, stem + "0.clsi");
    EXPECT_FALSE(io.GetFileExtensionTable().GetFileName(name, 2)); // no such layer file
    EXPECT_EQ(name, stem + "0.clsi");
    EXPECT_TRUE(std::ifstream(path.substr(0, path.size() - 4) + "0.clsi").good());
    file.CLOSE();
}

TEST(ConceptLaserFile, LargeBuildsSpreadOverLayerFilesAndReadBack)
{
    // About 0.2 MB a layer with a limit of 1 MB: several layer files.
    M2DSliceStack stack;
    stack.SetSliceThickness(1000);
    for (long z = 1; z <= 16; ++z)
    {
        M2DSlice* slice = stack.AddSlicePosition(z * 1000);
        M2DSliceVectorLayer vectors;
        M2DSliceVectorBlock* block = vectors.AddNewBlock();
        block->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0));
        for (long i = 0; i < 4000; ++i)
            block->emplace_back(i, z, i, z + 500);
        slice->CopyVectorsFrom(vectors, true);
    }
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    parameters.SetCLFileSizeLimit(1);
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    auto const summary = RunScript("summary", path);
    ASSERT_EQ(summary.status, 0) << summary.output;
    EXPECT_THAT(summary.output, HasSubstr("layers 16\n"));
    EXPECT_THAT(summary.output, HasSubstr("blocks V5:2*4000/1 sets_ok 1"));
    EXPECT_THAT(summary.output, HasSubstr("files 1="));
    EXPECT_THAT(summary.output, HasSubstr(" 2="));

    M2DSliceStack back;
    ASSERT_TRUE(ReadFile(path, back));
    ASSERT_EQ(back.GetNumSlices(), 16u);
    EXPECT_EQ(back.GetSlice(15)->GetVectors().GetNumVectorsTotal(), 4000u);
    EXPECT_EQ(back.GetSlice(15)->GetZArea().z, 16000);
}

TEST(ConceptLaserFile, ALayerFileThatCannotBeMadeStopsTheWrite)
{
    M2DSliceStack stack;
    stack.SetSliceThickness(1000);
    for (long z = 1; z <= 10; ++z)
    {
        M2DSliceVectorLayer vectors;
        M2DSliceVectorBlock* block = vectors.AddNewBlock();
        block->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0));
        for (long i = 0; i < 4000; ++i)
            block->emplace_back(i, z, i, z + 500);
        stack.AddSlicePosition(z * 1000)->CopyVectorsFrom(vectors, true);
    }
    std::string const path = TrevTest::ScratchPath("build.cls");
    // A folder where the first layer file would go.
    std::string const blocked = path.substr(0, path.size() - 4) + "0.clsi";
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
    io.SetMainFile(&file);
    io.SetLayerFile(&file);
    M2DSliceStack stack;
    io.SetSliceDestination(&stack);
    bool const ok = io.Read();
    file.CLOSE();
    std::remove(path.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(io.GetFooterPosition(), (std::int64_t(1) << 32) + 100);
    ASSERT_EQ(stack.GetNumSlices(), 1u);
    EXPECT_EQ(stack.GetSlice(0)->GetVectors().GetNumVectorsTotal(), 3u);
}

TEST(ConceptLaserFile, ALayerFileNamedOutsideTheFolderIsRefused)
{
    std::string const path = TrevTest::ScratchPath("v5.cls");
    ASSERT_EQ(RunScript("write-v5", path, "'../" + BaseName(path) + "0.clsi'").status, 0);
    M2DSliceStack stack;
    ReadFile(path, stack);
    EXPECT_EQ(stack.GetNumSlices(), 1u);
    std::string const outside = path.substr(0, path.find_last_of('/'));
    std::remove((outside.substr(0, outside.find_last_of('/')) + "/" + BaseName(path) + "0.clsi").c_str());
}

struct HeaderRow
{
    char const* what;
    std::string bytes;
    bool loads;
    std::uint64_t version;
};

class ConceptLaserFileHeaders : public ::testing::TestWithParam<HeaderRow>
{
};

std::string Block(std::string const& line, std::size_t size)
{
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
    io.SetMainFile(&file);
    io.SetLayerFile(&file);
    EXPECT_EQ(io.LoadHeader(), GetParam().loads) << GetParam().what;
    if (GetParam().loads)
        EXPECT_EQ(io.GetFileVersion(), GetParam().version);
}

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
    std::size_t const sets = 9 + 512 + 16 + 16;
    std::int64_t const setCount = int64At(sets);
    ASSERT_GT(setCount, 0);
    std::size_t at = sets + 8;
    for (std::int64_t set = 0; set < setCount; ++set)
    {
        SCOPED_TRACE(set);
        ASSERT_LE(at + 6 + 16 + 12 * 16 + 9, bytes.size());
        EXPECT_EQ(bytes.substr(at, 6), "PARSET");
        EXPECT_EQ(int64At(at + 6), set);
        EXPECT_EQ(int64At(at + 14), 12);
        for (std::int64_t id = 0; id < 12; ++id)
            EXPECT_EQ(int64At(at + 22 + std::size_t(id) * 16), id);
        at += 22 + 12 * 16;
        EXPECT_EQ(bytes.substr(at, 9), "EO_PARSET");
        at += 9;
    }
    EXPECT_EQ(bytes.substr(at, 10), "EO_PARSETS");

    M2DSliceStack back;
    EXPECT_FALSE(ReadFile(path, back));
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

    for (std::size_t cut = 0; cut < bytes.size(); cut += 97)
    {
        TrevTest::WriteBytes(damaged, bytes.substr(0, cut));
        M2DSliceStack back;
        EXPECT_FALSE(ReadFile(damaged, back)) << "cut at " << cut;
    }
    // Where the tags lie: every occurrence of a tag text (numbers here never spell one).
    std::vector<bool> inTag(bytes.size(), false);
    for (char const* tag : {"CLS", "HEADER", "PARSET", "LAYER", "BORDER", "CONTOUR", "INC_OFFSETS", "SUPPORT",
                            "ISLAND", "DATA_BLOCK", "FOOTER", "FILE_EXTENSION_TABLE", "FILE_INFO", "EO_"})
        for (std::size_t at = bytes.find(tag, 522); at != std::string::npos; at = bytes.find(tag, at + 1))
            for (std::size_t k = 0; k < std::string(tag).size(); ++k)
                inTag[at + k] = true;
    std::mt19937 random(104);
    int tagFlips = 0;
    for (int round = 0; round < 300; ++round)
    {
        std::size_t const at = random() % bytes.size();
        std::string copy = bytes;
        copy[at] = static_cast<char>(copy[at] ^ (1 << (random() % 8)));
        TrevTest::WriteBytes(damaged, copy);
        M2DSliceStack back;
        bool const read = ReadFile(damaged, back);
        if (inTag[at])
        {
            ++tagFlips;
            EXPECT_FALSE(read && back.GetNumSlices() == 2) << "flip at " << at;
        }
    }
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
    M2DSliceStack stack;
    stack.SetSliceThickness(1000);
    M2DSlice* slice = stack.AddSlicePosition(2000);
    M2DSliceContourLayer border;
    M2DSliceVectorTypeInfo const type = OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0);
    AddContour(border, Square(0, 0, 100000), type, true);                              // S < 0, written outer
    AddContour(border, Reversed(Square(200000, 0, 100000)), type, false);              // S > 0, written inner
    AddContour(border, {{0, 200000}, {50000, 200000}, {100000, 200000}}, type, false); // S = 0
    AddContour(border, Reversed(Square(400000, 0, 100000)), type, true, false);        // open
    slice->CopyBorderFrom(border, true);
    std::string const path = TrevTest::ScratchPath("orientation.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters));

    // A closed byte of 2 in the first contour: neither 0 nor 1, read as open.
    std::string bytes = TrevTest::ReadBytes(path);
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
    EXPECT_EQ(read, (std::vector<std::pair<bool, bool>>{
                        {false, false}, {true, true}, {true, true}, {true, false}}));
}

// An island is a contour and the inner contours that follow it, whatever the flag of the first: the list
// [inner E, outer A, inner B, inner C, outer D] gives {E}, {A, B, C} and {D}, each with the box of its
// contours.
TEST(ConceptLaserFile, IslandsAreGroupedByTheOuterFlagsOfTheList)
{
    M2DSliceStack stack;
    stack.SetSliceThickness(1000);
    M2DSlice* slice = stack.AddSlicePosition(2000);
    M2DSliceContourLayer border, areas;
    AddContour(border, Square(0, 0, 300000), OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
    M2DSliceVectorTypeInfo const skin = OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantSkin(0), 0);
    AddContour(areas, Square(250000, 250000, 10000), skin, false);         // E
    AddContour(areas, Square(0, 0, 100000), skin, true);                   // A
    AddContour(areas, Reversed(Square(10000, 10000, 20000)), skin, false); // B
    AddContour(areas, Reversed(Square(50000, 50000, 20000)), skin, false); // C
    AddContour(areas, Square(150000, 0, 100000), skin, true);              // D
    slice->CopyBorderFrom(border, true);
    slice->CopyAreasFrom(areas, true);
    std::string const path = TrevTest::ScratchPath("islands.cls");
    MCLParameters parameters = TestParameters(BaseName(path) + ".log");
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    auto const summary = RunScript("summary", path);
    ASSERT_EQ(summary.status, 0) << summary.output;
    EXPECT_THAT(summary.output,
                HasSubstr("islands 1,3,1 bounds 250000,260000,250000,260000;0,100000,0,100000;"
                          "150000,250000,0,100000 "))
        << summary.output;
}

TEST(ConceptLaserFile, ParameterSetIndicesAsText)
{
    MCLFileIO io;
    EXPECT_EQ(io._ConvertFileScanningParameterIndexToDataModelParameterIndex(16), "3/Hatches");
    EXPECT_EQ(io._ConvertFileScanningParameterIndexToDataModelParameterIndex(4), "0/Inner Contour");
    EXPECT_EQ(io._ConvertFileScanningParameterIndexToDataModelParameterIndex(13), "2/Porous");
}

} // namespace
