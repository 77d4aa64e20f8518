// The grid split: passes per shape, refused parameters, the grids' cell indices and colours, the 2 x 2
// rectangle case, filter and order, per-layer phases, hexagon cell areas, and every tiling shape against
// Clipper (the cells together cover exactly the input and do not overlap).

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceGridSplitGrids.h"

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <memory>

using namespace slicetest;
using GS = M2DSliceGridSplitParameters;
using Split = M2DSliceOperatorGridSplit;

namespace
{
M2DSliceContourLayer Layer(std::vector<Poly> const& polys)
{
    M2DSliceContourLayer layer;
    AddPolys(layer, polys);
    return layer;
}

GS Params(GS::MShape shape, std::int64_t size, std::int64_t sizeY = 0)
{
    GS p;
    p.Type = shape;
    p.Size = size;
    p.SizeY = sizeY;
    return p;
}

std::vector<Split::Area> SplitLayer(M2DSliceContourLayer const& in, GS const& p, Split::Options o = {}, std::uint64_t layer = 0,
                             Split* keep = nullptr)
{
    std::vector<Split::Area> out;
    Split local;
    Split& s = keep != nullptr ? *keep : local;
    s.input = &in;
    s.output = &out;
    s.parameters = p;
    s.options = o;
    s.layerIndex = layer;
    EXPECT_TRUE(s.Operate());
    return out;
}

std::vector<Split::Area> NonEmpty(std::vector<Split::Area> const& areas)
{
    std::vector<Split::Area> out;
    for (auto const& a : areas)
        if (a.GetData()->GetNumContours() > 0)
            out.push_back(a);
    return out;
}

ClipperLib::Paths Paths(M2DSliceContourLayer const& layer)
{
    ClipperLib::Paths out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out.push_back(ToClipper(Points(*c)));
    return out;
}

double Perimeter(M2DSliceContourLayer const& layer)
{
    double s = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            s += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
    }
    return s;
}
} // namespace

struct PassRow
{
    GS::MShape shape;
    std::int64_t overlap, thickness;
    std::uint32_t passes;
};

class GridSplitPasses : public ::testing::TestWithParam<PassRow>
{
};

TEST_P(GridSplitPasses, PerShape)
{
    GS p;
    p.Type = GetParam().shape;
    p.Overlap = GetParam().overlap;
    p.IntergridThickness = GetParam().thickness;
    EXPECT_EQ(p.GetNumPasses(), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridSplitPasses,
                         ::testing::Values(PassRow{GS::Rectangular, 0, 0, 4}, PassRow{GS::Rectangular, 0, 5, 2},
                                           PassRow{GS::Diamond, -1, 0, 1}, PassRow{GS::Diamond, 0, 0, 4},
                                           PassRow{GS::Diamond, -1, 5, 2}, PassRow{GS::Hexagonal, 0, 0, 3},
                                           PassRow{GS::Hexagonal, 0, 5, 2}, PassRow{GS::Stripe, -1, 0, 1},
                                           PassRow{GS::StripeBricks, 0, 5, 2}, PassRow{GS::MShape(9), 0, 0, 0}));

struct RefusalRow
{
    GS params;
    double brick;
    char const* what;
};

class GridSplitRefuses : public ::testing::TestWithParam<RefusalRow>
{
};

TEST_P(GridSplitRefuses, BadSizesWithoutOutput)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 100, 100)});
    std::vector<Split::Area> out;
    Split s;
    s.input = &in;
    s.output = &out;
    s.parameters = GetParam().params;
    s.parameters.SetBrickWallParams(true, GetParam().brick);
    EXPECT_FALSE(s.Operate()) << GetParam().what;
    EXPECT_TRUE(out.empty()) << GetParam().what;
}

