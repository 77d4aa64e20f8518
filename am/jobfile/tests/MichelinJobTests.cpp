// The Michelin build job: binary files for the chosen parts, the model-to-file map, references and vector
// modes, Michelin IDs in the description and read back, and the order of its parameter sets.

#include "RuvoTestSupport.h"

#include "am/jobfile/michelin/Job.h"
#include "am/jobfile/michelin/JobSax.h"
#include "am/jobfile/michelin/JobSlices.h"

using namespace RuvoTest;
namespace MI = TrevAM::Michelin;

namespace
{
// Two vectors that join at (x + 100, 0), so they can be stored as a chain or singly. AddVectors
// sets no model; Tag receives type and model together. The block is returned so that a test can
// set further indices on it.
M2DSliceVectorBlock* Block(M2DSlice& s, e2DSliceVectorType type, long model, long x)
{
    M2DSliceVectorBlock* b = AddVectors(s, {{x, 0, x + 100, 0}, {x + 100, 0, x + 100, 100}});
    Tag(b->GetTypeInfo(), type, model);
    return b;
}

// `skip` is read in step with `names` and needs at least as many entries.
std::unique_ptr<MI::Job> MakeMichelinJob(std::vector<std::string> const& names, std::vector<bool> const& skip)
{
    auto job = std::make_unique<MI::Job>();
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        MI::Part& part = *job->GetPart(std::size_t(job->AddDefaultPart()));
        part.Name = names[i];
        part.SkipBinary = skip[i];
    }
    return job;
}

// Joins file name and ID, as in "a.bin#0", so that one comparison checks which files exist, their
// order and their IDs.
std::vector<std::string> Names(MI::Job const& job)
{
    std::vector<std::string> names;
    for (auto const& file : job.GetBinaries())
        names.push_back(file->Name + "#" + std::to_string(file->ID));
    return names;
}
} // namespace

TEST(MichelinSlices, OnlyPartsThatAreNotSkippedGetFiles)
{
    auto stack = std::make_unique<M2DSliceStack>();
    AddContour(*stack->AddSlicePosition(500), Square(0, 0, 100), 0);
    struct Case
    {
        char const* name;
        std::vector<std::string> parts;
        std::vector<bool> skip;
        bool noComponents;
        std::vector<std::string> files;
    };
    // A file's ID is the index of its part, not a running number: with part 1 skipped, the files
    // are #0 and #2. A skipped part does not use up its name either, so the second "A" still gets
    // plain "A.bin". That case also succeeds although the map sends model 0 to the skipped part.
    Case const cases[] = {
        {"default parts", {"a", "b"}, {true, true}, false, {}},
        {"parts 0 and 2", {"a", "b", "c"}, {false, true, false}, false, {"a.bin#0", "c.bin#2"}},
        {"skipped first of a name", {"A", "A"}, {true, false}, false, {"A.bin#1"}},
        {"no components when asked", {"a", "b"}, {false, false}, true, {}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto job = MakeMichelinJob(c.parts, c.skip);
        // No part here has components, so switching this on takes the file from every part, even
        // where SkipBinary is false.
        for (auto const& part : job->GetParts())
            dynamic_cast<MI::Part&>(*part).SkipWhenNoComponents = c.noComponents;
        job->SetIdToIndexMap({{0, 0}});
        std::string error;
        bool const ok =
            CreateJobFileAndBinaries(*job, *stack, JobFolder("michelin-files") + "/job.xml", true, &error);
        // The job's list of binaries is filled by the run, so the names are compared after it,
        // also when the run fails.
        EXPECT_EQ(Names(*job), c.files);
        // Without any file the block of model 0 has nowhere to go, and the run says so.
        EXPECT_EQ(ok, !c.files.empty()) << error;
        if (!ok)
            EXPECT_NE(error.find("binary file"), std::string::npos) << error;
    }
}

TEST(MichelinSlices, ReferencesModesAndTargets)
{
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& s = *stack->AddSlicePosition(500);
    M2DSliceVectorBlock* up = Block(s, e2DSliceVectorTypeBorderUp, 7, 0);
    // The process reference must come from the post-process index 4; the process parameter index 9
    // is set as a decoy that must not show up in Refs.
    up->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexPostProcessParameters, 4);
    up->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexAssemblyItem, 2);
    up->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexProcessParameters, 9);
    // Neither model 3 nor a missing model is in the map below; both blocks are expected in file 0.
    Block(s, e2DSliceVectorTypeHatching, 3, 1000);
    Block(s, e2DSliceVectorTypeHatching, -1, 2000);
    stack->AddSlicePosition(1000); // no data items: no layer
    auto job = MakeMichelinJob({"a", "b"}, {false, false});
    // Sends model 7 to the file of part 1. Refs.Part still keeps the model number 7, so the map
    // changes the file and not the reference.
    job->SetIdToIndexMap({{7, 1}});
    std::string const path = JobFolder("michelin-refs") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    auto const& layers = job->GetLayers().Layers;
    // Stops the test unless there is exactly one layer, which also protects the indexing that
    // follows.
    ASSERT_EQ(layers.size(), 1u);
    auto const& blocks = layers[0]->DataBlocks;
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(
        (std::vector<std::int64_t>{blocks[0].Refs.Process, blocks[0].Refs.Part, blocks[0].Refs.Component}),
        (std::vector<std::int64_t>{4, 7, 2}));
    // Without a post-process index the reference stays at -1.
    EXPECT_EQ(blocks[1].Refs.Process, -1);
    EXPECT_EQ((std::vector<std::int64_t>{blocks[0].BinaryRef.FileID, blocks[1].BinaryRef.FileID,
                                         blocks[2].BinaryRef.FileID}),
              (std::vector<std::int64_t>{1, 0, 0}));
    // The border block is stored as chains (1) and the hatching as single vectors (0); the XPath
    // check below finds the same two modes as text in the file.
    EXPECT_EQ(blocks[0].VectorMode, 1);
    EXPECT_EQ(blocks[1].VectorMode, 0);
    if (TrevTest::HaveTool("xmllint"))
        EXPECT_EQ(XPath(path, "concat(name(/*),',',//DataBlock[1]/Bin/@type,',',//DataBlock[2]/Bin/@type)"),
                  "MichelinJob,Chains,Vectors");
    // The generic reader brings the geometry back.
    TrevAM::BuildJob::JobFromFile source(path, std::make_unique<MI::Job>());
    // Initializing has to succeed before the stack can be converted. The source gets a fresh
    // Michelin job, so nothing is carried over from the one that was written.
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    M2DSliceStack back;
    ASSERT_TRUE(source.ConvertToSliceStack(back)) << source.GetError();
    EXPECT_EQ(back.GetNumSlices(), 1u);
}

