/*
 * Runs the slice processor and its layer and island classes on small shapes and checks the
 * geometry, order, progress and errors that result. In the processor tests a border goes into an
 * input slice, parameters are set, a single slice or a whole stack is processed, and the contours,
 * vectors or points of the output are read back. The geometry test writes its results to a text
 * file and lets a Python script judge them. The island tests skip that route: they fill a
 * quadrant's skin directly, divide or regroup it, and tell the islands apart by the area index on
 * each contour.
 */
#include "am/buildprocessing/cl/MCLExceptions.h"
#include "am/buildprocessing/cl/MCLLayer.h"
#include "am/buildprocessing/cl/MCLSliceProcessor.h"
#include "am/common/properties/PersistentProperties.h"

#include "cl/MCLTestSupport.h"

#include "slices/slicedata/M2DSliceQueryUtilities.h"
#include "testsupport/CancellingDelegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>

#include <cmath>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <stdexcept>

using namespace CLTest;
using namespace M2DSliceUtilities;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// Coordinates are whole numbers with 10000 units to the millimetre, so one unit is 0.0001 mm.
constexpr std::int64_t kMm = 10000;

// Reverses the points without looking at their direction, so the argument must run
// counter-clockwise; a clockwise ring would come out the wrong way round.
Points Clockwise(Points p)
{
    return Reversed(std::move(p));
}

// Centre and radius are in millimetres, the points in units, cut to whole numbers. The ring starts
// at the right-hand end: centre 110, 110 with radius 10 begins at 1200000, 1100000. The closing
// point is not repeated.
Points Circle(double cx, double cy, double r, int n, bool clockwise)
{
    Points out;
    for (int i = 0; i < n; ++i)
    {
        // The multiplication by the floating-point constant comes first, so dividing by n loses no
        // fraction. The sign of the angle alone decides the direction.
        double const t = 2 * M_PI * i / n * (clockwise ? -1 : 1);
        out.emplace_back(std::int64_t((cx + r * std::cos(t)) * kMm),
                         std::int64_t((cy + r * std::sin(t)) * kMm));
    }
    return out;
}

struct Shape
{
    // Also becomes part of the test's name, so it must be unique among the shapes and hold just
    // letters, digits and underscores.
    char const* name;
    std::vector<Points> rings; // outer contours clockwise, holes counter-clockwise
};

// The shapes lie between 100 and 120 mm in x and y, and the random points of the geometry test
// rely on that range. Each is wide enough for a 2 mm skin to leave a core: the disc's ring is 6 mm
// wide and the arms of the L are 8 mm.
std::vector<Shape> Shapes()
{
    return {
        {"square", {Clockwise(Square(100 * kMm, 100 * kMm, 20 * kMm))}},
        {"disc_with_hole", {Circle(110, 110, 10, 96, true), Circle(110, 110, 4, 64, false)}},
        {"notched_l",
         {{{100 * kMm, 100 * kMm},
           {100 * kMm, 120 * kMm},
           {108 * kMm, 120 * kMm},
           {108 * kMm, 108 * kMm},
           {120 * kMm, 108 * kMm},
           {120 * kMm, 100 * kMm}}}},
    };
}

// Puts the rings into the slice's border as contours of one part, working out from each ring's
// direction whether it is an outer contour or a hole.
void FillBorder(M2DSlice& slice, Shape const& shape, long model = 0)
{
    M2DSliceContourLayer border;
    for (Points const& ring : shape.rings)
    {
        // Outer contours run clockwise (y up): a positive walk sum.
        double s = 0;
        // The sum is twice the enclosed area, positive for clockwise rings. For the clockwise unit
        // square 0,0 to 0,1 to 1,1 to 1,0 the terms are 0, 2, 0 and 0. The index wraps round so
        // that the closing edge is included.
        for (std::size_t i = 0; i < ring.size(); ++i)
        {
            auto const& [x1, y1] = ring[i];
            auto const& [x2, y2] = ring[(i + 1) % ring.size()];
            s += double(x2 - x1) * double(y1 + y2);
        }
        // A ring without area gives a sum of 0 and counts as an outer contour.
        AddContour(border, ring, OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), model), s >= 0);
    }
    slice.CopyBorderFrom(border, true);
}

// Lengths are in units: 1000 is a beam compensation of 0.1 mm, 20000 a skin of 2 mm and 40000 an
// island of 4 mm. The geometry test repeats several of these values as text for its script, so a
// change here needs the same change there.
MCLParameters ProcessorParameters(bool preprocess)
{
    MCLParameters parameters;
    MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
    post.m_beamCompensation = 1000;
    // Two offsets in steps of 1500 units lie 0.15 and 0.3 mm inside. The test with parameters per
    // part counts on there being two.
    post.SetIncrementalInsideOffset(2, 1500);
    post.m_skinWidth = 20000;
    post.m_islands.m_enabled = true;
    post.m_islands.m_sizeX = post.m_islands.m_sizeY = 40000;
    post.m_islands.m_orientation = 15;
    post.m_hatching.SetEnabled(true);
    post.m_hatching.SetDistance(1000);
    post.m_hatching.SetOffset(0);
    post.m_hatching.SetMeandering(false, 3.0f);
    post.m_hatching.m_initialAngle = 30;
    // With false the tests read the result as area contours; with true they read it as hatch
    // vectors.
    parameters.m_platform.SetPreprocessSlices(preprocess);
    parameters.m_platform.m_platform[0] = parameters.m_platform.m_platform[1] = 2500000;
    return parameters;
}

// Writes one line per contour: the word ring, its role, then x and y of the points in millimetres.
void DumpRing(std::ostream& out, std::string const& role, M2DSliceContour const& c)
{
    out << "ring " << role;
    for (auto const& [x, y] : PointsOf(c))
        out << ' ' << double(x) / kMm << ' ' << double(y) / kMm;
    out << '\n';
}

// Joins scan area, core index and island number, so that "0_1_7" is island 7 of the core in scan
// area 0. Island rings and hatch lines are written with the same key, which ties a hatch to the
// island it belongs to.
std::string IslandKey(M2DSliceVectorTypeInfo const& t)
{
    return std::to_string(t.GetIndex(e2DSliceVectorTypeIndexScanArea)) + "_" +
           std::to_string(t.GetIndex(e2DSliceVectorTypeIndexCore2D)) + "_" +
           std::to_string(t.GetIndex(e2DSliceVectorTypeIndexArea));
}

class ConceptLaserProcessorGeometry : public ::testing::TestWithParam<Shape>
{
};

