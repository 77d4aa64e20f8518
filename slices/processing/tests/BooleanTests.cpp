// Layer booleans: the documented cases of union, intersection, difference, unify, trimming and point
// location, the carrying of per-point data and the orientation of results.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceBooleanConversions.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2dGraphPointLocator.h"

#include "testsupport/ErrorLog.h"
#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

using namespace slicetest;
using namespace M2DSliceUtilities;

namespace
{
// The sequence of the points carries the orientation: RectCW gives an outer contour with positive
// material area, RectCCW a hole. Swapping the two in a test changes its geometry, not just its
// notation.
M2DSliceContourLayer Layer(std::vector<Poly> const& polys)
{
    M2DSliceContourLayer layer;
    AddPolys(layer, polys);
    return layer;
}

// Checks that the outer flag of a contour agrees with the direction its points really run in. A
// contour without area has to be flagged as not outer, because the comparison with 0 is strict.
void ExpectOrientationFlagsMatchArea(M2DSliceContourLayer const& layer)
{
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        EXPECT_EQ(c->IsOuter(), MaterialArea(*c) > 0);
}

TEST(BooleanUnite, SquaresSharingAnEdgeMergeUnlessMirrorLinesAreKept)
{
    // The squares share the edge at x 1000. Both run clockwise, so a passes that edge downwards
    // and b upwards, and the union cancels the two lines. The points at (1000, 0) and (1000, 1000)
    // then lie on straight sides and go too, which leaves 4 points and an area of 2e6.
    M2DSliceContourLayer const a = Layer({RectCW(0, 0, 1000, 1000)});
    M2DSliceContourLayer const b = Layer({RectCW(1000, 0, 2000, 1000)});
    M2DSliceContourLayer merged;
    BooleanUnite(a, b, merged);
    ASSERT_EQ(merged.GetNumContours(), 1u);
    EXPECT_EQ(merged.GetFirstContour()->GetNumPoints(), 4u);
    EXPECT_DOUBLE_EQ(MaterialArea(merged), 2e6);
    EXPECT_TRUE(merged.GetFirstContour()->IsOuter());

    // With the option the shared edge stays in both directions, so the squares come out as two
    // contours of 1e6. Their areas are equal, so the checks do not depend on which one comes
    // first.
    M2DBooleanOptions keep;
    keep.keepMirrorLines = true;
    M2DSliceContourLayer apart;
    BooleanUnite(a, b, apart, &keep);
    ASSERT_EQ(apart.GetNumContours(), 2u);
    EXPECT_DOUBLE_EQ(MaterialArea(*apart.GetFirstContour()), 1e6);
    EXPECT_DOUBLE_EQ(MaterialArea(*apart.GetLastContour()), 1e6);
}

// Flattens a layer into point lists, with contours in layer order and points from the first point
// onwards. Comparing two such lists is therefore strict: the same shape with another starting
// point or contour order counts as different.
std::vector<Poly> PointsOf(M2DSliceContourLayer const& layer)
{
    std::vector<Poly> out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out.push_back(Points(*c));
    return out;
}

using TrevTest::ErrorLog;

// With kept mirror lines the connecting lines between the areas are laid in full: areas too far apart are
// refused at once, with false, an error naming the span and the result untouched; nearer ones give the
// same result as without the option (the areas do not touch). How long each takes is held to a second in the
// benchmark build (bench/processing).
TEST(BooleanKeepMirrorLines, FarApartAreasAreRefusedQuicklyNearerOnesKept)
{
    struct Row
    {
        // The distances are doubles but convert to 64-bit integers exactly. 2^62 - 2^22 needs 40
        // significant bits, and adding the 100 units of the shapes still stays below 2^62.
        double d;
        bool refused;
    } const rows[] = {{1e6, false}, {1e9, false}, {0x1p40, true}, {0x1p62 - 0x1p22, true}};
    enum Op
    {
        Unite,
        Intersect,
        Subtract
    };
    for (Row const& row : rows)
        for (Op const op : {Unite, Intersect, Subtract})
        {
            std::int64_t const d = std::int64_t(row.d);
            // Two triangles (squares for the difference, the second operand a hole in the first) far apart.
            M2DSliceContourLayer const a =
                op == Subtract ? Layer({RectCW(0, 0, 100, 100), RectCW(d, d, d + 100, d + 100)})
                               : Layer({{{0, 0}, {0, 10}, {10, 0}}, {{d, d}, {d, d + 10}, {d + 10, d}}});
            // The operands fix the contour counts checked below. The union adds a third triangle
            // at (d, 0), giving 3; the intersection of a with its own copy gives a's 2 triangles;
            // the difference gives two squares plus the hole cut into the first, again 3.
            M2DSliceContourLayer const b = op == Unite       ? Layer({{{d, 0}, {d, 10}, {d + 10, 0}}})
                                           : op == Intersect ? M2DSliceContourLayer(a)
                                                             : Layer({RectCW(20, 20, 80, 80)});
            // Runs the chosen operation on the same operands, so the calls with and without the
            // option differ in nothing else. A null options pointer asks for the default
            // behaviour.
            auto run = [&](M2DSliceContourLayer& result, M2DBooleanOptions* options) {
                switch (op)
                {
                case Unite:
                    return BooleanUnite(a, b, result, options);
                case Intersect:
                    return BooleanIntersect(a, b, result, options);
                default:
                    return BooleanSubtract(a, b, result, options);
                }
            };
            std::string const what = std::to_string(row.d) + " op " + std::to_string(int(op));
            M2DBooleanOptions keep;
            keep.keepMirrorLines = true;
            // The small square is a marker: a refused call must leave it as it is, and a
            // successful one must replace it.
            M2DSliceContourLayer result = Layer({RectCW(0, 0, 5, 5)});
            // Must exist before the call so that it catches what the call logs. A new log for each
            // combination keeps the messages of one run from counting in the next.
            ErrorLog log("slices.processing");
            auto const t0 = std::chrono::steady_clock::now();
            bool const done = run(result, &keep);
            double const seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // The time is measured in any build but judged only where timing bounds are held, so a
            // slow or instrumented build does not fail on it.
            if (TrevTest::kHoldTimingBounds)
            {
                std::cout << what << ": " << seconds << " s (bound 1 s)\n";
                EXPECT_LT(seconds, 1.0) << what;
            }
            EXPECT_EQ(done, !row.refused) << what;
            // Copied before the comparison run below, so the check covers just the call with the
            // option.
            std::vector<std::string> const messages = log.Messages();
            if (row.refused)
            {
                EXPECT_EQ(PointsOf(result), (std::vector<Poly>{RectCW(0, 0, 5, 5)})) << what;
                ASSERT_EQ(messages.size(), 1u) << what;
                EXPECT_NE(messages[0].find("span"), std::string::npos) << messages[0];
            }
            else
            {
                EXPECT_TRUE(messages.empty()) << what;
                // The areas do not touch, so there is no shared edge to keep, and the option must
                // change neither the points nor their order.
                M2DSliceContourLayer plain;
                ASSERT_TRUE(run(plain, nullptr)) << what;
                EXPECT_EQ(result.GetNumContours(), op == Unite ? 3u : op == Intersect ? 2u : 3u) << what;
                EXPECT_EQ(PointsOf(result), PointsOf(plain)) << what;
            }
        }
}

TEST(BooleanIntersectAndSubtract, EmptyOperands)
{
    // The point (500, 1000) lies in the middle of the top side. Subtracting nothing must still
    // drop it, which shows that the result goes through the reduction and is no plain copy of the
    // input.
    M2DSliceContourLayer const a = Layer({{{0, 0}, {0, 1000}, {500, 1000}, {1000, 1000}, {1000, 0}}});
    M2DSliceContourLayer const empty;
    // Starts with a square in it, so an early return that forgot to clear the result would be
    // noticed.
    M2DSliceContourLayer result = Layer({RectCW(5, 5, 9, 9)});
    BooleanIntersect(a, empty, result);
    EXPECT_EQ(result.GetNumContours(), 0u);
    BooleanSubtract(a, empty, result);
    ASSERT_EQ(result.GetNumContours(), 1u);
    EXPECT_EQ(result.GetFirstContour()->GetNumPoints(), 4u); // reduced
    EXPECT_DOUBLE_EQ(MaterialArea(result), 1e6);
    BooleanSubtract(empty, a, result);
    EXPECT_EQ(result.GetNumContours(), 0u);
}

TEST(BooleanUnify, LevelOneKeepsTheOverlapLevelZeroTheUnion)
{
    // Each square covers 4e6 and they overlap in 1000 by 1000, or 1e6. Level 1 keeps what is
    // covered more than once, 1e6; level 0 keeps what is covered at least once, 4e6 + 4e6 - 1e6 =
    // 7e6.
    std::vector<Poly> const squares = {RectCW(0, 0, 2000, 2000), RectCW(1000, 1000, 3000, 3000)};
    // BooleanUnify changes its layer in place, so each level needs a layer built anew from the
    // squares.
    M2DSliceContourLayer overlap = Layer(squares);
    BooleanUnify(overlap, 1);
    EXPECT_DOUBLE_EQ(MaterialArea(overlap), 1e6);
    M2DSliceContourLayer all = Layer(squares);
    BooleanUnify(all, 0);
    EXPECT_DOUBLE_EQ(MaterialArea(all), 7e6);
    ASSERT_EQ(all.GetNumContours(), 1u);
    ExpectOrientationFlagsMatchArea(all);
}

TEST(BooleanSubtract, HoleComesOutAsHoleAndPointDataSurvive)
{
    int tags[8] = {};
    M2DSliceContourLayer a;
    M2DSliceContour* outer = AddContour(a, RectCW(0, 0, 3000, 3000));
    M2DSliceContourPoint* p = outer->GetFirstPoint();
    // The count ends this walk, not the pointer. The address of tags[i] then names corner i of the
    // input and can be recognized in the result.
    for (int i = 0; i < 4; ++i, p = p->next)
        p->data = &tags[i];
    M2DSliceContourLayer const b = Layer({RectCW(1000, 1000, 2000, 2000)});
    M2DSliceContourLayer result;
    BooleanSubtract(a, b, result);
    ASSERT_EQ(result.GetNumContours(), 2u);
    // 3000 by 3000 less the hole of 1000 by 1000: 9e6 - 1e6 = 8e6. The hole counts as negative, so
    // a hole with the wrong direction would give 1e7.
    EXPECT_DOUBLE_EQ(MaterialArea(result), 8e6);
    ExpectOrientationFlagsMatchArea(result);
    int outers = 0;
    for (M2DSliceContour const* c = result.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        outers += c->IsOuter() ? 1 : 0;
        // The hole comes from b, whose points were given no tags, so just the outer contour is
        // checked for them.
        if (!c->IsOuter())
            continue;
        // Every corner of the outer contour still carries the tag of its input point.
        M2DSliceContourPoint const* q = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, q = q->next)
        {
            auto const* tag = static_cast<int const*>(q->data);
            // Comes before the subtraction below and has to be an ASSERT: with a lost or foreign
            // pointer, tag - tags would be meaningless and would index outside the corners.
            ASSERT_TRUE(tag >= tags && tag < tags + 4);
            Poly const corners = RectCW(0, 0, 3000, 3000);
            // Goes from the tag to the corner, so the result may start at any of its corners. What
            // counts is that a tag still sits on the point it was given to.
            EXPECT_EQ((Pt{q->x, q->y}), corners[std::size_t(tag - tags)]);
        }
    }
    EXPECT_EQ(outers, 1);
}