namespace
{
GS WithShiftFactor(GS p, std::uint64_t f)
{
    p.ShiftFactor = f;
    return p;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Rows, GridSplitRefuses,
    ::testing::Values(RefusalRow{Params(GS::Rectangular, 0, 10), 0, "size x 0"},
                      RefusalRow{Params(GS::Rectangular, 10, 0), 0, "rectangles without size y"},
                      RefusalRow{WithShiftFactor(Params(GS::Rectangular, 10, 10), 0), 0, "shift factor 0"},
                      RefusalRow{WithShiftFactor(Params(GS::Stripe, 10), 0), 0, "shift factor 0 for stripes"},
                      RefusalRow{Params(GS::Diamond, 1), 0, "diamond step s / sqrt 2 is 0"},
                      RefusalRow{Params(GS::Hexagonal, 1), 0, "hexagon step s / 2 is 0"},
                      RefusalRow{Params(GS::Rectangular, 1, 10), 0.5, "brick wall half pitch 0"},
                      RefusalRow{Params(GS::Hexagonal, -5), 0, "negative size"}));

TEST(GridSplit, NormalisesShiftsAndBrickFactor)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 30, 30)});
    GS p = Params(GS::Rectangular, 10, 10);
    p.ShiftX = -1;
    p.ShiftY = 23;
    p.SetBrickWallParams(true, 1.25);
    Split s;
    SplitLayer(in, p, {}, 0, &s);
    EXPECT_EQ(s.parameters.ShiftX, 9);
    EXPECT_EQ(s.parameters.ShiftY, 3);
    EXPECT_DOUBLE_EQ(s.parameters.GetBrickWallFactor(), 0.25);
}

TEST(GridSplit, TwoByTwoSquaresGiveFourColouredCellsByCellIndex)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 20, 20)});
    Split s;
    std::vector<Split::Area> const out = SplitLayer(in, Params(GS::Rectangular, 10, 10), {true, false, false}, 0, &s);
    ASSERT_EQ(out.size(), 4u);
    auto const* g = dynamic_cast<Split::GridSquares const*>(s.GetCurrentGrid());
    ASSERT_NE(g, nullptr);
    std::int32_t const colours[4] = {0, 1, 1, 0};
    for (std::size_t i = 0; i < 4; ++i)
    {
        std::uint64_t const column = i / 2, row = i % 2;
        EXPECT_EQ(out[i].cellIndex, row + column * g->rows) << i;
        EXPECT_EQ(out[i].colour, colours[i]) << i;
        EXPECT_DOUBLE_EQ(MaterialArea(*out[i].GetData()), 100.0) << i;
        EXPECT_FALSE(out[i].GetTransformation()) << i; // slice coordinates
    }
    M2DSliceContour outline;
    s.CreateCellContour(out[3].cellIndex, outline);
    EXPECT_EQ(Points(outline), (Poly{{10, 10}, {10, 20}, {20, 20}, {20, 10}}));
}

