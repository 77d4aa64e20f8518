// RUVO job descriptions at the edges of what they hold: values read back that the round trip of the
// description tests does not carry, and optional elements at their bounds.

#include "RuvoTestSupport.h"

using namespace RuvoTest;

namespace
{
// One layer at z 500 of part 0's hatching, timed in the ways the writer never makes by itself.
std::unique_ptr<R::Job> WriteTimedJob(std::string const& path)
{
    M2DSliceStack stack;
    M2DSlice& s = *stack.AddSlicePosition(500);
    Tag(AddVectors(s, {{0, 0, 100, 0}})->GetTypeInfo(), e2DSliceVectorTypeHatching, 0, 0);
    Tag(AddVectors(s, {{0, 100, 100, 100}})->GetTypeInfo(), e2DSliceVectorTypeHatching, 0, 0);
    auto job = MakeRuvoJob(1);
    std::string error;
    EXPECT_TRUE(CreateJobFileAndBinaries(*job, stack, path, true, &error)) << error;
    auto& blocks = job->GetLayers().Layers.at(0)->DataBlocks;
    EXPECT_EQ(blocks.size(), 2u);
    blocks.at(0).Timing.EndDelay = 2.25;
    blocks.at(1).Timing.Dependencies.emplace_back(0, TrevAM::BuildJob::DataBlockTiming::eStart);
    job->SetScanFields({{INT32_MAX, "far"}, {INT32_MIN, "near"}});
    job->SetRecoatingTime(0);
    job->GetRecoatingRanges().Ranges.at(0).NumSweeps = INT32_MAX;
    EXPECT_TRUE(WriteBuildJob(*job, path, true));
    return job;
}
} // namespace

TEST(RuvoDescriptionEdges, EndDelaysStartModesAndIdsAtTheEndsReadBack)
{
    std::string const folder = JobFolder("ruvo-edges");
    std::string const file = folder + "/job.xml";
    WriteTimedJob(file);
    // The same description with the start mode of the dependency left out.
    std::string text = ReadText(file);
    std::string const mode = "<StartMode>start</StartMode>";
    std::size_t const at = text.find(mode);
    ASSERT_NE(at, std::string::npos);
    std::string const withoutMode = folder + "/without-mode.xml";
    WriteText(withoutMode, std::string(text).erase(at, mode.size()));
    using Timing = TrevAM::BuildJob::DataBlockTiming;
    struct Case
    {
        std::string path;
        Timing::EDataBlockStartMode mode;
    };
    for (Case const& c : {Case{file, Timing::eStart}, Case{withoutMode, Timing::eWait}})
    {
        SCOPED_TRACE(c.path);
        R::Job back;
        std::string error;
        ASSERT_TRUE(ReadBuildJob(back, c.path, &error)) << error;
        auto const& blocks = back.GetLayers().Layers.at(0)->DataBlocks;
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_DOUBLE_EQ(blocks[0].Timing.EndDelay, 2.25);
        ASSERT_EQ(blocks[1].Timing.Dependencies.size(), 1u);
        EXPECT_EQ(blocks[1].Timing.Dependencies[0].ID, 0);
        EXPECT_EQ(blocks[1].Timing.Dependencies[0].StartMode, c.mode);
        ASSERT_EQ(back.GetScanFields().size(), 2u);
        EXPECT_EQ(back.GetScanFields()[0].ID, INT32_MAX);
        EXPECT_EQ(back.GetScanFields()[1].ID, INT32_MIN);
        EXPECT_EQ(back.GetScanFields()[0].Reference, "far");
        ASSERT_EQ(back.GetRecoatingRanges().Ranges.size(), 1u);
        EXPECT_EQ(back.GetRecoatingRanges().Ranges[0].NumSweeps, INT32_MAX);
    }
    // A block stored as chains reads back in chain mode, the others in vector mode.
    std::string const vectors = "type=\"Vectors\"";
    std::size_t const second = text.find(vectors, text.find(vectors) + 1);
    ASSERT_NE(second, std::string::npos);
    std::string const chains = folder + "/chains.xml";
    WriteText(chains, std::string(text).replace(second, vectors.size(), "type=\"Chains\""));
    R::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, chains, &error)) << error;
    auto const& blocks = back.GetLayers().Layers.at(0)->DataBlocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].VectorMode, 0);
    EXPECT_EQ(blocks[1].VectorMode, 1);
    // A block at no position (-1) reads as such; one before it is refused.
    std::size_t const pos = text.find("<Pos>");
    ASSERT_NE(pos, std::string::npos);
    std::size_t const posEnd = text.find("</Pos>", pos);
    for (std::int64_t const value : {std::int64_t(-1), std::int64_t(-2)})
    {
        SCOPED_TRACE(value);
        std::string const path = folder + "/pos" + std::to_string(value) + ".xml";
        WriteText(path, std::string(text).replace(pos, posEnd - pos, "<Pos>" + std::to_string(value)));
        R::Job job;
        std::string reason;
        EXPECT_EQ(ReadBuildJob(job, path, &reason), value == -1) << reason;
        if (value == -1)
            EXPECT_EQ(job.GetLayers().Layers.at(0)->DataBlocks.at(0).BinaryRef.Pos, -1);
        else
            EXPECT_NE(reason.find("out of range"), std::string::npos) << reason;
    }
}

TEST(RuvoDescriptionEdges, ARecoatingTimeOfZeroIsNotWritten)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    std::string const file = JobFolder("ruvo-recoating-zero") + "/job.xml";
    WriteTimedJob(file);
    EXPECT_EQ(XPath(file, "count(//LayerRecoatingTime)"), "0");
    EXPECT_EQ(XPath(file, "string(//Layer/LayerScanTime)"), "0.0000");
}