TEST(BooleanTrim, ContourCrossingTheClipTwiceGivesOpenPieces)
{
    M2DSliceContourLayer const a = Layer({RectCW(0, 0, 3000, 1000)});
    // Trimming cuts lines, not areas. The clip covers x 1000 to 2000, so 1000 units of the bottom
    // side and 1000 of the top remain inside, 2000 together. From the perimeter of 8000 that
    // leaves 6000 outside, in two pieces of 3000 around the left and right ends.
    M2DSliceContourLayer const b = Layer({RectCW(1000, -1000, 2000, 2000)});
    M2DSliceContourLayer inside;
    BooleanTrim(a, b, inside, true);
    ASSERT_EQ(inside.GetNumContours(), 2u);
    EXPECT_DOUBLE_EQ(Length(inside), 2000);
    for (M2DSliceContour const* c = inside.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        EXPECT_FALSE(c->IsClosed());
        // A point's data belongs to the line that starts there. No line starts at the end of an
        // open piece, so it has none.
        EXPECT_EQ(c->GetLastPoint()->data, nullptr);
        // The contour runs clockwise, so the piece of the top side ends at x 2000 and that of the
        // bottom side at x 1000.
        EXPECT_TRUE(c->GetLastPoint()->x == 1000 || c->GetLastPoint()->x == 2000);
    }
    M2DSliceContourLayer outside;
    BooleanTrim(a, b, outside, false);
    EXPECT_EQ(outside.GetNumContours(), 2u);
    EXPECT_DOUBLE_EQ(Length(outside), 6000);

    M2DSliceContourLayer const empty;
    // For contours, an empty input leaves the target as it was. The overload for vectors behaves
    // differently and empties its target.
    M2DSliceContourLayer untouched = Layer({RectCW(0, 0, 1, 1)});
    BooleanTrim(empty, b, untouched, true);
    EXPECT_EQ(untouched.GetNumContours(), 1u);
}

