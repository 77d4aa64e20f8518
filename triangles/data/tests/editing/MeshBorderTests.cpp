#include "TopologyTestSupport.h"

#include "triangles/data/editing/MStlBorder.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using XY = std::array<long, 2>;

// A contour over new mesh points (z 0) at the given x, y; border coordinates equal the mesh's.
MStlBorderContour* AddContour(MStlBorder& border, MStlBase& mesh, std::vector<XY> const& ring)
{
    MStlBorderContour* c = border.AddNewContour();
    for (XY const& p : ring)
    {
        MStlPoint* m = mesh.GetPointList().AddPoint(p[0], p[1], 0, true);
        c->AppendPoint(static_cast<double>(p[0]), static_cast<double>(p[1]), MStlBorderPointData(m));
    }
    return c;
}

std::vector<XY> Square(long x0, long y0, long size, bool clockwise)
{
    std::vector<XY> ring = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (clockwise)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

TEST(MeshBorder, SquareDirectionsFromTurnAndTrapezoidSums)
{
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour* cw = AddContour(border, mesh, Square(0, 0, 10, true));
    MStlBorderContour* ccw = AddContour(border, mesh, Square(20, 0, 10, false));
    EXPECT_GT(STL_BORDER_CONTOUR_OPPERVLAKTE(*cw, false), 0.0);
    EXPECT_DOUBLE_EQ(STL_BORDER_CONTOUR_OPPERVLAKTE(*cw, true), 100.0);
    EXPECT_EQ(STL_BORDER_CONTOUR_DRAAIRICHTING(*cw, false), 2);
    EXPECT_EQ(STL_BORDER_CONTOUR_HOEKEN_DRAAIRICHTING(*cw, true), 2);
    EXPECT_EQ(STL_BORDER_CONTOUR_DRAAIRICHTING(*ccw, false), 1);
    EXPECT_EQ(STL_BORDER_CONTOUR_OPPERVLAKTE_DRAAIRICHTING(*ccw, false), 1);
    border.FillTurningDirections();
    EXPECT_EQ(cw->GetTurningDirection(), 2);
    EXPECT_EQ(ccw->GetTurningDirection(), 1);
    // The two rings' sums cancel: a zero total is undetermined.
    EXPECT_EQ(border.TurningDirection(), 0);
    EXPECT_DOUBLE_EQ(border.SurfaceArea(), 0.0);
    // Any positive total is clockwise, also one below a square unit.
    MStlBorder small;
    AddContour(small, mesh, {{0, 0}, {0, 1}, {1, 0}});
    EXPECT_EQ(small.TurningDirection(), 2);
    EXPECT_DOUBLE_EQ(small.SurfaceArea(), 0.5);
}

// Three points on a line: the trapezoid sum is 0, so the combined test is undecided; the turn sum (two
// reversals, 180 + 0 + 180) decides clockwise before the trapezoid sum's fallback would say 1.
TEST(MeshBorder, StoredDirectionTakesTheTurnSumBeforeTheTrapezoidSum)
{
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour* line = AddContour(border, mesh, {{0, 0}, {10, 0}, {20, 0}});
    EXPECT_EQ(STL_BORDER_CONTOUR_DRAAIRICHTING(*line, false), 0);
    EXPECT_EQ(STL_BORDER_CONTOUR_HOEKEN_DRAAIRICHTING(*line, false), 2);
    EXPECT_EQ(STL_BORDER_CONTOUR_OPPERVLAKTE_DRAAIRICHTING(*line, false), 1);
    STL_BORDER_CONTOUR_VUL_DRAAIRICHTING_IN(*line);
    EXPECT_EQ(line->GetTurningDirection(), 2);
}

struct CornerCase
{
    char const* what;
    XY prev, at, next;
    double angle;
};

class CornerAngle : public ::testing::TestWithParam<CornerCase>
{
};

TEST_P(CornerAngle, IsMeasuredOnTheRightHandSide)
{
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour* c = AddContour(border, mesh, {GetParam().prev, GetParam().at, GetParam().next});
    MStlBorderPoint& p = *c->GetFirstPoint()->next;
    EXPECT_NEAR(STL_BORDER_POINT_HOEK(p, true), GetParam().angle, 1e-9) << GetParam().what;
    STL_BORDER_POINT_VUL_VERLEGD_IN(p, false);
    EXPECT_EQ(p.data.deviation, static_cast<int>(std::fabs(180.0 - GetParam().angle) * 100.0 / 180.0));
}

INSTANTIATE_TEST_SUITE_P(Table, CornerAngle,
                         ::testing::Values(CornerCase{"collinear", {0, 0}, {5, 0}, {10, 0}, 180.0},
                                           CornerCase{"reversal", {0, 0}, {5, 0}, {2, 0}, 0.0},
                                           CornerCase{"coincident neighbour", {5, 0}, {5, 0}, {9, 3}, 180.0},
                                           CornerCase{"right turn", {0, 0}, {5, 0}, {5, -5}, 90.0},
                                           CornerCase{"left turn", {0, 0}, {5, 0}, {5, 5}, 270.0},
                                           CornerCase{"sharp right", {0, 0}, {5, 0}, {0, -5}, 45.0}));

TEST(MeshBorder, BackAndForthEdgesAreRemoved)
{
    MStlBase mesh;
    MStlBorder border;
    MStlPoint* a = mesh.GetPointList().AddPoint(0, 0, 0, true);
    MStlPoint* b = mesh.GetPointList().AddPoint(5, 5, 0, true);
    MStlPoint* c = mesh.GetPointList().AddPoint(10, 0, 0, true);
    MStlPoint* d = mesh.GetPointList().AddPoint(10, -10, 0, true);
    MStlBorderContour* ring = border.AddNewContour();
    for (MStlPoint* p : {a, b, a, c, d})
        ring->AppendPoint(0, 0, MStlBorderPointData(p));
    MStlBorderContour* two = border.AddNewContour();
    two->AppendPoint(0, 0, MStlBorderPointData(a));
    two->AppendPoint(0, 0, MStlBorderPointData(b));
    border.RemoveDoubleEdges();
    ASSERT_EQ(border.GetNumContours(), 1u);
    std::vector<MStlPoint*> left;
    MStlBorderPoint* p = border.GetFirstContour()->GetFirstPoint();
    for (std::uint64_t i = 0; i < border.GetFirstContour()->GetNumPoints(); ++i, p = p->next)
        left.push_back(p->data.meshPoint);
    EXPECT_EQ(left, (std::vector<MStlPoint*>{a, c, d}));
}

TEST(MeshBorder, StatusCountSaturatesInsteadOfWrapping)
{
    MStlBase mesh;
    MStlBorder border;
    MStlPoint* a = mesh.GetPointList().AddPoint(0, 0, 0, true);
    MStlBorderContour* c = border.AddNewContour();
    for (int i = 0; i < 300; ++i)
        c->AppendPoint(0, 0, MStlBorderPointData(a));
    a->SetStatusByte(0);
    STL_BORDER_ZET_STATUS(border);
    EXPECT_EQ(a->GetStatusByte(), 255);
    MStlBorderPoint** all = MAKE_BORDER_POINT_ARRAY(border);
    EXPECT_EQ(all[299], c->GetFirstPoint()->prev);
    delete[] all;
}

TEST(MeshBorder, CopiesKeepPayloadAndPlainBordersConvert)
{
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour* c = AddContour(border, mesh, Square(0, 0, 4, true));
    c->SetGroup(3);
    c->GetFirstPoint()->data.deviation = 42;
    MStlBorder copy(border);
    ASSERT_EQ(copy.GetNumContours(), 1u);
    EXPECT_EQ(copy.GetFirstContour()->GetGroup(), 3);
    EXPECT_EQ(copy.GetFirstContour()->GetFirstPoint()->data.deviation, 42);
    EXPECT_NE(copy.GetFirstContour()->GetPool(), c->GetPool());

    MStlPlainBorder plain;
    MStlPlainBorderContour* pc = plain.AddNewContour();
    pc->AppendPoint(1.0, 2.0, c->GetFirstPoint()->data.meshPoint);
    MStlBorder converted(plain);
    EXPECT_EQ(converted.GetFirstContour()->GetFirstPoint()->data.meshPoint,
              c->GetFirstPoint()->data.meshPoint);
    EXPECT_EQ(converted.GetFirstContour()->GetFirstPoint()->data.mark, 0);
    EXPECT_EQ(converted.GetFirstContour()->GetFirstPoint()->x, 1.0);
}

TEST(MeshBorder, SquareHoleIsBridgedIntoItsOuterContour)
{
    MStlBase mesh;
    MStlBorder border;
    AddContour(border, mesh, Square(0, 0, 100, true));
    AddContour(border, mesh, Square(30, 30, 40, false));
    double const before = border.SurfaceArea();
    EXPECT_DOUBLE_EQ(before, 10000.0 - 1600.0);
    EXPECT_EQ(border.TurningDirection(), 2);
    border.MergeToOnlyOuterContours();
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 4u + 4u + 2u);
    EXPECT_DOUBLE_EQ(STL_BORDER_CONTOUR_OPPERVLAKTE(*border.GetFirstContour(), true), before);
}