TEST(GridSplit, SquareGridIndicesAndColours)
{
    GS const p = Params(GS::Rectangular, 10, 10);
    Split::GridSquares g(&p);
    g.Init(0, 0, 30, 30, 10, 10, 0, 0, 0);
    EXPECT_EQ(g.GetCellIndex(-1, 5), static_cast<std::uint64_t>(-1)); // left of the origin
    for (auto [x, y] : {std::pair<std::int64_t, std::int64_t>{101, 5}, {5, -1}, {5, 101}}) // right, below, above
        EXPECT_EQ(g.GetCellIndex(x, y), static_cast<std::uint64_t>(-1)) << x << "," << y;
    EXPECT_EQ(g.GetCellIndex(15, 25), 2 + 1 * g.rows);
    EXPECT_EQ(g.GetBlackWhiteIndex(0), 0);
    EXPECT_EQ(g.GetBlackWhiteIndex(1), 1); // one row up
    std::int64_t x = 0, y = 0;
    g.GetOriginOfCell(1 + g.rows, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
    std::vector<std::uint64_t> cells;
    std::vector<Split::eMergeDirection> directions;
    g.GetMergeCandidates(0, cells, directions); // an even cell merges along x: only +x exists
    EXPECT_EQ(cells, (std::vector<std::uint64_t>{g.rows}));
    EXPECT_EQ(directions, (std::vector<Split::eMergeDirection>{Split::eMergePlusX}));
}

// A brick wall counts half cells; every second row (or column) of bricks starts shifted by the factor of
// a cell, a factor of a half or more shifting it back by one minus the factor.
TEST(GridSplit, BrickWallCellOrigins)
{
    struct Row
    {
        char const* name;
        bool xBased;
        double factor;
        std::uint64_t cell;
        std::int64_t x, y;
    };
    for (Row const& row :
         {Row{"FirstBrick", true, 0.25, 0, 0, 0}, Row{"ShiftedRow", true, 0.25, 2, 2, 10},
          Row{"EvenRowOfTheNextPair", true, 0.25, 24, 10, 20},
          Row{"ShiftedRowOfTheNextPair", true, 0.25, 26, 12, 30}, Row{"ShiftedBack", true, 0.75, 2, -2, 10},
          Row{"ShiftedColumn", false, 0.25, 20, 10, 2}, Row{"PastTheGrid", true, 0.25, 100, 3, 3}})
    {
        SCOPED_TRACE(row.name);
        GS p = Params(GS::Rectangular, 10, 10);
        p.SetBrickWallParams(row.xBased, row.factor);
        Split::GridSquares g(&p);
        g.Init(0, 0, 30, 30, 10, 10, 0, 0, row.cell == 100 ? 3 : 0);
        ASSERT_EQ(g.rows, 5u);
        std::int64_t x = -99, y = -99;
        g.GetOriginOfCell(row.cell, x, y);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
        EXPECT_EQ(g.GetCellIndex(15, 25), 5u + 3u * 5u * 2u) << "half cells";
        // the same grid laid from (100, 100): half cells counted from its origin
        Split::GridSquares moved(&p);
        moved.Init(100, 100, 130, 130, 10, 10, 0, 0, 0);
        EXPECT_EQ(moved.GetCellIndex(115, 125), 5u + 3u * 5u * 2u) << "half cells from the origin";
    }
}

// A brick wall factor above 1 keeps its fractional part; 1 itself stays.
TEST(GridSplit, TheBrickWallFactorIsNormalisedBelowTwo)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 30000, 30000)});
    for (auto [given, kept] : {std::pair{1.0, 1.0}, std::pair{2.25, 0.25}})
    {
        Split s;
        GS p = Params(GS::Rectangular, 10000, 10000);
        p.SetBrickWallParams(true, given);
        SplitLayer(in, p, {}, 0, &s);
        EXPECT_DOUBLE_EQ(s.parameters.GetBrickWallFactor(), kept) << given;
    }
}

TEST(GridSplit, FilterEmptiesSmallCellsButKeepsThinLongOnes)
{
    // cells of 1 mm: the area reaches 0.2 mm into the second column and the second row
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 12000, 12000)});
    GS p = Params(GS::Rectangular, 10000, 10000);
    p.CellFilter = {true, 5000, 5000};
    std::vector<Split::Area> const out = SplitLayer(in, p);
    std::vector<double> areas;
    for (auto const& a : out)
        areas.push_back(MaterialArea(*a.GetData()));
    std::sort(areas.begin(), areas.end());
    EXPECT_EQ(areas, (std::vector<double>{0, 2e7, 2e7, 1e8})); // the 0.2 mm corner emptied, the 0.2 x 1 mm strips kept
}