TEST(BooleanTrim, AClosedContourOfTwoPointsInsideSurvives)
{
    M2DSliceContourLayer a;
    // Two lines on top of each other enclose no area, yet they are a path of their own. Trimming
    // must neither cancel them nor open the contour, since it lies wholly inside the clip.
    AddContour(a, {{1200, 0}, {1800, 0}}, true); // there and back
    M2DSliceContourLayer const b = Layer({RectCW(1000, -1000, 2000, 2000)});
    M2DSliceContourLayer inside;
    BooleanTrim(a, b, inside, true);
    ASSERT_EQ(inside.GetNumContours(), 1u);
    EXPECT_TRUE(inside.GetFirstContour()->IsClosed());
    EXPECT_EQ(inside.GetFirstContour()->GetNumPoints(), 2u);
}

TEST(BooleanTrim, VectorsTrimmedInPlaceKeepTheirBlocks)
{
    M2DSliceContourLayer const b = Layer({RectCW(0, 0, 1000, 1000)});
    M2DSliceVectorLayer v;
    // The block pointers are kept across the call. Input and output are the same layer here, so
    // the blocks must be refilled and not replaced for these pointers to stay usable.
    M2DSliceVectorBlock* crossing = v.AddNewBlock();
    crossing->push_back(M2DSliceVector(-500, 500, 1500, 500));
    crossing->push_back(M2DSliceVector(200, -100, 200, 300));
    M2DSliceVectorBlock* away = v.AddNewBlock();
    away->push_back(M2DSliceVector(2000, 0, 3000, 0));
    BooleanTrim(v, b, v, true);
    ASSERT_EQ(v.GetNumBlocks(), 2u);
    EXPECT_EQ(v.GetFirstBlock(), crossing);
    std::vector<M2DSliceVector> got(crossing->begin(), crossing->end());
    // Sorted by x1, so the test does not depend on the order in which the trimmed vectors are
    // written back.
    std::sort(got.begin(), got.end(), [](auto const& l, auto const& r) { return l.x1 < r.x1; });
    ASSERT_EQ(got.size(), 2u);
    // The first vector ran from x -500 to 1500 and is cut at both sides of the clip. The second
    // one started at y -100 and is cut at y 0, while its end at y 300 lies inside and stays.
    EXPECT_EQ(got[0], M2DSliceVector(0, 500, 1000, 500));
    EXPECT_EQ(got[1], M2DSliceVector(200, 0, 200, 300));
    // Nothing of this block lies inside the clip, but the block itself remains, empty. Code that
    // goes through the blocks after trimming has to expect that.
    EXPECT_TRUE(away->empty());

    M2DSliceVectorLayer outside;
    // Would make two blocks if the call appended to its target.
    outside.AddNewBlock(); // replaced
    M2DSliceVectorLayer in;
    in.AddNewBlock()->push_back(M2DSliceVector(-500, 500, 1500, 500));
    BooleanTrim(in, b, outside, false);
    ASSERT_EQ(outside.GetNumBlocks(), 1u);
    // Outside, the same vector leaves two pieces, x -500 to 0 and x 1000 to 1500, and both go into
    // the one block.
    EXPECT_EQ(outside.GetFirstBlock()->size(), 2u);

    M2DSliceVectorLayer none;
    BooleanTrim(none, b, outside, false);
    EXPECT_EQ(outside.GetNumBlocks(), 0u);
}