// An L-shaped outer contour from its top-left corner and a square hole in its right arm, from the hole's
// lower right corner. The bridges to (80, 10) and to (80, 30) cross an edge (of the hole, of the L's inner
// side), so the first hole point reached freely is (60, 30); the hole ring follows it once around.
TEST(MeshBorder, TheBridgeGoesToTheFirstHolePointReachedWithoutACrossing)
{
    MStlBase mesh;
    MStlBorder border;
    AddContour(border, mesh, {{0, 100}, {50, 100}, {50, 50}, {100, 50}, {100, 0}, {0, 0}});
    AddContour(border, mesh, {{80, 10}, {80, 30}, {60, 30}, {60, 10}});
    border.MergeToOnlyOuterContours();
    ASSERT_EQ(border.GetNumContours(), 1u);
    std::vector<XY> const expected = {{0, 100}, {60, 30},  {60, 10}, {80, 10},  {80, 30}, {60, 30},
                                      {0, 100}, {50, 100}, {50, 50}, {100, 50}, {100, 0}, {0, 0}};
    MStlBorderContour const* c = border.GetFirstContour();
    ASSERT_EQ(c->GetNumPoints(), expected.size());
    MStlBorderPoint const* p = c->GetFirstPoint();
    for (std::size_t i = 0; i < expected.size(); ++i, p = p->next)
    {
        EXPECT_EQ(p->x, static_cast<double>(expected[i][0])) << i;
        EXPECT_EQ(p->y, static_cast<double>(expected[i][1])) << i;
    }
}