// Three runs over the same shape supply the data: plain skin and core, skin and core divided into
// islands, and hatches. The runs, the script's parameters and the list of expected checks have to
// stay in step.
TEST_P(ConceptLaserProcessorGeometry, MatchesShapely)
{
    Shape const& shape = GetParam();
    std::string const dump = TrevTest::ScratchPath("geometry.txt");
    std::ofstream out(dump);
    // The default of six significant digits would turn 118.1234 into 118.123 and lose the last
    // unit; twelve keep coordinates of this size exact.
    out.precision(12);
    // Written by hand from the values in ProcessorParameters, converted to millimetres and
    // degrees.
    out << "params beam 0.1 inside 0.15,0.3 skin 2 spacing 0.1 angle 30 orientation 15\n";

    // Without islands the skin and the core come out as they are; with them, as islands.
    M2DSlice input, areas, islandInput, islandAreas;
    FillBorder(input, shape);
    FillBorder(islandInput, shape);
    {
        MCLParameters parameters = ProcessorParameters(false);
        // The parameters are a copy, so switching the islands off here leaves the second
        // processor's set untouched.
        parameters.m_platform.GetPostProcessParameters().m_islands.m_enabled = false;
        MCLSliceProcessor processor;
        processor.SetParameters(parameters);
        processor.OperateSingleSlice(areas, input, 0);
        MCLSliceProcessor withIslands;
        withIslands.SetParameters(ProcessorParameters(false));
        withIslands.OperateSingleSlice(islandAreas, islandInput, 0);
    }
    for (M2DSliceContour const* c = areas.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        DumpRing(out, "border", *c);
    for (M2DSliceContour const* c = areas.GetAreas().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceVectorTypeInfo const& t = c->GetTypeInfo();
        // The first matching role wins, and a contour that matches none is not written.
        if (VectorTypeFilterBeamCompensatedBorder().Matches(t))
            DumpRing(out, "bcb", *c);
        else if (t.GetTypeID() == e2DSliceVectorTypeBorderAdditional)
            DumpRing(out, "in" + std::to_string(t.GetIndex(e2DSliceVectorTypeIndexBorder)), *c);
        else if (t.GetIndex(e2DSliceVectorTypeIndexCore2D) >= 0)
            DumpRing(out, t.GetIndex(e2DSliceVectorTypeIndexCore2D) == 0 ? "skin" : "core", *c);
    }
    // The same areas list also holds borders and offsets; a core index of 0 or more picks out the
    // islands of skin and core.
    for (M2DSliceContour const* c = islandAreas.GetAreas().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        if (c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexCore2D) >= 0)
            DumpRing(out, "island:" + IslandKey(c->GetTypeInfo()), *c);

    M2DSlice hatchInput, hatched;
    FillBorder(hatchInput, shape);
    {
        // This run asks for preprocessed output, in which the islands are filled with hatch
        // vectors.
        MCLSliceProcessor processor;
        processor.SetParameters(ProcessorParameters(true));
        processor.OperateSingleSlice(hatched, hatchInput, 0);
    }
    int blocks = 0;
    for (M2DSliceVectorBlock const* b = hatched.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceVectorTypeInfo const& t = b->GetTypeInfo();
        // Blocks of other types may stand in the same layer and would confuse the check of the
        // hatches.
        if (t.GetTypeID() != e2DSliceVectorTypeHatching)
            continue;
        ++blocks;
        out << "hatch " << IslandKey(t) << ' ' << t.GetIndex(e2DSliceVectorTypeIndexPattern);
        for (M2DSliceVector const& v : *b)
            out << ' ' << double(v.x1) / kMm << ' ' << double(v.y1) / kMm << ' ' << double(v.x2) / kMm << ' '
                << double(v.y2) / kMm;
        out << '\n';
    }
    // An output without hatches would give the script no hatch lines to judge, so it is ruled out
    // here first.
    EXPECT_GT(blocks, 0);

    // The fixed seed repeats the same points from run to run with the same library. The range
    // reaches 1 mm beyond the shapes on each side, so points inside and outside both occur.
    std::mt19937 random(104);
    std::uniform_real_distribution<double> coordinate(99 * kMm, 121 * kMm);
    for (int i = 0; i < 10000; ++i)
    {
        // Contour points have whole coordinates. Half a unit keeps each sample off the vertices
        // and off horizontal and vertical edges, where inside and outside would be a matter of
        // rounding.
        double const x = std::floor(coordinate(random)) + 0.5, y = std::floor(coordinate(random)) + 0.5;
        out << "pos " << x / kMm << ' ' << y / kMm << ' ' << CalculatePosition(areas.GetBorder(), x, y)
            << '\n';
    }
    // The script reads the file by its path, so buffered lines have to reach the disk before it
    // starts.
    out.close();

    auto const result = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + BUILDPROCESSING_TEST_DIR +
                                          "/scripts/cl_geometry_check.py' '" + dump + "'");
    // Looked for before the exit status, because a failed import also ends Python with a non-zero
    // status and would look like a geometry failure.
    if (result.output.find("No module named 'shapely'") != std::string::npos)
        GTEST_SKIP() << "python3-shapely is missing";
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, Not(HasSubstr("fail"))) << result.output;
    // Each check has to report success by name. Looking for the word fail alone would accept a
    // script that ended early or left a check out.
    for (char const* check :
         {"ok compensated", "ok inside0", "ok inside1", "ok skin_and_core_fill_the_hatch_area", "ok core",
          "ok overlap_width", "ok islands_tile_skin_and_core", "ok hatches_inside_their_islands",
          "ok hatch_angles", "ok hatch_length_over_area", "ok point_positions"})
        EXPECT_THAT(result.output, HasSubstr(check)) << result.output;
    RecordProperty("checks", result.output);
    std::cout << shape.name << ":\n" << result.output;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ConceptLaserProcessorGeometry, ::testing::ValuesIn(Shapes()),
                         [](auto const& info) { return std::string(info.param.name); });

// Setting a count that is already in force must not disturb the contents, since a layer may be set
// up again with the same counts.
TEST(ConceptLaserLayer, OffsetAndQuadrantCountsKeepWhatTheyHoldWhenUnchanged)
{
    MCLLayer layer;
    layer.SetNumInsideOffsets(3);
    AddContour(*layer._insideOffsets[0], Square(0, 0, 10), M2DSliceVectorTypeInfo());
    layer.SetNumInsideOffsets(3);
    EXPECT_EQ(layer._insideOffsets[0]->GetNumContours(), 1u);
    // A different count starts over: offset layer 0 is still in range but comes back empty.
    layer.SetNumInsideOffsets(2);
    EXPECT_EQ(layer._insideOffsets[0]->GetNumContours(), 0u);
    layer.SetNumQuadrants(3, 2);
    AddContour(*layer._quadrants[5]->_skin._area, Square(0, 0, 10), M2DSliceVectorTypeInfo());
    // From 3 by 2 to 2 by 3 the total stays at six, so the quadrants and their contents are kept.
    layer.SetNumQuadrants(2, 3);
    ASSERT_EQ(layer._quadrants.size(), 6u);
    EXPECT_EQ(layer._quadrants[5]->_skin._area->GetNumContours(), 1u);
    // The skin refers back to the layer that owns its quadrant, and that link must still hold
    // after the grid was set again.
    EXPECT_EQ(layer._quadrants[5]->_skin.GetLayer(), &layer);
}

// Clearing a layer empties what its processing makes, each quadrant's islands and every offset layer
// (whose number stays), and leaves its input, hatch area and grid alone. A smaller grid drops the
// quadrants at its end.
TEST(ConceptLaserLayer, ClearEmptiesTheMadeGeometryAndASmallerGridDropsTheLastQuadrants)
{
    MCLLayer layer;
    M2DSliceVectorTypeInfo const any;
    layer.SetNumInsideOffsets(2);
    layer.SetNumOutsideOffsets(1);
    layer.SetNumQuadrants(2, 1);
    // Puts one contour into each kind of made geometry. Second elements are used where a list has
    // two, so clearing just the first would be noticed.
    for (M2DSliceContourLayer* made :
         {&layer._border, &layer._beamCompensatedBorder, &layer._core, &layer._skin, &layer._support,
          layer._insideOffsets[1].get(), layer._outsideOffsets[0].get(),
          layer._quadrants[1]->_skin._area.get(), layer._quadrants[1]->_core._area.get(),
          layer._quadrants[0]->_core._dividedBorder.GetData().get()})
        AddContour(*made, Square(0, 0, 10), any);
    // The hatch area, the areas and the height below are filled as well, to show that clearing
    // passes them over.
    AddContour(layer._hatchArea, Square(0, 0, 10), any);
    AddContour(layer._areas, Square(0, 0, 10), any);
    layer._z = 7;

    layer.Clear();
    EXPECT_EQ(layer._border.GetNumContours(), 0u);
    EXPECT_EQ(layer._beamCompensatedBorder.GetNumContours(), 0u);
    EXPECT_EQ(layer._core.GetNumContours(), 0u);
    EXPECT_EQ(layer._skin.GetNumContours(), 0u);
    EXPECT_EQ(layer._support.GetNumContours(), 0u);
    ASSERT_EQ(layer._insideOffsets.size(), 2u);
    EXPECT_EQ(layer._insideOffsets[1]->GetNumContours(), 0u);
    ASSERT_EQ(layer._outsideOffsets.size(), 1u);
    EXPECT_EQ(layer._outsideOffsets[0]->GetNumContours(), 0u);
    ASSERT_EQ(layer._quadrants.size(), 2u);
    EXPECT_EQ(layer._quadrants[1]->_skin._area->GetNumContours(), 0u);
    EXPECT_EQ(layer._quadrants[1]->_core._area->GetNumContours(), 0u);
    EXPECT_EQ(layer._quadrants[0]->_core._dividedBorder.GetData()->GetNumContours(), 0u);
    EXPECT_EQ(layer._hatchArea.GetNumContours(), 1u);
    EXPECT_EQ(layer._areas.GetNumContours(), 1u);
    EXPECT_EQ(layer._z, 7);

    // Clearing has emptied quadrant 0, so it gets a new contour. Going from two quadrants to one
    // must keep it, unlike a lower number of offsets, which empties the layers that remain.
    AddContour(*layer._quadrants[0]->_skin._area, Square(0, 0, 10), any);
    layer.SetNumQuadrants(1, 1);
    ASSERT_EQ(layer._quadrants.size(), 1u);
    EXPECT_EQ(layer._quadrants[0]->_skin._area->GetNumContours(), 1u);
}