TEST(BooleanTrim, PointsOnALineOrInAHoleAreRemoved)
{
    M2DSliceContourLayer const b = Layer({RectCW(0, 0, 3000, 3000), RectCCW(1000, 1000, 2000, 2000)});
    M2DSlicePointLayer p;
    M2DSlicePointBlock* first = p.AddNewBlock();
    // Of these five points just (500, 500) stays. (0, 1500) lies on the outer side, (3000, 3000)
    // on its corner, (1500, 1500) in the hole and (1000, 1500) on the hole's side, which makes the
    // 4 removed.
    for (M2DSlicePoint q : {M2DSlicePoint{500, 500}, M2DSlicePoint{0, 1500}, M2DSlicePoint{1500, 1500},
                            M2DSlicePoint{3000, 3000}, M2DSlicePoint{1000, 1500}})
        first->Append(q);
    // One unit below the top side at y 3000, so it is still strictly inside and its block keeps
    // its point.
    p.AddNewBlock()->Append(M2DSlicePoint{2500, 2999});
    M2DSlicePointLayer result;
    // A start value that cannot be a count shows that the call sets the number and does not add to
    // it.
    int removed = -7;
    BooleanTrim(p, b, result, removed);
    EXPECT_EQ(removed, 4);
    ASSERT_EQ(result.GetNumBlocks(), 2u);
    ASSERT_EQ(result.GetFirstBlock()->size(), 1u);
    EXPECT_EQ((*result.GetFirstBlock())[0].x, 500);
    EXPECT_EQ(result.GetLastBlock()->size(), 1u);

    M2DSliceContourLayer const empty;
    // With an empty clip the result is emptied, but the count is not written and keeps its 9. A
    // caller must not read it as the number of points dropped in that case.
    removed = 9;
    BooleanTrim(p, empty, result, removed);
    EXPECT_EQ(result.GetNumBlocks(), 0u);
    EXPECT_EQ(removed, 9);
}