// The first hole (a small square) lies in the cup of a U-shaped second hole whose opening no corner of the
// outer square can look through, so it is refused at first. Once the U is bridged in, the outer contour
// runs along the cup and the scan starts again from the head of the list: the small square is taken too.
TEST(MeshBorder, AHoleRefusedFirstIsTakenOnceAnotherHoleHasOpenedTheWay)
{
    MStlBase mesh;
    MStlBorder border;
    AddContour(border, mesh, Square(0, 0, 100, true));
    AddContour(border, mesh, Square(40, 45, 10, false));
    AddContour(border, mesh,
               {{20, 20},
                {80, 20},
                {80, 45},
                {70, 45},
                {70, 30},
                {30, 30},
                {30, 70},
                {70, 70},
                {70, 55},
                {80, 55},
                {80, 80},
                {20, 80}});
    double const before = border.SurfaceArea();
    border.MergeToOnlyOuterContours();
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 4u + 12u + 2u + 4u + 2u);
    EXPECT_DOUBLE_EQ(STL_BORDER_CONTOUR_OPPERVLAKTE(*border.GetFirstContour(), true), before);
}

// A contour of zero area (a bow tie whose two loops cancel) counts as an outer contour, so it is not
// bridged into the square around it.
TEST(MeshBorder, AZeroAreaContourIsOuterAndStaysSeparate)
{
    MStlBase mesh;
    MStlBorder border;
    AddContour(border, mesh, Square(0, 0, 100, true));
    AddContour(border, mesh, {{40, 40}, {60, 60}, {60, 40}, {40, 60}});
    border.MergeToOnlyOuterContours();
    EXPECT_EQ(border.GetNumContours(), 2u);
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 4u);
}

TEST(MeshBorder, HoleOfAnotherGroupStaysSeparate)
{
    MStlBase mesh;
    MStlBorder border;
    AddContour(border, mesh, Square(0, 0, 100, true));
    AddContour(border, mesh, Square(30, 30, 40, false))->SetGroup(1);
    border.MergeToOnlyOuterContours();
    EXPECT_EQ(border.GetNumContours(), 2u);
}

