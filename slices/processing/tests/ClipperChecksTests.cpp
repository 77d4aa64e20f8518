// Agreement with Clipper, a polygon library written elsewhere, on random (fixed seed) and adversarial
// layers: areas of unions, intersections, differences and unified layers, outer flags, trimmed lengths
// of contours and vectors, point positions, and offsets with sharp and rounded corners.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceReduce.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace slicetest;
using namespace M2DSliceUtilities;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace
{
// The reduction tolerance of the results (half a micrometre) plus one unit of integer rounding, per unit
// of outline length: the area the two libraries may disagree by.
constexpr double kAreaSlackPerLength = 5.0 + 1.0;

// Both libraries start from one Poly list: this builds our layer from it and ToClipper builds
// Clipper's paths, so a mismatch in a test cannot come from differing input.
M2DSliceContourLayer Layer(std::vector<Poly> const& polys)
{
    M2DSliceContourLayer layer;
    AddPolys(layer, polys);
    return layer;
}

// A clean (non-overlapping) set, so that both libraries read it the same way.
std::vector<Poly> Clean(std::vector<Poly> const& raw)
{
    Paths out;
    // The positive fill rule keeps the regions whose winding number is above zero, so overlapping
    // outlines merge into one and an oppositely wound outline cuts a hole instead of adding
    // material.
    ClipperLib::SimplifyPolygons(ToClipper(raw), out, ClipperLib::pftPositive);
    return FromClipper(out);
}

// Raw sets of three kinds: self-crossing polygons; lattice rectangles with shared edges, collinear
// overlaps and a hole; stars.
std::vector<Poly> RawSet(std::mt19937& rng, int kind)
{
    std::vector<Poly> v;
    std::uniform_int_distribution<std::int64_t> lattice(0, 6), centre(10000, 50000);
    std::uniform_int_distribution<int> n(3, 16);
    switch (kind)
    {
    case 0:
        // The bound is drawn again before every pass: the first pass is certain and a fourth
        // impossible, giving one to three polygons. Moving the draw out of the condition would
        // change all later sets of the same seed.
        for (int i = 0; i < 1 + int(rng() % 3); ++i)
            v.push_back(RandomPolygon(rng, 0, 60000, n(rng)));
        break;
    case 1:
        for (int i = 0; i < 1 + int(rng() % 4); ++i)
        {
            std::int64_t x0 = lattice(rng), x1 = lattice(rng), y0 = lattice(rng), y1 = lattice(rng);
            // Equal lattice values would make a rectangle without width, so one side moves a step:
            // x0 = x1 = 6 becomes 60000 to 70000, the one way to pass 60000.
            x1 += x0 == x1 ? 1 : 0;
            y1 += y0 == y1 ? 1 : 0;
            // The draws come in any order, so min and max sort the corners: x0 = 5 and x1 = 2 give
            // 20000 to 50000.
            v.push_back(RectCW(std::min(x0, x1) * 10000, std::min(y0, y1) * 10000, std::max(x0, x1) * 10000,
                               std::max(y0, y1) * 10000));
        }
        // Wound against the rectangles, this square lowers the winding number by one: a hole where
        // one rectangle lies, still material where two overlap, nothing where there is none. Its
        // sides lie off the 10000 lattice and so never coincide with a rectangle's.
        if (rng() % 2 != 0)
            v.push_back(RectCCW(21000, 21000, 39000, 39000));
        break;
    default:
        for (int i = 0; i < 1 + int(rng() % 2); ++i)
            v.push_back(RandomStar(rng, centre(rng), centre(rng), 2000, 25000, n(rng)));
        break;
    }
    return v;
}

// A fatal assertion leaves only this helper, so the caller's loop carries on after a wrong flag.
// An empty layer passes without a check.
void ExpectOuterFlagsAsClipperOrientation(M2DSliceContourLayer const& layer, char const* what, int iter)
{
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        ASSERT_EQ(c->IsOuter(), ClipperLib::Orientation(ToClipper(Points(*c)))) << what << " iter " << iter;
}

TEST(ClipperCheck, BooleanAreasAndOuterFlagsAgree)
{
    std::mt19937 rng(31337);
    double worst = 0;
    int cases = 0;
    for (int iter = 0; iter < 300; ++iter)
    {
        // The two kinds run through all nine pairings every nine iterations; iteration 5, for
        // example, pairs stars (5 % 3 = 2) with lattice rectangles (5 / 3 = 1).
        std::vector<Poly> const pa = Clean(RawSet(rng, iter % 3));
        std::vector<Poly> const pb = Clean(RawSet(rng, (iter / 3) % 3));
        M2DSliceContourLayer const a = Layer(pa);
        M2DSliceContourLayer const b = Layer(pb);
        struct OpRow
        {
            ClipperLib::ClipType type;
            bool (*ours)(M2DSliceContourLayer const&, M2DSliceContourLayer const&, M2DSliceContourLayer&,
                         M2DBooleanOptions*);
            char const* name;
        } const ops[] = {{ClipperLib::ctUnion, BooleanUnite, "unite"},
                         {ClipperLib::ctIntersection, BooleanIntersect, "intersect"},
                         {ClipperLib::ctDifference, BooleanSubtract, "subtract"}};
        for (OpRow const& op : ops)
        {
            M2DSliceContourLayer r;
            op.ours(a, b, r, nullptr);
            ClipperLib::Clipper clip;
            // Subject and clip must keep this order: a difference is subject minus clip, matching
            // a minus b in BooleanSubtract.
            clip.AddPaths(ToClipper(pa), ClipperLib::ptSubject, true);
            clip.AddPaths(ToClipper(pb), ClipperLib::ptClip, true);
            Paths sol;
            clip.Execute(op.type, sol, ClipperLib::pftPositive, ClipperLib::pftPositive);
            double const diff = std::fabs(MaterialArea(r) - ClipperArea(sol));
            // The added 1 keeps the division defined when an operation leaves nothing, as the
            // intersection of two disjoint sets does.
            worst = std::max(worst, diff / (Length(r) + 1));
            // An outline of 1000 units may differ by 6 x 1001 = 6006 square units, and an empty
            // result by 6.
            ASSERT_LE(diff, kAreaSlackPerLength * (Length(r) + 1)) << op.name << " iter " << iter;
            ExpectOuterFlagsAsClipperOrientation(r, op.name, iter);
            ++cases;
        }
    }
    // 300 iterations of three operations. A failed assertion returns before this line, so the
    // count guards against a loop or table that was shortened unnoticed.
    EXPECT_EQ(cases, 900);
    std::printf("[ figures  ] booleans: worst area difference %.3f units per unit of outline\n", worst);
}

TEST(ClipperCheck, UnifyOfSelfOverlappingLayersAgrees)
{
    std::mt19937 rng(4242);
    for (int iter = 0; iter < 200; ++iter)
    {
        // Not passed through Clean, unlike in the other tests: the overlaps and self-crossings are
        // what the two calls below have to resolve.
        std::vector<Poly> const raw = RawSet(rng, iter % 3);
        M2DSliceContourLayer layer = Layer(raw);
        BooleanUnify(layer, 0);
        Paths sol;
        ClipperLib::SimplifyPolygons(ToClipper(raw), sol, ClipperLib::pftPositive);
        ASSERT_LE(std::fabs(MaterialArea(layer) - ClipperArea(sol)), kAreaSlackPerLength * (Length(layer) + 1))
            << "iter " << iter;
        ExpectOuterFlagsAsClipperOrientation(layer, "unify", iter);
        // Self-intersection removal keeps the same area, every vertex on integer coordinates.
        M2DSliceContourLayer cleaned = Layer(raw);
        // Starts again from the raw set because BooleanUnify has changed its layer in place; both
        // results are measured against the same Clipper solution.
        BooleanRemoveSelfIntersections(cleaned);
        // Allows 2 units per unit of outline where the unified layer gets 6, which leaves no room
        // for a reduction by half a micrometre.
        ASSERT_LE(std::fabs(MaterialArea(cleaned) - ClipperArea(sol)), 2.0 * (Length(cleaned) + 1)) << "iter " << iter;
    }
}

TEST(ClipperCheck, TrimmedLengthsAgreeWithOpenPathClipping)
{
    std::mt19937 rng(777);
    for (int iter = 0; iter < 150; ++iter)
    {
        std::vector<Poly> const pb = Clean(RawSet(rng, iter % 3));
        M2DSliceContourLayer const b = Layer(pb);
        std::vector<Poly> lines;
        // Two to seven points each, drawn from a range that reaches 5000 beyond 0 to 60000 at
        // either end, so that lines can also start or end outside the material.
        for (int i = 0; i < 3; ++i)
            lines.push_back(RandomPolygon(rng, -5000, 65000, 2 + int(rng() % 6)));
        M2DSliceContourLayer a;
        for (Poly const& l : lines)
            AddContour(a, l, false);
        M2DSliceVectorLayer v;
        M2DSliceVectorBlock* block = v.AddNewBlock();
        Paths segments;
        for (int i = 0; i < 8; ++i)
        {
            Poly s = RandomPolygon(rng, -5000, 65000, 2);
            block->push_back(M2DSliceVector(s[0].x, s[0].y, s[1].x, s[1].y));
            // The same two ends go to both libraries, which keeps the vector comparison
            // independent of the contour one.
            segments.push_back({ClipperLib::IntPoint(s[0].x, s[0].y), ClipperLib::IntPoint(s[1].x, s[1].y)});
        }
        for (bool inside : {true, false})
        {
            // Measures what Clipper keeps of open paths: the part within b when inside is true,
            // the part outside it otherwise. The number of pieces comes back too, because the
            // tolerance grows with it.
            auto clipperLength = [&](Paths const& open) {
                Paths subject;
                for (Path const& q : open)
                    subject.push_back(q);
                ClipperLib::Clipper clip;
                // The false marks the paths as open. Clipper accepts open paths only as subjects,
                // so the region b has to be the clip.
                clip.AddPaths(subject, ClipperLib::ptSubject, false);
                clip.AddPaths(ToClipper(pb), ClipperLib::ptClip, true);
                // Clipper refuses to return open paths in a plain path list; they need a PolyTree,
                // from which they are then extracted.
                ClipperLib::PolyTree tree;
                clip.Execute(inside ? ClipperLib::ctIntersection : ClipperLib::ctDifference, tree,
                             ClipperLib::pftPositive, ClipperLib::pftPositive);
                Paths out;
                ClipperLib::OpenPathsFromPolyTree(tree, out);
                return std::pair(ClipperOpenLength(out), out.size());
            };
            Paths openLines;
            for (Poly const& l : lines)
            {
                Path q;
                for (Pt p : l)
                    q.push_back(ClipperLib::IntPoint(p.x, p.y));
                openLines.push_back(q);
            }
            M2DSliceContourLayer trimmed;
            BooleanTrim(a, b, trimmed, inside);
            auto const [expected, pieces] = clipperLength(openLines);
            // Each piece end is rounded to the integer grid on either side.
            double const slack = 3.0 * double(pieces + trimmed.GetNumContours()) + 1e-9 * expected;
            // With two pieces on each side the slack is 3 x 4 = 12 units; the relative part only
            // covers floating-point summation over long lines.
            ASSERT_NEAR(Length(trimmed), expected, slack) << "contours iter " << iter << " inside " << inside;

            M2DSliceVectorLayer cut;
            BooleanTrim(v, b, cut, inside);
            double ours = 0;
            // Summing the first block is enough as v holds just one, but cut must have that block
            // even when no vector survives.
            for (M2DSliceVector const& s : *cut.GetFirstBlock())
                ours += std::hypot(double(s.x2 - s.x1), double(s.y2 - s.y1));
            auto const [expectedV, piecesV] = clipperLength(segments);
            ASSERT_NEAR(ours, expectedV, 3.0 * double(piecesV + cut.GetFirstBlock()->size()) + 1e-9 * expectedV)
                << "vectors iter " << iter << " inside " << inside;
        }
    }
}

TEST(ClipperCheck, PointPositionsAgreeWithEvenOddPointInPolygon)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::int64_t> coordinate(-2000, 62000);
    for (int iter = 0; iter < 120; ++iter)
    {
        std::vector<Poly> const pb = Clean(RawSet(rng, iter % 3));
        M2DSliceContourLayer const b = Layer(pb);
        Paths const paths = ToClipper(pb);
        std::vector<MMPoint2d<long>> points;
        M2DSlicePointLayer pointLayer;
        M2DSlicePointBlock* block = pointLayer.AddNewBlock();
        std::vector<int> expected;
        for (int k = 0; k < 400; ++k)
        {
            // Every fourth point takes an x from 0 to 60000 in steps of 10000: k = 32 gives 8 % 7
            // = 1, hence 10000. This lines points up with the vertical edges and corners of the
            // lattice rectangles, where a ray test has its special cases.
            std::int64_t const x = k % 4 == 0 ? 10000 * (k / 4 % 7) : coordinate(rng); // lattice x on vertices
            std::int64_t const y = coordinate(rng);
            int crossings = 0;
            bool onBoundary = false;
            for (Path const& q : paths)
            {
                // Clipper answers 0 for outside, 1 for inside and -1 for on the outline.
                int const r = ClipperLib::PointInPolygon(ClipperLib::IntPoint(x, y), q);
                onBoundary = onBoundary || r == -1;
                // Counts the paths around the point, whose parity decides: 1 is material, 2 is a
                // hole within an outer contour, 3 an island within that hole.
                crossings += r != 0 ? 1 : 0;
            }
            // Leaving before the three appends keeps points, block and expected in step, so that
            // one index means the same point in each.
            if (onBoundary)
                continue;
            points.push_back(MMPoint2d<long>(long(x), long(y)));
            block->Append(M2DSlicePoint{x, y});
            expected.push_back(crossings % 2);
        }
        std::vector<bool> inside;
        DeterminePointPositions(b, points, inside);
        ASSERT_EQ(inside.size(), expected.size());
        int expectedInside = 0;
        for (std::size_t k = 0; k < expected.size(); ++k)
        {
            ASSERT_EQ(inside[k], expected[k] == 1) << "iter " << iter << " point " << points[k].x << "," << points[k].y;
            expectedInside += expected[k];
        }
        M2DSlicePointLayer kept;
        int removed = 0;
        BooleanTrim(pointLayer, b, kept, removed);
        ASSERT_EQ(kept.GetFirstBlock()->size(), std::size_t(expectedInside)) << "iter " << iter;
        // Kept and removed must add up to all points: of 390 points with 150 inside, 240 are
        // removed.
        ASSERT_EQ(removed, int(expected.size()) - expectedInside);
    }
}