TEST(GridSplit, MeanderOrderRunsColumnsUpAndDown)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 20, 30)});
    GS p = Params(GS::Rectangular, 10, 10);
    p.CellOrder.Mode = GS::CellOrder::eColumnsMeander;
    Split s;
    std::vector<Split::Area> const out = SplitLayer(in, p, {}, 0, &s);
    ASSERT_EQ(out.size(), 6u);
    std::vector<std::pair<std::int64_t, std::int64_t>> got;
    for (auto const& a : out)
    {
        std::int64_t x0, y0, x1, y1;
        M2DSliceUtilities::GetExtremes(*a.GetData(), x0, y0, x1, y1);
        got.push_back({x0 / 10, y0 / 10});
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}));
}

TEST(GridSplit, ShiftFactorAdvancesThePhasePerLayer)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 40, 40)});
    auto origin = [&](std::uint64_t f, std::uint64_t layer) {
        GS p = Params(GS::Rectangular, 10, 10);
        p.ShiftFactor = f;
        Split s;
        SplitLayer(in, p, {}, layer, &s);
        return dynamic_cast<Split::GridSquares const&>(*s.GetCurrentGrid()).originX;
    };
    EXPECT_EQ(origin(1, 0), origin(1, 1));
    EXPECT_EQ(origin(2, 0), 0);
    EXPECT_EQ(origin(2, 1), -5); // half a cell
    EXPECT_EQ(origin(2, 2), 0);
}

TEST(GridSplit, WorkingInTheGridFrameCarriesTheBackRotationAndCellCoordinates)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 20000, 20000)});
    GS p = Params(GS::Rectangular, 10000, 10000);
    p.Rotation = 30;
    std::vector<Split::Area> const out = NonEmpty(SplitLayer(in, p, {true, true, true}));
    double total = 0;
    for (auto const& a : out)
    {
        ASSERT_TRUE(a.GetTransformation());
        M2DSliceContourLayer back(*a.GetData());
        M2DSliceUtilities::Transform(back, *a.GetTransformation(), M2DSliceUtilities::TransformOptions());
        std::int64_t x0, y0, x1, y1;
        M2DSliceUtilities::GetExtremes(back, x0, y0, x1, y1);
        EXPECT_GE(x0, -2);
        EXPECT_LE(x1, 20002);
        total += MaterialArea(back);
    }
    EXPECT_NEAR(total, 4e8, 80000 * 1.5); // a unit of truncation along the outline, each way
}

TEST(GridSplit, HexagonCellsHaveTheAreaOfARegularHexagon)
{
    std::int64_t const s = 1000;
    M2DSliceContourLayer const in = Layer({RectCW(-20000, -20000, 20000, 20000)});
    std::vector<Split::Area> const out = NonEmpty(SplitLayer(in, Params(GS::Hexagonal, s)));
    double const regular = 3.0 * std::sqrt(3.0) / 2.0 * double(s) * double(s);
    std::size_t whole = 0;
    std::set<std::uint64_t> cells; // the cell the grid gives each whole hexagon: its own, the lowest row included
    for (auto const& a : out)
    {
        double const area = MaterialArea(*a.GetData());
        if (area > 0.9 * regular)
        {
            ++whole;
            EXPECT_NEAR(area, regular, regular * 1e-4);
            EXPECT_TRUE(cells.insert(a.cellIndex).second) << a.cellIndex;
        }
    }
    EXPECT_GT(whole, 400u); // 1600 / 2.6 cells, less the cut ones at the edge
}

TEST(GridSplit, HexagonGridClampsPointsOutsideToItsCells)
{
    Split::GridHexagons g;
    g.Init(0, 0, 30, 20, 3, 4);
    Split::GridHexagons::Cell c;
    c.centreX = 10;
    c.centreY = 10;
    c.width = 40;
    c.height = 20;
    g.AddCell(c);
    for (auto [x, y] : {std::pair<std::int64_t, std::int64_t>{1000000, 1000000}, {-1000000, 5}, {5, 1000000}})
        EXPECT_LT(g.GetCellIndex(x, y), 3u * 4u) << x << "," << y;
    EXPECT_EQ(g.GetCellIndex(12, 9), 0u); // the one cell, at column 0 row 0
}

