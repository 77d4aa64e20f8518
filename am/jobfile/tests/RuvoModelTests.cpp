// The RUVO job model and parameter sets: validation, recoating ranges, sorting parameters, the
// parameter-set table and ordering.

#include "RuvoTestSupport.h"

#include <cmath>
#include <initializer_list>
#include <limits>

using namespace RuvoTest;

TEST(RuvoJob, ValidationWidensByThePartsThatHaveDimensions)
{
    R::Job job;
    // A job without parts must not end up with a box of zeros that counts as set.
    job.Validate();
    EXPECT_FALSE(job.GetGeneralInfo()->JobDimensions.IsSet());

    for (int i = 0; i < 3; ++i)
        job.AddDefaultPart();
    // The values are the three minima followed by the three maxima. Parts 0 and 2 together span x
    // from -5 to 10, y from 0 to 20 and z from 0 to 8. Part 1 stays without dimensions and must
    // not widen the box.
    job.GetPart(0)->Dimensions = {0, 0, 0, 10, 10, 5};
    job.GetPart(2)->Dimensions = {-5, 2, 0, 3, 20, 8};
    job.GetPart(1)->BinaryID = 77; // no binary files yet: kept
    job.GetBinaries().push_back(boost::shared_ptr<TrevAM::BuildJob::BinaryFile>(new R::BinaryFile()));
    job.GetBinaries().back()->ID = 4;
    job.Validate();
    TrevAM::BuildJob::Dimensions const& d = job.GetGeneralInfo()->JobDimensions;
    EXPECT_EQ((std::vector<std::int64_t>{d.Xmin, d.Ymin, d.Zmin, d.Xmax, d.Ymax, d.Zmax}),
              (std::vector<std::int64_t>{-5, 0, 0, 10, 20, 8}));
    // Part 0 was given no binary ID and takes 4 from the file in the list. Part 1 keeps its 77
    // although no file has that ID, so validation fills in a missing ID but does not correct one
    // already set.
    EXPECT_EQ(job.GetPart(0)->BinaryID, 4);
    EXPECT_EQ(job.GetPart(1)->BinaryID, 77);
}

TEST(RuvoJob, AccessorsAndDefaults)
{
    R::Job job;
    job.AddDefaultPart();
    job.AddDefaultParameterSet();
    // The two accessors answer a bad index differently: GetPart gives null, which callers must
    // check, while GetParameterSet throws.
    EXPECT_EQ(job.GetPart(1), nullptr);
    EXPECT_NE(job.GetPart(0), nullptr);
    EXPECT_NE(job.GetParameterSet(0), nullptr);
    try
    {
        job.GetParameterSet(1);
        // Reached when nothing was thrown. Without it, a missing exception would pass unnoticed.
        ADD_FAILURE() << "no exception";
    }
    catch (std::logic_error const& e)
    {
        EXPECT_STREQ(e.what(), "parameter set index out of range");
    }
    // -1 stands for a recoating time that was not set, and the writer then leaves the element out.
    EXPECT_EQ(job.GetRecoatingTime(), -1.0);
    EXPECT_FALSE(job.GetSorting().GetSortingEnabled());
    // Giving the parameters is what switches sorting on. The gas flow angle and the additional
    // creator are not passed here and stay at 0 and null.
    job.SetSortingParameters({M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)},
                             R::Job::SortingParameters::SortByRegion);
    R::Job::SortingParameters const s = job.GetSorting();
    EXPECT_TRUE(s.GetSortingEnabled());
    EXPECT_EQ(s.GetSortingMode(), R::Job::SortingParameters::SortByRegion);
    EXPECT_EQ(s.GetGasFlowAngle(), 0.0);
    EXPECT_EQ(s.GetAdditionalSortingCreator(), nullptr);
    EXPECT_EQ(s.GetSortOrder().size(), 1u);

    // The constructor takes the sweeps fourth and the oxygen fifth, the order of the file. The
    // list below names the oxygen first, which is why 5 precedes 4 in the expected values.
    R::Job::GeneralInfo::GeneralParameters const p(1, 2, 3, 4, 5);
    EXPECT_EQ((std::vector<double>{p.PowderBedSurfaceTemperature, p.BuildPlatformTemperature,
                                   p.RecoatingSpeed, p.OxygenConcentration, double(p.RecoatingSweeps)}),
              (std::vector<double>{1, 2, 3, 5, 4}));
}

