/*
 * Writes small slice stacks to Concept Laser files in the scratch folder and searches the text
 * trace that the writer leaves beside each one. Every test follows the same path: build a stack,
 * put the trace file's name into the parameters, call WriteFile, then read the trace back as one
 * string. Most checks look for exact fragments, so blanks, tabs and line ends in the expected text
 * count. The optional maps for scanning, names and post-processing decide which sections and names
 * appear. A test that writes more than one stack uses a fresh path for each setting, so that an
 * earlier trace cannot answer a later check.
 */
#include "cl/MCLTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace CLTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// Three layers at 0.03, 0.06 and 0.09 mm, each with one hatch block of 120 vectors of part 0.
void HatchStack(M2DSliceStack& stack)
{
    // Heights count 10000 units to the millimetre: the layer at 900 is the one the trace prints as
    // 0.09 mm.
    stack.SetSliceThickness(300);
    for (long z : {300L, 600L, 900L})
    {
        M2DSlice* slice = stack.AddSlicePosition(z);
        M2DSliceVectorLayer vectors;
        M2DSliceVectorBlock* block = vectors.AddNewBlock();
        block->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0));
        // The vectors are parallel and separate: one ends at (0, 1000) and the next starts at (10,
        // 0). The trace is expected to give their number, 120, in brackets behind the block.
        for (long i = 0; i < 120; ++i)
            block->emplace_back(i * 10, 0, i * 10, 1000);
        slice->CopyVectorsFrom(vectors, true);
    }
}

// The full path is for reading the trace back, while its BaseName goes into the parameters. For a
// slice file build.cls the name is build.cls.log.
std::string TracePath(std::string const& slicePath)
{
    return slicePath + ".log";
}

TEST(ConceptLaserTrace, ListsEveryWrittenLayerWithItsBlocks)
{
    M2DSliceStack stack;
    HatchStack(stack);
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(TracePath(path)));
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    std::string const trace = TrevTest::ReadBytes(TracePath(path));
    // Layers are numbered from 0, so the third of the three, at 900 units, is Slice 2. Its heading
    // stands between two rules of 60 dashes.
    EXPECT_THAT(trace,
                HasSubstr(std::string(60, '-') + "\nSlice 2 : 0.09 mm\n" + std::string(60, '-') + "\n"));
    // The pair is the model index and the assembly item; HatchStack sets only the model, so the
    // item prints as -1. The 0 before the slash is the set number that a part gets when there is
    // no scanning map.
    EXPECT_THAT(trace, HasSubstr("\nV: (0, -1): 0/Hatches (120)\n"));
    // Without maps: the part section closed by its single quote, no scanning section, names unknown.
    EXPECT_THAT(trace, HasSubstr("Known assembly components: \n"));
    EXPECT_THAT(trace, HasSubstr(std::string(93, '=') + "\n\"\n"));
    EXPECT_THAT(trace, Not(HasSubstr("Known scanning parameter sets")));
    EXPECT_THAT(trace, HasSubstr("(0, -1): \"<unknown>\"\t\t0/Hatches\n"));
}

// Entries are numbered in the order in which they are added. Parts 5 and 6 take positions 0 and 1,
// so part 0 lands on 2, and this is the number in front of its kinds of geometry.
TEST(ConceptLaserTrace, SetsOfAPartAreListedInNumericOrderWithNamesAndParameters)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    MCLVectorTypeToScanningParameterMap scanning;
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 5), MCLScanningParameters());
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 6), MCLScanningParameters());
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), MCLScanningParameters());
    MCLVectorTypeToNameMap names;
    names.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), "bracket");
    MCLVectorTypeToPostprocessParameterMap post;
    post.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), MCLPostProcessParameters());
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(TracePath(path)));
    ASSERT_TRUE(WriteFile(path, stack, parameters, 5, &scanning, &names, &post));
    std::string const trace = TrevTest::ReadBytes(TracePath(path));
    // Part 0 is set 2: hatches 11, support 12, points 13.
    EXPECT_THAT(trace, HasSubstr("(0, -1): \"bracket\"\n\"\n"));
    // Only hatches, support and points are listed for the part; the border and area contours that
    // FillPartSlice also adds bring no entry into this line.
    EXPECT_THAT(trace, HasSubstr("(0, -1): \"bracket\"\t\t2/Hatches, 2/Support, 2/Porous\n"));
    // The post-process map is numbered by itself: part 0 is its only entry and gets 0 here,
    // although it is number 2 in the scanning map.
    EXPECT_THAT(trace, HasSubstr("(0, -1): \"bracket\"\t\t0\n"));
    // This name belongs to the parameter set and not to the part. The part is called "bracket",
    // but the default-constructed set has no name of its own.
    EXPECT_THAT(trace, HasSubstr("0 (\"<unknown>\")\n"));
    EXPECT_THAT(trace, HasSubstr("Known scanning parameter sets: \n"));
    EXPECT_THAT(trace, HasSubstr("Border:InsideContours \n---------------------\n"));
    // The underline is as long as the heading without its trailing blank: seven dashes for the
    // seven characters of "Porous:".
    EXPECT_THAT(trace, HasSubstr("Porous: \n-------\n"));
    // The point block of FillPartSlice holds two points, hence the (2).
    EXPECT_THAT(trace, HasSubstr("P: (0, -1): 2/Porous (2)\n"));
}

