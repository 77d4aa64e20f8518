// The in-memory job: parameter-set numbering and the general info made on demand.

#include "JobFileTestSupport.h"

using namespace JobFileTest;

namespace
{
// A set that orders by its value, as the families' sets do.
class ValueSet : public ParameterSet
{
public:
    explicit ValueSet(int v) : value(v) {}
    int value;

protected:
    int _Compare(IParameterSet const& other) const override
    {
        int const o = dynamic_cast<ValueSet const&>(other).value;
        return value < o ? -1 : value == o ? 0 : 1;
    }
};
} // namespace

TEST(JobModel, RegisteringEqualSetsAppendsUnlessReused)
{
    IndexedParameterSets sets;
    boost::shared_ptr<IParameterSet> a(new ValueSet(5)), b(new ValueSet(5)), c(new ValueSet(7));
    EXPECT_EQ(sets.RegisterParameterSet(a, false), 0);
    EXPECT_EQ(sets.RegisterParameterSet(b, false), 1); // equal, still a new number
    EXPECT_EQ(sets.RegisterParameterSet(c, true), 2);
    boost::shared_ptr<IParameterSet> d(new ValueSet(5));
    EXPECT_EQ(sets.RegisterParameterSet(d, true), 0); // the index keeps the first equal set
    EXPECT_EQ(sets.size(), 3u);
}

TEST(JobModel, GenericSetsAllCountAsEqualInTheIndex)
{
    Job job;
    EXPECT_EQ(job.AddDefaultParameterSet(), 0);
    EXPECT_EQ(job.AddDefaultParameterSet(), 1);
    boost::shared_ptr<IParameterSet> other(new ParameterSet());
    EXPECT_EQ(job.GetIndexedParameterSets().RegisterParameterSet(other, true), 0);
    EXPECT_EQ(job.GetNumParameterSets(), 2u);
    // The generic comparison never answers -1: 1 for the set at the lower address, 0 for the other.
    ParameterSet a, b;
    int const ab = a.Compare(b), ba = b.Compare(a);
    EXPECT_TRUE((ab == 1 && ba == 0) || (ab == 0 && ba == 1)) << ab << " " << ba;
    EXPECT_EQ(a.Compare(a), 0);
}

TEST(JobModel, GeneralInfoIsMadeOnceAndCastOnDemand)
{
    Job job;
    EXPECT_FALSE(job.GetGeneralInfoIfAny());
    auto const first = job.GetGeneralInfo<GeneralInfo>();
    ASSERT_TRUE(first);
    EXPECT_EQ(job.GetGeneralInfo<GeneralInfo>(), first);

    struct OtherInfo : GeneralInfo
    {
    };
    Job fresh;
    EXPECT_FALSE(fresh.GetGeneralInfo<OtherInfo>()); // not of that class
    EXPECT_TRUE(fresh.GetGeneralInfoIfAny());        // but made and kept
}

TEST(JobModel, PartsAreNumberedByPosition)
{
    Job job;
    EXPECT_EQ(job.AddDefaultPart(), 0);
    EXPECT_EQ(job.AddDefaultPart(), 1);
    EXPECT_TRUE(dynamic_cast<Part*>(job.GetParts()[1].get()));
}

// Validating makes the general info only when the job has none: one the caller filled stays.
TEST(JobModel, ValidatingKeepsTheGeneralInfoTheJobHas)
{
    Job job;
    job.Validate();
    ASSERT_TRUE(job.GetGeneralInfoIfAny());
    auto const info = job.GetGeneralInfo<GeneralInfo>();
    info->JobName = "kept";
    job.Validate();
    EXPECT_EQ(job.GetGeneralInfo<GeneralInfo>(), info);
    EXPECT_EQ(info->JobName, "kept");
}