TEST(RuvoJob, RangeForHeight)
{
    // Ranges include their start and exclude their end: height 10 belongs to the second range, and
    // 20 belongs to neither. Comparing addresses shows that the default range itself is returned,
    // not a range with equal values.
    R::RecoatingRanges ranges;
    ranges.Ranges.push_back(R::RecoatingRange{0, 10, 2});
    ranges.Ranges.push_back(R::RecoatingRange{10, 20, 3});
    EXPECT_EQ(ranges.GetRangeForHeight(0).NumSweeps, 2);
    EXPECT_EQ(ranges.GetRangeForHeight(10).NumSweeps, 3);
    EXPECT_EQ(&ranges.GetRangeForHeight(20), &ranges.Default);
    EXPECT_EQ(&ranges.GetRangeForHeight(-1), &ranges.Default);
}

TEST(RuvoParameterSet, ConversionTableHoldsTheEntriesInOrder)
{
    constexpr auto S = e2DSliceVectorTypeFlagIsSupport;
    constexpr auto U = e2DSliceVectorTypeFlagIsUpFacing;
    constexpr auto D = e2DSliceVectorTypeFlagIsDownFacing;
    constexpr auto B = e2DSliceVectorTypeFlagIsBlockedPath;
    struct Row
    {
        int value;
        int slice;
        std::vector<e2DSliceVectorTypeFlag> flags;
        bool ignoreCore;
    };
    // Rows follow the map's iteration order: values ascend, and rows sharing a value keep the
    // order given here. That order matters to the lookup, where an earlier row can win over a
    // later one that fits as well.
    Row const rows[] = {
        {8, 0, {S}, false},  {33, 3, {U}, false},    {33, 11, {U}, false},   {33, 11, {}, false},
        {34, 2, {D}, false}, {34, 2, {}, false},     {34, 10, {D}, false},   {34, 10, {}, false},
        {36, 1, {}, false},  {49, 3, {B, U}, false}, {50, 2, {B, D}, false}, {52, 1, {B}, false},
        {65, 4, {U}, false}, {66, 4, {D}, false},    {68, 4, {}, false},     {129, 8, {U}, false},
        {129, 8, {}, false}, {130, 7, {D}, false},   {130, 7, {}, false},    {132, 9, {}, false},
        {132, 6, {}, false}, {292, 9, {}, true},     {388, 6, {}, true},
    };
    R::ParameterSet::ConversionMap const map = R::ParameterSet::_GetConversionMap();
    // The loop takes one row per map entry, so a larger map would read past the end of the array
    // if the test went on.
    ASSERT_EQ(map.size(), std::size(rows));
    std::size_t i = 0;
    for (auto const& [value, check] : map)
    {
        Row const& row = rows[i++];
        // The index has already moved on, so the trace counts rows from 1.
        SCOPED_TRACE(i);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(check.Type, row.slice);
        EXPECT_EQ(check.Flags, row.flags);
        EXPECT_EQ(check.IgnoreCore3D, row.ignoreCore);
    }
}