TEST(ConceptLaserTrace, SkippedBlocksAndSwitchedOffTracing)
{
    M2DSliceStack stack;
    HatchStack(stack);
    MCLVectorTypeToScanningParameterMap scanning;
    MCLScanningParameters noHatch;
    // With a hatching speed of 0 the writer leaves the hatch blocks out. HatchStack holds nothing
    // but hatches, so no "V: " line may appear anywhere, while the layer headings stay.
    noHatch.GetHatchingBuildParameters().m_laserSpeed = 0;
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), noHatch);
    std::string const path = TrevTest::ScratchPath("build.cls");
    MCLParameters parameters = TestParameters(BaseName(TracePath(path)));
    ASSERT_TRUE(WriteFile(path, stack, parameters, 5, &scanning));
    std::string const trace = TrevTest::ReadBytes(TracePath(path));
    EXPECT_THAT(trace, HasSubstr("Slice 0 : 0.03 mm\n"));
    EXPECT_THAT(trace, Not(HasSubstr("V: ")));

    // The first trace is still on disk with its content, so the run without tracing needs a path
    // of its own for the check on an empty result.
    std::string const quiet = TrevTest::ScratchPath("quiet.cls");
    parameters = TestParameters(BaseName(TracePath(quiet)));
    parameters.GetTracingParameters().SetEnabled(false, false);
    ASSERT_TRUE(WriteFile(quiet, stack, parameters));
    EXPECT_TRUE(TrevTest::ReadBytes(TracePath(quiet)).empty());
}

// Empty layers before the first and after the last written one get no number, those between are listed
// without blocks; the slice list is written only when asked for, and files of older versions get no trace
// at all.
TEST(ConceptLaserTrace, NumbersOnlyWrittenLayersAndTheSliceListIsOptional)
{
    M2DSliceStack stack;
    // The heights stand for 0.1 to 0.5 mm. Numbering runs from the first filled layer to the last
    // one: 2000 is Slice 0, the empty 3000 is Slice 1 and 4000 is Slice 2.
    MakeStack(stack, {{1000, false}, {2000, true}, {3000, false}, {4000, true}, {5000, false}});
    std::string const path = TrevTest::ScratchPath("gaps.cls");
    MCLParameters parameters = TestParameters(BaseName(TracePath(path)));
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    std::string const trace = TrevTest::ReadBytes(TracePath(path));
    std::string const rule = std::string(60, '-') + "\n";
    EXPECT_THAT(trace, HasSubstr("\nSlice 0 : 0.2 mm\n" + rule + "V: "));
    // Two rules in a row show that Slice 1 has no blocks: the one that ends its heading is
    // followed at once by the one that opens Slice 2.
    EXPECT_THAT(trace, HasSubstr("\nSlice 1 : 0.3 mm\n" + rule + rule + "Slice 2 : 0.4 mm\n" + rule + "V: "));
    EXPECT_THAT(trace, Not(HasSubstr("Slice 3 ")));
    EXPECT_THAT(trace, Not(HasSubstr("0.1 mm")));
    EXPECT_THAT(trace, Not(HasSubstr("0.5 mm")));

    std::string const brief = TrevTest::ScratchPath("brief.cls");
    parameters = TestParameters(BaseName(TracePath(brief)));
    // The first flag keeps the trace itself, the second drops the list of slices. The sections on
    // components and mappings must still be there.
    parameters.GetTracingParameters().SetEnabled(true, false);
    ASSERT_TRUE(WriteFile(brief, stack, parameters));
    std::string const short_ = TrevTest::ReadBytes(TracePath(brief));
    EXPECT_THAT(short_, HasSubstr("Known assembly components: \n"));
    EXPECT_THAT(short_, HasSubstr("Assembly component to scanning parameters mapping: \n"));
    EXPECT_THAT(short_, Not(HasSubstr("All Slices")));
    EXPECT_THAT(short_, Not(HasSubstr("Slice 0 ")));

    std::string const older = TrevTest::ScratchPath("older.cls");
    // The check below asks whether the file exists, so a trace left by an earlier run has to go
    // first.
    std::filesystem::remove(TracePath(older));
    parameters = TestParameters(BaseName(TracePath(older)));
    ASSERT_TRUE(WriteFile(older, stack, parameters, 4));
    EXPECT_FALSE(std::filesystem::exists(TracePath(older)));
}

TEST(ConceptLaserTrace, APathInTheParametersNeverChoosesTheFolder)
{
    M2DSliceStack stack;
    HatchStack(stack);
    std::string const path = TrevTest::ScratchPath("build.cls");
    std::string const folder = path.substr(0, path.find_last_of('/'));
    std::string const name = BaseName(TracePath(path));
    // Only the last part of the given name may be used. The trace is then found in the slice
    // file's folder under the plain name, not in a folder beside it.
    MCLParameters parameters = TestParameters("../elsewhere/" + name);
    ASSERT_TRUE(WriteFile(path, stack, parameters));
    EXPECT_THAT(TrevTest::ReadBytes(folder + "/" + name), HasSubstr("All Slices"));
}