TEST(MichelinDescription, MichelinIdsAreWrittenAndReadBack)
{
    // Both parts skip their binaries because this test writes the description alone, without
    // slices. Part 0 keeps the default ID, so one part without an ID stands beside one with 42.
    auto job = MakeMichelinJob({"a", "b"}, {true, true});
    job->GetPart(1)->MichelinID = 42;
    for (std::uint64_t id : {5u, 6u})
    {
        auto& set = dynamic_cast<MI::ParameterSet&>(
            *job->GetParameterSets()[std::size_t(job->AddDefaultParameterSet())]);
        set.MichelinID = id;
        // The set with ID 5 gets an empty name, to show that an empty name is still written as an
        // element.
        set.Name = id == 5 ? "" : "six";
    }
    std::string const path = JobFolder("michelin-ids") + "/job.xml";
    job->Validate();
    ASSERT_TRUE(WriteBuildJob(*job, path, true));
    if (TrevTest::HaveTool("xmllint"))
    {
        // XPath counts from 1, so Part[1] is GetPart(0). Its ID of -1 leaves no element, hence the
        // count of 0.
        EXPECT_EQ(XPath(path, "concat(count(//Part[1]/MichelinID),',',//Part[2]/MichelinID)"), "0,42");
        EXPECT_EQ(XPath(path, "concat(count(//ParameterSet[1]/Name),',',//ParameterSet[2]/MichelinID)"),
                  "1,6");
    }
    MI::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    ASSERT_EQ(back.GetParts().size(), 2u);
    // The missing element reads back as -1, the same value that kept it from being written.
    EXPECT_EQ(back.GetPart(0)->MichelinID, -1);
    EXPECT_EQ(back.GetPart(1)->MichelinID, 42);
    ASSERT_EQ(back.GetNumParameterSets(), 2u);
    auto const& six = dynamic_cast<MI::ParameterSet const&>(*back.GetParameterSets()[1]);
    EXPECT_EQ(six.MichelinID, 6u);
    EXPECT_EQ(six.Name, "six");
}

