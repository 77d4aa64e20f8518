#include "triangles/primitives/CStlPrimitiveCreatorContour.h"

#include "PrimitiveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <cmath>
#include <memory>
#include <numbers>

using namespace TrevSDK::Triangles::Primitives;

namespace
{
using Ring = std::vector<std::pair<double, double>>;

Ring RegularClockwise(int n, double radius)
{
    Ring ring;
    for (int i = 0; i < n; ++i)
    {
        double const a = -2.0 * std::numbers::pi * i / n;
        ring.emplace_back(std::round(radius * std::cos(a)), std::round(radius * std::sin(a)));
    }
    return ring;
}

// A ring walked in the order given, with a mesh point per position.
void MakeRing(Ring const& ring, CStlPrimitiveCreatorContour& contour, MStlBase& mesh)
{
    for (auto const& [x, y] : ring)
        contour.AppendPoint(x, y, mesh.AddPoint(static_cast<long>(x), static_cast<long>(y), 0L, false));
}

double SignedArea(MStlPoint const* a, MStlPoint const* b, MStlPoint const* c)
{
    return 0.5 * (static_cast<double>(b->GetX() - a->GetX()) * static_cast<double>(c->GetY() - a->GetY()) -
                  static_cast<double>(c->GetX() - a->GetX()) * static_cast<double>(b->GetY() - a->GetY()));
}

struct EarRow
{
    Ring ring;
    char const* probes;
};

class EarClipping : public ::testing::TestWithParam<EarRow>
{
};

// The area and orientation table: n - 2 triangles whose areas add up to the shoelace area, each turning
// the way the ring turns.
TEST_P(EarClipping, CoversTheRingWithTrianglesOfItsOrientation)
{
    EarRow const& row = GetParam();
    MStlBase mesh;
    CStlPrimitiveCreatorContour contour;
    MakeRing(row.ring, contour, mesh);
    std::int64_t count = -1;
    std::unique_ptr<MStlPoint*[]> triangles(contour.FillWithTriangles(count, nullptr));
    ASSERT_EQ(static_cast<std::int64_t>(row.ring.size()) - 2, count) << row.probes;
    EXPECT_EQ(2u, contour.GetNumPoints());
    double const expected = PrimitiveTest::ShoelaceArea(row.ring);
    double sum = 0.0;
    for (std::int64_t i = 0; i < count; ++i)
    {
        double const a = SignedArea(triangles[3 * i], triangles[3 * i + 1], triangles[3 * i + 2]);
        EXPECT_GT(a * expected, 0.0) << row.probes << ": triangle " << i;
        sum += a;
    }
    EXPECT_NEAR(expected, sum, 1e-6 * std::fabs(expected)) << row.probes;
    std::printf("[ figures  ] %-44s %3zu points %3lld triangles area %.1f shoelace %.1f\n", row.probes,
                row.ring.size(), static_cast<long long>(count), sum, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, EarClipping,
    ::testing::Values(EarRow{{{0, 0}, {0, 2000}, {1000, 2000}, {1000, 1000}, {2000, 1000}, {2000, 0}},
                             "clockwise L-hexagon"},
                      EarRow{{{0, 0}, {0, 2000}, {4000, 2000}, {4000, 0}, {2000, 0}},
                             "rectangle with a point in the middle of a side"},
                      EarRow{RegularClockwise(8, 10000), "regular 8-gon"},
                      EarRow{RegularClockwise(64, 100000), "regular 64-gon"},
                      EarRow{{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, "counter-clockwise square"},
                      EarRow{{{0, 0}, {0, 1000}, {1000, 0}}, "three points"},
                      // The first ear (0, 0), (0, 100), (100, 100) passes the neighbour test, but its
                      // diagonal crosses a slot cut in from the right side.
                      EarRow{
                          {{0, 0}, {0, 100}, {100, 100}, {100, 60}, {20, 60}, {20, 50}, {100, 50}, {100, 0}},
                          "square with a slot across the first diagonal"}));

// Rings on which no vertex passes a level's tests for a whole round, so that the next level decides:
// the triangles as indexes of the ring, in the order cut.
TEST(EarClippingEdges, EachLevelOfTheFailureCounterDecides)
{
    struct Row
    {
        char const* probes;
        Ring ring;
        std::vector<std::array<int, 3>> triangles;
    };
    Row const rows[] = {
        // Every vertex turns left but 2, which lies straight between 1 and 3: the neighbour test refuses
        // it until 3n, when it is cut (a triangle of no area) before left turns are allowed at 4n.
        {"counter-clockwise hexagon with a straight vertex",
         {{0, 50}, {50, 10}, {60, 30}, {70, 50}, {60, 80}, {10, 60}},
         {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 0}}},
        // Crossing rings: the neighbour test decides until 3n, the diagonal test until 2n.
        {"crossing pentagon", {{30, 50}, {0, 40}, {10, 60}, {30, 30}, {40, 10}}, {{2, 3, 4}, {0, 1, 2}, {0, 2, 4}}},
        {"crossing hexagon",
         {{30, 10}, {50, 40}, {50, 30}, {50, 10}, {0, 60}, {20, 0}},
         {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 0}}},
    };
    for (Row const& row : rows)
    {
        MStlBase mesh;
        CStlPrimitiveCreatorContour contour;
        MakeRing(row.ring, contour, mesh);
        std::vector<MStlPoint*> points;
        for (auto* p = contour.GetFirstPoint(); points.size() < row.ring.size(); p = p->next)
            points.push_back(p->data);
        std::int64_t count = 0;
        std::unique_ptr<MStlPoint*[]> triangles(contour.FillWithTriangles(count, nullptr));
        std::vector<std::array<int, 3>> got;
        for (std::int64_t i = 0; i < count; ++i)
        {
            std::array<int, 3> t{};
            for (int k = 0; k < 3; ++k)
                t[k] = static_cast<int>(std::find(points.begin(), points.end(), triangles[3 * i + k]) -
                                        points.begin());
            got.push_back(t);
        }
        EXPECT_EQ(got, row.triangles) << row.probes;
    }
}

TEST(EarClippingEdges, FewPointsGiveNoTrianglesAndKeepTheArray)
{
    MStlBase mesh;
    CStlPrimitiveCreatorContour contour;
    MakeRing({{0, 0}, {10, 0}}, contour, mesh);
    std::int64_t count = -1;
    EXPECT_EQ(nullptr, contour.FillWithTriangles(count, nullptr));
    EXPECT_EQ(0, count);
    MStlPoint* given[3] = {};
    EXPECT_EQ(given, contour.FillWithTriangles(count, given));
    EXPECT_EQ(2u, contour.GetNumPoints());
}

TEST(EarClippingEdges, RepeatedPositionIsCutAtOnce)
{
    MStlBase mesh;
    CStlPrimitiveCreatorContour contour;
    // Head A, then B at A's position: the first examination cuts B.
    contour.AppendPoint(0, 0, mesh.AddPoint(0L, 0L, 0L, false));
    contour.AppendPoint(0, 0, mesh.AddPoint(0L, 0L, 0L, true));
    contour.AppendPoint(1000, 0, mesh.AddPoint(1000L, 0L, 0L, false));
    contour.AppendPoint(0, 1000, mesh.AddPoint(0L, 1000L, 0L, false));
    MStlPoint* second = contour.GetFirstPoint()->next->data;
    std::int64_t count = 0;
    std::unique_ptr<MStlPoint*[]> triangles(contour.FillWithTriangles(count, nullptr));
    ASSERT_EQ(2, count);
    EXPECT_EQ(second, triangles[1]);
}

TEST(EarClippingEdges, FullReversalIsCutAtOnce)
{
    MStlBase mesh;
    CStlPrimitiveCreatorContour contour;
    // Head A, then B above it and C back below A: the turn at B reverses fully, and B is cut first.
    MakeRing({{0, 1000}, {0, 2000}, {0, 500}, {1000, 0}}, contour, mesh);
    MStlPoint* a = contour.GetFirstPoint()->data;
    MStlPoint* b = contour.GetFirstPoint()->next->data;
    MStlPoint* c = contour.GetFirstPoint()->next->next->data;
    std::int64_t count = 0;
    std::unique_ptr<MStlPoint*[]> triangles(contour.FillWithTriangles(count, nullptr));
    ASSERT_EQ(2, count);
    EXPECT_EQ(a, triangles[0]);
    EXPECT_EQ(b, triangles[1]);
    EXPECT_EQ(c, triangles[2]);
}

TEST(EarClippingEdges, FillContourFacesDownOrUpAndLeavesTheRing)
{
    for (bool upward : {false, true})
    {
        MStlBase mesh;
        CStlPrimitiveCreatorContour contour;
        MakeRing({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, contour, mesh);
        FillContour(contour, mesh, upward);
        EXPECT_EQ(4u, contour.GetNumPoints());
        ASSERT_EQ(2u, mesh.GetNumTriangles());
        for (auto* e = mesh.GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next)
        {
            MStlTriangle const& t = e->element;
            double const a = SignedArea(t.GetPoint(0), t.GetPoint(1), t.GetPoint(2));
            EXPECT_EQ(upward, a > 0.0);
        }
    }
}
} // namespace
