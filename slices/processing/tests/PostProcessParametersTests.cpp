// Defaults of the post-processing recipe at two unit scales, deep copies, the thread count and the
// settings the operator refuses.

#include "slices/processing/M2DSliceStackPostProcessParameters.h"

#include "common/shared/MInternalUnits.h"

#include <gtest/gtest.h>

#include <functional>

using namespace M2DSliceStackPostProcess;
using TrevSDK::Common::MInternalUnits;

namespace
{
// Holds the process-wide unit scale at a test value for one scope. The scale lives in a singleton,
// so without the restore in the destructor every later test in the same process would build its
// records at the wrong scale.
class UnitsScope
{
public:
    // The initialiser reads the old scale before the body sets the new one; saving it after Set
    // would store the test value and lose the original.
    explicit UnitsScope(double perMm) : m_old(MInternalUnits::GetInstance()->GetInternalUnitsPerMm())
    {
        EXPECT_TRUE(MInternalUnits::GetInstance()->Set(perMm));
    }
    ~UnitsScope() { MInternalUnits::GetInstance()->Set(m_old); }

private:
    double m_old;
};

// One scale and the length derived from it. tenthMm must be perMm / 10, for example 10000 units
// per mm and 1000 units for 0.1 mm, because the test computes its other scaled expectations from
// it.
struct ScaleRow
{
    double perMm;
    std::int64_t tenthMm; // 0.1 mm
};

class ParametersDefaults : public ::testing::TestWithParam<ScaleRow>
{
};

TEST_P(ParametersDefaults, ScaledAndFixedLengths)
{
    // The scale has to be in place before the record below is built, as the defaults are expected
    // to follow the scale in force at construction.
    UnitsScope units(GetParam().perMm);
    std::int64_t const t = GetParam().tenthMm;
    Parameters const p;
    EXPECT_EQ(p.Borders.BorderOffset, t);
    // Multiplying before dividing keeps the integer arithmetic exact: at t = 100 this gives 500 /
    // 2 = 250 units, which is 0.25 mm at 1000 units per mm.
    EXPECT_EQ(p.Hatching.DistanceX, t * 5 / 2);
    EXPECT_EQ(p.Hatching.DistanceY, t * 5 / 2);
    EXPECT_EQ(p.Hatching.FilterDistance, t);
    EXPECT_EQ(p.SkinFills.Down.Tolerance, t * 5 / 2);
    EXPECT_EQ(p.SkinFills.Up.Hatching.DistanceX, t * 7 / 10);
    EXPECT_EQ(p.SkinFills.Up.SkinBorderDistance, t * 7 / 10);
    // Fifty tenths of a millimetre, so 5 mm: 50000 units at 10000 units per mm.
    EXPECT_EQ(p.VectorSorting.ByRegionSorting.SortRegionsGridSize, t * 50);
    EXPECT_EQ(p.Accuracy.ReduceTolerance, t / 10);
    EXPECT_EQ(p.Accuracy.OffsetAccuracy, t / 10);
    EXPECT_EQ(p.SkinFills.Down.Borders.BorderOffset, t);
    // Fixed unit counts do not follow the scale.
    EXPECT_EQ(p.Hatching.FillContours.BorderOffset, 2000);
    EXPECT_EQ(p.Hatching.FillContours.ContourDistance, 500);
    EXPECT_EQ(p.Pattern.MergeLength, 10000);
    EXPECT_EQ(p.Hatching.InsufficientAreaLength, 5000);
    // The additional volume's hatch distance is also a fixed count: 1000 is expected at each of
    // the three scales.
    MAdditionalVolume const v;
    EXPECT_EQ(v.HatchDistance, 1000);
}

// Several scales are needed to tell scaled lengths from fixed ones. At 20000 units per mm, 0.1 mm
// is 2000 units, the same number as the fixed fill-contour offset; the other two rows separate
// them.
INSTANTIATE_TEST_SUITE_P(Scales, ParametersDefaults,
                         ::testing::Values(ScaleRow{10000.0, 1000}, ScaleRow{1000.0, 100}, ScaleRow{20000.0, 2000}));

// No scale is set here, so the expectations are limited to values that do not depend on it:
// switches, counts, factors, angles, enumerations and a zero length.
TEST(ParametersDefaultsFixed, SwitchesCountsAndEnumerations)
{
    Parameters const p;
    EXPECT_EQ(p.Borders.NumberOfBorders, 1u);
    EXPECT_TRUE(p.Borders.InsideOut);
    EXPECT_FALSE(p.Borders.TotalFill);
    EXPECT_DOUBLE_EQ(p.Borders.OffsetCorrection.AngleTreshold, 60.0);
    EXPECT_TRUE(p.Borders.OffsetCorrection.InsertIntoOffset);
    EXPECT_TRUE(p.Borders.OffsetCorrection.CorrectCorners);
    EXPECT_FALSE(p.Borders.OffsetCorrection.AdditionalBorders.IntermediateOffsetCorrection);
    EXPECT_TRUE(p.Hatching.Enabled);
    EXPECT_TRUE(p.Hatching.EnabledMeanderAlternation);
    EXPECT_TRUE(p.Hatching.OptimizedSorting);
    EXPECT_DOUBLE_EQ(p.Hatching.WindowSize, 120.0);
    EXPECT_EQ(p.Hatching.AngleIncrementInterval, 1u);
    EXPECT_TRUE(p.Hatching.Star.Alternated);
    EXPECT_FLOAT_EQ(p.Hatching.Meanders.MaxFactor, 5.0f);
    EXPECT_TRUE(p.Hatching.SpiralHatching.InsideOut);
    EXPECT_TRUE(p.SkinFills.Enabled);
    EXPECT_EQ(p.SkinFills.Down.NumLayers, 1u);
    // The down skin's hatching sorts optimised, the up skin's does not.
    EXPECT_TRUE(p.SkinFills.Down.Hatching.OptimizedSorting);
    EXPECT_FALSE(p.SkinFills.Up.Hatching.OptimizedSorting);
    EXPECT_FALSE(p.SkinFills.Up.Hatching.EnabledMeanderAlternation);
    EXPECT_EQ(p.SkinFills.Up.Hatching.FilterDistance, 0);
    EXPECT_TRUE(p.SkinFills.Up.Hatching.Overlap);
    EXPECT_FALSE(p.IncrementalHatching.Enabled);
    EXPECT_EQ(p.IncrementalHatching.GetNumHatchSteps(), 0u);
    EXPECT_EQ(p.Pattern.Type, M2DSliceGridSplitParameters::Hexagonal);
    EXPECT_EQ(p.Pattern.ShiftFactor, 1u);
    EXPECT_DOUBLE_EQ(p.Pattern.ProximityFilterFactor, 5.0);
    EXPECT_EQ(p.VectorSorting.ModeBorderStartingPoint, MVectorSorting::SharpestAngle);
    EXPECT_EQ(p.VectorSorting.Type, MVectorSorting::InsideOut);
    EXPECT_EQ(p.VectorSorting.ContourDirection, 3);
    EXPECT_EQ(p.VectorSorting.Order.size(), 12u);
    EXPECT_TRUE(p.VectorSorting.ByRegionSorting.CheckRegionPerVector);
    EXPECT_EQ(p.VectorSorting.ByRegionSorting.SortRegionsType, MVectorSorting::ByRegionSorting::SortNone);
    EXPECT_FALSE(p.VectorBlockMerging.Enabled);
    EXPECT_FALSE(p.UseOddLayerBorders);
    EXPECT_TRUE(p.Core3d.empty());
    // The refusal tests below rest on this: each changes a default record and takes the message as
    // the effect of that change, which holds only while the defaults themselves are accepted.
    EXPECT_TRUE(CheckParameters(p).empty());
}

TEST(ParametersCopy, ListsAreIndependent)
{
    Parameters source;
    source.Core3d.resize(2);
    source.Core3d[0].NumberOfLayers = 3;
    source.Borders.Offset = {100, 200};
    source.SkinFills.Down.NoSkinZPositions = {10, 20};
    source.IncrementalHatching.SetNumhatchSteps(1);

    // Copy construction is tested here and assignment further down, since the two are separate
    // operations and either could share lists on its own.
    Parameters copy = source;
    // Changes an element first and then the list's length, so sharing of either the elements or
    // the list itself would show in the source.
    copy.Core3d[0].NumberOfLayers = 7;
    copy.Core3d.pop_back();
    copy.Borders.Offset.push_back(300);
    copy.SkinFills.Down.NoSkinZPositions.insert(30);
    copy.IncrementalHatching.SetNumhatchSteps(4);

    // ASSERT stops the test before the next line indexes a list that may have become too short.
    ASSERT_EQ(source.Core3d.size(), 2u);
    EXPECT_EQ(source.Core3d[0].NumberOfLayers, 3u);
    EXPECT_EQ(source.Borders.Offset, (std::vector<std::int64_t>{100, 200}));
    EXPECT_EQ(source.SkinFills.Down.NoSkinZPositions, (std::set<std::int64_t>{10, 20}));
    EXPECT_EQ(source.IncrementalHatching.GetNumHatchSteps(), 1u);

    Parameters assigned;
    assigned = source;
    assigned.Borders.Offset.clear();
    EXPECT_EQ(source.Borders.Offset.size(), 2u);
}

TEST(BordersRecord, InnermostOffsetAndBorderMakerRecord)
{
    MBorders b;
    b.BorderOffset = 500;
    // With even spacing the innermost offset is (NumberOfBorders - 1) * BorderOffset: one border
    // gives 0 * 500 = 0, three give 2 * 500 = 1000.
    EXPECT_EQ(b.GetInnermostBorderOffset(), 0);
    b.NumberOfBorders = 3;
    EXPECT_EQ(b.GetInnermostBorderOffset(), 1000);
    b.DifferentOffsets = true;
    // With DifferentOffsets on, the list replaces the even spacing: three borders take the third
    // entry, 900, and not 2 * 500.
    b.Offset = {0, 300, 900};
    EXPECT_EQ(b.GetInnermostBorderOffset(), 900);
    b.NumberOfBorders = 5; // shorter list: the last entry there is
    EXPECT_EQ(b.GetInnermostBorderOffset(), 900);
    // An empty list gives 0 and does not fall back to the even spacing, although BorderOffset is
    // still 500.
    b.Offset.clear();
    EXPECT_EQ(b.GetInnermostBorderOffset(), 0);

    b.Offset = {1, 2};
    b.TotalFill = true;
    b.ThinAreaWidth = 7;
    auto const a = b.ToAdditionalBordersParameters();
    // The count stays at the five borders asked for even though the list holds two offsets; the
    // conversion does not shorten it to match.
    EXPECT_EQ(a.count, 5);
    EXPECT_TRUE(a.explicitOffsets);
    EXPECT_EQ(a.spacing, 500);
    EXPECT_EQ(a.offsets, b.Offset);
    EXPECT_TRUE(a.fillArea);
    EXPECT_EQ(a.thinAreaOffset, 7);
}

TEST(MeandersRecord, FactorIsClamped)
{
    Meanders m;
    m.Factor = 0.2f;
    EXPECT_FLOAT_EQ(m.GetClampedFactor(), 1.0f);
    m.Factor = 9.0f;
    EXPECT_FLOAT_EQ(m.GetClampedFactor(), 5.0f);
    m.Factor = 2.5f;
    EXPECT_FLOAT_EQ(m.GetClampedFactor(), 2.5f);
    // An upper bound below 2 holds; one below 1 counts as 1.
    m.MaxFactor = 1.5f;
    // Factor is still 2.5 from above, so the lowered bound cuts it to 1.5.
    EXPECT_FLOAT_EQ(m.GetClampedFactor(), 1.5f);
    m.MaxFactor = 0.5f;
    EXPECT_FLOAT_EQ(m.GetClampedFactor(), 1.0f);
}

struct ThreadRow
{
    bool enabled;
    std::int64_t n;
    std::int64_t expected;
};

class ThreadCount : public ::testing::TestWithParam<ThreadRow>
{
};

// A disabled record gives one thread whatever NumThreads says, and an enabled one gives at least
// one, so callers can divide work by the result without checking for zero.
TEST_P(ThreadCount, GetNumThreads)
{
    ThreadingParameters t;
    t.Enabled = GetParam().enabled;
    t.NumThreads = GetParam().n;
    EXPECT_EQ(t.GetNumThreads(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ThreadCount,
                         ::testing::Values(ThreadRow{false, 8, 1}, ThreadRow{true, 8, 8}, ThreadRow{true, 0, 1},
                                           ThreadRow{true, -1, 1}));

TEST(ThreadCountDefault, IsOne)
{
    EXPECT_EQ(ThreadingParameters{}.GetNumThreads(), 1);
}

struct RefusalRow
{
    // Becomes the gtest case name, so it must be unique in the table and consist of letters,
    // digits and underscores.
    char const* name;
    // Applied to a fresh default record, so nothing carries over from one row to the next.
    std::function<void(Parameters&)> change;
    char const* field; // part of the message
};

class Refusals : public ::testing::TestWithParam<RefusalRow>
{
};

TEST_P(Refusals, MessageNamesTheField)
{
    Parameters p;
    GetParam().change(p);
    std::string const e = CheckParameters(p);
    ASSERT_FALSE(e.empty());
    EXPECT_NE(e.find(GetParam().field), std::string::npos) << e;
}

// The longer field paths prove that nested records are checked and named in full. The first row's
// text is also a substring of the skin and core paths, so by itself it does not tell these apart.
INSTANTIATE_TEST_SUITE_P(
    Rows, Refusals,
    ::testing::Values(
        RefusalRow{"AngleInterval", [](Parameters& p) { p.Hatching.AngleIncrementInterval = 0; },
                   "Hatching.AngleIncrementInterval"},
        RefusalRow{"SkinAngleInterval", [](Parameters& p) { p.SkinFills.Up.Hatching.AngleIncrementInterval = 0; },
                   "SkinFills.Up.Hatching.AngleIncrementInterval"},
        RefusalRow{"CoreAngleInterval",
                   [](Parameters& p) {
                       // The default record has no cores, so one must be added before it can be
                       // indexed; its index then appears in the expected message.
                       p.Core3d.resize(1);
                       p.Core3d[0].Hatching.AngleIncrementInterval = 0;
                   },
                   "Core3d[0].Hatching.AngleIncrementInterval"},
        RefusalRow{"WindowZero",
                   [](Parameters& p) {
                       // The window is checked only while LimitRotation is on; without this line a
                       // size of zero would be accepted, as the boundary test below shows.
                       p.Hatching.LimitRotation = true;
                       p.Hatching.WindowSize = 0.0;
                   },
                   "Hatching.WindowSize"},
        RefusalRow{"WindowAbove",
                   [](Parameters& p) {
                       p.Hatching.LimitRotation = true;
                       p.Hatching.WindowSize = 361.0;
                   },
                   "Hatching.WindowSize"},
        RefusalRow{"TotalFillOffset",
                   [](Parameters& p) {
                       p.Borders.TotalFill = true;
                       p.Borders.BorderOffset = 0;
                   },
                   "Borders.BorderOffset"},
        RefusalRow{"GridSize",
                   [](Parameters& p) {
                       auto& r = p.VectorSorting.ByRegionSorting;
                       // The grid size is made zero with region sorting switched on and a sorting
                       // type chosen, so that the value is really in use.
                       r.Enabled = true;
                       r.SortRegionsType = MVectorSorting::ByRegionSorting::SortXY;
                       r.SortRegionsGridSize = 0;
                   },
                   "SortRegionsGridSize"},
        RefusalRow{"DownLayers", [](Parameters& p) { p.SkinFills.Down.NumLayers = MaxSkinNumLayers + 1; },
                   "SkinFills.Down.NumLayers"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(RefusalsBoundary, AcceptedEdges)
{
    Parameters p;
    p.Hatching.WindowSize = 0.0; // not read without LimitRotation
    p.Hatching.LimitRotation = false;
    p.Borders.BorderOffset = 0; // not read without TotalFill
    // The largest accepted layer count; the refusal table takes this constant plus one.
    p.SkinFills.Up.NumLayers = MaxSkinNumLayers;
    EXPECT_TRUE(CheckParameters(p).empty());
    p.Hatching.LimitRotation = true;
    // The window's upper bound is inclusive: 360 passes here and 361 is refused above.
    p.Hatching.WindowSize = 360.0;
    EXPECT_TRUE(CheckParameters(p).empty());
    p.Borders.TotalFill = true;
    // One internal unit is the smallest spacing that total fill accepts, next to the refused zero.
    p.Borders.BorderOffset = 1;
    EXPECT_TRUE(CheckParameters(p).empty());
}
} // namespace