// Coordinates whose products leave the 64-bit range: the sweep still compares them exactly.
TEST(M2dGraphPointLocator, ComparesHugeCoordinatesExactly)
{
    // Products of such coordinates reach 1e36, while a 64-bit integer ends near 9.2e18. Doubles
    // would not help either: near 1e18 their neighbours are 128 apart, too coarse to tell (3, 3)
    // from (3, 4).
    std::int64_t const big = 1000000000000000000LL;
    M2dGraphPointLocator locator;
    // The triangle lies above the line y = x, which is its long side. (3, 3) is on that side, (3,
    // 4) one unit inside and (4, 3) one unit outside, so a rounding error would change an answer.
    M2DSliceContourLayer const b = Layer({{{-big, -big}, {-big, big}, {big, big}}});
    // Lines and points both have to be in the locator before DeterminePointLocations runs, and
    // positions are read after it. The points returned by AddPoint are the handles for that.
    M2DSliceBooleanConversions::AddContourLayerLines(locator, b, false, false, true);
    M2dGraphPoint* onDiagonal = locator.AddPoint(3, 3);
    M2dGraphPoint* above = locator.AddPoint(3, 4);
    M2dGraphPoint* below = locator.AddPoint(4, 3);
    M2dGraphPoint* onVerticalEdge = locator.AddPoint(-big, 5);
    locator.DeterminePointLocations();
    EXPECT_EQ(locator.GetPosition(*onDiagonal), M2dGraphPointLocator::OnLine);
    EXPECT_EQ(locator.GetPosition(*above), M2dGraphPointLocator::Inside);
    EXPECT_EQ(locator.GetPosition(*below), M2dGraphPointLocator::Outside);
    EXPECT_EQ(locator.GetPosition(*onVerticalEdge), M2dGraphPointLocator::OnLine);
}

