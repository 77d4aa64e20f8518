// The BLT job model, its parameter sets' order, validation, and its description as xmllint sees it,
// read back and damaged.

#include "BltTestSupport.h"

#include <cmath>
#include <limits>

using namespace BltTest;

namespace
{
// a orders before b in the job's index of parameter sets.
bool Before(TrevAM::BuildJob::IParameterSet const& a, TrevAM::BuildJob::IParameterSet const& b)
{
    // Compare answers -1 when the set it is called on comes first, 0 when the other one does and 1
    // when they are equal. A 0 therefore does not mean equality, as it would in the usual
    // three-way comparison.
    return a.Compare(b) == -1;
}

// Writes a job with one default part and one default parameter set and returns the path. The setup
// runs before Validate, so validation and the written text both see its changes. A failed write
// marks the test as failed, but the path is returned all the same.
std::string WriteFresh(std::string const& name, std::function<void(BL::Job&)> const& setup = {})
{
    BL::Job job;
    job.AddDefaultPart();
    job.AddDefaultParameterSet();
    if (setup)
        setup(job);
    std::string const path = JobFolder(name) + "/job.xml";
    job.Validate();
    EXPECT_TRUE(WriteBuildJob(job, path, true));
    return path;
}
} // namespace

TEST(BltJob, AccessorsAndSortingParameters)
{
    auto job = MakeBltJob(2);
    EXPECT_EQ(job->GetPart(2), nullptr);
    // The two accessors treat an index past the end differently: a part comes back as null, while
    // a parameter set throws. Callers have to check the first and catch the second.
    EXPECT_THROW(job->GetParameterSet(2), std::logic_error);
    EXPECT_NE(job->GetParameterSet(1), nullptr);
    EXPECT_EQ(job->GetRecoatingTime(), -1.0);
    EXPECT_FALSE(job->GetSorting().GetSortingEnabled());
    // A sort order of a single vector type is enough to turn sorting on; the operator and the
    // additional creator stay null.
    job->SetSortingParameters({M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)});
    BL::Job::SortingParameters const sorting = job->GetSorting();
    EXPECT_TRUE(sorting.GetSortingEnabled());
    EXPECT_EQ(sorting.GetSortingOperator(), nullptr);
    EXPECT_EQ(sorting.GetAdditionalSortingCreator(), nullptr);
    EXPECT_EQ(sorting.GetSortOrder().size(), 1u);
    // A part of another class is not a BLT part.
    job->GetParts().push_back(boost::shared_ptr<TrevAM::BuildJob::IPart>(new TrevAM::BuildJob::Part()));
    // Index 2 exists now, and the answer is still null. A null from GetPart can thus mean a
    // missing part or a part of another class.
    EXPECT_EQ(job->GetPart(2), nullptr);
}

// Two sets that differ only in their names come neither before nor after each other, so the order
// treats them as the same set.
TEST(BltJob, ParameterSetsOrderGreaterValuesFirstAndNamesDoNotCount)
{
    BL::ParameterSet a, b;
    a.Name = "one";
    b.Name = "two";
    EXPECT_FALSE(Before(a, b));
    EXPECT_FALSE(Before(b, a));
    a.Laser_Speed = 200;
    EXPECT_TRUE(Before(a, b));
    EXPECT_FALSE(Before(b, a));
    // Earlier members decide before later ones.
    b.Laser_Number = 2;
    // Set a still has the greater speed, but the laser number is compared earlier and decides for
    // b.
    EXPECT_TRUE(Before(b, a));
    EXPECT_FALSE(Before(a, b));
    // A set of another class orders after every BLT set.
    TrevAM::BuildJob::ParameterSet generic;
    // The comparison also has to cope with a set that has none of the BLT members, so the class is
    // decided before any value.
    EXPECT_TRUE(Before(a, generic));
}

