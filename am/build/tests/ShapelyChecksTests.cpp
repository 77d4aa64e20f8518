// The skirt and the support of a T measured by python3-shapely.

#include "BuildTestSupport.h"

#include "am/build/OperatorProcessing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace FDMProcessing;
using namespace BuildTest;

namespace
{
/// Closed contours as WKT polygons in millimetres, one a line.
std::string Polygons(M2DSliceContourLayer const& layer)
{
    // The loop runs one step past the number of points and relies on the points forming a ring, so
    // the first point is written again at the end. WKT asks for closed rings: a rectangle of four
    // points gives five coordinate pairs.
    std::ostringstream out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c; c = c->GetNextContour())
    {
        out << "POLYGON ((";
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i <= c->GetNumPoints(); ++i, p = p->next)
            out << (i ? ", " : "") << ToMm(p->x) << " " << ToMm(p->y);
        out << "))\n";
    }
    return out.str();
}

/// Vector blocks as WKT line strings in millimetres, one a line.
std::string Lines(M2DSlice const& slice)
{
    // Each vector becomes a line string of two points, even when vectors join end to end, so the
    // scripts judge every segment by itself.
    std::ostringstream out;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b; b = b->next)
        for (M2DSliceVector const& v : *b)
            out << "LINESTRING (" << ToMm(v.x1) << " " << ToMm(v.y1) << ", " << ToMm(v.x2) << " "
                << ToMm(v.y2) << ")\n";
    return out.str();
}

// The script finds the path of a in argv[1] and that of b in argv[2]. The file names are fixed, so
// each call replaces the input of the one before. If Python fails, its output is shown with the
// failed status check and the caller then stumbles over the missing figures.
std::string RunShapely(std::string const& script, std::string const& a, std::string const& b)
{
    std::string const pa = TrevTest::ScratchPath("a.wkt"), pb = TrevTest::ScratchPath("b.wkt"),
                      ps = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(pa, a);
    TrevTest::WriteBytes(pb, b);
    TrevTest::WriteBytes(ps, script);
    TrevTest::CommandResult const r = TrevTest::RunTool(Python() + " " + ps + " " + pa + " " + pb);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

// The first input holds the rings of the footprint, where clockwise rings are solid and
// counter-clockwise ones are holes. Distance is taken at the middle of each line because the ends
// can lie further out: at a sharp corner of a 3 mm offset the corner is 4.24 mm away and the
// middle of the side 3 mm. Without any lines min raises an error, so a missing skirt fails the
// test.
char const* const kDistances = R"(
import sys
from shapely import wkt
from shapely.geometry import Polygon
from shapely.ops import unary_union
rings = [wkt.loads(l) for l in open(sys.argv[1]) if l.strip()]
outer = unary_union([r for r in rings if not r.exterior.is_ccw])
holes = unary_union([Polygon(r.exterior.coords) for r in rings if r.exterior.is_ccw])
area = outer.difference(holes)
lines = [wkt.loads(l) for l in open(sys.argv[2]) if l.strip()]
ds = [area.distance(g.interpolate(0.5, normalized=True)) for g in lines]
outside = all(not area.intersects(g) for g in lines)
print("min=%.4f max=%.4f outside=%d" % (min(ds), max(ds), outside))
)";

// Joins the shadow polygons into one area and reports how many lines there are and the largest
// distance found. An empty list of lines makes max raise an error and the script end with a failed
// status.
char const* const kShadow = R"(
import sys
from shapely import wkt
from shapely.ops import unary_union
shadow = unary_union([wkt.loads(l) for l in open(sys.argv[1]) if l.strip()])
lines = [wkt.loads(l) for l in open(sys.argv[2]) if l.strip()]
worst = max(shadow.distance(g) if not shadow.contains(g) else 0.0 for g in lines)
print("lines=%d worst=%.4f" % (len(lines), worst))
)";