TEST(DeterminePointPositions, EmptyInputs)
{
    M2DSliceContourLayer const empty;
    // Without contours the call returns false and does not touch the vector, so its three old
    // entries remain. The return value has to be checked before the entries are used.
    std::vector<bool> inside = {true, false, true};
    EXPECT_FALSE(DeterminePointPositions(empty, {{1, 1}}, inside));
    EXPECT_EQ(inside.size(), 3u);
    M2DSliceContourLayer const b = Layer({RectCW(0, 0, 10, 10)});
    // The return value tells whether all points are inside. With no points that holds trivially,
    // and the vector is resized to match, here to nothing.
    EXPECT_TRUE(DeterminePointPositions(b, {}, inside));
    EXPECT_TRUE(inside.empty());
    // One point outside is enough for false, but the entries are filled in for both points all the
    // same.
    EXPECT_FALSE(DeterminePointPositions(b, {{5, 5}, {50, 5}}, inside));
    EXPECT_EQ(inside, (std::vector<bool>{true, false}));
}

// A point on the outline, on an edge or at a corner, of the outer contour or of a hole, counts as
// inside; inside the hole and outside the outer contour it does not.
TEST(DeterminePointPositions, PointsOnTheOutlineCountAsInside)
{
    // A square with a hole, so that both kinds of outline are covered. BooleanTrim for points
    // treats the outline the other way round and removes points lying on it.
    M2DSliceContourLayer const b = Layer({RectCW(0, 0, 1000, 1000), RectCCW(400, 400, 600, 600)});
    struct Row
    {
        char const* what;
        MMPoint2d<long> point;
        bool inside;
    } const rows[] = {
        {"inside the material", {200, 200}, true},
        {"on the outer contour's edge", {0, 500}, true},
        {"on the outer contour's corner", {1000, 1000}, true},
        {"on the hole's edge", {500, 400}, true},
        {"on the hole's corner", {600, 600}, true},
        {"inside the hole", {500, 500}, false},
        {"outside", {1500, 500}, false},
    };
    std::vector<MMPoint2d<long>> points;
    for (Row const& row : rows)
        points.push_back(row.point);
    std::vector<bool> inside;
    // The last two rows lie outside the material, so the common answer is false although five of
    // the seven points are inside.
    EXPECT_FALSE(DeterminePointPositions(b, points, inside));
    // Stops the test on a wrong size, since the loop below indexes both lists by the same number.
    ASSERT_EQ(inside.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(inside[i], rows[i].inside) << rows[i].what;
    // Alone, each point on the outline makes the answer true.
    for (Row const& row : rows)
    {
        if (row.inside)
            EXPECT_TRUE(DeterminePointPositions(b, {row.point}, inside)) << row.what;
    }
}

TEST(MakeContourLayerPreferLeft, FigureEightTakesTheLeftmostWay)
{
    // the two squares in either order, each from each of its corners: the lines meet at (1000, 1000) in
    // every order of adding
    Poly const low = RectCW(0, 0, 1000, 1000), high = RectCW(1000, 1000, 2000, 2000);
    // Takes the polygon by value and turns the copy, so k = 1 makes the second corner the first.
    // The shape and its direction stay the same; only the order in which the lines enter the graph
    // changes.
    auto from = [](Poly p, std::size_t k) {
        std::rotate(p.begin(), p.begin() + std::ptrdiff_t(k), p.end());
        return p;
    };
    // 2 orders of the squares times 4 by 4 starting corners gives 32 graphs of the same figure,
    // and the result must have the same form for each.
    for (bool lowFirst : {true, false})
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
            {
                M2dBoolean graph;
                M2DSliceContourLayer const eight =
                    lowFirst ? Layer({from(low, i), from(high, j)}) : Layer({from(high, j), from(low, i)});
                M2DSliceBooleanConversions::AddContourLayerLines(graph, eight, false, false, false);
                M2DSliceContourLayer target = Layer({RectCW(0, 0, 1, 1)});
                M2DSliceBooleanConversions::MakeContourLayerPreferLeft(graph, target, true, false, false);
                ASSERT_EQ(target.GetNumContours(), 1u) << lowFirst << i << j;
                EXPECT_TRUE(target.GetFirstContour()->IsClosed()) << lowFirst << i << j;
                // Both squares are walked in one closed contour. Each adds its 4 corners, so the
                // meeting point (1000, 1000) appears twice, once for each pass through it.
                EXPECT_EQ(target.GetFirstContour()->GetNumPoints(), 8u) << lowFirst << i << j;
                EXPECT_TRUE(target.GetFirstContour()->IsOuter()) << lowFirst << i << j; // clockwise
            }
}

TEST(MakeContourLayerPreferLeft, DeadEndIsAnOpenChainKeptOnlyWhenAsked)
{
    M2DSliceContourLayer path;
    // The path is open, so following its lines ends at (1000, 1000) with no line to go on with.
    AddContour(path, {{0, 0}, {1000, 0}, {1000, 1000}}, false);
    for (bool keepOpen : {true, false})
    {
        M2dBoolean graph;
        M2DSliceBooleanConversions::AddContourLayerOptions tagged;
        // A recognizable number given to the lines of the path. It comes back as the data pointer
        // of the points where those lines start.
        tagged.value = 7;
        tagged.asShell = false;
        M2DSliceBooleanConversions::AddContourLayerLines(graph, path, tagged);
        M2DSliceContourLayer target;
        M2DSliceBooleanConversions::MakeContourLayerPreferLeft(graph, target, keepOpen, false, true);
        // Without keepOpen the chain is dropped as a whole. It is neither closed nor kept in part.
        ASSERT_EQ(target.GetNumContours(), keepOpen ? 1u : 0u);
        if (keepOpen)
        {
            M2DSliceContour const& chain = *target.GetFirstContour();
            EXPECT_EQ(Points(chain), (Poly{{0, 0}, {1000, 0}, {1000, 1000}}));
            EXPECT_FALSE(chain.IsOuter()); // its lines enclose no area
            // each point carries its line's value, the end point of the open chain none
            EXPECT_EQ(chain.GetFirstPoint()->data, reinterpret_cast<void*>(7));
            EXPECT_EQ(chain.GetFirstPoint()->next->data, reinterpret_cast<void*>(7));
            EXPECT_EQ(chain.GetLastPoint()->data, nullptr);
        }
    }
}
} // namespace

