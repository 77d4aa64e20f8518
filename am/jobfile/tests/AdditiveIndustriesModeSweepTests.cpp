// AdditiveIndustries vector modes: a hatch block facing down is a vector sequence only when registered
// for down-facing hatches of its part.

#include "RuvoTestSupport.h"

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/additiveindustries/JobSlices.h"

using namespace RuvoTest;
namespace AI = TrevAM::AdditiveIndustries;

TEST(AdditiveIndustriesModes, ADownFacingHatchFollowsItsOwnRegistration)
{
    struct Case
    {
        bool up, down;
        std::int32_t mode;
    };
    // Registered for down-facing hatches: "Vectors" (0); for plain ones only: "Chains" (1).
    for (Case const c : {Case{false, true, 0}, Case{false, false, 1}})
    {
        SCOPED_TRACE(c.down);
        M2DSliceStack stack;
        M2DSlice& s = *stack.AddSlicePosition(500);
        M2DSliceVectorBlock* b = AddVectors(s, {{0, 0, 100, 0}});
        Tag(b->GetTypeInfo(), e2DSliceVectorTypeHatchingDown, 0);
        b->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsDownFacing, true);
        auto job = std::make_unique<AI::Job>();
        job->GetPart(std::size_t(job->AddDefaultPart()))->Name = "part0";
        job->SetDependencySeed(117);
        job->SetIsVectorSequence(0, c.up, c.down);
        std::string error;
        ASSERT_TRUE(
            CreateJobFileAndBinaries(*job, stack, JobFolder("ai-down-mode") + "/job.xml", true, &error))
            << error;
        auto const& blocks = job->GetLayers().Layers.at(0)->DataBlocks;
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].VectorMode, c.mode);
    }
}