TEST(BltJob, TheFirstDifferingMemberDecidesTheOrder)
{
    // Each row: the set "first" has the greater value of an earlier member and the smaller of every
    // later one, so it orders first only when the members are compared in their order.
    using T = TrevAM::BuildJob::InternalVectorType;
    struct Row
    {
        char const* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*first)(BL::ParameterSet&);
        void (*second)(BL::ParameterSet&);
    };
    // Each row changes the values of two neighbours in the order and leaves the others equal. The
    // rows link up in this way: type, first extra value, laser number, diameter, power, second
    // extra value, speed.
    Row const rows[] = {
        {"type before the first extra value",
         [](BL::ParameterSet& s) {
             s.Type = T::Hatching;
             s.ExtraValue1 = -1;
         },
         [](BL::ParameterSet& s) { s.Type = T::Border; }},
        {"first extra value before the laser number",
         [](BL::ParameterSet& s) {
             s.ExtraValue1 = 1;
             s.Laser_Number = 0;
         },
         [](BL::ParameterSet&) {}},
        {"laser number before the diameter",
         [](BL::ParameterSet& s) {
             s.Laser_Number = 2;
             s.Laser_Diameter = 0.01;
         },
         [](BL::ParameterSet&) {}},
        {"diameter before the power",
         [](BL::ParameterSet& s) {
             s.Laser_Diameter = 0.2;
             // The power of 1 is far below the initial 100 of the other set, so comparing the
             // power first would turn the result round.
             s.Laser_Power = 1;
         },
         [](BL::ParameterSet&) {}},
        {"power before the second extra value",
         [](BL::ParameterSet& s) {
             s.Laser_Power = 200;
             s.ExtraValue2 = 0;
         },
         [](BL::ParameterSet&) {}},
        {"second extra value before the speed",
         [](BL::ParameterSet& s) {
             s.ExtraValue2 = 0.5;
             s.Laser_Speed = 1;
         },
         [](BL::ParameterSet&) {}},
        {"speed", [](BL::ParameterSet& s) { s.Laser_Speed = 101; }, [](BL::ParameterSet&) {}},
    };
    for (Row const& row : rows)
    {
        BL::ParameterSet a, b;
        a.Name = "z"; // names take no part
        row.first(a);
        row.second(b);
        EXPECT_TRUE(Before(a, b)) << row.what;
        EXPECT_FALSE(Before(b, a)) << row.what;
        // The answer seen from the later set is 0; the value 1 is kept for equal sets.
        EXPECT_EQ(b.Compare(a), 0) << row.what;
    }
    BL::ParameterSet same;
    EXPECT_EQ(same.Compare(BL::ParameterSet()), 1);
}

// With a plain comparison NaN would be neither before nor after any number. It would then be
// equivalent to both 50 and 500, although these two are ordered, and a sorted container relies on
// that not happening.
TEST(BltJob, NaNValuesKeepTheOrderStrictAndWeak)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<BL::ParameterSet> sets(4);
    sets[0].Laser_Power = nan;
    sets[1].Laser_Power = 50;
    sets[2].Laser_Power = nan;
    sets[3].Laser_Power = 500;
    // The loops check that no set comes before itself, that no two sets come before each other,
    // and that the order carries over: NaN before 500 and 500 before 50 require NaN before 50.
    // These laws would also hold if NaN were unordered against all numbers, so its place is
    // checked separately below.
    for (std::size_t i = 0; i < sets.size(); ++i)
    {
        EXPECT_FALSE(Before(sets[i], sets[i])) << i;
        for (std::size_t j = 0; j < sets.size(); ++j)
        {
            EXPECT_FALSE(Before(sets[i], sets[j]) && Before(sets[j], sets[i])) << i << "," << j;
            for (std::size_t k = 0; k < sets.size(); ++k)
                if (Before(sets[i], sets[j]) && Before(sets[j], sets[k]))
                    EXPECT_TRUE(Before(sets[i], sets[k])) << i << "," << j << "," << k;
        }
    }
    // NaN counts above every number and equal to itself.
    EXPECT_TRUE(Before(sets[0], sets[3]));
    EXPECT_FALSE(Before(sets[0], sets[2]));
    EXPECT_FALSE(Before(sets[2], sets[0]));
}

