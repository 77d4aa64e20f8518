// The area hatching of one layer: line positions, directions and staggering, fill contours, a distance of
// 0, and the hatch lines of three areas against python3-shapely's intersection of the same lines.

#include "PostProcessHatchingSupport.h"

#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace hatchtest;
using slicetest::RectCW;

namespace
{
struct HatchAreaFixture : ::testing::Test
{
    std::shared_ptr<Parameters> p = MakeParameters();
    Poly shape = RectCW(250, 250, 20250, 20250);
    boost::shared_ptr<IStartingPointCalculatorFactory> startingPoints;

    M2DSlice Run(std::uint64_t layer, std::vector<Poly> const& polys)
    {
        HatchingContext c;
        c.parameters = p.get();
        c.layerThickness = 100;
        c.startingPoints = startingPoints;
        HatchingSteps steps(c);
        auto info = MakeInfo({{M2DSliceAreaInfo::SliceArea, polys}, {M2DSliceAreaInfo::Core, polys}});
        M2DSlice input(static_cast<std::int64_t>(layer * 100));
        M2DSlice output(static_cast<std::int64_t>(layer * 100));
        steps._FillAreaToHatch(input, info.get(), layer, output, &info->GetContourLayer(M2DSliceAreaInfo::Core));
        return output;
    }
};

// The constant coordinate of every vertical (x constant) hatch line.
std::vector<std::int64_t> VerticalLines(M2DSlice const& s)
{
    std::vector<std::int64_t> xs;
    for (Block const& b : Blocks(s))
        for (auto const& v : b.vectors)
            if (v.x1 == v.x2)
                xs.push_back(v.x1);
    return xs;
}

std::size_t HorizontalCount(M2DSlice const& s)
{
    std::size_t n = 0;
    for (Block const& b : Blocks(s))
        for (auto const& v : b.vectors)
            n += v.y1 == v.y2 && v.x1 != v.x2 ? 1 : 0;
    return n;
}
} // namespace

TEST_F(HatchAreaFixture, BothDirectionsAtTheLineDistance)
{
    M2DSlice const s = Run(0, {shape});
    EXPECT_EQ(VerticalLines(s).size(), 20u);
    EXPECT_EQ(HorizontalCount(s), 20u);
    for (Block const& b : Blocks(s))
        EXPECT_EQ(b.type, e2DSliceVectorTypeHatching);
}

TEST_F(HatchAreaFixture, TheFirstCoreTakesItsOwnHatching)
{
    // Core 0 in the middle of a square of side 30000; its own hatching is off while the main one is on.
    p->Core3d.resize(1);
    p->Core3d[0].NumberOfLayers = 1;
    p->Core3d[0].Hatching = p->Hatching;
    CoreSlices cores;
    cores.Set(0, 0, {RectCW(10000, 10000, 20000, 20000)});
    auto inside = [&] {
        HatchingContext c;
        c.parameters = p.get();
        c.layerThickness = 100;
        c.coreSlice = cores.Function();
        HatchingSteps steps(c);
        Poly const whole = RectCW(0, 0, 30000, 30000);
        auto info = MakeInfo({{M2DSliceAreaInfo::SliceArea, {whole}}, {M2DSliceAreaInfo::Core, {whole}}});
        M2DSlice input(std::int64_t(0)), output(std::int64_t(0));
        steps._FillAreaToHatch(input, info.get(), 0, output, &info->GetContourLayer(M2DSliceAreaInfo::Core));
        std::size_t n = 0;
        for (Block const& b : Blocks(output))
            for (auto const& v : b.vectors)
                n += std::min({v.x1, v.x2, v.y1, v.y2}) >= 10000 && std::max({v.x1, v.x2, v.y1, v.y2}) <= 20000;
        return n;
    };
    EXPECT_GT(inside(), 0u);
    p->Core3d[0].Hatching.Enabled = false;
    EXPECT_EQ(inside(), 0u);
}

