// The hatch sweep against Clipper's open-path intersection of the same scan lines.
#include "slices/processing/M2DSliceOperatorHatching.h"

#include "SliceProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

    // Random stars with a star-shaped hole each, apart from one another (so that Clipper inserts no
    // rounded crossing points); every point nudged so that its u in the hatch frame is odd, while the
    // scan lines (spacing 2000, offset 0) lie on even u: no vertex lies on a scan line.
    std::mt19937 rng(4711);
    M2DSliceContourLayer layer;
    ClipperLib::Paths clip;
    for (int i = 0; i < 12; ++i)
    {
        std::int64_t const cx = 100000 + 130000 * (i % 4), cy = 100000 + 130000 * (i / 4);
        slicetest::Poly outer = slicetest::RandomStar(rng, cx, cy, 25000, 60000, 40 + 5 * i);
        slicetest::Poly hole = slicetest::RandomStar(rng, cx, cy, 6000, 20000, 12 + i);
        std::reverse(hole.begin(), hole.end());
        for (slicetest::Poly* p : {&outer, &hole})
        {
            ClipperLib::Path q;
            for (slicetest::Pt& pt : *p)
            {
                std::int64_t u = 0, v = 0;
                for (out.ToHatchFrame(pt.x, pt.y, u, v); (u & 1) == 0; out.ToHatchFrame(pt.x, pt.y, u, v))
                    ++pt.x, ++pt.y;
                q.push_back(ClipperLib::IntPoint(u, v));
            }
            slicetest::AddContour(layer, *p);
            clip.push_back(q);
        }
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
    // Matched in order along each line with ends within `tolerance`; a vector without a partner must be a
    // sliver of a few units, whose ends the rounding of one side may have made equal (Clipper drops it).
    std::int64_t const tolerance = 1; // the sweep truncates, Clipper rounds
    std::size_t i = 0, j = 0;
    int slivers = 0;
    std::int64_t worst = 0;
    auto sliver = [&](Seg const& x) {
        ++slivers;
        EXPECT_LE(std::get<2>(x) - std::get<1>(x), 2 * tolerance) << a.name << " line " << std::get<0>(x);
    };
    while (i < sweep.size() || j < reference.size())
    {
        if (i == sweep.size())
            sliver(reference[j++]);
        else if (j == reference.size())
            sliver(sweep[i++]);
        else
        {
            auto [u1, s1, e1] = sweep[i];
            auto [u2, s2, e2] = reference[j];
            if (u1 == u2 && std::abs(s1 - s2) <= tolerance && std::abs(e1 - e2) <= tolerance)
            {
                worst = std::max({worst, std::abs(s1 - s2), std::abs(e1 - e2)});
                ++i, ++j;
            }
            else if (std::make_pair(u1, s1) < std::make_pair(u2, s2))
                sliver(sweep[i++]);
            else
                sliver(reference[j++]);
        }
    }
    EXPECT_EQ(slivers, 0) << a.name;
    EXPECT_LE(worst, tolerance) << a.name;
    RecordProperty("vectors", static_cast<int>(sweep.size()));
    RecordProperty("worstDeviation", static_cast<int>(worst));
    RecordProperty("slivers", slivers);
    std::printf("%s deg: %zu vectors, %zu Clipper segments, worst end deviation %ld, %d slivers\n", a.name,
                sweep.size(), reference.size(), long(worst), slivers);
}

INSTANTIATE_TEST_SUITE_P(Angles, HatchingAgainstClipper,
                         ::testing::Values(Angle{"0", true, false, 0.0}, Angle{"90", false, true, 90.0},
                                           Angle{"37", false, false, 37.0}),
                         [](auto const& info) { return std::string("deg") + info.param.name; });