// The result is 0 on an outline, 1 inside the material and 2 outside it, and a hole counts as
// outside. The outline is tested at a vertex as well as on horizontal and vertical edges, where a
// simple crossing count is easily wrong.
TEST(ConceptLaserLayer, PointPositions)
{
    M2DSliceContourLayer layer;
    AddContour(layer, Square(0, 0, 100), M2DSliceVectorTypeInfo());
    AddContour(layer, Square(40, 40, 20), M2DSliceVectorTypeInfo(), false);
    EXPECT_EQ(CalculatePosition(layer, 0, 0), 0);   // a vertex
    EXPECT_EQ(CalculatePosition(layer, 50, 0), 0);  // a horizontal edge
    EXPECT_EQ(CalculatePosition(layer, 0, 50), 0);  // a vertical edge
    EXPECT_EQ(CalculatePosition(layer, 60, 45), 0); // the hole's edge
    EXPECT_EQ(CalculatePosition(layer, -5, 50), 2); // left of the square
    EXPECT_EQ(CalculatePosition(layer, 10, 50), 1); // inside
    EXPECT_EQ(CalculatePosition(layer, 50, 50), 2); // in the hole
    // Without contours there is no material, so the answer is outside.
    EXPECT_EQ(CalculatePosition(M2DSliceContourLayer(), 1, 1), 2);
}

// One row of the table that sorts holes into islands.
struct IslandRow
{
    char const* what;
    std::vector<Points> contours; // in divided-border order
    // The number of contours in each island, its outline included: {1, 2} is a bare island
    // followed by one with a hole. A dropped hole shows by being missing from the numbers.
    std::vector<std::size_t> islandSizes;
};

class ConceptLaserIslands : public ::testing::TestWithParam<IslandRow>
{
};

// Goes there and back: the contours leave the divided border for the island array, each hole
// joining the island around it, and then return to the divided border grouped by island.
TEST_P(ConceptLaserIslands, HolesGoToTheIslandAroundThem)
{
    MCLLayerQuadrant quadrant;
    MCLIslandArray& islands = quadrant._skin;
    // The contours are added without saying which are holes, so the rows tell them by direction:
    // outer contours go through Clockwise, holes are left counter-clockwise.
    for (Points const& c : GetParam().contours)
        AddContour(*islands._dividedBorder.GetData(), c, M2DSliceVectorTypeInfo());
    islands.MoveIslandsToArray();
    // The contours are moved rather than copied, so the divided border must be empty now.
    EXPECT_EQ(islands._dividedBorder.GetData()->GetNumContours(), 0u);
    ASSERT_EQ(islands._numIslands, GetParam().islandSizes.size()) << GetParam().what;
    for (std::size_t i = 0; i < GetParam().islandSizes.size(); ++i)
    {
        M2DSliceContourLayer const& l = *islands._islands[i]->_contours.GetData();
        EXPECT_EQ(l.GetNumContours(), GetParam().islandSizes[i]) << GetParam().what << " island " << i;
        // Outline and holes alike carry the number of their island, and the check after the way
        // back depends on it.
        for (M2DSliceContour const* c = l.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea), std::int64_t(i));
    }
    islands.MoveIslandsToDividedBorder();
    std::size_t total = 0;
    for (std::size_t s : GetParam().islandSizes)
        total += s;
    // Holes that found no island do not come back, so the total can be lower than the number of
    // contours put in.
    EXPECT_EQ(islands._dividedBorder.GetData()->GetNumContours(), total);
    // Gathered island by island, in the islands' order.
    std::vector<std::int64_t> gathered, expected;
    for (M2DSliceContour const* c = islands._dividedBorder.GetData()->GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        gathered.push_back(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea));
    // Repeats each island's number once per contour: sizes {1, 2} give 0, 1, 1.
    for (std::size_t i = 0; i < GetParam().islandSizes.size(); ++i)
        expected.insert(expected.end(), GetParam().islandSizes[i], std::int64_t(i));
    EXPECT_EQ(gathered, expected) << GetParam().what;
    EXPECT_EQ(islands._numIslands, 0u);
}

// Several rows place a hole where a bounding rectangle alone would mislead. In the bend of the L,
// the hole from 600 to 700 lies in the rectangle of both islands but inside the second outline
// alone, hence {1, 2}. In the nested rows the hole from 400 to 600 lies within both outer outlines
// and must go to the inner one, in whichever order the holes are listed.
INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserIslands,
    ::testing::Values(
        IslandRow{"hole in the second island",
                  {Clockwise(Square(0, 0, 100)), Clockwise(Square(200, 0, 100)), Square(220, 20, 20)},
                  {1, 2}},
        IslandRow{"an L-shaped hole whose rectangle centre lies outside it",
                  {Clockwise(Square(0, 0, 1000)),
                   {{100, 100}, {900, 100}, {900, 200}, {200, 200}, {200, 900}, {100, 900}}},
                  {2}},
        IslandRow{"a degenerate contour is an island of its own",
                  {{{0, 0}, {10, 0}, {20, 0}}, Clockwise(Square(100, 0, 50))},
                  {1, 1}},
        IslandRow{"a hole outside every island is dropped",
                  {Clockwise(Square(0, 0, 100)), Square(500, 500, 10)},
                  {1}},
        IslandRow{"a hole across the island's outline is dropped",
                  {Clockwise(Square(0, 0, 1000)), Square(-100, 400, 200)},
                  {1}},
        IslandRow{"a hole in an island that lies in the bend of an L-shaped one",
                  {Clockwise({{0, 0}, {1000, 0}, {1000, 300}, {300, 300}, {300, 1000}, {0, 1000}}),
                   Clockwise(Square(500, 500, 400)), Square(600, 600, 100)},
                  {1, 2}},
        IslandRow{"a hole in an island that lies in another island's hole",
                  {Clockwise(Square(0, 0, 1000)), Square(100, 100, 800), Clockwise(Square(200, 200, 600)),
                   Square(400, 400, 200)},
                  {2, 2}},
        IslandRow{"the inner island's hole listed before the outer island's own hole",
                  {Clockwise(Square(0, 0, 1000)), Clockwise(Square(200, 200, 600)), Square(400, 400, 200),
                   Square(100, 100, 800)},
                  {2, 2}}));