TEST(GridSplit, EmptyInputGivesOneEmptyAreaPerPass)
{
    M2DSliceContourLayer const in;
    std::vector<Split::Area> const out = SplitLayer(in, Params(GS::Hexagonal, 100));
    ASSERT_EQ(out.size(), 3u);
    for (auto const& a : out)
        EXPECT_EQ(a.GetData()->GetNumContours(), 0u);
}

// ---- against Clipper ----
struct CoverRow
{
    GS::MShape shape;
    double rotation;
    std::uint64_t layer;
    bool tiles; // the pattern covers the plane (the stripe chains of squares, bricks and hexagons do not)
    std::int64_t thickness = 0; // intergrid lines
};

class GridSplitAgainstClipper : public ::testing::TestWithParam<CoverRow>
{
};

TEST_P(GridSplitAgainstClipper, CellsCoverTheInputWithoutOverlap)
{
    CoverRow const& r = GetParam();
    std::mt19937 rng(116 + static_cast<unsigned>(r.shape));
    std::vector<Poly> const raw{RandomStar(rng, 0, 0, 15000, 30000, 24), RectCCW(-3000, -3000, 3000, 3000)};
    M2DSliceContourLayer const in = Layer(raw);
    GS p = Params(r.shape, 4000, 4000);
    p.Rotation = r.rotation;
    p.RotationIncrement = 7;
    p.ShiftX = 1300;
    p.ShiftFactor = 3;
    p.IntergridThickness = r.thickness;
    std::vector<Split::Area> const out = NonEmpty(SplitLayer(in, p, {}, r.layer));
    ASSERT_FALSE(out.empty());
    ClipperLib::Paths all;
    double sum = 0, perimeter = 0;
    for (auto const& a : out)
    {
        ClipperLib::Paths const q = Paths(*a.GetData());
        all.insert(all.end(), q.begin(), q.end());
        sum += ClipperArea(q);
        perimeter += Perimeter(*a.GetData());
    }
    ClipperLib::Paths united;
    ClipperLib::Clipper u;
    u.AddPaths(all, ClipperLib::ptSubject, true);
    u.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double const input = ClipperArea(ToClipper(raw));
    double const slack = perimeter; // a unit of rounding along every cell edge
    if (r.tiles)
        EXPECT_NEAR(ClipperArea(united), input, slack);
    EXPECT_NEAR(sum, ClipperArea(united), slack); // no two cells overlap
    // and nothing outside the input
    ClipperLib::Clipper outside;
    outside.AddPaths(united, ClipperLib::ptSubject, true);
    outside.AddPaths(ToClipper(raw), ClipperLib::ptClip, true);
    ClipperLib::Paths beyond;
    outside.Execute(ClipperLib::ctDifference, beyond, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    EXPECT_LT(std::fabs(ClipperArea(beyond)), slack);
    // pairwise: the intersection of any two cells has no area
    double worst = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = i + 1; j < out.size(); ++j)
        {
            ClipperLib::Clipper c;
            c.AddPaths(Paths(*out[i].GetData()), ClipperLib::ptSubject, true);
            c.AddPaths(Paths(*out[j].GetData()), ClipperLib::ptClip, true);
            ClipperLib::Paths both;
            c.Execute(ClipperLib::ctIntersection, both, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            // the booleans reduce their results within half a micrometre (5 units), so a shared edge may
            // leave a sliver that thin: up to 5 + 1 units along half the shorter outline
            double const shared = 3.0 * std::min(Perimeter(*out[i].GetData()), Perimeter(*out[j].GetData()));
            worst = std::max(worst, std::fabs(ClipperArea(both)) / shared);
        }
    EXPECT_LT(worst, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridSplitAgainstClipper,
                         ::testing::Values(CoverRow{GS::Rectangular, 0, 0, true}, CoverRow{GS::Rectangular, 25, 4, true},
                                           CoverRow{GS::Diamond, 0, 1, true}, CoverRow{GS::Diamond, 40, 2, true},
                                           CoverRow{GS::Hexagonal, 0, 0, true}, CoverRow{GS::Hexagonal, 15, 5, true},
                                           CoverRow{GS::Stripe, 0, 0, true}, CoverRow{GS::Stripe, 60, 1, true},
                                           CoverRow{GS::StripeSquares, 10, 0, false},
                                           CoverRow{GS::StripeBricks, 0, 1, false},
                                           CoverRow{GS::StripeHexagons, 0, 0, false},
                                           // cells and the lines between them together
                                           CoverRow{GS::Rectangular, 10, 1, true, 400}, CoverRow{GS::Diamond, 0, 0, true, 400},
                                           CoverRow{GS::Hexagonal, 30, 2, true, 400}));

TEST(GridSplit, IntergridLinesLieBetweenTheCells)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 20000, 20000)});
    GS p = Params(GS::Rectangular, 10000, 10000);
    p.IntergridThickness = 1000;
    std::vector<Split::Area> const out = NonEmpty(SplitLayer(in, p));
    double cells = 0, lines = 0;
    for (auto const& a : out)
    {
        double const area = MaterialArea(*a.GetData());
        (area == 9000.0 * 9000.0 ? cells : lines) += area;
    }
    EXPECT_DOUBLE_EQ(cells, 4 * 9000.0 * 9000.0); // each cell less half the line on every side
    EXPECT_DOUBLE_EQ(lines, 4e8 - cells);
}