TEST(BltJob, ValidationBoundsTheBltPartsWithDimensions)
{
    using D = TrevAM::BuildJob::Dimensions;
    auto box = [](std::int64_t x0, std::int64_t y0, std::int64_t z0, std::int64_t x1, std::int64_t y1,
                  std::int64_t z1) {
        D d;
        d.Xmin = x0, d.Ymin = y0, d.Zmin = z0, d.Xmax = x1, d.Ymax = y1, d.Zmax = z1;
        return d;
    };
    // Putting the six bounds into a vector lets one comparison cover the whole box and print all
    // of them when it fails.
    auto tuple = [](D const& d) {
        return std::vector<std::int64_t>{d.Xmin, d.Ymin, d.Zmin, d.Xmax, d.Ymax, d.Zmax};
    };

    BL::Job empty;
    // Without parts there is nothing to bound, so the job's dimensions stay unset instead of
    // becoming a box of zeros.
    empty.Validate();
    ASSERT_NE(empty.GetGeneralInfo(), nullptr);
    EXPECT_FALSE(static_cast<BL::Job const&>(empty).GetGeneralInfo()->JobDimensions.IsSet());

    auto job = MakeBltJob(3);
    job->GetPart(0)->Dimensions = box(0, 0, 0, 10, 10, 5);
    // This box reaches further than part 0 on some sides only. The result takes Xmin -5, Ymax 20
    // and Zmax 8 from here, and Ymin 0 and Xmax 10 from part 0.
    job->GetPart(1)->Dimensions = box(-5, 2, 0, 3, 20, 8);
    // Part 2's dimensions stay unset; a generic part far away is not a BLT part.
    auto generic = boost::shared_ptr<TrevAM::BuildJob::Part>(new TrevAM::BuildJob::Part());
    generic->Dimensions = box(-900, -900, -900, 900, 900, 900);
    job->GetParts().push_back(generic);
    // If the generic part were counted, the bounds would be -900 and 900. The unset part 2 must
    // not affect them either.
    job->Validate();
    EXPECT_EQ(tuple(job->GetGeneralInfo()->JobDimensions), (std::vector<std::int64_t>{-5, 0, 0, 10, 20, 8}));
}

TEST(BltDescription, XmllintSeesTheDialect)
{
    // The checks below rest on the external tool, so a machine without it skips the test instead
    // of failing it.
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    std::string const fresh = WriteFresh("blt-fresh", [](BL::Job& job) {
        job.GetGeneralInfo()->BuildStyle = "Fast";
        job.GetGeneralInfo()->Material = "316L";
        job.GetGeneralInfo()->JobName = "name";
    });
    EXPECT_EQ(TrevTest::RunTool("xmllint --noout " + Quoted(fresh)).status, 0);
    EXPECT_EQ(XPath(fresh, "name(/*)"), "BLTJob");
    EXPECT_EQ(XPath(fresh, "concat(name(/*/GeneralInfo/*[1]),',',name(/*/GeneralInfo/*[2]),',',"
                           "name(/*/GeneralInfo/*[3]))"),
              "BuildStyle,Material,JobName");
    EXPECT_EQ(XPath(fresh, "concat(/*/GeneralInfo/BuildStyle,',',/*/GeneralInfo/Material)"), "Fast,316L");
    // An unset recoating time is written out as -1.0000, unlike a laser power of -1, which is left
    // out.
    EXPECT_EQ(XPath(fresh, "string(/*/Layers/LayerRecoatingTime)"), "-1.0000");
    std::string children;
    // XPath counts positions from 1. Joining name and value of each child in turn checks the
    // order, the names and the four decimals in one string.
    for (int i = 1; i <= 7; ++i)
        children += XPath(fresh, "concat(name(//ParameterSet/*[" + std::to_string(i) +
                                     "]),'=',//ParameterSet/*[" + std::to_string(i) + "])") +
                    ";";
    EXPECT_EQ(children, "ID=0;Name=;Type=Border;Laser_Number=1;Laser_Diameter=0.1000;Laser_Power=100.0000;"
                        "Laser_Speed=100.0000;");

    std::string const noPower = WriteFresh("blt-nopower", [](BL::Job& job) {
        job.GetParameterSet(0)->Laser_Power = -1.0;
        job.SetRecoatingTime(7.25);
        job.GetLayers().LayerThickness = 500;
    });
    EXPECT_EQ(XPath(noPower, "count(//ParameterSet/Laser_Power)"), "0");
    // With the power left out, the speed has to follow the diameter directly, with no empty
    // element in between.
    EXPECT_EQ(XPath(noPower, "name(//ParameterSet/Laser_Diameter/following-sibling::*[1])"), "Laser_Speed");
    EXPECT_EQ(XPath(noPower, "concat(name(/*/Layers/*[1]),',',name(/*/Layers/*[2]),'=',/*/Layers/*[2])"),
              "LayerThickness,LayerRecoatingTime=7.2500");
    BL::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, noPower, &error)) << error;
    // A missing power leaves the initial 100 of a new set in place, so the -1 that was set before
    // writing does not come back.
    EXPECT_EQ(back.GetParameterSet(0)->Laser_Power, 100.0);
}