namespace
{
TEST(BooleanTypeInfo, ContoursTakeTheResultLayersTypeBlocksTheirInputBlocks)
{
    M2DSliceContourLayer const a = Layer({RectCW(0, 0, 2000, 2000)});
    M2DSliceContourLayer const b = Layer({RectCW(1000, 1000, 3000, 3000)});
    M2DSliceContourLayer result;
    // Set before the call, because new contours take their type from the layer they are created
    // in. The type of the operands does not reach the result.
    result.SetDefaultTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderUp));
    BooleanUnite(a, b, result);
    ASSERT_EQ(result.GetNumContours(), 1u);
    EXPECT_TRUE(result.GetFirstContour()->GetTypeInfo() ==
                M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderUp));

    M2DSliceVectorLayer v;
    M2DSliceVectorBlock* block = v.AddNewBlock();
    block->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingDown));
    // Reaches past a on both sides, so the block really is cut and not merely passed through. Its
    // type still has to be that of the input block.
    block->push_back(M2DSliceVector(-500, 500, 2500, 500));
    M2DSliceVectorLayer trimmed;
    BooleanTrim(v, a, trimmed, true);
    ASSERT_EQ(trimmed.GetNumBlocks(), 1u);
    EXPECT_TRUE(trimmed.GetFirstBlock()->GetTypeInfo() ==
                M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingDown));

    M2DSlicePointLayer p;
    M2DSlicePointBlock* points = p.AddNewBlock();
    points->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingUp));
    // Lies strictly inside a, since a point on the outline would be removed and leave nothing to
    // compare.
    points->Append(M2DSlicePoint{500, 500});
    M2DSlicePointLayer kept;
    int removed = 0;
    BooleanTrim(p, a, kept, removed);
    ASSERT_EQ(kept.GetNumBlocks(), 1u);
    EXPECT_TRUE(kept.GetFirstBlock()->GetTypeInfo() == M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingUp));
}
} // namespace