TEST_F(HatchAreaFixture, AlternateXAndYLayers)
{
    p->Hatching.AlternateXandYLayers = true;
    M2DSlice const even = Run(0, {shape});
    M2DSlice const odd = Run(1, {shape});
    EXPECT_EQ(VerticalLines(even).size(), 20u);
    EXPECT_EQ(HorizontalCount(even), 0u);
    EXPECT_EQ(VerticalLines(odd).size(), 0u);
    EXPECT_EQ(HorizontalCount(odd), 20u);
}

TEST_F(HatchAreaFixture, StaggeredStartsAQuarterAndThreeQuartersIn)
{
    p->Hatching.DistanceX = 2500;
    p->Hatching.Star.Staggered = true;
    p->Hatching.AlternateXandYLayers = true;
    shape = RectCW(100, 100, 20100, 20100);
    for (auto [layer, offset] : {std::pair<std::uint64_t, std::int64_t>{0, 625}, {2, 625}})
    {
        auto const xs = VerticalLines(Run(layer, {shape}));
        ASSERT_FALSE(xs.empty());
        for (std::int64_t x : xs)
            EXPECT_EQ(((x % 2500) + 2500) % 2500, offset) << "layer " << layer;
    }
    // Odd layers carry Y lines only with the alternation; without it their X lines start at 1875.
    p->Hatching.AlternateXandYLayers = false;
    for (std::int64_t x : VerticalLines(Run(1, {shape})))
        EXPECT_EQ(((x % 2500) + 2500) % 2500, 1875);
}

TEST_F(HatchAreaFixture, ADistanceOfZeroMakesNoLinesInThatDirection)
{
    p->Hatching.DistanceY = 0;
    M2DSlice const s = Run(0, {shape});
    EXPECT_EQ(VerticalLines(s).size(), 20u);
    EXPECT_EQ(HorizontalCount(s), 0u);
}

TEST_F(HatchAreaFixture, FillContoursInsideTheBorders)
{
    p->Hatching.FillContours.Enabled = true;
    p->Hatching.FillContours.OffsetFromOutline = false;
    p->Hatching.FillContours.Count = 2;
    p->Hatching.FillContours.BorderOffset = 2000;
    p->Hatching.FillContours.ContourDistance = 500;
    p->Borders.NumberOfBorders = 3;
    p->Borders.BorderOffset = 1000;
    shape = RectCW(0, 0, 20000, 20000);
    M2DSlice const s = Run(0, {shape});
    std::vector<Block> fills;
    for (Block const& b : Blocks(s))
        if (b.type == e2DSliceVectorTypeHatchingBorder)
            fills.push_back(b);
    ASSERT_EQ(fills.size(), 2u);
    // Fill contour 1 lies 2000 + 2000 + 500 = 4500 inside the outline.
    std::int64_t minX = 1 << 30;
    for (auto const& v : fills[1].vectors)
        minX = std::min({minX, v.x1, v.x2});
    EXPECT_EQ(minX, 4500);
    EXPECT_EQ(fills[0].info.GetIndex(e2DSliceVectorTypeIndexBorder), 3);
    EXPECT_EQ(fills[1].info.GetIndex(e2DSliceVectorTypeIndexScanPriority), 0); // Count - 1 - i
}

// Starts fill contour 1 (border index 2 with one border) at its corner of largest x + y, every other
// contour at its corner of smallest x + y.
class CornerStarts : public IStartingPointCalculatorFactory
{
    struct Corner : M2DSliceUtilities::IContourStartingPointCalculator
    {
        bool largest;
        explicit Corner(bool l) : largest(l) {}
        M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override
        {
            M2DSliceContourPoint const* best = contour.GetFirstPoint();
            M2DSliceContourPoint const* q = best;
            for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, q = q->next)
                if ((q->x + q->y > best->x + best->y) == largest && q->x + q->y != best->x + best->y)
                    best = q;
            return best;
        }
    };

public:
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>
    CreateBorderStartingPointCalculator(Context const& context) override
    {
        return boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>(
            new Corner(context.typeInfo.GetIndex(e2DSliceVectorTypeIndexBorder) == 2));
    }
};

