// The hatch sweep against Clipper's open-path intersection of the same scan lines.
#include "slices/processing/M2DSliceOperatorHatching.h"

#include "SliceProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace
{
using Seg = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

struct Angle
{
    char const* name;
    bool axes, quarter;
    double degrees;
};

class HatchingAgainstClipper : public ::testing::TestWithParam<Angle>
{
};
} // namespace

TEST_P(HatchingAgainstClipper, SameVectorsAsClippedScanLines)
{
    Angle const a = GetParam();
    MHatchLayer out;
    if (a.axes)
        out.SetDirection(MHatchDirection::Axes);
    else if (a.quarter)
        out.SetDirection(MHatchDirection::Rotated90);
    else
        out.SetDirection(a.degrees);

    // Overlapping random stars; every point nudged so that its u in the hatch frame is odd, while the
    // scan lines (spacing 2000, offset 0) lie on even u: no vertex lies on a scan line.
    std::mt19937 rng(4711);
    M2DSliceContourLayer layer;
    ClipperLib::Paths clip;
    for (int i = 0; i < 12; ++i)
    {
        slicetest::Poly p = slicetest::RandomStar(rng, 100000 + 40000 * (i % 4), 100000 + 50000 * (i / 4), 15000,
                                                  60000, 40 + 5 * i);
        ClipperLib::Path q;
        for (slicetest::Pt& pt : p)
        {
            std::int64_t u = 0, v = 0;
            for (out.ToHatchFrame(pt.x, pt.y, u, v); (u & 1) == 0; out.ToHatchFrame(pt.x, pt.y, u, v))
                ++pt.x, ++pt.y;
            q.push_back(ClipperLib::IntPoint(u, v));
        }
        slicetest::AddContour(layer, p);
        clip.push_back(q);
    }
    M2DSliceOperatorHatching op;
    op.contourLayer = &layer;
    op.outputLayer = &out;
    op.spacing = 2000;
    op.Operate();

    std::vector<Seg> sweep;
    for (MHatchVector const& h : out.GetVectors())
        if (h.end != h.start)
            sweep.emplace_back(h.u, h.start, h.end);

    std::int64_t uMin, uMax, vMin, vMax;
    out.GetExtremes(uMin, uMax, vMin, vMax);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    for (std::int64_t c = (uMin / 2000 - 1) * 2000; c <= uMax + 2000; c += 2000)
    {
        ClipperLib::Path line{ClipperLib::IntPoint(c, vMin - 10), ClipperLib::IntPoint(c, vMax + 10)};
        clipper.AddPath(line, ClipperLib::ptSubject, false);
    }
    ClipperLib::PolyTree tree;
    ASSERT_TRUE(clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd));
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    std::vector<Seg> reference;
    for (ClipperLib::Path const& q : open)
    {
        ASSERT_EQ(q.size(), 2u);
        ASSERT_EQ(q[0].X, q[1].X);
        reference.emplace_back(q[0].X, std::min(q[0].Y, q[1].Y), std::max(q[0].Y, q[1].Y));
    }
    std::sort(sweep.begin(), sweep.end());
    std::sort(reference.begin(), reference.end());
    ASSERT_GT(reference.size(), 300u);
    ASSERT_EQ(sweep.size(), reference.size()) << a.name;
    std::int64_t worst = 0;
    for (std::size_t i = 0; i < sweep.size(); ++i)
    {
        ASSERT_EQ(std::get<0>(sweep[i]), std::get<0>(reference[i]));
        worst = std::max({worst, std::abs(std::get<1>(sweep[i]) - std::get<1>(reference[i])),
                          std::abs(std::get<2>(sweep[i]) - std::get<2>(reference[i]))});
    }
    EXPECT_LE(worst, 1) << a.name; // the sweep truncates, Clipper rounds
    RecordProperty("vectors", static_cast<int>(sweep.size()));
    RecordProperty("worstDeviation", static_cast<int>(worst));
}

INSTANTIATE_TEST_SUITE_P(Angles, HatchingAgainstClipper,
                         ::testing::Values(Angle{"0", true, false, 0.0}, Angle{"90", false, true, 90.0},
                                           Angle{"37", false, false, 37.0}),
                         [](auto const& info) { return std::string("deg") + info.param.name; });