// A processor that divides its quadrant's skin into islands of the given type and sizes, the grid turned
// by orientation degrees, with or without the small-area filter.
struct IslandGrid
{
    IslandGrid(MCLIslandParameters::MType type, std::int64_t sizeX, std::int64_t sizeY, double orientation,
               bool filterSmallAreas)
    {
        post.m_islands.Set(type, sizeX, sizeY);
        post.m_islands.SetOrientation(orientation);
        post.m_islands.SetFilterSmallAreas(filterSmallAreas);
        // The processor gets the address of the parameters, so they are filled before the call and
        // belong to the same object as the processor.
        processor._SetCurrentParameters(&post);
    }
    // Copying is ruled out because the reference to the islands in a copy would still lead into
    // the original's quadrant.
    IslandGrid(IslandGrid const&) = delete;
    IslandGrid& operator=(IslandGrid const&) = delete;

    // Reads the skin's area and leaves the result in its divided border. The layer number is 0, so
    // a shift of the grid plays no part.
    void Divide() { processor._DivideInIslands(0, islands, quadrant); }

    // Declared before the processor, so it is destroyed after it and outlives the address handed
    // over.
    MCLPostProcessParameters post;
    MCLSliceProcessor processor;
    MCLLayerQuadrant quadrant;
    // Refers into the quadrant, which is declared first because members are built in the order of
    // their declaration.
    MCLIslandArray& islands = quadrant._skin;
};

// With the small-area filter, a region is an outer contour with the holes that lie in it, wherever the
// layer lists them: a hole listed after a small island of its own stays with the large area around it,
// so the grid cuts it out of every island it crosses.
TEST(ConceptLaserIslands, TheSmallAreaFilterKeepsEachHoleWithTheAreaAroundIt)
{
    // In millimetres the area runs from 0 to 20, the hole from 8.5 to 11.5 and the small island in
    // it from 9.5 to 10.5. The hole is added last on purpose: joining it to the contour listed
    // just before would give it to the small island.
    IslandGrid grid(0, 5 * kMm, 5 * kMm, 0, true);
    MCLIslandArray& islands = grid.islands;
    M2DSliceContourLayer& area = *islands._area;
    AddContour(area, Clockwise(Square(0, 0, 20 * kMm)), M2DSliceVectorTypeInfo());
    AddContour(area, Clockwise(Square(95000, 95000, 1 * kMm)), M2DSliceVectorTypeInfo()); // in the hole
    AddContour(area, Square(85000, 85000, 3 * kMm), M2DSliceVectorTypeInfo(), false);     // the large area's
    grid.Divide();

    // Gathers the contours by island number, so that an island's outline and its holes are judged
    // together as one shape.
    std::map<std::int64_t, M2DSliceContourLayer> byIsland;
    for (M2DSliceContour const* c = islands._dividedBorder.GetData()->GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
    {
        // Copies just the points, as the position test needs nothing more, and leaves the divided
        // border as it is. The new contour is made and appended through the same layer.
        M2DSliceContour* copy =
            byIsland[c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea)].CreateNewContour();
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            copy->AppendPoint(p->x, p->y);
        byIsland[c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea)].AppendContour(copy);
    }
    // Counts the islands that hold the point strictly inside; a point on an outline does not
    // count. Neighbouring islands overlap, so more than one may hold the same point.
    auto islandsHolding = [&](double x, double y) {
        int holding = 0;
        for (auto const& [index, contours] : byIsland)
            holding += CalculatePosition(contours, x, y) == 1 ? 1 : 0;
        return holding;
    };
    // Points of the hole on both sides of the grid lines at 10 mm, beside the small island.
    for (auto const& [x, y] :
         std::vector<std::pair<double, double>>{{86000, 86000}, {114000, 114000}, {86000, 114000}})
        EXPECT_EQ(islandsHolding(x, y), 0) << x << ", " << y;
    EXPECT_EQ(islandsHolding(100000, 100000), 1); // the small island, kept whole
    // At 2.5, 17.5 mm, far from the hole. At least one is asked for rather than exactly one, since
    // the overlap of neighbours does not matter here.
    EXPECT_GE(islandsHolding(25000, 175000), 1);  // the large area
}

// With the small-area filter and 5 mm islands, a region narrower and lower than one island is kept whole
// even where grid lines cross it; a region 10 mm high is divided.
TEST(ConceptLaserIslands, TheSmallAreaFilterKeepsOnlyRegionsSmallerThanAnIsland)
{
    // The run without the filter shows that the grid really cuts the small square, so the single
    // island of the other run is the filter's doing.
    for (bool filter : {true, false})
    {
        IslandGrid grid(0, 5 * kMm, 5 * kMm, 0, filter);
        MCLIslandArray& islands = grid.islands;
        // This square runs from 8 to 12 mm both ways and is crossed by the grid lines at 10 mm in
        // both directions.
        AddContour(*islands._area, Clockwise(Square(8 * kMm, 8 * kMm, 4 * kMm)), M2DSliceVectorTypeInfo());
        // Narrower than an island at 4 mm but 10 mm high, so being small in one direction is not
        // enough to be kept whole.
        AddContour(
            *islands._area,
            Clockwise({{30 * kMm, 8 * kMm}, {34 * kMm, 8 * kMm}, {34 * kMm, 18 * kMm}, {30 * kMm, 18 * kMm}}),
            M2DSliceVectorTypeInfo());
        grid.Divide();
        std::set<std::int64_t> small, tall;
        // The two regions lie on either side of x = 20 mm, so the first point of a contour tells
        // which one it came from.
        for (M2DSliceContour const* c = islands._dividedBorder.GetData()->GetFirstContour(); c != nullptr;
             c = c->GetNextContour())
            (c->GetFirstPoint()->x < 20 * kMm ? small : tall)
                .insert(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea));
        // Demands a single island with the filter and any other number without it.
        EXPECT_EQ(small.size() == 1, filter) << (filter ? "filtered" : "not filtered");
        EXPECT_GT(tall.size(), 1u) << (filter ? "filtered" : "not filtered");
    }
}

// The islands of one area, by their number.
std::set<std::int64_t> IslandNumbers(MCLIslandArray const& islands, std::int64_t minX = INT64_MIN,
                                     std::int64_t maxX = INT64_MAX)
{
    std::set<std::int64_t> numbers;
    for (M2DSliceContour const* c = islands._dividedBorder.GetData()->GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        if (c->GetFirstPoint()->x >= minX && c->GetFirstPoint()->x <= maxX)
            numbers.insert(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea));
    return numbers;
}

// A region as wide or as high as one island is divided: only a smaller one is kept whole.
TEST(ConceptLaserIslands, TheSmallAreaFilterDividesARegionAsLargeAsAnIsland)
{
    IslandGrid grid(0, 5 * kMm, 5 * kMm, 0, true);
    MCLIslandArray& islands = grid.islands;
    // Both across the grid line at 10 mm: 5 mm wide and 4 mm high, 4 mm wide and 5 mm high.
    AddContour(*islands._area,
               Clockwise({{8 * kMm, 6 * kMm}, {13 * kMm, 6 * kMm}, {13 * kMm, 9 * kMm}, {8 * kMm, 9 * kMm}}),
               M2DSliceVectorTypeInfo());
    AddContour(
        *islands._area,
        Clockwise({{31 * kMm, 8 * kMm}, {34 * kMm, 8 * kMm}, {34 * kMm, 13 * kMm}, {31 * kMm, 13 * kMm}}),
        M2DSliceVectorTypeInfo());
    // The first region stays within one row and crosses the column edge at 10 mm; the second stays
    // within one column and crosses the row edge at 10 mm. Each is therefore cut into two islands.
    grid.Divide();
    EXPECT_EQ(IslandNumbers(islands, 0, 20 * kMm).size(), 2u) << "5 mm wide";
    EXPECT_EQ(IslandNumbers(islands, 20 * kMm).size(), 2u) << "5 mm high";
}