TEST(ShapelyChecks, SkirtLiesItsExtensionOutsideTheFirstLayerAndBrim)
{
    if (!HavePythonModule("shapely"))
        GTEST_SKIP() << "python3-shapely is not available";
    BuildProject project;
    project.m_strategy = Strategy();
    auto& sr = project.m_strategy.SupportAndRaft;
    sr.Skirt.Enabled = true;
    sr.Skirt.Extension = Mm(3);
    sr.Brim.Enabled = true;
    sr.Brim.Contours = 3;
    // The footprint has a frame with a 10 mm hole and a separate block 10 mm to its right, so the
    // measurement has to cope with holes and with more than one island.
    project.m_instances.push_back(Instance(Stack(0.2, 5, [](int) {
        return std::vector<Poly>{Rect(0, 0, 20, 20), Hole(5, 5, 15, 15), Rect(30, 0, 40, 8)};
    })));
    OperatorProcessing op;
    op.SetProject(&project);
    ASSERT_TRUE(op.Operate(nullptr));
    // Both slices are results of Operate, and the border of the lowest slice is the area from
    // which the skirt is measured.
    std::string const out =
        RunShapely(kDistances, Polygons(project.m_lowestSlice->GetBorder()), Lines(*project.m_skirtSlice));
    std::printf("[ figures  ] skirt to footprint with brim: %s", out.c_str());
    double lo = 0, hi = 0;
    int outside = 0;
    // All three figures have to be parsed, so an error message in place of the result line stops
    // the test here.
    ASSERT_EQ(std::sscanf(out.c_str(), "min=%lf max=%lf outside=%d", &lo, &hi, &outside), 3);
    // The nearest and the farthest line both have to lie between 2 and 4 mm, so the skirt can
    // neither touch the footprint nor wander away from it.
    EXPECT_NEAR(lo, 3.0, 1.0);
    EXPECT_NEAR(hi, 3.0, 1.0);
    EXPECT_EQ(outside, 1);
}

TEST(ShapelyChecks, SupportOfTheTLiesInTheShadowOfItsBar)
{
    if (!HavePythonModule("shapely"))
        GTEST_SKIP() << "python3-shapely is not available";
    BuildProject project;
    project.m_strategy = Strategy();
    GenericBuildParametersFDM::TotalStrategy part = Strategy();
    part.SupportAndRaft.Support.Enabled = true;
    // Without sideways extension and draft angle the support stays straight below the overhang,
    // which makes the shadow of the bar a sharp limit to measure against.
    part.SupportAndRaft.Support.XYExtension = 0;
    part.SupportAndRaft.Support.DraftAngle = 0;
    // Sixty layers of 0.2 mm make a T 12 mm high: layers 0 to 49 are the stem from x = 10 to 20,
    // and the bar from x = 0 to 30 starts at layer 50.
    project.m_instances.push_back(Instance(Stack(0.2, 60,
                                                 [](int i) {
                                                     return i < 50 ? std::vector<Poly>{Rect(10, 0, 20, 10)}
                                                                   : std::vector<Poly>{Rect(0, 0, 30, 10)};
                                                 }),
                                           part));
    OperatorProcessing op;
    op.SetProject(&project);
    ASSERT_TRUE(op.Operate(nullptr));
    M2DSliceStack const& support = *project.m_instances[0].m_toolpathSupport;
    // The lines of all support layers go into one list, so the check looks at the whole support
    // from above, without regard to height.
    std::string lines;
    for (unsigned long i = 0; i < support.GetNumSlices(); ++i)
        lines += Lines(*support.GetSlice(i));
    M2DSliceContourLayer shadow;
    // The bar minus the stem leaves two squares of 10 mm, from x = 0 to 10 and from x = 20 to 30;
    // these are the parts that hang free.
    AddPolys(shadow, {Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)});
    std::string const out = RunShapely(kShadow, Polygons(shadow), lines);
    std::printf("[ figures  ] support of the T: %s", out.c_str());
    int count = 0;
    double worst = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "lines=%d worst=%lf", &count, &worst), 2);
    EXPECT_GT(count, 0);
    EXPECT_LT(worst, 0.05);

    // The counter-check uses the same T with support switched off: processing must then leave the
    // support toolpath null and not create an empty stack.
    part.SupportAndRaft.Support.Enabled = false;
    BuildProject off;
    off.m_instances.push_back(Instance(Stack(0.2, 60,
                                             [](int i) {
                                                 return i < 50 ? std::vector<Poly>{Rect(10, 0, 20, 10)}
                                                               : std::vector<Poly>{Rect(0, 0, 30, 10)};
                                             }),
                                       part));
    OperatorProcessing none;
    none.SetProject(&off);
    ASSERT_TRUE(none.Operate(nullptr));
    EXPECT_FALSE(off.m_instances[0].m_toolpathSupport);
}
} // namespace
