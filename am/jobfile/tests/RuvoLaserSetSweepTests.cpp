// The laser sets of a RUVO parameter set as the description writes and reads them: each set's
// optional elements, and the values of each going to its own entry.

#include "RuvoTestSupport.h"

using namespace RuvoTest;

TEST(RuvoLaserSets, EachSetKeepsItsOwnValuesThroughTheDescription)
{
    using LS = R::ParameterSet::LaserSet;
    std::string const folder = JobFolder("ruvo-laser-sets");
    std::string const file = folder + "/job.xml";
    auto job = MakeRuvoJob(1);
    // An ID and a power written; then no ID and no power (only the diameter is written).
    job->GetParameterSet(0)->LaserSets = {LS{3, 150.0, 0.2}, LS{-1, 0.0, 0.3}, LS{0, 75.0, 0.4}};
    ASSERT_TRUE(WriteBuildJob(*job, file, true));
    if (TrevTest::HaveTool("xmllint"))
    {
        EXPECT_EQ(XPath(file, "count(//ParameterSet[1]/LaserSet)"), "3");
        EXPECT_EQ(XPath(file, "count(//ParameterSet[1]/LaserSet[2]/*)"), "1");
        EXPECT_EQ(XPath(file, "string(//ParameterSet[1]/LaserSet[2]/LaserDiameter)"), "0.3000");
        EXPECT_EQ(XPath(file, "concat(//ParameterSet[1]/LaserSet[3]/ID,',',//ParameterSet[1]/LaserSet[3]/"
                              "LaserPower)"),
                  "0,75.0000");
    }
    R::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, file, &error)) << error;
    ASSERT_EQ(back.GetNumParameterSets(), 2u);
    auto const& sets = back.GetParameterSet(0)->LaserSets;
    ASSERT_EQ(sets.size(), 3u);
    // The second keeps the defaults of what it does not hold: power 100.
    std::vector<LS> const expected = {LS{3, 150.0, 0.2}, LS{-1, 100.0, 0.3}, LS{0, 75.0, 0.4}};
    for (std::size_t i = 0; i < sets.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(sets[i].ID, expected[i].ID);
        EXPECT_DOUBLE_EQ(sets[i].LaserPower, expected[i].LaserPower);
        EXPECT_DOUBLE_EQ(sets[i].LaserDiameter, expected[i].LaserDiameter);
    }
    // The default laser set is not written, so reading leaves it as made.
    R::ParameterSet::LaserSet const& fallback = back.GetParameterSet(0)->DefaultLaserSet;
    EXPECT_EQ(fallback.ID, -1);
    EXPECT_DOUBLE_EQ(fallback.LaserPower, 100.0);
    EXPECT_DOUBLE_EQ(fallback.LaserDiameter, 0.1);
}

TEST(RuvoLaserSets, ASetReadsUpToItsMostLaserSetsAndFailsBeyond)
{
    using LS = R::ParameterSet::LaserSet;
    std::string const folder = JobFolder("ruvo-laser-set-limit");
    struct Case
    {
        std::size_t count;
        bool read;
    };
    for (Case const c :
         {Case{R::ParameterSet::MaxLaserSets, true}, Case{R::ParameterSet::MaxLaserSets + 1, false}})
    {
        SCOPED_TRACE(c.count);
        auto job = MakeRuvoJob(1);
        job->GetParameterSet(0)->LaserSets.assign(c.count, LS{-1, 100.0, 0.1});
        std::string const file = folder + "/job" + std::to_string(c.count) + ".xml";
        ASSERT_TRUE(WriteBuildJob(*job, file, true));
        R::Job back;
        std::string error;
        EXPECT_EQ(ReadBuildJob(back, file, &error), c.read) << error;
        if (c.read)
            EXPECT_EQ(back.GetParameterSet(0)->LaserSets.size(), c.count);
        else
            EXPECT_NE(error.find("laser sets"), std::string::npos) << error;
    }
}