// Small regions kept whole are turned into the grid's frame with the rest: taken back by the array's
// transformation they lie where they were.
TEST(ConceptLaserIslands, SmallRegionsTurnWithTheGrid)
{
    // The grid is turned by 30 degrees, so a region left in the platform's frame would end up in
    // the wrong place once the transformation is applied.
    IslandGrid grid(0, 5 * kMm, 5 * kMm, 30, true);
    MCLIslandArray& islands = grid.islands;
    AddContour(*islands._area, Clockwise(Square(8 * kMm, 8 * kMm, 2 * kMm)), M2DSliceVectorTypeInfo());
    grid.Divide();
    // The transformation is applied to a copy, which leaves the divided border in the grid's
    // frame.
    M2DSliceContourLayer back;
    back.Add(*islands._dividedBorder.GetData());
    // The transformation is dereferenced next, so the test must stop here if there is none.
    ASSERT_TRUE(islands._dividedBorder.GetTransformation());
    M2DSliceUtilities::Transform(back, *islands._dividedBorder.GetTransformation(),
                                 M2DSliceUtilities::TransformOptions());
    ASSERT_EQ(back.GetNumContours(), 1u);
    for (auto const& [x, y] : PointsOf(*back.GetFirstContour()))
    {
        // Turning there and back rounds to whole units, so a corner may be one unit off 8 or 10
        // mm.
        EXPECT_TRUE(std::llabs(x - 8 * kMm) <= 1 || std::llabs(x - 10 * kMm) <= 1) << x;
        EXPECT_TRUE(std::llabs(y - 8 * kMm) <= 1 || std::llabs(y - 10 * kMm) <= 1) << y;
    }
}

// The island type chooses the grid: rectangles, hexagons or stripes of the island size.
TEST(ConceptLaserIslands, TheIslandTypeChoosesTheGridsShape)
{
    // One count for each island type: 0 for rectangles, 1 for hexagons and 2 for stripes.
    std::size_t counts[3] = {};
    for (int type = 0; type < 3; ++type)
    {
        IslandGrid grid(type, 5 * kMm, 5 * kMm, 0, false);
        MCLIslandArray& islands = grid.islands;
        AddContour(*islands._area, Clockwise(Square(0, 0, 20 * kMm)), M2DSliceVectorTypeInfo());
        grid.Divide();
        // Counts distinct island numbers, not contours, so an island made of several pieces counts
        // once.
        counts[type] = IslandNumbers(islands).size();
    }
    // The grid is centred on the origin: the 20 mm square meets five cells or stripes each way.
    EXPECT_EQ(counts[0], 25u) << "rectangles";
    EXPECT_EQ(counts[2], 5u) << "stripes";
    // The number of hexagons is not pinned down; it just has to differ from the other two, which
    // shows that a grid of another shape was used.
    EXPECT_NE(counts[1], 25u) << "hexagons";
    EXPECT_NE(counts[1], 5u) << "hexagons";
}

// Rectangular islands take both sizes: a 20 by 10 mm area in 5 by 10 mm islands of the centred grid
// meets five columns and two rows.
TEST(ConceptLaserIslands, RectangularIslandsTakeBothSizes)
{
    // The two sizes differ, so using one of them for both directions would change the number of
    // columns or rows.
    IslandGrid grid(0, 5 * kMm, 10 * kMm, 0, false);
    MCLIslandArray& islands = grid.islands;
    AddContour(*islands._area, Clockwise({{0, 0}, {20 * kMm, 0}, {20 * kMm, 10 * kMm}, {0, 10 * kMm}}),
               M2DSliceVectorTypeInfo());
    grid.Divide();
    EXPECT_EQ(IslandNumbers(islands).size(), 5u * 2u);
}

// The grid moves by the shift once per layer: at layer n the column edges of 5 mm islands lie at n times
// the shift (modulo the island size). With a shift of half an island, the edges of even layers fall on the
// 20 mm area's edges (the last column meets the area only by the overlap), those of odd layers 2.5 mm
// inside them, so the narrowest island is 0 or 2.5 mm wide by turns.
TEST(ConceptLaserIslands, TheGridMovesByTheShiftOncePerLayer)
{
    std::vector<double> narrowest;
    for (unsigned long n : {0UL, 1UL, 2UL, 3UL})
    {
        // Built by hand rather than with IslandGrid, because this test needs a shift and a layer
        // number of its own.
        MCLPostProcessParameters post;
        post.m_islands.Set(0, 5 * kMm, 10 * kMm);
        post.m_islands.SetOrientation(0);
        post.m_islands.SetShift(5 * kMm / 2, 0);
        MCLSliceProcessor processor;
        processor._SetCurrentParameters(&post);
        MCLLayerQuadrant quadrant;
        MCLIslandArray& islands = quadrant._skin;
        AddContour(*islands._area, Clockwise({{0, 0}, {20 * kMm, 0}, {20 * kMm, 10 * kMm}, {0, 10 * kMm}}),
                   M2DSliceVectorTypeInfo());
        processor._DivideInIslands(n, islands, quadrant);
        // Starts at the width of the whole area, which no island can exceed.
        std::int64_t least = 20 * kMm;
        for (M2DSliceContour const* c = islands._dividedBorder.GetData()->GetFirstContour(); c != nullptr;
             c = c->GetNextContour())
        {
            // The width is taken over all points of the contour, since its first point need not
            // lie on the left edge.
            std::int64_t minX = c->GetFirstPoint()->x, maxX = minX;
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t j = 0; j < c->GetNumPoints(); ++j, p = p->next)
            {
                minX = std::min(minX, p->x);
                maxX = std::max(maxX, p->x);
            }
            least = std::min(least, maxX - minX);
        }
        // Rounds to the nearest half millimetre, so that the small overlap between islands drops
        // out. With an overlap of 500 units, 25500 / 5000 = 5.1 rounds to 5 and gives 2.5 mm,
        // while a strip of 500 units gives 0.
        narrowest.push_back(double(std::llround(double(least) / (kMm / 2))) / 2);
    }
    // The shift is 2.5 mm per layer: layer 1 stands half an island off, layer 2 has moved by 5 mm
    // and matches layer 0 again, and layer 3 matches layer 1.
    EXPECT_EQ(narrowest, (std::vector<double>{0, 2.5, 0, 2.5}));
}

