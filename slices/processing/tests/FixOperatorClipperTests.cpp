// The fix operator rejoins a polygon cut into shuffled open pieces; Clipper measures the polygon.
#include "slices/processing/M2DSliceOperatorFix.h"

#include "SliceProcessingTestSupport.h"
#include "slices/slicedata/M2DSlice.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FixOperatorAgainstClipper, ShuffledPiecesWithSmallGapsBecomeThePolygon)
{
    // A wavy ring of 2000 points (edges of about 0.03 mm) cut into 40 pieces; between two pieces one edge
    // is missing, a gap far below the 0.2 mm gap distance.
    slicetest::Poly ring;
    for (int i = 0; i < 2000; ++i)
    {
        double const a = -2 * M_PI * i / 2000;
        double const r = 100000 + 20000 * std::sin(5 * a);
        ring.push_back({std::int64_t(std::lround(r * std::cos(a))), std::int64_t(std::lround(r * std::sin(a)))});
    }
    std::mt19937 rng(2024);
    std::vector<int> cuts{0};
    std::uniform_int_distribution<int> length(20, 80);
    while (cuts.back() + 100 < 2000)
        cuts.push_back(cuts.back() + length(rng));
    cuts.push_back(2000);
    std::vector<slicetest::Poly> pieces;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
        pieces.emplace_back(ring.begin() + cuts[k], ring.begin() + cuts[k + 1]);
    std::shuffle(pieces.begin(), pieces.end(), rng);
    ASSERT_GT(pieces.size(), 20u);

    M2DSlice slice;
    {
        auto border = slice.GetBorderUpdate();
        for (slicetest::Poly const& p : pieces)
            slicetest::AddContour(*border, p, false);
    }
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    fix.Operate();

    M2DSliceContourLayer const& out = slice.GetBorder();
    ASSERT_EQ(out.GetNumContours(), 1u);
    EXPECT_TRUE(out.GetFirstContour()->IsClosed());
    double const clipperArea = std::abs(ClipperLib::Area(slicetest::ToClipper(ring)));
    double const slack = slicetest::Length(out); // one unit along the outline
    EXPECT_NEAR(slicetest::MaterialArea(out), clipperArea, slack);
    RecordProperty("pieces", static_cast<int>(pieces.size()));
}