TEST(GridSplit, SmallCellsMergeIntoTheirNeighbour)
{
    // cells of 1 mm; the area reaches 0.2 mm into the second column (or row): that sliver's cell is odd, and
    // it joins its neighbour on the left (along x) or below (along y)
    struct Row
    {
        Poly input;
        std::int64_t mergeX, mergeY;
        std::int32_t directionOdd;
        std::size_t areas = 1; // 2: the sliver is as high as the merge height, which is not below it
        std::int32_t directionEven = 0;
    };
    // The sliver at the left or at the bottom lies in an even cell and joins its neighbour on the right or above.
    for (Row const& row : {Row{RectCW(0, 0, 12000, 10000), 5000, 20000, 0}, Row{RectCW(0, 0, 10000, 12000), 20000, 5000, 1},
                           Row{RectCW(0, 0, 12000, 10000), 5000, 10000, 0, 2},
                           Row{RectCW(-2000, 0, 10000, 10000), 5000, 20000, 1, 1, 0},
                           Row{RectCW(0, -2000, 10000, 10000), 20000, 5000, 0, 1, 1}})
    {
        M2DSliceContourLayer const in = Layer({row.input});
        GS p = Params(GS::Rectangular, 10000, 10000);
        p.CellMerge.Enabled = true;
        p.CellMerge.X = row.mergeX;
        p.CellMerge.Y = row.mergeY;
        p.CellMerge.DirectionOdd = row.directionOdd;
        p.CellMerge.DirectionEven = row.directionEven;
        std::vector<Split::Area> const out = NonEmpty(SplitLayer(in, p));
        ASSERT_EQ(out.size(), row.areas) << row.directionOdd;
        if (row.areas == 1)
        {
            EXPECT_DOUBLE_EQ(MaterialArea(*out[0].GetData()), 1.2e8) << row.directionOdd;
        }
    }
}

TEST(GridSplit, CellsOutsideTheGridAreNeverListIndices)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 30000, 30000)});
    std::vector<Split::Area> out;
    Split s;
    s.input = &in;
    s.output = &out;
    s.parameters = Params(GS::Rectangular, 10000, 10000);
    s.options.colour = true;
    ASSERT_TRUE(s.Operate());
    Split::Area stray;
    stray.cellIndex = static_cast<std::uint64_t>(-1);
    AddContour(*stray.GetData(), RectCW(0, 0, 10, 10));
    out.push_back(stray);
    s.parameters.CellMerge = {true, 100000, 100000, 0, 1};
    s._MergeCells();
    for (std::int32_t mode : {1, 2, 3, 4, 6, 7, 9})
    {
        s._OrderAreas(mode);
        EXPECT_EQ(out.size(), 10u) << mode;
    }
}

