// The grid operator over small fields: its extent, line counts, refused steps, and the length of the grid
// lines it keeps inside a field checked against python3-shapely.
#include "BooleanTestHelpers.h"
#include "slices/boolean/M2dGridOperator.h"
#include "testsupport/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using booltest::Poly;

struct Segment
{
    double x0, y0, x1, y1;
    double Length() const { return std::hypot(x1 - x0, y1 - y0); }
};

// A grid operator over a field of clockwise contours; it keeps the lines of the result.
class FieldGrid : public M2dGridOperator
{
public:
    explicit FieldGrid(std::vector<Poly> field) : _field(std::move(field)) {}
    std::vector<Segment> result;

    // The grid lines alone, before any classification.
    std::vector<Segment> GridOnly()
    {
        _AddField();
        _AddGridToField();
        std::vector<Segment> out;
        for (auto* l = GetLines().GetHead(); l != nullptr; l = l->next)
            if (l->IsMirror())
                out.push_back({l->start->GetX(), l->start->GetY(), l->end->GetX(), l->end->GetY()});
        return out;
    }
    void Extent() { _AddField(), _DetermineBoundingBox(); }

protected:
    void _AddField() override
    {
        MLongBorder border = booltest::MakeBorder(_field);
        AddBorderLines(border, false, false, true);
    }
    bool _TakeResult() override
    {
        for (auto* l = GetLines().GetHead(); l != nullptr; l = l->next)
            result.push_back({l->start->GetX(), l->start->GetY(), l->end->GetX(), l->end->GetY()});
        return true;
    }

private:
    std::vector<Poly> _field;
};

double Perimeter(std::vector<Poly> const& field)
{
    double p = 0;
    for (Poly const& c : field)
        for (std::size_t i = 0; i < c.size(); ++i)
            p += std::hypot(double(c[(i + 1) % c.size()].x - c[i].x), double(c[(i + 1) % c.size()].y - c[i].y));
    return p;
}

std::vector<Poly> const kStrip = {booltest::RectCW(5000, 0, 25000, 10000)};

TEST(GridOperator, SquareGridOverAStripHasFourColumnsAndTwoRows)
{
    FieldGrid grid(kStrip);
    grid.SetSquareGrid();
    std::vector<Segment> const lines = grid.GridOnly();
    EXPECT_EQ(grid.uMin, 0);
    EXPECT_EQ(grid.uMax, 30000);
    EXPECT_EQ(grid.vMin, 0);
    EXPECT_EQ(grid.vMax, 10000);
    EXPECT_EQ(lines.size(), 4u * 1 + 2 * 3);
    for (Segment const& s : lines)
        EXPECT_DOUBLE_EQ(s.Length(), 10000);
}

TEST(GridOperator, HexagonalGridAddsTheDiagonalsExceptInTheLastColumn)
{
    FieldGrid grid(kStrip);
    std::vector<Segment> const lines = grid.GridOnly();
    EXPECT_EQ(grid.uMin, 0);
    EXPECT_EQ(grid.uMax, 30000); // u = x + 0.5 y reaches 30000
    EXPECT_EQ(lines.size(), 4u + 3 + 2 * 3);
}

// The hexagonal grid over the strip, line by line: grid point (u, v) lies at (u - v / 2, v); columns run
// from (u, 0) to (u - 5000, 10000), the extra lines from (u, 0) to (u + 5000, 10000), the rows along y = 0
// and y = 10000.
TEST(GridOperator, HexagonalGridLinesRunAlongItsThreeDirections)
{
    using End = std::pair<double, double>;
    auto key = [](Segment const& s) {
        End a{s.x0, s.y0}, b{s.x1, s.y1};
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    };
    std::set<std::pair<End, End>> expected;
    for (double u : {0.0, 10000.0, 20000.0, 30000.0})
        expected.insert(key({u, 0, u - 5000, 10000}));
    for (double u : {0.0, 10000.0, 20000.0})
    {
        expected.insert(key({u, 0, u + 5000, 10000}));
        expected.insert(key({u, 0, u + 10000, 0}));
        expected.insert(key({u - 5000, 10000, u + 5000, 10000}));
    }
    // As constructed, and set back to hexagonal after a square grid.
    for (bool reset : {false, true})
    {
        FieldGrid grid(kStrip);
        if (reset)
        {
            grid.SetSquareGrid();
            grid.SetHexagonalGrid();
        }
        std::set<std::pair<End, End>> got;
        for (Segment const& s : grid.GridOnly())
            got.insert(key(s));
        EXPECT_EQ(got, expected) << reset;
    }
}