// With the closest neighbour, fill contours 0 and 1 start where the starting points say and the later ones
// nearest to where fill contour 1 started; without it, every one where the starting points say.
TEST_F(HatchAreaFixture, LaterFillContoursStartNearestToTheSecond)
{
    p->Hatching.FillContours.Enabled = true;
    p->Hatching.FillContours.OffsetFromOutline = true;
    p->Hatching.FillContours.Count = 4;
    p->Hatching.FillContours.BorderOffset = 1000;
    p->Hatching.FillContours.ContourDistance = 1000;
    startingPoints = boost::shared_ptr<IStartingPointCalculatorFactory>(new CornerStarts());
    shape = RectCW(0, 0, 20000, 20000);
    for (bool closest : {true, false})
    {
        p->VectorSorting.FindClosestNeighbor = closest;
        std::vector<std::pair<std::int64_t, std::int64_t>> starts;
        for (Block const& b : Blocks(Run(0, {shape})))
            if (b.type == e2DSliceVectorTypeHatchingBorder)
                starts.emplace_back(b.vectors.front().x1, b.vectors.front().y1);
        using Start = std::pair<std::int64_t, std::int64_t>;
        std::vector<Start> const expected =
            closest ? std::vector<Start>{{1000, 1000}, {18000, 18000}, {17000, 17000}, {16000, 16000}}
                    : std::vector<Start>{{1000, 1000}, {18000, 18000}, {3000, 3000}, {4000, 4000}};
        EXPECT_EQ(starts, expected) << (closest ? "closest neighbour" : "starting points");
    }
}

