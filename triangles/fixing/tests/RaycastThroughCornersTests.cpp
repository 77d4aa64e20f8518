#include "FixingTestSupport.h"
#include "triangles/fixing/MStlBaseOperatorRaycast.h"

#include <gtest/gtest.h>

#include <cmath>

using P = MMPoint3d<double>;

namespace
{
// A flat hexagon around (0, 0, 0) across the axis `normal` (0 x, 1 y, 2 z): six triangles meeting at the
// centre, facing along the axis.
void AddHexagonFan(MStlBase& mesh, int normal)
{
    MStlPoint* centre = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* rim[6];
    for (int i = 0; i < 6; ++i)
    {
        double const a = i * M_PI / 3;
        long c[3] = {0, 0, 0};
        c[(normal + 1) % 3] = std::lround(1000 * std::cos(a));
        c[(normal + 2) % 3] = std::lround(1000 * std::sin(a));
        rim[i] = mesh.AddPoint(c[0], c[1], c[2], false);
    }
    for (int i = 0; i < 6; ++i)
        mesh.AddTriangle(centre, rim[i], rim[(i + 1) % 6]);
    mesh.RecalculateNormals(false);
}

struct CornerRow
{
    char const* what;
    int mesh; ///< -1 the box of 1000, else the hexagon fan across that axis
    P origin, direction;
    unsigned long hits;
};
class RaycastThroughCorners : public ::testing::TestWithParam<CornerRow>
{
};
} // namespace

// A ray through a point or an edge that several triangles share meets the surface there once: the parity
// of the hits along it tells inside from outside.
TEST_P(RaycastThroughCorners, SharedPointsAndEdgesAreHitOnce)
{
    auto const& r = GetParam();
    MStlBase mesh;
    if (r.mesh < 0)
        FixingTest::AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    else
        AddHexagonFan(mesh, r.mesh);
    MStlBaseOperatorRaycast ray;
    ray.SetStl(&mesh);
    ray.SetRay(r.origin, r.direction);
    ray.Operate();
    auto const& hits = *ray.GetResult();
    ASSERT_EQ(hits.size(), r.hits) << r.what;
    if (r.mesh < 0)
    {
        EXPECT_EQ(hits.begin()->isAlongRay, 0) << r.what;
        EXPECT_EQ(std::next(hits.begin())->isAlongRay, 1) << r.what;
    }
    else
    {
        double const along[3] = {r.direction.x, r.direction.y, r.direction.z};
        EXPECT_EQ(hits.begin()->isAlongRay, along[r.mesh] > 0 ? 1 : 0) << r.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RaycastThroughCorners,
    ::testing::Values(CornerRow{"fan centre from below", 2, P(0, 0, -100), P(0, 0, 1), 1},
                      CornerRow{"fan centre from above", 2, P(0, 0, 100), P(0, 0, -1), 1},
                      CornerRow{"fan centre obliquely", 2, P(-100, -200, -300), P(1, 2, 3), 1},
                      CornerRow{"edge between two fan triangles", 2, P(500, 0, -100), P(0, 0, 1), 1},
                      CornerRow{"fan across x, along +x", 0, P(-100, 0, 0), P(1, 0, 0), 1},
                      CornerRow{"fan across x, along -x", 0, P(100, 0, 0), P(-1, 0, 0), 1},
                      CornerRow{"fan across y, along +y", 1, P(0, -100, 0), P(0, 1, 0), 1},
                      CornerRow{"fan across y, along -y", 1, P(0, 100, 0), P(0, -1, 0), 1},
                      CornerRow{"box along its main diagonal", -1, P(500, 500, 500), P(1, 1, 1), 2},
                      CornerRow{"box along another diagonal", -1, P(500, 500, 500), P(1, -1, 1), 2},
                      CornerRow{"box along a face diagonal", -1, P(500, 500, 500), P(1, 1, 0), 2}));

// Cast straight up the ray frame is the identity: each point's side code tells where it lies around the
// line in x and y, with both bits of an axis when it lies on the line's coordinate.
TEST(RaycastThroughCorners, SideCodesAroundAnUpwardRay)
{
    MStlBase mesh;
    FixingTest::AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlPoint* onLine = mesh.AddPoint(500, 500, 2000, false);
    MStlPoint* besideLine = mesh.AddPoint(500, 0, 2000, false);
    MStlBaseOperatorRaycast ray;
    ray.SetStl(&mesh);
    ray.SetRay(P(500, 500, 500), P(0, 0, 1));
    ray.Operate();
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = node->element.GetPoint(k);
            int const expected = (p->GetX() == 0 ? 1 : 2) | (p->GetY() == 0 ? 4 : 8);
            EXPECT_EQ(p->GetStatusByte(), expected) << p->GetX() << "," << p->GetY();
        }
    });
    EXPECT_EQ(onLine->GetStatusByte(), 15);
    EXPECT_EQ(besideLine->GetStatusByte(), 1 | 2 | 4);
}