// Each contour starts at its own x, so the order in the slice can be read from the first points: 1
// for the beam-compensated border, 2 for the skin, 0 for the support, 3 and 4 for the offsets.
TEST(ConceptLaserLayer, ConversionPutsEachKindWhereTheFileExpectsIt)
{
    for (bool preprocessed : {false, true})
    {
        MCLLayer layer;
        AddContour(layer._border, Square(0, 0, 100), M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
        AddContour(layer._beamCompensatedBorder, Square(1, 1, 98),
                   M2DSliceVectorTypeInfoBeamCompensatedBorder());
        AddContour(layer._support, Square(0, 0, 5), M2DSliceVectorTypeInfo());
        layer.SetNumQuadrants(1, 1);
        AddContour(*layer._quadrants[0]->_skin._dividedBorder.GetData(), Square(2, 2, 50),
                   M2DSliceVectorTypeInfoQuadrantSkin(0));
        if (!preprocessed)
        {
            layer.SetNumInsideOffsets(1);
            layer.SetNumOutsideOffsets(1);
            AddContour(*layer._insideOffsets[0], Square(3, 3, 10), M2DSliceVectorTypeInfo());
            AddContour(*layer._outsideOffsets[0], Square(4, 4, 10), M2DSliceVectorTypeInfo());
        }
        layer._z = 1234;
        M2DSlice slice;
        // The third argument asks for moving the layer's contours into the slice, the last one for
        // preprocessed output.
        _ConvertMCLLayerToM2DSlice(slice, layer, true, preprocessed);
        EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
        EXPECT_EQ(slice.GetZArea().z, 1234);
        if (!preprocessed)
        {
            // Beam-compensated border, skin, support, inside offsets, outside offsets.
            std::vector<std::int64_t> starts;
            for (M2DSliceContour const* c = slice.GetAreas().GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
                starts.push_back(c->GetFirstPoint()->x);
            EXPECT_EQ(starts, (std::vector<std::int64_t>{1, 2, 0, 3, 4}));
        }
        std::vector<M2DSliceContour const*> skin;
        QueryContours(slice.GetAreas(), skin, VectorTypeFilterQuadrantSkin(-1));
        // Without island division the skin is in the platform frame already and is kept.
        EXPECT_EQ(skin.size(), preprocessed ? 0u : 1u);
        // In preprocessed output the beam-compensated border stays behind in the layer and the
        // support arrives as a vector block with the support flag. Otherwise the support is a
        // contour among the areas.
        if (preprocessed)
        {
            EXPECT_EQ(layer._beamCompensatedBorder.GetNumContours(), 1u);
            ASSERT_EQ(slice.GetVectors().GetNumBlocks(), 1u);
            EXPECT_TRUE(
                slice.GetVectors().GetFirstBlock()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
        }
        else
        {
            std::vector<M2DSliceContour const*> support;
            QueryContours(slice.GetAreas(), support, VectorTypeFilterSupport());
            EXPECT_EQ(support.size(), 1u);
        }
    }
}

// Converting without moving copies the border and the divided borders, so the layer keeps them; the
// beam-compensated border goes to the slice either way.
TEST(ConceptLaserLayer, ConversionWithoutMovingKeepsTheBorderAndTheDividedBorders)
{
    MCLLayer layer;
    AddContour(layer._border, Square(0, 0, 100), M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    AddContour(layer._beamCompensatedBorder, Square(1, 1, 98), M2DSliceVectorTypeInfoBeamCompensatedBorder());
    layer.SetNumQuadrants(1, 1);
    AddContour(*layer._quadrants[0]->_skin._dividedBorder.GetData(), Square(2, 2, 50),
               M2DSliceVectorTypeInfoQuadrantSkin(0));
    AddContour(*layer._quadrants[0]->_core._dividedBorder.GetData(), Square(5, 5, 20),
               M2DSliceVectorTypeInfoQuadrantCore(0));
    M2DSlice slice;
    // The first false asks for copies instead of moving. The border and both divided borders are
    // therefore expected twice, in the slice and still in the layer.
    _ConvertMCLLayerToM2DSlice(slice, layer, false, false);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(layer._border.GetNumContours(), 1u);
    EXPECT_EQ(layer._beamCompensatedBorder.GetNumContours(), 0u);
    EXPECT_EQ(layer._quadrants[0]->_skin._dividedBorder.GetData()->GetNumContours(), 1u);
    EXPECT_EQ(layer._quadrants[0]->_core._dividedBorder.GetData()->GetNumContours(), 1u);
    std::vector<std::int64_t> starts;
    for (M2DSliceContour const* c = slice.GetAreas().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        starts.push_back(c->GetFirstPoint()->x);
    // The starting x values name the contours: beam-compensated border 1, skin 2, core 5. Skin
    // comes before core.
    EXPECT_EQ(starts, (std::vector<std::int64_t>{1, 2, 5}));
}

// A parameter set made wrong in one value, with the name the error must mention.
struct BadParameterRow
{
    // Serves as the failure text and as the text that must occur in the error's message, so it has
    // to match the name the processor reports.
    char const* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*spoil)(MCLParameters&);
};

class ConceptLaserProcessorParameters : public ::testing::TestWithParam<BadParameterRow>
{
};

TEST_P(ConceptLaserProcessorParameters, ValuesThatDivideOrBoundALoopAreRefusedByName)
{
    // Starts from the set that the geometry test processes successfully, so the error can be put
    // down to the one spoiled value.
    MCLParameters parameters = ProcessorParameters(true);
    GetParam().spoil(parameters);
    MCLSliceProcessor processor;
    // Stands outside the try block: wrong values are accepted when set and refused when a slice is
    // processed.
    processor.SetParameters(parameters);
    M2DSlice input, output;
    FillBorder(input, Shapes()[0]);
    try
    {
        processor.OperateSingleSlice(output, input, 0);
        FAIL() << "no error for " << GetParam().name;
    }
    catch (std::invalid_argument const& error)
    {
        // Just this exception type is caught; another one would escape and fail the test.
        EXPECT_THAT(error.what(), HasSubstr(GetParam().name));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserProcessorParameters,
    ::testing::Values(
        BadParameterRow{"ParametersMultiplicity",
                        [](MCLParameters& p) {
                            p.m_platform.GetPostProcessParameters().m_multiplicity.m_multiplicity = 0;
                        }},
        BadParameterRow{
            "IslandsSizeX",
            [](MCLParameters& p) { p.m_platform.GetPostProcessParameters().m_islands.m_sizeX = 0; }},
        BadParameterRow{
            "HatchingDistance",
            [](MCLParameters& p) { p.m_platform.GetPostProcessParameters().m_hatching.SetDistance(-1); }},
        BadParameterRow{"QuadrantSizeY",
                        [](MCLParameters& p) {
                            // Quadrants are switched on for this row, and the x size gets a usable
                            // 50 mm, which leaves the y size as the one bad value.
                            p.m_platform.m_quadrants.m_enabled = true;
                            p.m_platform.m_quadrants.m_sizeX = 500000;
                            p.m_platform.m_quadrants.m_sizeY = 0;
                        }},
        BadParameterRow{
            "InsideOffsetCount",
            [](MCLParameters& p) { p.m_platform.GetPostProcessParameters().m_insideOffsetCount = 40000; }},
        BadParameterRow{"OutsideOffsetCount", [](MCLParameters& p) {
                            p.m_platform.GetPostProcessParameters().m_outsideOffsetCount = 32768;
                        }}));

TEST(ConceptLaserProcessor, OperateNeedsBothStacksAndOpenContoursAreRefused)
{
    MCLSliceProcessor processor;
    // No stack has been set at this point, so the run must be refused before it starts.
    EXPECT_THROW(processor.Operate({}), std::invalid_argument);

    MCLSliceProcessor::Options options;
    options.CheckOpenContours = true;
    processor.SetOptions(options);
    M2DSlice input, output;
    M2DSliceContourLayer border;
    // The last two arguments make it an outer contour that is not closed.
    AddContour(border, Square(0, 0, 1000), OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 4), true,
               false);
    input.CopyBorderFrom(border, true);
    // The error is caught by hand because the part number it carries has to be read; a plain check
    // for a throw could not do that.
    try
    {
        processor.OperateSingleSlice(output, input, 0);
        FAIL();
    }
    catch (OpenContoursInPartException const& error)
    {
        EXPECT_EQ(error.GetModelIndex(), 4);
        EXPECT_STREQ(error.what(), "OpenContoursInPartException");
    }
}

// With the check on, an open border contour of part 0 is refused too; one without a model index is
// passed over.
TEST(ConceptLaserProcessor, OpenContoursOfPartZeroAreRefusedAndThoseOfNoPartPassedOver)
{
    MCLSliceProcessor processor;
    processor.SetParameters(ProcessorParameters(false));
    MCLSliceProcessor::Options options;
    options.CheckOpenContours = true;
    processor.SetOptions(options);
    M2DSlice input, output;
    M2DSliceContourLayer border;
    // The type is not passed through OfModel, so the contour has no model index and there is no
    // part to name in an error.
    AddContour(border, Square(0, 0, 1000), M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), true, false);
    input.CopyBorderFrom(border, true);
    EXPECT_NO_THROW(processor.OperateSingleSlice(output, input, 0));

    M2DSlice part0, output0;
    M2DSliceContourLayer border0;
    // The same open square with model index 0. Taking 0 for "no part" would let it through.
    AddContour(border0, Square(0, 0, 1000), OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0),
               true, false);
    part0.CopyBorderFrom(border0, true);
    try
    {
        processor.OperateSingleSlice(output0, part0, 0);
        FAIL() << "an open contour of part 0 passed";
    }
    catch (OpenContoursInPartException const& error)
    {
        EXPECT_EQ(error.GetModelIndex(), 0);
    }
}

// Slices 0.1 mm apart from z 0.1 mm, each holding the 10 mm square of part 0.
boost::shared_ptr<M2DSliceStack> SquareLayers(long layers)
{
    auto stack = boost::shared_ptr<M2DSliceStack>(new M2DSliceStack);
    // The heights are 1000, 2000 and so on up to layers times 1000, one slice each: 8 layers end
    // at 8000, which is 0.8 mm. With 0 layers the stack stays empty.
    for (long z = 1000; z <= layers * 1000; z += 1000)
    {
        M2DSliceContourLayer border;
        AddContour(border, Clockwise(Square(0, 0, 100000)),
                   OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
        stack->AddSlicePosition(z)->CopyBorderFrom(border, true);
    }
    return stack;
}

// A whole-stack run cancelled part way ends its progress at the number of slices it processed: one step
// for every slice.
TEST(ConceptLaserProcessor, ACancelledRunEndsItsProgressAtTheSlicesProcessed)
{
    // Says no to the first three questions whether to cancel, yes from then on.
    struct CancellingLater : TrevTest::CancellingDelegate
    {
        // The base is created as one that does not cancel, since the override below gives the
        // answers.
        CancellingLater() : CancellingDelegate(false) {}
        bool IsProgressCancelled() const override { return ++asked > 3; }
        void OnProgressFinish(TrevSDK::Common::IProgressInfo const& info) override
        {
            // Keeps the value and the maximum at the end of the progress. A list is used so that a
            // second finish would be noticed.
            ends.emplace_back(info.GetValue(), info.GetMaxValue());
        }
        // Counted inside a const method, hence mutable.
        mutable int asked = 0;
        std::vector<std::pair<unsigned long long, unsigned long long>> ends;
    };
    auto input = SquareLayers(8);
    auto output = boost::shared_ptr<M2DSliceStack>(new M2DSliceStack);
    MCLSliceProcessor processor;
    processor.SetParameters(ProcessorParameters(false));
    processor.SetInputSliceStack(input);
    processor.SetOutputSliceStack(output);
    auto cancelling = std::make_shared<CancellingLater>();
    processor.Operate(cancelling);
    // Taken from the output instead of being fixed at 3, because the test does not settle how many
    // questions are asked per slice. It just has to be a run that started and did not finish.
    unsigned long long const processed = output->GetNumSlices();
    EXPECT_GT(processed, 0u);
    EXPECT_LT(processed, 8u);
    ASSERT_EQ(cancelling->ends.size(), 1u);
    // The progress ends at the slices really made, with the full 8 as its maximum, rather than
    // jumping to the end.
    EXPECT_EQ(cancelling->ends[0], std::make_pair(processed, 8ull));
}

TEST(ConceptLaserProcessor, PartsAreProcessedWithTheirOwnParametersAndTheWholeStackMode)
{
    auto input = boost::shared_ptr<M2DSliceStack>(new M2DSliceStack);
    auto output = boost::shared_ptr<M2DSliceStack>(new M2DSliceStack);
    // Each of the two slices holds part 0 from x = 0 to 10 mm and part 1 from 20 to 30 mm, far
    // enough apart not to affect each other.
    for (long z : {1000L, 2000L})
    {
        M2DSlice* slice = input->AddSlicePosition(z);
        M2DSliceContourLayer border;
        AddContour(border, Clockwise(Square(0, 0, 100000)),
                   OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
        AddContour(border, Clockwise(Square(200000, 0, 100000)),
                   OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 1));
        slice->CopyBorderFrom(border, true);
    }
    MCLVectorTypeToPostprocessParameterMap parts;
    // Part 1 gets one outside offset and no inside offsets, the opposite of the general parameters
    // used for part 0. The offsets found later therefore tell which set each part was given.
    MCLPostProcessParameters own;
    own.m_islands.m_enabled = false;
    own.SetIncrementalOutsideOffset(1, -500);
    // The key names part 1 and no particular type, yet it must apply to that part's border
    // contours.
    parts.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 1), own);
    MCLSliceProcessor processor;
    processor.SetParameters(ProcessorParameters(false));
    // Handed over by address, so the map has to live until the run is over.
    processor.SetMapParametersPostprocessing(&parts);
    processor.SetInputSliceStack(input);
    processor.SetOutputSliceStack(output);
    processor.Operate({});
    ASSERT_EQ(output->GetNumSlices(), 2u);
    auto cancelledOutput = boost::shared_ptr<M2DSliceStack>(new M2DSliceStack);
    MCLSliceProcessor cancelled;
    cancelled.SetInputSliceStack(input);
    cancelled.SetOutputSliceStack(cancelledOutput);
    // This delegate cancels from the start, so not even the first slice may reach the output.
    cancelled.Operate(std::make_shared<TrevTest::CancellingDelegate>(true));
    EXPECT_EQ(cancelledOutput->GetNumSlices(), 0u);
    // Looks at the second slice, which shows that the parameters per part still apply after the
    // first one.
    M2DSlice const* slice = output->GetSlice(1);
    EXPECT_EQ(slice->GetBorder().GetNumContours(), 2u);
    std::vector<M2DSliceContour const*> found;
    QueryContours(slice->GetAreas(), found, VectorTypeFilterIncrementalOffsetInside(-1));
    ASSERT_EQ(found.size(), 2u); // part 0 only: two inside offsets
    EXPECT_EQ(found[0]->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 0);
    // Uses the same vector again: the query replaces the earlier result, otherwise the count below
    // would be 3.
    QueryContours(slice->GetAreas(), found, VectorTypeFilterIncrementalOffsetOutside(-1));
    ASSERT_EQ(found.size(), 1u); // part 1 only
    EXPECT_EQ(found[0]->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 1);
}

} // namespace