TEST(GridSplit, RingAndFurthestOrders)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 30000, 30000)});
    GS p = Params(GS::Rectangular, 10000, 10000);
    p.CellOrder.Mode = GS::CellOrder::eFurthest;
    std::vector<Split::Area> const far = NonEmpty(SplitLayer(in, p));
    ASSERT_EQ(far.size(), 9u);
    // from the first cell (0, 0) the farthest is the opposite corner
    std::int64_t x0, y0, x1, y1;
    M2DSliceUtilities::GetExtremes(*far[1].GetData(), x0, y0, x1, y1);
    EXPECT_EQ(x0, 20000);
    EXPECT_EQ(y0, 20000);
    // from (2, 2) the cells (0, 1) and (1, 0) are equally far: the first in the list, (0, 1), comes next
    M2DSliceUtilities::GetExtremes(*far[2].GetData(), x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 10000);
    p.CellOrder.Mode = GS::CellOrder::eColourRingsInwards;
    std::vector<Split::Area> const rings = NonEmpty(SplitLayer(in, p, {true, false, false}));
    ASSERT_EQ(rings.size(), 9u);
    for (std::size_t i = 1; i < rings.size(); ++i)
        EXPECT_LE(rings[i - 1].colour, rings[i].colour) << i; // colour 0 first
}

// Without boolean trimming each pass is one serpentine: the edges of the pass's stripes inside the input,
// joined end to end along the input's outline (a square, whose bottom edge is also a stripe edge, and a
// diamond, whose left corner both joins run round).
TEST(GridSplit, TrimAndConnectCutsStripes)
{
    struct Row
    {
        Poly input;
        std::vector<Poly> passes; // the one open contour of each pass's area
    };
    Row const rows[] = {{RectCW(0, 0, 20000, 20000),
                         {{{20000, 0}, {0, 0}, {0, 4000}, {20000, 4000}, {20000, 16000}, {0, 16000}},
                          {{20000, 8000}, {0, 8000}, {0, 12000}, {20000, 12000}}}},
                        {{{10000, 0}, {0, 10000}, {10000, 20000}, {20000, 10000}},
                         {{{14000, 16000}, {6000, 16000}, {0, 10000}, {6000, 4000}, {14000, 4000}},
                          {{18000, 8000}, {2000, 8000}, {0, 10000}, {2000, 12000}, {18000, 12000}}}}};
    for (Row const& row : rows)
    {
        M2DSliceContourLayer const in = Layer({row.input});
        std::vector<Split::Area> out;
        Split s;
        s.input = &in;
        s.output = &out;
        s.parameters = Params(GS::Stripe, 4000);
        s.booleanTrimming = false;
        ASSERT_TRUE(s.Operate());
        ASSERT_EQ(out.size(), row.passes.size()); // one area per pass, no split-up
        for (std::size_t k = 0; k < out.size(); ++k)
        {
            M2DSliceContourLayer const& area = *out[k].GetData();
            ASSERT_EQ(area.GetNumContours(), 1u) << k;
            EXPECT_FALSE(area.GetFirstContour()->IsClosed()) << k;
            EXPECT_EQ(Points(*area.GetFirstContour()), row.passes[k]) << k;
        }
    }
}