TEST(MichelinJob, ParameterSetsOfOneMichelinIdAreTheSameSet)
{
    MI::ParameterSet a, b;
    a.MichelinID = b.MichelinID = 5;
    a.Name = "a";
    b.Name = "b";
    // Compare acts as a "less than" test in which -1 means less. Two sets are the same when
    // neither is less than the other; their different names do not count.
    EXPECT_NE(a.Compare(b), -1);
    EXPECT_NE(b.Compare(a), -1);
    EXPECT_EQ(a.Compare(b), 0);
    b.MichelinID = 6;
    // 5 comes before 6 and gives -1; the reverse gives 0 and not 1, so a result of 0 in one
    // direction alone does not prove equality.
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare(a), 0);
    // A set of another family is ordered by the interface, which never answers -1.
    TrevAM::BuildJob::ParameterSet generic;
    EXPECT_NE(a.Compare(generic), -1);
}

TEST(MichelinSlices, BordersOfEveryKindAreChainsAndOtherTypesSingleVectors)
{
    std::pair<e2DSliceVectorType, int> const rows[] = {
        {e2DSliceVectorTypeBorder, 1},
        {e2DSliceVectorTypeBorderDown, 1},
        {e2DSliceVectorTypeBorderUp, 1},
        {e2DSliceVectorTypeBorderAdditional, 1},
        {e2DSliceVectorTypeBorderAdditionalOutside, 1},
        {e2DSliceVectorTypeGeneral, 0},
        {e2DSliceVectorTypeHatching, 0},
        {e2DSliceVectorTypeHatchingBorder, 0},
        {e2DSliceVectorTypeHatchingUp, 0},
    };
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& s = *stack->AddSlicePosition(500);
    // The blocks lie 1000 apart and are 100 wide, so none touches the next and their geometry
    // stays separate.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        Block(s, rows[i].first, 0, long(i) * 1000);
    auto job = MakeMichelinJob({"a"}, {false});
    std::string error;
    ASSERT_TRUE(
        CreateJobFileAndBinaries(*job, *stack, JobFolder("michelin-modes") + "/job.xml", true, &error))
        << error;
    // at() throws if the run produced no layer, where [] would be undefined.
    auto const& blocks = job->GetLayers().Layers.at(0)->DataBlocks;
    ASSERT_EQ(blocks.size(), std::size(rows));
    // Blocks are expected in the order they were added, so block i belongs to row i; the type is
    // printed to tell which row failed.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(blocks[i].VectorMode, rows[i].second) << rows[i].first;
}

// A part asked to skip its file without components keeps its file once it has one; a part's Michelin ID
// of 0 is written and read back (only -1 is left out).
TEST(MichelinSlices, APartWithComponentsKeepsItsFileAndAnIdOfZeroIsWritten)
{
    auto stack = std::make_unique<M2DSliceStack>();
    AddContour(*stack->AddSlicePosition(500), Square(0, 0, 100), 0);
    auto job = MakeMichelinJob({"a", "b"}, {false, false});
    for (auto const& part : job->GetParts())
        dynamic_cast<MI::Part&>(*part).SkipWhenNoComponents = true;
    // Only part 0 gets a component. Part 1 has none, so its file is dropped and "a.bin#0" remains
    // alone.
    job->GetPart(0)->Components.push_back(boost::shared_ptr<TrevAM::BuildJob::IPart>(new MI::Part()));
    job->GetPart(0)->MichelinID = 0;
    job->SetIdToIndexMap({{0, 0}});
    std::string const path = JobFolder("michelin-components") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    EXPECT_EQ(Names(*job), (std::vector<std::string>{"a.bin#0"}));
    MI::Job back;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    ASSERT_EQ(back.GetParts().size(), 2u);
    // 0 is a real ID and must survive the round trip, while part 1, never given one, comes back as
    // -1.
    EXPECT_EQ(back.GetPart(0)->MichelinID, 0);
    EXPECT_EQ(back.GetPart(1)->MichelinID, -1);
}

// Model 0 finds its file through the map like any other model.
TEST(MichelinSlices, ModelZeroFollowsTheMap)
{
    auto stack = std::make_unique<M2DSliceStack>();
    Block(*stack->AddSlicePosition(500), e2DSliceVectorTypeHatching, 0, 0);
    auto job = MakeMichelinJob({"a", "b"}, {false, false});
    // Unmapped models end up in file 0, so mapping model 0 to part 1 shows whether the map was
    // used: the fallback would give 0 where 1 is expected.
    job->SetIdToIndexMap({{0, 1}});
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, JobFolder("michelin-zero") + "/job.xml", true, &error))
        << error;
    ASSERT_EQ(job->GetLayers().Layers.size(), 1u);
    ASSERT_EQ(job->GetLayers().Layers[0]->DataBlocks.size(), 1u);
    EXPECT_EQ(job->GetLayers().Layers[0]->DataBlocks[0].BinaryRef.FileID, 1);
}