namespace
{
// The parts of a slice are numbered in the order met, whatever the kind of geometry; a part the slice
// does not hold gets number 0.
TEST(ConceptLaserPartNumbers, NumberThePartsOfASliceInOrder)
{
    // Parts 3, 5 and 3 again are met in that order, so two parts are numbered: 3 gets 0 and 5 gets
    // 1.
    M2DSlice slice(1000);
    M2DSliceContourLayer border;
    AddContour(border, Square(0, 0, 100000), OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 3));
    AddContour(border, Square(200000, 0, 100000),
               OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 5));
    AddContour(border, Square(400000, 0, 100000),
               OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 3));
    slice.CopyBorderFrom(border, true);
    VectorTypeFilterOnModelAndComponentIndex const parts(slice);
    EXPECT_EQ(parts.GetNumTypes(), 2u);
    // Asked with another type than the first contour of part 3 has, to show that the type plays no
    // role in the number.
    EXPECT_EQ(parts.GetTypeIndex(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 3)), 0);
    EXPECT_EQ(parts.GetTypeIndex(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 5)), 1);
    // Part 9 gets the same answer as the first part, so the number alone does not tell whether a
    // part is in the slice.
    EXPECT_EQ(parts.GetTypeIndex(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 9)), 0);

    // Areas, then vectors, then points.
    M2DSlice other(1000);
    M2DSliceContourLayer areas;
    AddContour(areas, Square(0, 0, 100000), OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 4));
    other.CopyAreasFrom(areas, true);
    M2DSlicePointLayer points;
    // The point block stays empty and its part is still numbered. The points are also put in
    // before the vectors, so the order checked below comes from the kind of geometry and not from
    // the order of filling.
    points.AddNewBlock()->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(), 6));
    other.CopyPointsFrom(points, true);
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* block = vectors.AddNewBlock();
    block->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 2));
    block->emplace_back(0, 0, 10, 0);
    other.CopyVectorsFrom(vectors, true);
    VectorTypeFilterOnModelAndComponentIndex const kinds(other);
    EXPECT_EQ(kinds.GetNumTypes(), 3u);
    EXPECT_EQ(kinds.GetTypeIndex(OfModel(M2DSliceVectorTypeInfo(), 4)), 0);
    EXPECT_EQ(kinds.GetTypeIndex(OfModel(M2DSliceVectorTypeInfo(), 2)), 1);
    EXPECT_EQ(kinds.GetTypeIndex(OfModel(M2DSliceVectorTypeInfo(), 6)), 2);
}