// In the hexagonal grid u = x + y / 2: a field 1000 wide and 20000 high reaches u = 11000, rounded up to
// 20000.
TEST(GridOperator, HexagonalExtentTakesHalfTheHeight)
{
    for (bool reset : {false, true})
    {
        FieldGrid grid({booltest::RectCW(0, 0, 1000, 20000)});
        if (reset)
        {
            grid.SetSquareGrid();
            grid.SetHexagonalGrid();
        }
        grid.Extent();
        EXPECT_EQ(grid.uMax, 20000) << reset;
        EXPECT_EQ(grid.vMax, 20000) << reset;
    }
}

TEST(GridOperator, NegativeCoordinatesRoundTheExtentDown)
{
    FieldGrid grid({booltest::RectCW(-1, 0, 5000, 5000)});
    grid.SetSquareGrid();
    grid.Extent();
    EXPECT_EQ(grid.uMin, -10000);
    EXPECT_EQ(grid.vMin, 0);
    EXPECT_EQ(grid.uMax, 10000);
}

TEST(GridOperator, AnEmptyFieldAddsNoGridLine)
{
    FieldGrid grid({});
    EXPECT_TRUE(grid.GridOnly().empty());
    EXPECT_GT(grid.uMin, grid.uMax);
}

struct BadSteps
{
    char const* what;
    std::int64_t u, v;
};

class GridOperatorSteps : public ::testing::TestWithParam<BadSteps>
{
};

TEST_P(GridOperatorSteps, AreRefusedClearly)
{
    // A 100 mm field.
    FieldGrid grid({booltest::RectCW(0, 0, 1000000, 1000000)});
    grid.SetSteps(GetParam().u, GetParam().v);
    EXPECT_FALSE(grid.Operate()) << GetParam().what;
    EXPECT_FALSE(grid.GetError().empty());
    EXPECT_TRUE(grid.result.empty());
    EXPECT_EQ(grid.GetLines().GetCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, GridOperatorSteps,
                         ::testing::Values(BadSteps{"zero u", 0, 10000}, BadSteps{"negative v", 10000, -3},
                                           BadSteps{"one unit over 100 mm", 1, 1}));

// An L-shaped field with a hole, off the grid.
std::vector<Poly> const kField = {{{1300, 700}, {1300, 47000}, {21700, 47000}, {21700, 23300}, {38900, 23300}, {38900, 700}},
                                  {{7100, 5300}, {15900, 5300}, {15900, 11100}, {7100, 11100}}};

TEST(GridOperator, KeptGridLengthMatchesShapelysIntersection)
{
    if (std::system((std::string(TREV_PYTHON3) + " -c 'import shapely' > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-shapely is not installed (scripts/setup installs it)";
    for (bool square : {true, false})
    {
        FieldGrid reference(kField);
        FieldGrid grid(kField);
        if (square)
        {
            reference.SetSquareGrid();
            grid.SetSquareGrid();
        }
        std::vector<Segment> const lines = reference.GridOnly();
        ASSERT_TRUE(grid.Operate());
        double total = 0;
        for (Segment const& s : grid.result)
            total += s.Length();
        // The field's outline stays whole; every kept grid piece became two opposite lines.
        double const inside = (total - Perimeter(kField)) / 2;

        std::string const path = ::testing::TempDir() + "grid_" + std::to_string(::getpid()) + ".py";
        {
            std::ofstream py(path);
            py.precision(17);
            py << "from shapely.geometry import Polygon, LineString\n";
            py << "outer = [(1300,700),(1300,47000),(21700,47000),(21700,23300),(38900,23300),(38900,700)]\n";
            py << "hole = [(7100,5300),(15900,5300),(15900,11100),(7100,11100)]\n";
            py << "field = Polygon(outer, [hole])\nsegments = [\n";
            for (Segment const& s : lines)
                py << "((" << s.x0 << "," << s.y0 << "),(" << s.x1 << "," << s.y1 << ")),\n";
            py << "]\nprint(repr(sum(LineString(s).intersection(field).length for s in segments)))\n";
        }
        std::string const out = TrevTest::CommandOutput(std::string(TREV_PYTHON3) + " '" + path + "' 2>&1");
        std::remove(path.c_str());
        double const theirs = std::stod(out);
        EXPECT_GT(theirs, 0);
        EXPECT_NEAR(inside, theirs, 1e-6 * theirs) << (square ? "square" : "hexagonal") << " " << out;
    }
}
} // namespace