// The contours of a cell keep one order for one input, whatever lies where in memory: a cell holding an
// island with three holes gives the same contours in the same order under varying heap histories.
TEST(GridSplit, CellContoursKeepTheirOrderWhateverTheAllocationHistory)
{
    M2DSliceContourLayer const in =
        Layer({RectCCW(2000, 200, 2500, 700), RectCW(0, 0, 3000, 3000), RectCCW(200, 200, 700, 700),
               RectCCW(1000, 200, 1500, 700), RectCW(10000, 0, 11000, 1000)});
    std::vector<std::vector<Poly>> first;
    for (int history = 0; history < 12; ++history)
    {
        std::vector<std::unique_ptr<char[]>> litter;
        for (int k = 0; k < history * 11; ++k)
            litter.emplace_back(new char[std::size_t(24 + 40 * (k % 7))]);
        for (std::size_t k = history % 2; k < litter.size(); k += 2)
            litter[k].reset();
        std::vector<std::vector<Poly>> got;
        for (Split::Area const& a : NonEmpty(SplitLayer(in, Params(GS::Rectangular, 100000, 100000))))
        {
            got.emplace_back();
            for (M2DSliceContour const* c = a.GetData()->GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
                got.back().push_back(Points(*c));
        }
        if (history == 0)
            first = got;
        EXPECT_EQ(got, first) << history;
    }
    ASSERT_FALSE(first.empty());
    std::size_t contours = 0;
    for (auto const& cell : first)
        contours += cell.size();
    EXPECT_EQ(contours, 5u);
}
// A 3 x 3 board on a grid of 4 x 4 cells, whose centre is the corner (2, 2) of cells: the ring modes sort by
// colour, then ring (0.5 or 1.5 cells away), inwards or outwards, then by the angle about that centre.
TEST(GridSplit, RingOrdersGoByColourRingThenAngle)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 30000, 30000)});
    struct Row
    {
        GS::CellOrder::eMode mode;
        char const* expected; // the cells as column and row, in the order of the areas
    };
    for (Row const& row : {Row{GS::CellOrder::eColourRingsInwards, "11 22 00 20 02 21 12 01 10"},
                           Row{GS::CellOrder::eColourRingsOutwards, "00 20 02 11 22 01 10 21 12"}})
    {
        GS p = Params(GS::Rectangular, 10000, 10000);
        p.CellOrder.Mode = row.mode;
        std::string got;
        for (Split::Area const& a : NonEmpty(SplitLayer(in, p, {true, false, false})))
        {
            std::int64_t x0, y0, x1, y1;
            M2DSliceUtilities::GetExtremes(*a.GetData(), x0, y0, x1, y1);
            got += (got.empty() ? "" : " ") + std::to_string(x0 / 10000) + std::to_string(y0 / 10000);
        }
        EXPECT_EQ(got, row.expected) << row.mode;
    }
}
// Diamonds of 4 mm over a square from the origin: pass k holds colour class k, the diamonds centred at
// (0, 0), (2h, 0), (h, h) and (3h, h) with h = 4 mm / sqrt 2, and, two rows up, passes 0 and 1 swap
// places: (2h, 2h) and (0, 2h).
TEST(GridSplit, EachDiamondPassDrawsItsOwnColourClass)
{
    M2DSliceContourLayer const in = Layer({RectCW(0, 0, 30000, 30000)});
    std::vector<Split::Area> const passes = SplitLayer(in, Params(GS::Diamond, 4000, 4000));
    ASSERT_EQ(passes.size(), 4u);
    std::int64_t const h = 2828;
    std::vector<MMPoint2d<long>> const centres{{100, 100}, {2 * h, 100}, {h, h}, {3 * h, h}, {2 * h, 2 * h}, {100, 2 * h}};
    std::size_t const passOf[] = {0, 1, 2, 3, 0, 1};
    for (std::size_t k = 0; k < 4; ++k)
    {
        std::vector<bool> inside;
        M2DSliceUtilities::DeterminePointPositions(*passes[k].GetData(), centres, inside);
        for (std::size_t c = 0; c < centres.size(); ++c)
            EXPECT_EQ(inside[c], passOf[c] == k) << "pass " << k << ", centre " << c;
    }
}