// A new processor's platform is 250 mm each way; the slice thickness sets both values; the processing
// boundaries are set, or widened when extending.
TEST(ConceptLaserProcessor, PlatformThicknessAndBoundariesOfTheParameters)
{
    MCLSliceProcessor processor;
    for (long size : processor.GetParameters().m_platform.m_platform)
        EXPECT_EQ(size, 2500000);
    processor.SetSliceThickness(300, 150);
    EXPECT_EQ(processor.GetParameters().m_slice.m_thickness, 300);
    EXPECT_EQ(processor.GetParameters().m_slice.m_thicknessFine, 150);

    // Reads the parameters afresh at each call, in the order minimum x, y, z, then maximum x, y,
    // z.
    auto const bounds = [&processor] {
        MCLPostProcessParameters const& post =
            processor.GetParameters().m_platform.GetPostProcessParameters();
        return std::vector<long>{post.m_dataMin[0], post.m_dataMin[1], post.m_dataMin[2],
                                 post.m_dataMax[0], post.m_dataMax[1], post.m_dataMax[2]};
    };
    processor.UpdateProcessingBoundaries(-5, -6, -7, 50, 60, 70, false);
    EXPECT_EQ(bounds(), (std::vector<long>{-5, -6, -7, 50, 60, 70}));
    // Extending takes the lower minimum and the higher maximum for each axis separately: -5 stays
    // against -1, -6 gives way to -9, 50 stays against 40 and 60 gives way to 90.
    processor.UpdateProcessingBoundaries(-1, -9, 0, 40, 90, 80, true);
    EXPECT_EQ(bounds(), (std::vector<long>{-5, -9, -7, 50, 90, 80}));
    // Without extending, the new limits replace the old ones even though they enclose a smaller
    // space.
    processor.UpdateProcessingBoundaries(1, 2, 3, 4, 5, 6, false);
    EXPECT_EQ(bounds(), (std::vector<long>{1, 2, 3, 4, 5, 6}));
}

// The whole-stack mode hands the input stack's properties on to the output stack.
TEST(ConceptLaserProcessor, TheWholeStackModeCopiesTheStacksProperties)
{
    auto input = SquareLayers(1);
    auto output = boost::shared_ptr<M2DSliceStack>(new M2DSliceStack);
    ASSERT_NE(input->GetProperties(), nullptr);
    input->GetProperties()->SetProperty<std::string>("Marker", "from the input");
    MCLSliceProcessor processor;
    processor.SetParameters(ProcessorParameters(false));
    processor.SetInputSliceStack(input);
    processor.SetOutputSliceStack(output);
    processor.Operate({});
    ASSERT_NE(output->GetProperties(), nullptr);
    std::string const* marker = output->GetProperties()->GetProperty<std::string>("Marker");
    // The property is looked up by pointer, so a missing one must stop the test before it is read.
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(*marker, "from the input");
}

// With scan optimisation a part's vectors and points go out in travel order: the walk takes the nearest end
// next, joins the pieces that continue each other on one line, and the points follow the nearest first.
TEST(ConceptLaserProcessor, ScanOptimizationOrdersAPartsVectorsAndPointsForShortTravel)
{
    // Processes the same input with scan optimisation on or off, so a difference in the result
    // comes from that setting. The results are appended to the vectors given, which the caller has
    // to empty between runs.
    auto const run = [](bool scan, std::vector<M2DSliceVector>& vectorsOut,
                        std::vector<std::pair<std::int64_t, std::int64_t>>& pointsOut) {
        MCLParameters parameters = ProcessorParameters(false);
        parameters.m_platform.SetScanOptimization(scan);
        MCLSliceProcessor processor;
        processor.SetParameters(parameters);
        M2DSlice input, output;
        FillBorder(input, {"square", {Clockwise(Square(100 * kMm, 100 * kMm, 20 * kMm))}});
        // The vectors and points get a type of their own, by which the loop further down picks
        // these vectors out of the output.
        M2DSliceVectorTypeInfo const type =
            OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderAdditional), 0);
        M2DSliceVectorLayer vectors;
        M2DSliceVectorBlock* block = vectors.AddNewBlock();
        block->SetTypeInfo(type);
        // The first and third vectors continue each other along y = 105 mm, and the second lies
        // far away between them. Working in the given order would therefore cross the square
        // twice.
        block->emplace_back(105 * kMm, 105 * kMm, 110 * kMm, 105 * kMm);
        block->emplace_back(118 * kMm, 118 * kMm, 119 * kMm, 118 * kMm);
        block->emplace_back(110 * kMm, 105 * kMm, 115 * kMm, 105 * kMm);
        input.CopyVectorsFrom(vectors, true);
        M2DSlicePointLayer points;
        M2DSlicePointBlock* pointBlock = points.AddNewBlock();
        pointBlock->SetTypeInfo(type);
        // The third point lies just 0.1 mm from the first, with the far corner listed in between.
        for (auto const& [x, y] :
             {std::pair{101 * kMm, 101 * kMm}, {119 * kMm, 119 * kMm}, {101 * kMm + 1000, 101 * kMm}})
        {
            M2DSlicePoint p;
            p.x = x;
            p.y = y;
            pointBlock->push_back(p);
        }
        input.CopyPointsFrom(points, true);
        processor.OperateSingleSlice(output, input, 0);
        for (M2DSliceVectorBlock const* b = output.GetVectors().GetFirstBlock(); b; b = b->next)
            if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorderAdditional)
                vectorsOut.insert(vectorsOut.end(), b->begin(), b->end());
        for (M2DSlicePointBlock const* b = output.GetPoints().GetFirstBlock(); b; b = b->next)
            for (unsigned long i = 0; i < b->size(); ++i)
                pointsOut.emplace_back((*b)[i].x, (*b)[i].y);
    };
    // Turns the vectors into plain arrays, which can be compared as a whole and are printed
    // readably when a check fails.
    auto const ends = [](std::vector<M2DSliceVector> const& vectors) {
        std::vector<std::array<std::int64_t, 4>> out;
        for (M2DSliceVector const& v : vectors)
            out.push_back({v.x1, v.y1, v.x2, v.y2});
        return out;
    };
    using Ends = std::vector<std::array<std::int64_t, 4>>;
    using Spots = std::vector<std::pair<std::int64_t, std::int64_t>>;
    std::vector<M2DSliceVector> vectors;
    Spots points;
    run(false, vectors, points);
    // Without optimisation the vectors keep the order in which they were added, and nothing is
    // joined.
    EXPECT_EQ(ends(vectors), (Ends{{105 * kMm, 105 * kMm, 110 * kMm, 105 * kMm},
                                   {118 * kMm, 118 * kMm, 119 * kMm, 118 * kMm},
                                   {110 * kMm, 105 * kMm, 115 * kMm, 105 * kMm}}));
    EXPECT_EQ(points, (Spots{{101 * kMm, 101 * kMm}, {119 * kMm, 119 * kMm}, {101 * kMm + 1000, 101 * kMm}}));
    vectors.clear();
    points.clear();
    run(true, vectors, points);
    // The two pieces from 105 to 110 and from 110 to 115 mm come out as one vector from 105 to
    // 115, leaving two vectors in place of three.
    EXPECT_EQ(ends(vectors), (Ends{{105 * kMm, 105 * kMm, 115 * kMm, 105 * kMm},
                                   {118 * kMm, 118 * kMm, 119 * kMm, 118 * kMm}}));
    // From 101, 101 the nearest point is the one 0.1 mm away, so it moves ahead of the far corner.
    EXPECT_EQ(points, (Spots{{101 * kMm, 101 * kMm}, {101 * kMm + 1000, 101 * kMm}, {119 * kMm, 119 * kMm}}));
}
} // namespace
