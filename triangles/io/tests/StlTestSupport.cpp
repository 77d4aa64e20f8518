/*
 * Compares what admesh reports about a file with the same figures worked out here from triangles
 * in memory. RunAdmesh fills AdmeshFigures from the printed report and leaves the defaults where a
 * value is missing; ExpectAdmeshFigures derives edge uses, volume and extents from the corners.
 * The field ran tells whether the figures can be used, because a failed run returns a result too.
 */
#include "StlTestSupport.h"

#include <algorithm>
#include <map>

#include <array>
#include <cstdio>
#include <regex>
#include "testsupport/Admesh.h"

namespace StlTest
{

AdmeshFigures RunAdmesh(std::string const& path)
{
    AdmeshFigures figures;
    std::string output;
    if (TrevTest::RunAdmesh(path, &output) != 0)
        return figures;
    TrevTest::AdmeshReport const report = TrevTest::ParseAdmeshReport(output);
    figures.facets = report.facets;
    figures.disconnectedFacets = report.disconnectedFacets;
    figures.parts = report.parts;
    long const* disconnected = report.disconnectedEdges;
    // The rows hold facets with one, two and three open edges, so rows of 2, 1 and 0 give 2 + 2 =
    // 4. A negative row leaves openEdges at -1.
    if (disconnected[0] >= 0 && disconnected[1] >= 0 && disconnected[2] >= 0)
        figures.openEdges = disconnected[0] + 2 * disconnected[1] + 3 * disconnected[2];
    if (report.hasVolume)
        figures.volume = report.volume;
    if (report.hasExtents)
        for (int a = 0; a < 3; ++a)
        {
            figures.min[a] = report.min[a];
            figures.max[a] = report.max[a];
        }
    figures.ran = figures.facets >= 0;
    return figures;
}

void ExpectAdmeshFigures(std::vector<MStlRawTriangle> const& triangles, AdmeshFigures const& figures)
{
    EXPECT_EQ(figures.facets, static_cast<long>(triangles.size()));
    using Point = MMPoint3dIntegerTypes<long>;
    // The smaller point goes first, so neighbours that run along an edge in opposite directions
    // count under one key.
    auto key = [](Point a, Point b) { return b < a ? std::make_pair(b, a) : std::make_pair(a, b); };
    std::map<std::pair<Point, Point>, int> uses;
    double volume = 0;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (auto const& t : triangles)
    {
        auto const& a = t.corners[0];
        auto const& b = t.corners[1];
        auto const& c = t.corners[2];
        // Signed volume of the tetrahedron between the origin and the triangle; over a closed
        // surface the parts outside the body cancel.
        volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                   double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                   double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
                  6.0;
        for (int i = 0; i < 3; ++i)
        {
            ++uses[key(t.corners[i], t.corners[(i + 1) % 3])];
            for (int axis = 0; axis < 3; ++axis)
            {
                lo[axis] = std::min(lo[axis], double(t.corners[i][axis]) / 10000.0);
                hi[axis] = std::max(hi[axis], double(t.corners[i][axis]) / 10000.0);
            }
        }
    }
    long disconnected = 0;
    for (auto const& t : triangles)
    {
        bool any = false;
        for (int i = 0; i < 3; ++i)
            any = any || uses[key(t.corners[i], t.corners[(i + 1) % 3])] == 1;
        // A facet counts once however many of its edges are open, while the loop below counts each
        // open edge.
        disconnected += any ? 1 : 0;
    }
    long open = 0;
    for (auto const& [edge, count] : uses)
        open += count == 1 ? 1 : 0;
    // The sum is in cubed units of 1/10000 mm, hence 1e12. The tolerance is a thousandth of the
    // volume, but at least 0.001.
    EXPECT_NEAR(figures.volume, volume / 1e12, 1e-3 * std::max(1.0, figures.volume));
    EXPECT_EQ(figures.disconnectedFacets, disconnected);
    EXPECT_EQ(figures.openEdges, open);
    double const halfStep = 0.5e-4 + 1e-6;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(figures.min[i], lo[i], halfStep);
        EXPECT_NEAR(figures.max[i], hi[i], halfStep);
    }
}

} // namespace StlTest
