// Distortion tables: lookups against bilinear interpolation in closed form, the comma-separated form
// (read back by python3's csv module, and a python-written table read in), refused tables, and the
// degenerate z-scale inverse.
#include "slices/slicedata/M2DSliceDistortion.h"
#include "slices/slicedata/M2DSliceRescale.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

using namespace M2DSliceUtilities;
using P = MMPoint2d<double>;

namespace
{
// Each line is a node's x and y followed by its target x and y. The targets are the nodes moved by
// (1,1), so a lookup inside the square adds 1 to both coordinates.
std::string const kSquare = "0,0,1,1\n10,0,11,1\n0,10,1,11\n10,10,11,11\n";

// Errors of the import pass through to the caller, so a test that expects a refused text has to
// import it itself.
DistortionTable<double> Read(std::string const& text)
{
    DistortionTable<double> t;
    std::stringstream in(text);
    t.ImportFromCsv(in);
    return t;
}

std::string Write(DistortionTable<double> const& t)
{
    std::stringstream out;
    t.ExportToCsv(out);
    return out.str();
}

// A 3 x 3 grid with uneven spacing whose targets are a non-linear function of the node.
double Fx(double x, double y) { return x + 0.01 * x * y + 3; }
double Fy(double x, double y) { return y - 0.02 * x * x; }
// The columns lie 25 and 35 apart and the rows 12 and 18, so a lookup that assumed even spacing
// would give wrong values.
double const kXs[3] = {-20, 5, 40};
double const kYs[3] = {0, 12, 30};

// Nodes are added row by row, whereas the export writes them column by column; the table has to
// order them itself.
DistortionTable<double> Uneven()
{
    DistortionTable<double> t;
    for (double y : kYs)
        for (double x : kXs)
            t.Add(x, y, Fx(x, y), Fy(x, y));
    return t;
}

// Bilinear interpolation inside the cell [x0, x1] x [y0, y1] of f, in closed form.
double Bilinear(double (*f)(double, double), double x0, double x1, double y0, double y1, double x, double y)
{
    // The fractions s and t run from 0 to 1 across the cell, and the four weights below sum to 1.
    // The cell must have a width and a height other than zero.
    double const s = (x - x0) / (x1 - x0), t = (y - y0) / (y1 - y0);
    return (1 - s) * (1 - t) * f(x0, y0) + s * (1 - t) * f(x1, y0) + (1 - s) * t * f(x0, y1) + s * t * f(x1, y1);
}

// Prefers the fixed path and otherwise leaves the search to the shell's PATH.
std::string Python()
{
    return TrevTest::HaveTool("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}
} // namespace

struct LookupRow
{
    P in, expected;
    char const* what;
};

class DistortionLookup : public ::testing::TestWithParam<LookupRow>
{
};

TEST_P(DistortionLookup, SquareTable)
{
    LookupRow const& r = GetParam();
    P const q = Read(kSquare).Lookup(r.in);
    EXPECT_DOUBLE_EQ(q.x, r.expected.x) << r.what;
    EXPECT_DOUBLE_EQ(q.y, r.expected.y) << r.what;
}

// Outside the grid each coordinate is clamped on its own: (-5,5) is looked up as (0,5) and gives
// (1,6), and (20,30) as (10,10) and gives (11,11). Points on the last column or row have no cell
// beyond them and must still interpolate along that edge.
INSTANTIATE_TEST_SUITE_P(Rows, DistortionLookup,
                         ::testing::Values(LookupRow{{5, 5}, {6, 6}, "centre"},
                                           LookupRow{{-5, 5}, {1, 6}, "left of the grid clamps to column 0"},
                                           LookupRow{{0, 0}, {1, 1}, "a node"},
                                           LookupRow{{20, 30}, {11, 11}, "beyond both ends"},
                                           LookupRow{{10, 2.5}, {11, 3.5}, "on the last column"},
                                           LookupRow{{7.5, 10}, {8.5, 11}, "on the last row"}));

TEST(DistortionTable, LookupIsBilinearInClosedForm)
{
    DistortionTable<double> const t = Uneven();
    std::mt19937 rng(52);
    std::uniform_real_distribution<double> ux(-20, 40), uy(0, 30);
    for (int i = 0; i < 500; ++i)
    {
        double const x = ux(rng), y = uy(rng);
        // Picks the cell by the middle grid lines x = 5 and y = 12. A point exactly on such a line
        // may be counted to either side, since both cells interpolate the same two nodes there.
        int const cx = x < 5 ? 0 : 1, cy = y < 12 ? 0 : 1;
        P const q = t.Lookup({x, y});
        EXPECT_NEAR(q.x, Bilinear(Fx, kXs[cx], kXs[cx + 1], kYs[cy], kYs[cy + 1], x, y), 1e-9);
        EXPECT_NEAR(q.y, Bilinear(Fy, kXs[cx], kXs[cx + 1], kYs[cy], kYs[cy + 1], x, y), 1e-9);
    }
}

TEST(DistortionTable, AddKeepsTheFirstTargetAndEmptyTableIsIdentity)
{
    DistortionTable<double> t;
    // Without nodes a lookup returns its input.
    P const p = t.Lookup({3, 4});
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    t.Add(P(0, 0), P(1, 1));
    // A second target for an existing node is ignored: the count stays 1 and the lookup below
    // still gives 1, not 2.
    t.Add(P(0, 0), P(2, 2));
    EXPECT_EQ(t.GetNumNodes(), 1u);
    EXPECT_EQ(t.Lookup({0, 0}).x, 1);
    t.Clear();
    EXPECT_EQ(t.GetNumNodes(), 0u);
    EXPECT_TRUE(t.GetXValues().empty());
}

// The export goes by ascending x and, within one x, by ascending y. The square was read row by
// row, so its second and third lines change places. An empty table writes nothing.
TEST(DistortionTable, ExportsSixDigitsNodeByNode)
{
    EXPECT_EQ(Write(Read(kSquare)), "0.000000,0.000000,1.000000,1.000000\n0.000000,10.000000,1.000000,11.000000\n"
                                    "10.000000,0.000000,11.000000,1.000000\n10.000000,10.000000,11.000000,11.000000\n");
    DistortionTable<double> one;
    one.Add(1, 2.5, 0.01, -0.02);
    EXPECT_EQ(Write(one), "1.000000,2.500000,0.010000,-0.020000\n");
    EXPECT_EQ(Write(DistortionTable<double>()), "");
}

// Two nodes on a diagonal give the columns 0 and 10 and the rows 0 and 10, a grid of four with two
// nodes present. The export writes (0,0), fails at (0,10) and leaves the first line in the stream.
// The lookup at (5,5) needs all four corners and throws as well.
TEST(DistortionTable, ExportOfAPartialGridThrowsAfterTheLinesBefore)
{
    DistortionTable<double> t;
    t.Add(0, 0, 1, 1);
    t.Add(10, 10, 2, 2); // nodes (0, 10) and (10, 0) missing
    std::stringstream out;
    EXPECT_THROW(t.ExportToCsv(out), std::out_of_range);
    EXPECT_EQ(out.str(), "0.000000,0.000000,1.000000,1.000000\n");
    EXPECT_THROW(t.Lookup({5, 5}), std::out_of_range);
}

struct BadCsvRow
{
    std::string text;
    // Equals the refused line itself, and is therefore empty when that line is blank.
    std::string line; // expected message
};

class DistortionBadCsv : public ::testing::TestWithParam<BadCsvRow>
{
};

TEST_P(DistortionBadCsv, ThrowsWithTheLineAndLeavesTheTableEmpty)
{
    // Starts with a filled table, to show that a failed import drops the earlier nodes as well as
    // those read before the bad line.
    DistortionTable<double> t = Read(kSquare);
    std::stringstream in(GetParam().text);
    try
    {
        t.ImportFromCsv(in);
        ADD_FAILURE() << "no error for " << GetParam().text;
    }
    catch (std::runtime_error const& e)
    {
        EXPECT_EQ(std::string(e.what()), GetParam().line);
    }
    EXPECT_EQ(t.GetNumNodes(), 0u);
    // With the table empty the lookup is the identity: 5 comes back, where the square would have
    // given 6.
    EXPECT_EQ(t.Lookup({5, 5}).x, 5);
}

// A line needs exactly four fields, each a number to its last character, so 1x is refused. In the
// last row one numeric field among names keeps the first line from counting as a header, and it is
// no node either.
INSTANTIATE_TEST_SUITE_P(Rows, DistortionBadCsv,
                         ::testing::Values(BadCsvRow{"0,0,1,1\n10,0,11\n", "10,0,11"},
                                           BadCsvRow{"0,0,1,1\n\n10,0,11,1\n", ""},
                                           BadCsvRow{"0,0,1,1\n10,0,11,1,5\n", "10,0,11,1,5"},
                                           // a word in place of a number would hide the node at (0, 0)
                                           BadCsvRow{"0,0,1,1\n10,abc,11,1\n", "10,abc,11,1"},
                                           BadCsvRow{"0,0,1,1\n10,0,11,1x\n", "10,0,11,1x"},
                                           // only a first line may be column names
                                           BadCsvRow{"0,0,1,1\nx,y,tx,ty\n", "x,y,tx,ty"},
                                           BadCsvRow{"x,0,tx,ty\n0,0,1,1\n", "x,0,tx,ty"}));

// The text mixes the accepted variations: names in the first line, blanks around numbers, carriage
// returns, one comma at the end of a line, and a last line without a line break. The header must
// not count as a node, hence four nodes and not five.
TEST(DistortionTable, ReadsAHeaderLineSpacesCarriageReturnsAndATrailingComma)
{
    DistortionTable<double> const t = Read("x,y,target x,target y\r\n 0, 0 ,1,1\r\n10,0,11,1,\n0,10,1,11\n10,10,11,11");
    EXPECT_EQ(t.GetNumNodes(), 4u);
    EXPECT_TRUE(t.IsFullGrid());
    EXPECT_DOUBLE_EQ(t.Lookup({0, 0}).x, 1); // no node hidden at (0, 0)
    EXPECT_DOUBLE_EQ(t.Lookup({5, 5}).y, 6);
    EXPECT_EQ(Read("").GetNumNodes(), 0u);
}

TEST(DistortionTable, PythonCsvReadsTheExportAndWritesATableWeRead)
{
    // Tries the import itself, so a missing interpreter and a missing module both lead to a skip
    // instead of a failure.
    if (TrevTest::RunTool(Python() + " -c 'import csv'").status != 0)
        GTEST_SKIP() << "python3 is not installed";
    DistortionTable<double> const t = Uneven();
    std::string const path = TrevTest::ScratchPath("table.csv");
    TrevTest::WriteBytes(path, Write(t));
    // python re-reads our lines and writes them back through its own writer, scaled by 2 in the targets
    std::string const back = TrevTest::ScratchPath("back.csv");
    // The script prints the number of rows and the number of rows with four fields, so the nine
    // nodes must give "9 9". Doubling the targets proves that the table read afterwards came from
    // python and not from our own lines.
    std::string const script = "import csv,sys\n"
                               "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                               "print(len(rows), sum(len(r)==4 for r in rows))\n"
                               "w=csv.writer(open(sys.argv[2],'w',newline=''),lineterminator='\\n')\n"
                               "for r in rows: w.writerow([float(r[0]),float(r[1]),2*float(r[2]),2*float(r[3])])\n";
    std::string const py = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(py, script);
    auto const r = TrevTest::RunTool(Python() + " " + py + " " + path + " " + back);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "9 9\n");
    DistortionTable<double> const read = Read(TrevTest::ReadBytes(back));
    ASSERT_EQ(read.GetNumNodes(), 9u);
    for (double x : kXs)
        for (double y : kYs)
        {
            P const q = read.Lookup({x, y});
            // The export rounds to six digits, an error of up to 0.0000005 that the script doubles
            // to 0.000001; the tolerance leaves room above that.
            EXPECT_NEAR(q.x, 2 * Fx(x, y), 2e-6) << x << "," << y;
            EXPECT_NEAR(q.y, 2 * Fy(x, y), 2e-6) << x << "," << y;
        }
}

TEST(TransformationDistortion, MapsPointsAndRefusesPartialGrids)
{
    TransformationDistortion d;
    double x = 5, y = 5;
    d.Transform(x, y);
    EXPECT_EQ(x, 5); // empty table
    d.SetLookupTable(Read(kSquare));
    d.SetPlatformCoordinates({1, 2, 3, 4});
    // The clone must carry both the table and the platform coordinates. Clone returns a pointer
    // that the caller owns, hence the unique_ptr.
    std::unique_ptr<iTransformation> clone(d.Clone());
    clone->Transform(x, y);
    EXPECT_DOUBLE_EQ(x, 6);
    EXPECT_DOUBLE_EQ(y, 6);
    EXPECT_EQ(static_cast<TransformationDistortion&>(*clone).GetPlatformCoordinates().bottom, 4);
    DistortionTable<double> partial;
    partial.Add(0, 0, 1, 1);
    partial.Add(10, 10, 2, 2);
    // The grid is checked before the table is replaced, so after the exception the square with its
    // four nodes is still in use.
    EXPECT_THROW(d.SetLookupTable(partial), std::invalid_argument);
    EXPECT_EQ(d.GetLookupTable().GetNumNodes(), 4u); // the previous table stays
    M2DSliceContour c;
    c.AppendPoint(0, 0);
    c.AppendPoint(10, 10);
    // The same distortion applied to a whole contour: the point (10,10) is a node and moves to x =
    // 11.
    Transform(c, d, TransformOptions());
    EXPECT_EQ(c.GetFirstPoint()->next->x, 11);
}

TEST(M2DSliceZScale, InverseOfADegenerateFactorKeepsZ)
{
    M2DSliceZScale s;
    s.SetLookupTable({{0, 1.5}});
    // Results lose their fraction: 10001 * 1.5 = 15001.5 becomes 15001, and back 15001 / 1.5 =
    // 10000.67 becomes 10000. A round trip can therefore end one unit lower.
    EXPECT_EQ(s.TransformZ(10001), 15001);
    EXPECT_EQ(s.TransformZInverse(15001), 10000);
    // Dividing by zero, infinity or NaN gives no usable height, so for these factors the inverse
    // returns z as it came.
    for (double bad : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    {
        s.SetLookupTable({{0, bad}});
        EXPECT_EQ(s.TransformZInverse(-777), -777) << bad;
    }
}