// A fill contour split at the borders of a down skin: the piece over the skin is cut away, unless fill
// contours go into the skin, the skin hatch overlaps or the skin has no layers; what is kept over the skin
// is flagged down-facing.
TEST_F(HatchAreaFixture, FillContoursOverASkinAreCutAwayUnlessTheyGoIntoIt)
{
    struct Row
    {
        char const* name;
        bool intoSkin, overlap;
        std::uint64_t layers;
        bool kept;
    };
    p->Hatching.FillContours.Enabled = true;
    p->Hatching.FillContours.OffsetFromOutline = true;
    p->Hatching.FillContours.Count = 1;
    p->Hatching.FillContours.BorderOffset = 1000;
    p->SkinFills.Enabled = true;
    p->SkinFills.Down.SplitBorder = true;
    p->SkinFills.Up.NumLayers = 0; // no up skin to cut at
    Poly const outline = RectCW(0, 0, 20000, 20000), skin = RectCW(-5000, -5000, 10000, 25000);
    for (Row const& row :
         {Row{"Cut", false, false, 1, false}, Row{"IntoSkin", true, false, 1, true},
          Row{"Overlapping", false, true, 1, true}, Row{"NoSkinLayers", false, false, 0, true}})
    {
        SCOPED_TRACE(row.name);
        p->SkinFills.Down.FillContoursIntoSkin = row.intoSkin;
        p->SkinFills.Down.Hatching.Overlap = row.overlap;
        p->SkinFills.Down.NumLayers = row.layers;
        HatchingContext c;
        c.parameters = p.get();
        c.layerThickness = 100;
        HatchingSteps steps(c);
        auto info = MakeInfo({{M2DSliceAreaInfo::SliceArea, {outline}},
                              {M2DSliceAreaInfo::Core, {outline}},
                              {M2DSliceAreaInfo::DownSkin, {skin}},
                              {M2DSliceAreaInfo::DownSkinCut, {skin}}});
        M2DSlice input(0), output(0);
        steps._FillAreaToHatch(input, info.get(), 0, output, &info->GetContourLayer(M2DSliceAreaInfo::Core));
        double overSkin = 0, beside = 0;
        bool flagged = false;
        for (Block const& b : Blocks(output))
        {
            if (b.type != e2DSliceVectorTypeHatchingBorder)
                continue;
            for (auto const& v : b.vectors)
            {
                // The part of the vector left of x 10000, over the skin.
                double const length = std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
                double share = std::max(v.x1, v.x2) <= 10000 ? 1.0 : 0.0;
                if (std::min(v.x1, v.x2) < 10000 && std::max(v.x1, v.x2) > 10000)
                    share = (10000.0 - double(std::min(v.x1, v.x2))) / std::abs(double(v.x2 - v.x1));
                overSkin += share * length;
                beside += (1.0 - share) * length;
                flagged = flagged || (share > 0.5 && b.info.GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
            }
        }
        // The fill contour runs 1000 inside the outline: 18000 by 18000.
        EXPECT_NEAR(beside, 9000 + 18000 + 9000, 1.0);
        EXPECT_NEAR(overSkin, row.kept ? 9000 + 18000 + 9000 : 0.0, 1.0);
        EXPECT_EQ(flagged, row.kept);
    }
}

TEST_F(HatchAreaFixture, HatchLinesShorterThanTheFilterDistanceAreDropped)
{
    Poly const triangle = {{250, 250}, {250, 20250}, {20250, 250}};
    auto lengths = [&](std::int64_t filter) {
        p->Hatching.FilterDistance = filter;
        return LineLengths(Run(0, {triangle}), e2DSliceVectorTypeHatching);
    };
    ExpectOnlyShortLinesDropped(lengths(0), lengths(5000), 5000);
}

TEST_F(HatchAreaFixture, OddLayerWithoutOddHatchingOutlinesPatternCells)
{
    p->UseOddLayerBorders = true;
    p->Hatching.EnabledOddLayers = false;
    p->Hatching.FillContours.Enabled = true;
    p->Pattern.Enabled = true;
    p->Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
    p->Pattern.Size = 10000;
    shape = RectCW(0, 0, 20000, 20000);
    M2DSlice const s = Run(1, {shape});
    std::size_t outlines = 0;
    for (Block const& b : Blocks(s))
        outlines += b.type == e2DSliceVectorTypeHatchingBorder ? 1 : 0;
    EXPECT_EQ(outlines, 4u);                                 // the four cells, no fill contour
    EXPECT_GT(CountVectors(s, e2DSliceVectorTypeHatching), 0u); // the lines still follow Enabled
}

// Rectangular cells are hatched in their own coordinates, one direction per cell by the cell's parity; the
// cells of the other shapes are hatched like the area they come from, in both directions.
TEST_F(HatchAreaFixture, OnlyRectangularPatternCellsTakeOneDirectionEach)
{
    struct Row
    {
        char const* name;
        M2DSliceGridSplitParameters::MShape type;
        bool oneDirectionPerCell;
    };
    p->Pattern.Enabled = true;
    p->Pattern.Size = 10000;
    shape = RectCW(0, 0, 20000, 20000);
    for (Row const& row : {Row{"Rectangular", M2DSliceGridSplitParameters::Rectangular, true},
                           Row{"Stripe", M2DSliceGridSplitParameters::Stripe, false},
                           Row{"Hexagonal", M2DSliceGridSplitParameters::Hexagonal, false}})
    {
        SCOPED_TRACE(row.name);
        p->Pattern.Type = row.type;
        M2DSlice const s = Run(0, {shape});
        std::map<std::int64_t, std::pair<bool, bool>> directions; // per cell: vertical, horizontal lines
        for (Block const& b : Blocks(s))
            if (b.type == e2DSliceVectorTypeHatching)
                for (auto const& v : b.vectors)
                {
                    auto& d = directions[b.info.GetIndex(e2DSliceVectorTypeIndexPattern)];
                    d.first = d.first || v.x1 == v.x2;
                    d.second = d.second || v.y1 == v.y2;
                }
        ASSERT_GT(directions.size(), 1u);
        std::size_t both = 0;
        for (auto const& [cell, d] : directions)
            both += d.first && d.second ? 1 : 0;
        if (row.oneDirectionPerCell)
            EXPECT_EQ(both, 0u);
        else
            EXPECT_GT(both, 0u);
    }
}

// The pattern's offset shrinks the area before it is split into cells: the cells' lines stay that far
// inside the outline.
TEST_F(HatchAreaFixture, ThePatternOffsetShrinksTheAreaBeforeTheSplit)
{
    p->Pattern.Enabled = true;
    p->Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
    p->Pattern.Size = 10000;
    shape = RectCW(0, 0, 20000, 20000);
    auto extent = [&](std::int64_t offset) {
        p->Pattern.Offset = offset;
        std::int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (Block const& b : Blocks(Run(0, {shape})))
            if (b.type == e2DSliceVectorTypeHatching)
                for (auto const& v : b.vectors)
                    for (std::int64_t c : {v.x1, v.y1, v.x2, v.y2})
                        lo = std::min(lo, c), hi = std::max(hi, c);
        return std::pair{lo, hi};
    };
    auto const [lo0, hi0] = extent(0);
    EXPECT_LT(lo0, 500);
    EXPECT_GT(hi0, 19500);
    auto const [lo, hi] = extent(1500);
    EXPECT_GE(lo, 1500 - 5);
    EXPECT_LE(hi, 18500 + 5);
    EXPECT_LT(lo, 2500) << "the lines still fill the shrunk area";
}

// ---- against python3-shapely ----

namespace
{
std::string Python()
{
    return TrevTest::HaveTool("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

Poly Circle(double cx, double cy, double r, int n, bool clockwise)
{
    Poly p;
    for (int i = 0; i < n; ++i)
    {
        double const a = (clockwise ? -1.0 : 1.0) * 2 * M_PI * (i + 0.5) / n;
        p.push_back({std::int64_t(std::lround(cx + r * std::cos(a))), std::int64_t(std::lround(cy + r * std::sin(a)))});
    }
    return p;
}

std::string Ring(Poly const& p)
{
    std::ostringstream o;
    o << '(';
    for (std::size_t i = 0; i <= p.size(); ++i)
        o << (i ? ", " : "") << p[i % p.size()].x << ' ' << p[i % p.size()].y;
    o << ')';
    return o.str();
}

struct ShapelyRow
{
    char const* name;
    std::vector<Poly> polys; // outer first, then holes
    double angle;
    double tolerance; // end deviation in units: the frame turn truncates to whole units both ways
};

class HatchAgainstShapely : public HatchAreaFixture, public ::testing::WithParamInterface<ShapelyRow>
{
};
} // namespace

TEST_P(HatchAgainstShapely, SegmentsAndLengthAgree)
{
    if (TrevTest::RunCommand(Python() + " -c 'import shapely'") != 0)
        GTEST_SKIP() << "python3-shapely is not installed";
    ShapelyRow const& row = GetParam();
    p->Hatching.Angle = row.angle;
    p->Hatching.AlternateXandYLayers = true; // X lines only on layer 0
    std::int64_t const d = p->Hatching.DistanceX;
    M2DSlice const s = Run(0, row.polys);

    std::string const path = TrevTest::ScratchPath("hatch.txt");
    {
        std::ofstream f(path);
        f << "POLYGON (";
        for (std::size_t i = 0; i < row.polys.size(); ++i)
            f << (i ? ", " : "") << Ring(row.polys[i]);
        f << ")\n" << row.angle << ' ' << d << " 0\n";
        for (Block const& b : Blocks(s))
            for (auto const& v : b.vectors)
                f << v.x1 << ' ' << v.y1 << ' ' << v.x2 << ' ' << v.y2 << '\n';
    }
    // Shapely intersects the lines u = k d (u = x cos t - y sin t) with the polygon; each of our
    // segments is matched to the nearest of shapely's by its two ends.
    std::string const script =
        "import sys, math\n"
        "from shapely import wkt\n"
        "from shapely.geometry import LineString\n"
        "lines=open(sys.argv[1]).read().split('\\n')\n"
        "poly=wkt.loads(lines[0]); t,d,off=map(float,lines[1].split()); t=math.radians(t)\n"
        "ours=[tuple(map(float,l.split())) for l in lines[2:] if l.strip()]\n"
        "c,s=math.cos(t),math.sin(t)\n"
        "xs=[x for x,y in poly.exterior.coords]; ys=[y for x,y in poly.exterior.coords]\n"
        "us=[x*c-y*s for x,y in poly.exterior.coords]; vs=[x*s+y*c for x,y in poly.exterior.coords]\n"
        "segs=[]\n"
        "k=math.floor(min(us)/d)-1\n"
        "while k*d<=max(us)+d:\n"
        "  u=k*d+off; v0=min(vs)-10; v1=max(vs)+10\n"
        "  g=LineString([(u*c+v0*s,-u*s+v0*c),(u*c+v1*s,-u*s+v1*c)]).intersection(poly)\n"
        "  parts=[g] if g.geom_type=='LineString' else list(getattr(g,'geoms',[]))\n"
        "  for q in parts:\n"
        "    if q.geom_type=='LineString' and q.length>0: segs.append(tuple(q.coords[0])+tuple(q.coords[-1]))\n"
        "  k+=1\n"
        "def dev(a,b):\n"
        "  d1=max(math.dist(a[0:2],b[0:2]),math.dist(a[2:4],b[2:4])); d2=max(math.dist(a[0:2],b[2:4]),math.dist(a[2:4],b[0:2]))\n"
        "  return min(d1,d2)\n"
        "worst=max([min(dev(o,q) for q in segs) for o in ours] or [0])\n"
        "print(len(ours), len(segs), worst, sum(math.dist(o[0:2],o[2:4]) for o in ours), poly.area)\n";
    std::string const scriptPath = TrevTest::ScratchPath("hatch.py");
    std::ofstream(scriptPath) << script;
    std::string out;
    int const rc = TrevTest::RunCommand(Python() + " '" + scriptPath + "' '" + path + "'", &out);
    ASSERT_EQ(rc, 0) << out;
    std::istringstream in(out);
    std::size_t ours = 0, theirs = 0;
    double worst = 0, length = 0, area = 0;
    in >> ours >> theirs >> worst >> length >> area;
    EXPECT_EQ(ours, theirs) << row.name;
    EXPECT_LE(worst, row.tolerance) << row.name;
    EXPECT_NEAR(length, area / double(d), 0.03 * area / double(d)) << row.name;
    RecordProperty(std::string("segments_") + row.name, std::to_string(ours));
    RecordProperty(std::string("worst_end_") + row.name, std::to_string(worst));
    RecordProperty(std::string("length_to_area_over_d_") + row.name, std::to_string(length / (area / double(d))));
    std::remove(path.c_str());
    std::remove(scriptPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Areas, HatchAgainstShapely,
    ::testing::Values(ShapelyRow{"square", {RectCW(250, 250, 20250, 20250)}, 0.0, 2.0},
                      ShapelyRow{"square30", {RectCW(250, 250, 20250, 20250)}, 30.0, 3.5},
                      ShapelyRow{"discWithHole", {Circle(10250, 10250, 9000, 96, true), Circle(10250, 10250, 3000, 48, false)}, 0.0, 2.0},
                      ShapelyRow{"discWithHole60", {Circle(10250, 10250, 9000, 96, true), Circle(10250, 10250, 3000, 48, false)}, 60.0, 3.5},
                      ShapelyRow{"lShape", {{{250, 250}, {250, 20250}, {8250, 20250}, {8250, 8250}, {20250, 8250}, {20250, 250}}}, 0.0, 2.0},
                      ShapelyRow{"lShape45", {{{250, 250}, {250, 20250}, {8250, 20250}, {8250, 8250}, {20250, 8250}, {20250, 250}}}, 45.0, 3.5}),
    [](auto const& info) { return std::string(info.param.name); });

// With the main record's Alternated set, s = (layer + area) mod 8 gives x first for even s, X inverted for
// s in 2..5 and Y inverted for s in 4..7; with it clear the flags are left as they were.
TEST(HatchingOrder, AlternationTurnsWithTheLayerAndTheArea)
{
    auto p = MakeParameters();
    p->Hatching.Star.Alternated = true;
    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    for (std::int64_t s = 0; s < 8; ++s)
    {
        bool xFirst = false, invertX = false, invertY = false;
        steps._DetermineHatchingOrderAndDirection(static_cast<std::uint64_t>(5 + s), 3, xFirst, invertX,
                                                  invertY);
        EXPECT_EQ(xFirst, s % 2 == 0) << s;
        EXPECT_EQ(invertX, s >= 2 && s <= 5) << s;
        EXPECT_EQ(invertY, s >= 4 && s <= 7) << s;
    }
    p->Hatching.Star.Alternated = false;
    bool xFirst = false, invertX = true, invertY = true;
    steps._DetermineHatchingOrderAndDirection(4, 0, xFirst, invertX, invertY);
    EXPECT_FALSE(xFirst);
    EXPECT_TRUE(invertX);
    EXPECT_TRUE(invertY);
}

// A rectangular pattern turns with the hatch angle of the area's record, and with the gas flow taken into
// account by the chess rule: (45 mod 90) + 30 = 75 degrees (the stripe rule would keep 45). Its cells, and
// the lines hatched in their own coordinates, run at that angle (or at its mirror image 90 - 75, whichever
// way the rotation turns), modulo a quarter turn.
TEST_F(HatchAreaFixture, ARectangularPatternTurnsWithTheHatchAngleAndTheGasFlow)
{
    struct Row
    {
        bool gasFlow;
        double expected;
    };
    for (Row const& row : {Row{false, 45.0}, Row{true, 75.0}})
    {
        p->Pattern.Enabled = true;
        p->Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
        p->Pattern.Size = 10000;
        p->Hatching.Angle = 45;
        p->Hatching.ConsiderGasFlow = row.gasFlow;
        p->Hatching.GasFlowDirection = 30;
        M2DSlice const out = Run(0, {shape});
        std::size_t lines = 0;
        for (Block const& b : Blocks(out))
            for (auto const& v : b.vectors)
            {
                ++lines;
                double const a =
                    std::atan2(double(v.y2 - v.y1), double(v.x2 - v.x1)) * 180.0 / 3.14159265358979;
                double const q = std::fmod(a + 360.0, 90.0);
                EXPECT_TRUE(std::fabs(q - row.expected) < 1.5 || std::fabs(q - (90.0 - row.expected)) < 1.5)
                    << row.gasFlow << ": (" << v.x1 << ", " << v.y1 << ")-(" << v.x2 << ", " << v.y2
                    << ") at " << a;
            }
        EXPECT_GT(lines, 10u) << row.gasFlow;
    }
}

// The cells of a rectangular pattern take turns by their chess colour: over a 20 mm square from the origin
// in 10 mm cells, the cells of colour 0 (lower left, upper right) get X lines (at 0 degrees, along y),
// those of colour 1 Y lines (along x).
TEST_F(HatchAreaFixture, RectangularPatternCellsTakeTurnsByColour)
{
    p->Pattern.Enabled = true;
    p->Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
    p->Pattern.Size = 10000;
    M2DSlice const out = Run(0, {RectCW(0, 0, 20000, 20000)});
    std::size_t lines = 0;
    for (Block const& b : Blocks(out))
        for (auto const& v : b.vectors)
        {
            std::int64_t const mx = (v.x1 + v.x2) / 2, my = (v.y1 + v.y2) / 2;
            if (std::llabs(mx - 10000) < 10 || std::llabs(my - 10000) < 10)
                continue; // on the line between two cells
            ++lines;
            bool const colourZero = (mx < 10000) == (my < 10000);
            bool const alongY = std::llabs(v.x2 - v.x1) < std::llabs(v.y2 - v.y1);
            EXPECT_EQ(alongY, colourZero)
                << "(" << v.x1 << ", " << v.y1 << ")-(" << v.x2 << ", " << v.y2 << ")";
        }
    EXPECT_GT(lines, 20u);
}