TEST(RuvoParameterSet, ConversionTableAndLookup)
{
    auto info = [](e2DSliceVectorType type, std::initializer_list<e2DSliceVectorTypeFlag> flags,
                   long core = -1) {
        M2DSliceVectorTypeInfo i(type);
        for (auto f : flags)
            i.SetFlag(f, true);
        // -1 means no core index at all. Zero is a real index with its own results in the lookup,
        // so it has to be set.
        if (core >= 0)
            i.SetIndex(e2DSliceVectorTypeIndexCore3D, core);
        return i;
    };
    struct Case
    {
        M2DSliceVectorTypeInfo info;
        int expected;
    };
    // 32 is the answer when no row fits, as for BorderUp without its up-facing flag. Flags beyond
    // those a row asks for do no harm: a blocked up-facing BorderUp meets the row for 33 before
    // the one for 49. Core index 0 admits just the rows marked ignoreCore, so Hatching gives 388
    // and Border, which has no such row, gives 32. With core index 3, Hatching gives 132 as it
    // does without one.
    Case const cases[] = {
        {info(e2DSliceVectorTypeGeneral, {e2DSliceVectorTypeFlagIsSupport}), 8},
        {info(e2DSliceVectorTypeGeneral, {}), 32},
        {info(e2DSliceVectorTypeBorderUp, {}), 32},
        {info(e2DSliceVectorTypeHatchingUpBorder, {}), 33},
        {info(e2DSliceVectorTypeBorderAdditionalOutside, {}), 32},
        {info(e2DSliceVectorTypeHatchingBorder, {}, 0), 292},
        {info(e2DSliceVectorTypeHatchingBorder, {}), 132},
        {info(e2DSliceVectorTypeHatching, {}, 0), 388},
        {info(e2DSliceVectorTypeHatching, {}, 3), 132},
        {info(e2DSliceVectorTypeBorder, {}, 0), 32},
        {info(e2DSliceVectorTypeBorder, {e2DSliceVectorTypeFlagIsBlockedPath}, 2), 36},
        {info(e2DSliceVectorTypeBorderUp,
              {e2DSliceVectorTypeFlagIsBlockedPath, e2DSliceVectorTypeFlagIsUpFacing}),
         33},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(R::ParameterSet::GetTypeFromSliceTypeInfo(c.info), c.expected);
    }
}

TEST(RuvoParameterSet, OrderingIsTotalAndMemberWise)
{
    using LS = R::ParameterSet::LaserSet;
    // The members are ID, power and diameter, but the diameter is compared before the power: 0.1
    // comes before 0.2 although 200 exceeds 100.
    EXPECT_TRUE((LS{-1, 200, 0.1} < LS{-1, 100, 0.2}));
    EXPECT_FALSE((LS{-1, 100, 0.2} < LS{-1, 200, 0.1}));
    auto compare = [](R::ParameterSet const& a, R::ParameterSet const& b) { return a.Compare(b); };
    R::ParameterSet a, b;
    a.LaserSets = {LS{1, 100, 0.1}};
    b.LaserSets = {LS{1, 100, 0.1}, LS{2, 100, 0.1}};
    // When one list is the beginning of the other, the shorter list orders first.
    EXPECT_EQ(compare(a, b), -1);
    EXPECT_EQ(compare(b, a), 1);
    b.LaserSets = {LS{1, 100, 0.2}};
    EXPECT_EQ(compare(a, b), -1);
    // For equal sets neither direction may answer -1. An ordered index needs this, or a set would
    // count as coming before itself.
    b.LaserSets = a.LaserSets;
    EXPECT_NE(compare(a, b), -1); // equal members: the base rule, which never answers -1
    EXPECT_NE(compare(b, a), -1);

    // NaN orders after every number and equals itself, so an index of sets stays ordered.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    R::ParameterSet n;
    // With a plain less-than, NaN would seem equal to all numbers, which are not equal to each
    // other, and the order would contradict itself.
    n.LaserSpeed = nan;
    EXPECT_EQ(compare(a, n), -1);
    EXPECT_EQ(compare(n, a), 1);
    R::ParameterSet m;
    m.LaserSpeed = nan;
    m.Width = 1;
    // Both speeds are NaN and count as equal, so the comparison goes on to the width, where the
    // default lies below 1.
    EXPECT_EQ(compare(n, m), -1);
    EXPECT_EQ(R::CompareDoubles(nan, nan), 0);
    EXPECT_EQ(R::CompareDoubles(1, nan), -1);
    EXPECT_EQ(R::CompareDoubles(std::numeric_limits<double>::infinity(), nan), -1);

    TrevAM::BuildJob::IndexedParameterSets index;
    for (double speed : {nan, 1.0, nan, 2.0, 1.0})
    {
        boost::shared_ptr<R::ParameterSet> set(new R::ParameterSet());
        set->LaserSpeed = speed;
        index.RegisterParameterSet(set, true);
    }
    // The five sets hold three different speeds, 1, 2 and NaN. The repeated 1 and the repeated NaN
    // are recognised as already present.
    EXPECT_EQ(index.size(), 3u);
}