// Random star-shaped polygons with and without holes: our trapezoid sums, directions and the bridged
// contour's area agree with shapely's area and orientation.
TEST(MeshBorder, AreasAndOrientationsAgreeWithShapely)
{
    // Debian's interpreter carries Debian's python3-shapely, whatever python3 comes first on the path.
    std::string const python = std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
    if (std::system((python + " -c 'import shapely' > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-shapely is not installed";
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> radius(0.6, 1.0);
    auto star = [&](double cx, double cy, double r, int n, bool clockwise) {
        std::vector<XY> ring;
        for (int i = 0; i < n; ++i)
        {
            double const a = (clockwise ? -1.0 : 1.0) * 2.0 * M_PI * i / n;
            double const rr = r * radius(random);
            ring.push_back({std::lround(cx + rr * std::cos(a)), std::lround(cy + rr * std::sin(a))});
        }
        return ring;
    };
    std::string const path = ::testing::TempDir() + "borders_" + std::to_string(::getpid()) + ".txt";
    std::ofstream out(path);
    struct Expect
    {
        double area;   // our SurfaceArea of the border
        int direction; // our TurningDirection
        double merged; // our trapezoid sum of the bridged contour
    };
    std::vector<Expect> ours;
    for (int k = 0; k < 20; ++k)
    {
        MStlBase mesh;
        MStlBorder border;
        bool const clockwise = k % 2 == 0;
        std::vector<XY> const outer = star(0, 0, 100000, 5 + k, clockwise);
        AddContour(border, mesh, outer);
        out << "P";
        for (XY const& p : outer)
            out << ' ' << p[0] << ' ' << p[1];
        out << '\n';
        if (clockwise)
        {
            std::vector<XY> const hole = star(0, 0, 30000, 4 + k, false);
            AddContour(border, mesh, hole);
            out << "H";
            for (XY const& p : hole)
                out << ' ' << p[0] << ' ' << p[1];
            out << '\n';
        }
        Expect e{border.SurfaceArea(), border.TurningDirection(), 0.0};
        border.MergeToOnlyOuterContours();
        EXPECT_EQ(border.GetNumContours(), 1u) << k;
        e.merged = std::fabs(STL_BORDER_CONTOUR_OPPERVLAKTE(*border.GetFirstContour(), true));
        ours.push_back(e);
    }
    out.close();
    std::string const script = "import sys\n"
                               "from shapely.geometry import Polygon, LinearRing\n"
                               "rows=[l.split() for l in open(sys.argv[1])]\n"
                               "i=0\n"
                               "while i<len(rows):\n"
                               "  o=list(map(int,rows[i][1:])); o=list(zip(o[::2],o[1::2])); holes=[]\n"
                               "  if i+1<len(rows) and rows[i+1][0]=='H':\n"
                               "    h=list(map(int,rows[i+1][1:])); holes=[list(zip(h[::2],h[1::2]))]; i+=1\n"
                               "  i+=1\n"
                               "  p=Polygon(o,holes)\n"
                               "  print(repr(p.area), 1 if LinearRing(o).is_ccw else 2)\n";
    std::string const scriptPath = path + ".py";
    std::ofstream(scriptPath) << script;
    FILE* pipe = popen((python + " '" + scriptPath + "' '" + path + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    std::size_t row = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr && row < ours.size())
    {
        std::istringstream in(line);
        double area = 0;
        int direction = 0;
        in >> area >> direction;
        EXPECT_NEAR(ours[row].area, area, 1e-9 * area) << row;
        EXPECT_EQ(ours[row].direction, direction) << row;
        EXPECT_NEAR(ours[row].merged, area, 1e-9 * area) << row;
        ++row;
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(row, ours.size());
    std::remove(path.c_str());
    std::remove(scriptPath.c_str());
}
} // namespace

namespace
{
// Two triangles (0,0),(10,0),(10,10) and (0,0),(10,10),(0,10) with their outer rim as a contour that
// runs with the triangles, so that every rim edge has exactly one triangle.
struct MarkedRim
{
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour* rim = nullptr;
    MStlTriangle* lower = nullptr;
    MStlTriangle* upper = nullptr;
    MarkedRim()
    {
        MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
        MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
        MStlPoint* c = mesh.AddPoint(10, 10, 0, false);
        MStlPoint* d = mesh.AddPoint(0, 10, 0, false);
        lower = &mesh.AddTriangle(a, b, c, nullptr)->element;
        upper = &mesh.AddTriangle(a, c, d, nullptr)->element;
        rim = border.AddNewContour();
        for (MStlPoint* p : {a, b, c, d})
            rim->AppendPoint(double(p->GetX()), double(p->GetY()), MStlBorderPointData(p));
    }
};

} // namespace

TEST(MeshBorder, PointAndContourMarksFollowTheTrianglesOnTheirEdges)
{
    MarkedRim r;
    MStlBorderPoint* a = r.rim->GetFirstPoint(); // edge a -> b lies on the lower triangle only
    STL_BORDER_POINT_MARKEER(*a);
    EXPECT_TRUE(STL_BORDER_POINT_IS_GEMARKEERD(*a));
    EXPECT_FALSE(STL_BORDER_CONTOUR_IS_GEMARKEERD(*r.rim));
    STL_BORDER_POINT_DEMARKEER(*a);
    EXPECT_FALSE(STL_BORDER_POINT_IS_GEMARKEERD(*a));

    STL_BORDER_POINT_MARKEER_AANGRENZENDE_DRIEHOEK(*a);
    EXPECT_TRUE(r.lower->IsMarked());
    EXPECT_FALSE(r.upper->IsMarked());
    // A point's mark follows the triangle of its outgoing edge.
    r.border.UpdatePointMarks();
    std::vector<int> marks;
    MStlBorderPoint* p = r.rim->GetFirstPoint();
    for (std::uint64_t i = 0; i < r.rim->GetNumPoints(); ++i, p = p->next)
        marks.push_back(p->data.mark);
    EXPECT_EQ(marks, (std::vector<int>{1, 1, 0, 0})); // a -> b and b -> c on the lower triangle

    r.lower->Unmark();
    STL_BORDER_CONTOUR_MARKEER_AANGRENZENDE_DRIEHOEKEN(*r.rim, false);
    EXPECT_TRUE(r.lower->IsMarked());
    EXPECT_TRUE(r.upper->IsMarked());
    STL_BORDER_CONTOUR_UPDATE_MARK(*r.rim);
    EXPECT_TRUE(STL_BORDER_CONTOUR_IS_GEMARKEERD(*r.rim));

    // An edge without exactly one triangle marks nothing and leaves its point unmarked.
    r.lower->Unmark();
    r.upper->Unmark();
    MStlBorder lone;
    MStlBorderContour* diagonal = lone.AddNewContour();
    diagonal->AppendPoint(0, 0, MStlBorderPointData(r.lower->GetPoint(0)));
    diagonal->AppendPoint(10, 10, MStlBorderPointData(r.lower->GetPoint(2)));
    STL_BORDER_CONTOUR_MARKEER_AANGRENZENDE_DRIEHOEKEN(*diagonal, true); // the diagonal has two
    EXPECT_FALSE(r.lower->IsMarked());
    EXPECT_FALSE(r.upper->IsMarked());
    EXPECT_TRUE(STL_BORDER_CONTOUR_IS_GEMARKEERD(*diagonal)); // the points were asked to be marked
    lone.UpdatePointMarks();
    EXPECT_FALSE(STL_BORDER_POINT_IS_GEMARKEERD(*diagonal->GetFirstPoint()));
}

TEST(MeshBorder, ContoursAreCopiedMovedAndDroppedByLength)
{
    MStlBase mesh;
    MStlBorder border;
    AddContour(border, mesh, Square(0, 0, 10, true));
    AddContour(border, mesh, {{50, 50}, {60, 50}});
    border.GetFirstContour()->GetFirstPoint()->data.mark = 1;

    MStlBorder copy(border);
    ASSERT_EQ(copy.GetNumContours(), 2u);
    EXPECT_EQ(copy.NumberOfEdges(), 6u);
    EXPECT_NE(copy.GetFirstContour(), border.GetFirstContour());
    EXPECT_EQ(copy.GetFirstContour()->GetFirstPoint()->data.meshPoint,
              border.GetFirstContour()->GetFirstPoint()->data.meshPoint);
    EXPECT_EQ(copy.GetFirstContour()->GetFirstPoint()->data.mark, 1);
    MStlBorder assigned;
    AddContour(assigned, mesh, Square(100, 100, 5, false));
    assigned = border;
    EXPECT_EQ(assigned.NumberOfEdges(), 6u);
    assigned = assigned; // self-assignment keeps the contours
    EXPECT_EQ(assigned.NumberOfEdges(), 6u);

    MStlBorder more;
    AddContour(more, mesh, Square(20, 0, 10, true));
    border.Add(&more);
    EXPECT_EQ(more.GetNumContours(), 0u);
    ASSERT_EQ(border.GetNumContours(), 3u);
    EXPECT_EQ(border.NumberOfEdges(), 10u);
    MStlBorderContour const* last = border.GetFirstContour()->GetNextContour()->GetNextContour();
    EXPECT_EQ(last->GetFirstPoint()->x, 20.0); // appended in order, at the end

    border.RemoveContoursWithLessEdgesThan(3);
    EXPECT_EQ(border.GetNumContours(), 2u);
    EXPECT_EQ(border.NumberOfEdges(), 8u);
    border.RemoveContoursWithLessEdgesThan(5);
    EXPECT_EQ(border.GetNumContours(), 0u);
}
