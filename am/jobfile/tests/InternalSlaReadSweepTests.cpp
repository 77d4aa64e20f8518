// InternalSLA slices read back: each block's type info names the parameter set it was written with.

#include "RuvoTestSupport.h"

#include "am/jobfile/internalsla/Job.h"
#include "am/jobfile/internalsla/JobSlices.h"

using namespace RuvoTest;
namespace SLA = TrevAM::InternalSLA;

TEST(InternalSlaSlicesRead, EachBlockNamesItsParameterSet)
{
    // Sets 0..7, one per category in category order; the part uses set c for category c.
    auto job = std::make_unique<SLA::Job>();
    for (std::int32_t c = 0; c < SLA::CategoryCount; ++c)
    {
        SLA::ParameterSet& set = *job->GetParameterSet(std::size_t(job->AddDefaultParameterSet()));
        set.Type = c;
        set.Name = SLA::CategoryToString(c);
    }
    SLA::Part& part = *job->GetPart(std::size_t(job->AddDefaultPart()));
    part.Name = "part0";
    for (std::size_t c = 0; c < SLA::CategoryCount; ++c)
        part.LaserSettingsID[c] = std::int64_t(c);
    M2DSliceStack stack;
    M2DSlice& s = *stack.AddSlicePosition(500);
    auto const block = [&](e2DSliceVectorType type, long x) {
        M2DSliceVectorBlock* b = AddVectors(s, {{x, 0, x + 100, 0}});
        Tag(b->GetTypeInfo(), type, 0);
        return b;
    };
    block(e2DSliceVectorTypeBorderDown, 0);
    block(e2DSliceVectorTypeHatchingUp, 1000);
    block(e2DSliceVectorTypeHatching, 2000)->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    std::string const path = JobFolder("sla-read-sets") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, stack, path, true, &error)) << error;
    TrevAM::BuildJob::JobFromFile source(path, std::make_unique<SLA::Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    M2DSliceStack back;
    ASSERT_TRUE(source.ConvertToSliceStack(back)) << source.GetError();
    ASSERT_EQ(back.GetNumSlices(), 1u);
    std::vector<std::int64_t> sets;
    for (M2DSliceVectorBlock const* b = back.GetSlice(0)->GetVectors().GetFirstBlock(); b != nullptr;
         b = b->next)
        sets.push_back(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexProcessParameters));
    EXPECT_EQ(sets, (std::vector<std::int64_t>{SLA::CategoryBorderDown, SLA::CategoryHatchingUp,
                                               SLA::CategorySupport}));
}

TEST(InternalSlaDescriptionValues, LaserValuesAreLeftOutOnlyWhenMinusOne)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    SLA::Job job;
    for (double const value : {0.0, -1.0, 2.5})
    {
        SLA::ParameterSet& set = *job.GetParameterSet(std::size_t(job.AddDefaultParameterSet()));
        set.LaserPower = value;
        set.LaserFocus = value;
    }
    std::string const path = JobFolder("sla-laser-values") + "/job.xml";
    job.Validate();
    ASSERT_TRUE(WriteBuildJob(job, path, true));
    EXPECT_EQ(XPath(path, "concat(//ParameterSet[1]/LaserPower,',',//ParameterSet[1]/LaserFocus)"),
              "0.0000,0.0000");
    EXPECT_EQ(XPath(path, "count(//ParameterSet[2]/LaserPower|//ParameterSet[2]/LaserFocus)"), "0");
    EXPECT_EQ(XPath(path, "concat(//ParameterSet[3]/LaserPower,',',//ParameterSet[3]/LaserFocus)"),
              "2.5000,2.5000");
}