// Each member decides the order when the members before it are equal, in the order name, type, speed,
// default laser set, laser sets, over-cure, width; a set that differs earlier is ordered by that member.
TEST(RuvoParameterSet, TheFirstDifferingMemberDecidesTheOrder)
{
    using LS = R::ParameterSet::LaserSet;
    using T = TrevAM::BuildJob::InternalVectorType;
    // Both functions change a freshly made set, so members they leave alone are equal on both
    // sides. The set made by "before" must order first.
    struct Row
    {
        char const* what;
        void (*before)(R::ParameterSet&);
        void (*after)(R::ParameterSet&);
    };
    // Rows naming one member change just that member. Rows of the form "x before y" also set the
    // later member so that it points the other way: in "type before speed", Border comes first
    // despite its speed of 900 against 100. Such a row fails if the two members are compared in
    // the wrong order.
    Row const rows[] = {
        {"name", [](R::ParameterSet& s) { s.Name = "a"; }, [](R::ParameterSet& s) { s.Name = "b"; }},
        {"name prefix", [](R::ParameterSet& s) { s.Name = "ab"; },
         [](R::ParameterSet& s) { s.Name = "abc"; }},
        {"name before type",
         [](R::ParameterSet& s) {
             s.Name = "a";
             s.Type = T::Hatching;
         },
         [](R::ParameterSet& s) {
             s.Name = "b";
             s.Type = T::Border;
         }},
        {"type", [](R::ParameterSet& s) { s.Type = T::Border; },
         [](R::ParameterSet& s) { s.Type = T::Hatching; }},
        {"type before speed",
         [](R::ParameterSet& s) {
             s.Type = T::Border;
             s.LaserSpeed = 900;
         },
         [](R::ParameterSet& s) {
             s.Type = T::Hatching;
             s.LaserSpeed = 100;
         }},
        {"speed", [](R::ParameterSet& s) { s.LaserSpeed = 100; },
         [](R::ParameterSet& s) { s.LaserSpeed = 200; }},
        {"speed before the default laser set",
         [](R::ParameterSet& s) {
             s.LaserSpeed = 100;
             s.DefaultLaserSet.LaserDiameter = 0.3;
         },
         [](R::ParameterSet& s) { s.LaserSpeed = 200; }},
        {"default laser set", [](R::ParameterSet& s) { s.DefaultLaserSet.LaserPower = 50; },
         [](R::ParameterSet& s) { s.DefaultLaserSet.LaserPower = 60; }},
        {"default laser set before the list",
         [](R::ParameterSet& s) {
             s.DefaultLaserSet.ID = 1;
             // Two laser sets against none would put this side last, but the default set's ID, 1
             // against 2, decides earlier.
             s.LaserSets = {LS{}, LS{}};
         },
         [](R::ParameterSet& s) { s.DefaultLaserSet.ID = 2; }},
        {"second laser set",
         [](R::ParameterSet& s) {
             // The first entries are equal, so the comparison has to go on to the second one to
             // find a difference.
             s.LaserSets = {LS{}, LS{1, 100, 0.1}};
         },
         [](R::ParameterSet& s) {
             s.LaserSets = {LS{}, LS{2, 100, 0.1}};
         }},
        {"laser sets before the over-cure",
         [](R::ParameterSet& s) {
             s.LaserSets = {LS{1, 100, 0.1}};
             s.OverCure = 5;
         },
         [](R::ParameterSet& s) {
             s.LaserSets = {LS{1, 200, 0.1}};
         }},
        {"over-cure", [](R::ParameterSet& s) { s.OverCure = 0.1; },
         [](R::ParameterSet& s) { s.OverCure = 0.2; }},
        {"over-cure before the width",
         [](R::ParameterSet& s) {
             s.OverCure = 0.1;
             s.Width = 9;
         },
         [](R::ParameterSet& s) { s.OverCure = 0.2; }},
        {"width", [](R::ParameterSet& s) { s.Width = 1; }, [](R::ParameterSet& s) { s.Width = 2; }},
    };
    for (Row const& row : rows)
    {
        R::ParameterSet a, b;
        row.before(a);
        row.after(b);
        // Both directions are checked, as a comparison that ignored its arguments and answered -1
        // would pass the first alone.
        EXPECT_EQ(a.Compare(b), -1) << row.what;
        EXPECT_EQ(b.Compare(a), 1) << row.what;
    }
    // Against a set of another family the base rule answers, which never orders this one first.
    TrevAM::BuildJob::ParameterSet generic;
    R::ParameterSet a;
    EXPECT_NE(a.Compare(generic), -1);
}