namespace
{
// The scratch memory of the conversions and the reduction is per thread: calls on several threads give
// what one thread gives.
TEST(BooleanThreads, ParallelCallsGiveTheSameResults)
{
    // The generator has a fixed seed, and its sequence is laid down by the standard. The centres
    // are taken with % and not through a distribution, whose results may differ between library
    // implementations.
    std::mt19937 rng(5);
    std::vector<Poly> circles;
    for (int i = 0; i < 40; ++i)
    {
        // Forty circles of radius 20000 with centres in a field of 200000 by 200000: close enough
        // together for many overlaps, which gives the union real work.
        std::int64_t const cx = std::int64_t(rng() % 200000), cy = std::int64_t(rng() % 200000);
        Poly p;
        for (int k = 0; k < 60; ++k)
        {
            // The negative angle makes the points run clockwise, so the circles are outer contours
            // and not holes.
            double const t = -2 * M_PI * k / 60;
            p.push_back({cx + std::int64_t(20000 * std::cos(t)), cy + std::int64_t(20000 * std::sin(t))});
        }
        circles.push_back(p);
    }
    M2DSliceContourLayer const a = Layer(circles);
    auto run = [&a] {
        // BooleanUnify works in place, so each call starts from its own copy. The layer a itself
        // is shared by the threads and is only read.
        M2DSliceContourLayer u = M2DSliceContourLayer(a);
        BooleanUnify(u, 0);
        M2DSliceContourLayer grown;
        M2dOffsetParameters const p = GetDefaultOffsetParametersRounded();
        Offset2D(u, grown, -3000, &p);
        std::vector<Poly> out;
        for (M2DSliceContour const* c = grown.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            out.push_back(Points(*c));
        return out;
    };
    std::vector<Poly> const single = run();
    // Without this check the comparison below could pass by finding empty results equal.
    ASSERT_FALSE(single.empty());
    // Gets its full size before the first thread starts. Each thread then writes to an element of
    // its own, and the vector does not move while they run.
    std::vector<std::vector<Poly>> results(4);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes t while the threads are already
    // running. The rest is captured by reference and outlives them because of the joins below.
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = run(); });
    // All threads must have finished before the results are read, and destroying a thread that is
    // still joinable would end the program.
    for (std::thread& t : threads)
        t.join();
    // Compares points, contour order and starting points exactly, with no tolerance, so even a
    // difference in sequence between the threads shows.
    for (std::vector<Poly> const& r : results)
        EXPECT_EQ(r, single);
}
} // namespace