TEST(BltDescription, ReadsBackWhatItWrote)
{
    auto job = MakeBltJob(2);
    job->SetRecoatingTime(3.5);
    BL::ParameterSet& set = *job->GetParameterSet(1);
    set.Laser_Number = 3;
    // The value uses all four decimals that the description carries, so it survives the way
    // through the text.
    set.Laser_Diameter = 0.0825;
    set.Laser_Power = 187.5;
    // The type differs from the Border of a default set, so a type lost on the way would be
    // noticed.
    set.Type = IVT::BorderDown;
    std::string const path = JobFolder("blt-back") + "/job.xml";
    job->Validate();
    ASSERT_TRUE(WriteBuildJob(*job, path, true));
    BL::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    // The cast makes this check go through the const accessor, before the non-const one is used
    // below.
    ASSERT_NE(static_cast<BL::Job const&>(back).GetGeneralInfo(), nullptr);
    EXPECT_EQ(back.GetGeneralInfo()->BuildStyle, "Fine");
    EXPECT_EQ(back.GetGeneralInfo()->Material, "Ti64");
    EXPECT_EQ(back.GetGeneralInfo()->JobName, "blt");
    EXPECT_EQ(back.GetRecoatingTime(), 3.5);
    ASSERT_EQ(back.GetNumParameterSets(), 2u);
    ASSERT_EQ(back.GetParts().size(), 2u);
    EXPECT_EQ(back.GetPart(1)->Name, "part1");
    BL::ParameterSet const& read = *back.GetParameterSet(1);
    EXPECT_EQ(read.Name, "Border");
    EXPECT_EQ(read.Type, IVT::BorderDown);
    EXPECT_EQ(read.Laser_Number, 3);
    EXPECT_DOUBLE_EQ(read.Laser_Diameter, 0.0825);
    EXPECT_EQ(read.Laser_Power, 187.5);
    EXPECT_EQ(read.Laser_Speed, 300.0);
    // What the description does not carry stays at its initial value.
    EXPECT_TRUE(back.GetPart(1)->ParameterSetIndices.empty());
    EXPECT_FALSE(back.GetSorting().GetSortingEnabled());
}

TEST(BltDescription, DamagedValuesFailWithAReason)
{
    // The intact text is held in memory, and each case edits its own copy, so the damages do not
    // add up.
    std::string const good = ReadText(WriteFresh("blt-damage"));
    struct Case
    {
        char const* name;
        // The reason is the name of the damaged element; the error text has to contain it.
        std::string from, to, reason;
    };
    // The texts nan and inf are accepted by the usual number parsers, so refusing them takes a
    // check for finite values. The words thin and one already fail to parse.
    Case const cases[] = {
        {"NaN speed", "<Laser_Speed>100.0000", "<Laser_Speed>nan", "Laser_Speed"},
        {"infinite power", "<Laser_Power>100.0000", "<Laser_Power>inf", "Laser_Power"},
        {"unparsable diameter", "<Laser_Diameter>0.1000", "<Laser_Diameter>thin", "Laser_Diameter"},
        {"unparsable laser number", "<Laser_Number>1", "<Laser_Number>one", "Laser_Number"},
        {"NaN recoating time", "<LayerRecoatingTime>-1.0000", "<LayerRecoatingTime>nan",
         "LayerRecoatingTime"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text = good;
        // The searched texts depend on the default values and on the four decimals. If either
        // changes, the test stops here instead of going on with a position that was not found.
        ASSERT_NE(text.find(c.from), std::string::npos);
        text.replace(text.find(c.from), c.from.size(), c.to);
        std::string const path = JobFolder("blt-damage") + "/edited.xml";
        WriteText(path, text);
        // A new job and an empty error for each case keep the reason of one case from satisfying
        // the next.
        BL::Job back;
        std::string error;
        EXPECT_FALSE(ReadBuildJob(back, path, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Only a power of exactly -1 is left out of a set: 0 and other negative values are written and read back.
TEST(BltDescription, APowerIsLeftOutOnlyWhenMinusOne)
{
    auto job = MakeBltJob(2);
    // Zero and -2 lie on either side of -1, so leaving out all negative powers, or all that are
    // not positive, would be noticed. A power left out would come back as 100.
    job->GetParameterSet(0)->Laser_Power = 0.0;
    job->GetParameterSet(1)->Laser_Power = -2.0;
    std::string const path = JobFolder("blt-power") + "/job.xml";
    job->Validate();
    ASSERT_TRUE(WriteBuildJob(*job, path, true));
    BL::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    ASSERT_EQ(back.GetNumParameterSets(), 2u);
    EXPECT_EQ(back.GetParameterSet(0)->Laser_Power, 0.0);
    EXPECT_EQ(back.GetParameterSet(1)->Laser_Power, -2.0);
}