// A block lists its part's component index; only parts of the post-process map have a post-process
// entry, and a nameless map entry prints as unknown even without a scanning map; a second write replaces
// the trace.
TEST(ConceptLaserTrace, ComponentsPostProcessEntriesAndASecondWrite)
{
    M2DSliceStack stack;
    stack.SetSliceThickness(300);
    M2DSlice* slice = stack.AddSlicePosition(300);
    M2DSliceVectorLayer vectors;
    // Both parts share assembly item 3 and differ only in the model index, which gives the pairs
    // (0, 3) and (1, 3).
    for (long model : {0L, 1L})
    {
        M2DSliceVectorTypeInfo info = OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), model);
        info.SetIndex(e2DSliceVectorTypeIndexAssemblyItem, 3);
        M2DSliceVectorBlock* block = vectors.AddNewBlock();
        block->SetTypeInfo(info);
        block->emplace_back(0, model * 1000, 1000, model * 1000);
    }
    slice->CopyVectorsFrom(vectors, true);
    MCLVectorTypeToPostprocessParameterMap post;
    M2DSliceVectorTypeInfo part0 = OfModel(M2DSliceVectorTypeInfo(), 0);
    // The map tells items of a part apart, so the key needs item 3 as well; with the model alone
    // it would not be the entry of the blocks above.
    part0.SetIndex(e2DSliceVectorTypeIndexAssemblyItem, 3);
    post.SetParameters(part0, MCLPostProcessParameters());
    std::string const path = TrevTest::ScratchPath("components.cls");
    MCLParameters parameters = TestParameters(BaseName(TracePath(path)));
    // Both runs write to the same path. If the second one appended to the trace, the mapping
    // heading would be found twice further down.
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(WriteFile(path, stack, parameters, 5, nullptr, nullptr, &post));
    std::string const trace = TrevTest::ReadBytes(TracePath(path));
    EXPECT_THAT(trace, HasSubstr("\nV: (0, 3): 0/Hatches (1)\n"));
    EXPECT_THAT(trace, HasSubstr("\nV: (1, 3): 0/Hatches (1)\n"));
    EXPECT_THAT(trace, HasSubstr("0 (\"<unknown>\")\n"));
    EXPECT_EQ(trace.find("0 (\"<unknown>\")\n\n"), std::string::npos) << "the set's values follow its name";
    EXPECT_THAT(trace, HasSubstr("(0, 3): \"<unknown>\"\t\t0\n"));
    std::string const mapping = "Assembly component to process parameters mapping: \n";
    std::size_t const section = trace.find(mapping);
    ASSERT_NE(section, std::string::npos);
    // The pair (1, 3) does occur elsewhere in the trace, so the search is limited to the text
    // between the two headings. If the second heading were missing, substr would run on to the end
    // of the trace.
    std::size_t const next = trace.find("Assembly component to scanning parameters mapping", section);
    EXPECT_EQ(trace.substr(section, next - section).find("(1, 3)"), std::string::npos);
    EXPECT_EQ(trace.find(mapping, section + 1), std::string::npos) << "written once";
}

// The scanning section lists the five sets of a part under their headings: border, inner contours,
// hatches, support, porous.
TEST(ConceptLaserTrace, TheScanningSectionListsEachKindUnderItsHeading)
{
    M2DSliceStack stack;
    MakeStack(stack, {{2000, true}});
    MCLScanningParameters set;
    // Each kind gets a different power, so that a value printed under the wrong heading is
    // noticed.
    set.GetBorderBuildParameters().m_laserPower = 1111;
    set.GetHatchingBuildParameters().m_laserPower = 2222;
    set.GetSupportBuildParameters().m_laserPower = 3333;
    set.GetPointsBuildParameters().m_laserPower = 4444;
    set.GetInnerContourBuildParameters().m_laserPower = 5555;
    MCLVectorTypeToScanningParameterMap scanning;
    scanning.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), set);
    std::string const path = TrevTest::ScratchPath("kinds.cls");
    MCLParameters parameters = TestParameters(BaseName(TracePath(path)));
    ASSERT_TRUE(WriteFile(path, stack, parameters, 5, &scanning));
    std::string const trace = TrevTest::ReadBytes(TracePath(path));
    std::vector<std::size_t> at;
    // Each search starts at the previous hit, which proves the order and not just the presence of
    // the texts. After a miss the start is npos and all later searches miss too, so the first
    // index reported is the text that is absent or out of place.
    for (char const* text : {"Border:Contours \n", "1111", "Border:InsideContours \n", "5555", "Hatches: \n",
                             "2222", "Support: \n", "3333", "Porous: \n", "4444"})
        at.push_back(trace.find(text, at.empty() ? 0 : at.back()));
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_NE(at[i], std::string::npos) << i;
}

} // namespace