struct OffsetCheckRow
{
    char const* name;   // what the row probes
    bool rounded;       // round joins, else mitre joins with limit 2
    std::uint32_t seed; // of the random layers
};

class ClipperOffsetCheck : public ::testing::TestWithParam<OffsetCheckRow>
{
};

TEST_P(ClipperOffsetCheck, AreasAgreeWithinTheSimplification)
{
    OffsetCheckRow const& row = GetParam();
    std::mt19937 rng(row.seed);
    double worst = 0;
    for (int iter = 0; iter < 120; ++iter)
    {
        // Lattice rectangles (right angles) and blunt stars: no corner sharper than the mitre limit, where
        // the two libraries cut corners differently.
        std::vector<Poly> raw;
        if (iter % 2 == 0)
            raw = RawSet(rng, 1);
        else
            raw.push_back(RandomStar(rng, 30000, 30000, 18000, 25000, 8 + int(rng() % 8)));
        std::vector<Poly> const p = Clean(raw);
        // Together with the choice of shape this gives a cycle of four: rectangles then a star
        // with positive d, then both with negative d. The distance runs from 500 to 3499, and a
        // positive one shrinks the material.
        long const d = (iter % 4 < 2 ? 1 : -1) * (500 + long(rng() % 3000));
        M2DSliceContourLayer in = Layer(p);
        for (M2DSliceContour* c = in.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            c->SetOuter(MaterialArea(*c) > 0); // as every boolean writes its results
        M2dOffsetParameters parameters = row.rounded ? GetDefaultOffsetParametersRounded()
                                                     : GetDefaultOffsetParametersUnRounded();
        M2DSliceContourLayer out;
        Offset2D(in, out, d, &parameters);
        // One object serves both rows, since Clipper reads the mitre limit only for mitre joins
        // and the arc tolerance only for round ones. A right angle needs a mitre of about 1.41
        // times the distance, below the limit of 2, and so stays sharp.
        ClipperLib::ClipperOffset co(2.0, double(parameters.roundingLength));
        co.AddPaths(ToClipper(p), row.rounded ? ClipperLib::jtRound : ClipperLib::jtMiter,
                    ClipperLib::etClosedPolygon);
        Paths sol;
        co.Execute(sol, double(-d)); // Clipper grows with a positive delta
        double const outline = Length(out) + 1;
        // The offsetter simplifies within 5 % of the distance; arcs are chords within the rounding length.
        double const slack = outline * (0.05 * double(std::labs(d)) + (row.rounded ? 0.5 * double(parameters.roundingLength) : 0.0) + 2.0);
        // For d = -2000 with sharp corners the slack is 0.05 x 2000 + 2 = 102 units per unit of
        // outline.
        double const diff = std::fabs(MaterialArea(out) - ClipperArea(sol));
        worst = std::max(worst, diff / outline);
        ASSERT_LE(diff, slack) << row.name << " iter " << iter << " d " << d;
    }
    std::printf("[ figures  ] offset %s: worst area difference %.3f units per unit of outline\n", row.name, worst);
}

// The row name becomes the end of the test name, so it must be unique and hold only letters,
// digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Offset, ClipperOffsetCheck,
                         ::testing::Values(OffsetCheckRow{"Sharp", false, 2718}, OffsetCheckRow{"Round", true, 1618}),
                         [](::testing::TestParamInfo<OffsetCheckRow> const& info) { return std::string(info.param.name); });
} // namespace
