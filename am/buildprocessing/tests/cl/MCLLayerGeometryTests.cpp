#include "am/buildprocessing/cl/MCLScanOrder.h"
#include "am/buildprocessing/cl/MCLSliceProcessor.h"

#include "cl/MCLTestSupport.h"

#include "slices/processing/MHatchLayer.h"
#include "slices/slicedata/M2DSliceQueryUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace CLTest;
using namespace M2DSliceUtilities;

namespace
{

MCLParameters Plain()
{
    MCLParameters parameters;
    MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
    post.m_beamCompensation = 1000;
    post.m_islands.m_enabled = false;
    parameters.m_platform.m_platform[0] = parameters.m_platform.m_platform[1] = 2500000;
    return parameters;
}

void Part(M2DSlice& slice, long model = 0)
{
    M2DSliceContourLayer border;
    AddContour(border, Reversed(Square(1000000, 1000000, 200000)),
               OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), model));
    slice.CopyBorderFrom(border, true);
}

// The 20 mm square part from (100 mm, 100 mm) as the border of a layer, of the given part if one is named.
void AddSquareBorder(MCLLayer& layer, long model = -1)
{
    M2DSliceVectorTypeInfo type(e2DSliceVectorTypeBorder);
    AddContour(layer._border, Reversed(Square(1000000, 1000000, 200000)),
               model < 0 ? type : OfModel(type, model));
}

// Processes the 20 mm square part (of the given part if one is named) into the layer with a processor of
// the given parameters, n being the part's relative layer index.
void ProcessSquarePart(MCLLayer& layer, MCLParameters const& parameters, unsigned long n = 0, long model = -1)
{
    MCLSliceProcessor processor;
    processor.SetParameters(parameters);
    AddSquareBorder(layer, model);
    processor._ProcessLayer(layer, n);
}

std::size_t Count(M2DSlice const& slice, IVectorTypeFilterObject const& filter)
{
    std::vector<M2DSliceContour const*> found;
    QueryContours(slice.GetAreas(), found, filter);
    return found.size();
}

// A processor of plain parameters whose part 0 has its own post-process parameters, processing only every
// multiplicity-th of its layers fully.
struct PartWithOwnMultiplicity
{
    explicit PartWithOwnMultiplicity(long multiplicity)
    {
        MCLParameters parameters = Plain();
        MCLPostProcessParameters own = parameters.m_platform.GetPostProcessParameters();
        own.m_multiplicity.m_multiplicity = multiplicity;
        own.m_multiplicity.m_phase = 0;
        parts.SetParameters(OfModel(M2DSliceVectorTypeInfo(), 0), own);
        processor.SetParameters(parameters);
        processor.SetMapParametersPostprocessing(&parts);
    }
    PartWithOwnMultiplicity(PartWithOwnMultiplicity const&) = delete;
    PartWithOwnMultiplicity& operator=(PartWithOwnMultiplicity const&) = delete;

    MCLVectorTypeToPostprocessParameterMap parts;
    MCLSliceProcessor processor;
};

struct SkinRow
{
    char const* what;
    long skinWidth;
    std::size_t skin, core;
};

class ConceptLaserSkinWidth : public ::testing::TestWithParam<SkinRow>
{
};

TEST_P(ConceptLaserSkinWidth, SplitsTheHatchArea)
{
    MCLParameters parameters = Plain();
    parameters.m_platform.GetPostProcessParameters().m_skinWidth = GetParam().skinWidth;
    MCLSliceProcessor processor;
    processor.SetParameters(parameters);
    M2DSlice input, output;
    Part(input);
    processor.OperateSingleSlice(output, input, 0);
    EXPECT_EQ(Count(output, VectorTypeFilterQuadrantSkin(0)), GetParam().skin) << GetParam().what;
    EXPECT_EQ(Count(output, VectorTypeFilterQuadrantCore(0)), GetParam().core) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, ConceptLaserSkinWidth,
                         ::testing::Values(SkinRow{"no skin", 0, 0, 1},
                                           SkinRow{"no core", MCLPostProcessParameters::kNoCore, 1, 0},
                                           SkinRow{"skin around a core", 20000, 2, 1}));

struct GridRow
{
    char const* what;
    long platformX, size, overlap;
    std::uint64_t columns;
    std::int64_t column2MinX, column2MaxX;
};

class ConceptLaserQuadrantGrid : public ::testing::TestWithParam<GridRow>
{
};

TEST_P(ConceptLaserQuadrantGrid, CellsOfThePlatform)
{
    MCLParameters parameters = Plain();
    parameters.m_platform.m_platform[0] = GetParam().platformX;
    parameters.m_platform.m_quadrants.m_enabled = true;
    parameters.m_platform.m_quadrants.m_sizeX = parameters.m_platform.m_quadrants.m_sizeY = GetParam().size;
    parameters.m_platform.m_quadrants.m_overlapX = parameters.m_platform.m_quadrants.m_overlapY =
        GetParam().overlap;
    MCLLayer layer;
    ProcessSquarePart(layer, parameters);
    EXPECT_EQ(layer._numQuadrantsX, GetParam().columns) << GetParam().what;
    ASSERT_GT(layer._quadrants.size(), 2u);
    EXPECT_EQ(layer._quadrants[2]->_minX, GetParam().column2MinX);
    EXPECT_EQ(layer._quadrants[2]->_maxX, GetParam().column2MaxX);
    // The part lies in columns 1 to 2 and rows 1 to 2 of 50 mm cells: skin of quadrant 0 stays empty.
    EXPECT_EQ(layer._quadrants[0]->_skin._area->GetNumContours(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserQuadrantGrid,
    ::testing::Values(GridRow{"250 mm, 1 mm overlap", 2500000, 500000, 10000, 5, 995000, 1505000},
                      GridRow{"260 mm: a sixth column", 2600000, 500000, 0, 6, 1000000, 1500000}));

TEST(ConceptLaserProcessor, MultiplicityProcessesEveryOtherLayerOfAPartFully)
{
    PartWithOwnMultiplicity setup(2);
    MCLSliceProcessor& processor = setup.processor;
    for (unsigned long index : {3UL, 4UL, 5UL})
    {
        M2DSlice input, output;
        Part(input);
        processor.OperateSingleSlice(output, input, index);
        bool const full = (index - 3) % 2 == 0; // the part appears first in slice 3
        EXPECT_EQ(Count(output, VectorTypeFilterQuadrantSkin(-1)) > 0, full) << "slice " << index;
        EXPECT_EQ(Count(output, VectorTypeFilterBeamCompensatedBorder()), 1u);
    }
}

// With a per-part map a part counts its layers from the slice it first appears in: with three layers a
// cycle, slices 4 and 7 of a part first met in slice 4 are processed fully.
TEST(ConceptLaserProcessor, APartCountsItsLayersFromTheSliceItFirstAppearsIn)
{
    PartWithOwnMultiplicity setup(3);
    MCLSliceProcessor& processor = setup.processor;
    std::vector<unsigned long> full;
    for (unsigned long index = 4; index < 10; ++index)
    {
        M2DSlice input, output;
        Part(input);
        processor.OperateSingleSlice(output, input, index);
        if (Count(output, VectorTypeFilterQuadrantSkin(-1)) > 0)
            full.push_back(index);
    }
    EXPECT_EQ(full, (std::vector<unsigned long>{4, 7}));
}

// A part slice takes its type from its border, else its vectors, else its areas, else its points: a
// support part without a border still passes its vectors and points on, and one whose areas say support
// keeps its points untrimmed.
TEST(ConceptLaserProcessor, APartIsKnownByItsBorderElseItsVectorsAreasOrPoints)
{
    MCLSliceProcessor processor;
    MCLSliceProcessor::Options options;
    options.TrimPoints = true;
    processor.SetOptions(options);
    processor.SetParameters(Plain());
    M2DSliceVectorTypeInfo support = OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 2);
    support.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);

    M2DSlice vectorsOnly, out1;
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* block = vectors.AddNewBlock();
    block->SetTypeInfo(support);
    block->emplace_back(1000000, 1000000, 1000123, 1000456);
    vectorsOnly.CopyVectorsFrom(vectors, true);
    processor.OperateSingleSlice(out1, vectorsOnly, 0);
    EXPECT_EQ(out1.GetVectors().GetNumVectorsTotal(), 1u);

    M2DSlice pointsOnly, out2;
    M2DSlicePointLayer points;
    M2DSlicePointBlock* dots = points.AddNewBlock();
    dots->SetTypeInfo(support);
    dots->Append(M2DSlicePoint{5, 5});
    pointsOnly.CopyPointsFrom(points, true);
    processor.OperateSingleSlice(out2, pointsOnly, 0);
    EXPECT_EQ(out2.GetPoints().GetNumPointsTotal(), 1u);

    M2DSlice areasAndPoints, out3;
    M2DSliceContourLayer areas;
    AddContour(areas, Reversed(Square(1000000, 1000000, 200000)), support);
    areasAndPoints.CopyAreasFrom(areas, true);
    M2DSlicePointLayer plain;
    M2DSlicePointBlock* far = plain.AddNewBlock();
    far->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(), 2)); // no support flag, outside the areas
    far->Append(M2DSlicePoint{5, 5});
    areasAndPoints.CopyPointsFrom(plain, true);
    processor.OperateSingleSlice(out3, areasAndPoints, 0);
    EXPECT_EQ(out3.GetPoints().GetNumPointsTotal(), 1u);

    // The same points of a part with a border are trimmed against the part's areas.
    M2DSlice part, out4;
    Part(part, 3);
    M2DSliceContourLayer partAreas;
    AddContour(partAreas, Reversed(Square(1000000, 1000000, 200000)), OfModel(M2DSliceVectorTypeInfo(), 3));
    part.CopyAreasFrom(partAreas, true);
    M2DSlicePointLayer partPoints;
    M2DSlicePointBlock* partDots = partPoints.AddNewBlock();
    partDots->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(), 3));
    partDots->Append(M2DSlicePoint{5, 5});
    partDots->Append(M2DSlicePoint{1100000, 1100000});
    part.CopyPointsFrom(partPoints, true);
    processor.OperateSingleSlice(out4, part, 0);
    EXPECT_EQ(out4.GetPoints().GetNumPointsTotal(), 1u);
}

// Without a per-part map a part's layers all count as its first: with phase 1 of two none is processed
// fully, with phase 0 every one is.
TEST(ConceptLaserProcessor, WithoutAPerPartMapEveryLayerIsTheFirst)
{
    for (std::int32_t phase : {0, 1})
    {
        MCLParameters parameters = Plain();
        parameters.m_platform.GetPostProcessParameters().m_multiplicity.m_multiplicity = 2;
        parameters.m_platform.GetPostProcessParameters().m_multiplicity.m_phase = phase;
        MCLSliceProcessor processor;
        processor.SetParameters(parameters);
        for (unsigned long index : {40UL, 41UL, 43UL})
        {
            M2DSlice input, output;
            Part(input);
            processor.OperateSingleSlice(output, input, index);
            EXPECT_EQ(Count(output, VectorTypeFilterQuadrantSkin(-1)) > 0, phase == 0)
                << "phase " << phase << ", slice " << index;
            EXPECT_EQ(Count(output, VectorTypeFilterBeamCompensatedBorder()), 1u);
        }
    }
}

// A support part's vectors and points are moved into the output as they are (not even trimmed), while
// its border is processed as any part's; an open border contour is processed like a closed one unless
// checked.
TEST(ConceptLaserProcessor, SupportVectorsPassUnchangedAndOpenContoursAreProcessedUnchecked)
{
    MCLSliceProcessor processor;
    MCLSliceProcessor::Options options;
    options.TrimPoints = true;
    processor.SetOptions(options);
    processor.SetParameters(Plain());
    M2DSlice input, output;
    M2DSliceVectorTypeInfo support = OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 2);
    support.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    M2DSliceContourLayer border;
    AddContour(border, Reversed(Square(1000000, 1000000, 200000)), support, true, false);
    input.CopyBorderFrom(border, true);
    M2DSliceContourLayer areas; // what the trimming would keep points inside
    AddContour(areas, Reversed(Square(1000000, 1000000, 200000)), support);
    input.CopyAreasFrom(areas, true);
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* block = vectors.AddNewBlock();
    block->SetTypeInfo(support);
    block->emplace_back(1000000, 1000000, 1000123, 1000456);
    block->emplace_back(1000123, 1000456, 1000789, 1000000);
    input.CopyVectorsFrom(vectors, true);
    M2DSlicePointLayer points;
    M2DSlicePointBlock* dots = points.AddNewBlock();
    dots->SetTypeInfo(support);
    dots->Append(M2DSlicePoint{5, 5}); // far outside the part
    input.CopyPointsFrom(points, true);

    processor.OperateSingleSlice(output, input, 0);
    std::vector<M2DSliceVectorBlock const*> passed;
    for (M2DSliceVectorBlock const* b = output.GetVectors().GetFirstBlock(); b; b = b->next)
        if (b->size() == 2 && (*b)[0] == M2DSliceVector(1000000, 1000000, 1000123, 1000456))
            passed.push_back(b);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ((*passed[0])[1], M2DSliceVector(1000123, 1000456, 1000789, 1000000));
    EXPECT_TRUE(passed[0]->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
    ASSERT_EQ(output.GetPoints().GetNumPointsTotal(), 1u);
    EXPECT_EQ(output.GetPoints().GetFirstBlock()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 2);
    EXPECT_EQ(Count(output, VectorTypeFilterBeamCompensatedBorder()), 1u) << "the open border is processed";
}

TEST(ConceptLaserProcessor, AnEmptyInputSliceLeavesTheOutputAsItWas)
{
    MCLSliceProcessor processor;
    processor.SetParameters(Plain());
    M2DSlice output;
    Part(output, 5);
    output.GetZArea().SetZ(7000);
    M2DSlice input;
    input.GetZArea().SetZ(9000);
    processor.OperateSingleSlice(output, input, 0);
    EXPECT_EQ(output.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(output.GetAreas().GetNumContours(), 0u);
    EXPECT_EQ(output.GetVectors().GetNumBlocks(), 0u);
    EXPECT_EQ(output.GetZArea().z, 7000);
}

// Three inside offsets 0.1 mm apart lie 0.1, 0.2 and 0.3 mm inside their base: the beam-compensated
// border (0.1 mm inside the border) with the offset base switch on, the border itself with it off. Their
// type comes from the beam-compensated border either way.
TEST(ConceptLaserProcessor, InsideOffsetsCountFromTheirBase)
{
    for (int fromCompensated : {1, 0})
    {
        MCLParameters parameters = Plain();
        MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
        post.SetIncrementalInsideOffset(3, 1000);
        post.m_offsetsFromCompensated = fromCompensated;
        MCLLayer layer;
        ProcessSquarePart(layer, parameters, 0, 3);
        ASSERT_EQ(layer._insideOffsets.size(), 3u);
        std::int64_t const base = 1000000 + (fromCompensated ? 1000 : 0);
        for (std::size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE("offset " + std::to_string(i) +
                         (fromCompensated ? " from the compensated border" : " from the border"));
            M2DSliceContour const* c = layer._insideOffsets[i]->GetFirstContour();
            ASSERT_NE(c, nullptr);
            std::int64_t minX = INT64_MAX;
            for (auto const& [x, y] : PointsOf(*c))
                minX = std::min(minX, x);
            EXPECT_EQ(minX, base + std::int64_t(i + 1) * 1000);
            EXPECT_EQ(c->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderAdditional);
            EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexBorder), std::int64_t(i));
            EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 3);
        }
    }
}

// The directions (degrees, 0 to 179) of the hatch vectors in a layer that are 1 mm long or more (the
// rounding of shorter ones' ends may turn them by a degree).
std::set<int> HatchDirections(MCLLayer const& layer)
{
    std::set<int> directions;
    for (M2DSliceVectorBlock const* b = layer._vectors.GetFirstBlock(); b; b = b->next)
        if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatching)
            for (M2DSliceVector const& v : *b)
            {
                if (std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1)) < 10000)
                    continue;
                int const d =
                    int(std::lround(std::atan2(double(v.y2 - v.y1), double(v.x2 - v.x1)) * 180 / M_PI));
                directions.insert(((d % 180) + 180) % 180);
            }
    return directions;
}

// The hatch angle of layer n is (300 + 90 n) mod 360; a line at angle a runs in the direction 90 - a,
// turned with the island grid, whose angle is 15 + 67 n. Islands of the other colour of the checkerboard
// are hatched at a + 90.
TEST(ConceptLaserProcessor, HatchAnglesTurnPerLayerAndCrossOnTheOtherIslands)
{
    struct Row
    {
        unsigned long n;
        bool islands;
        double orientation, increment; // of the island grid
        std::set<int> directions;
    } const rows[] = {
        {0, false, 0, 0, {150}}, // a = 300
        {1, false, 0, 0, {60}},  // a = 30: 390 taken modulo 360
        {2, false, 0, 0, {150}}, // a = 120
        {0, true, 0, 0, {60, 150}},   {1, true, 0, 0, {60, 150}},
        {0, true, 15, 67, {75, 165}}, // the grid turned by 15
        {1, true, 15, 67, {52, 142}}, // by 82
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE("layer " + std::to_string(row.n) + (row.islands ? " with islands" : ""));
        MCLParameters parameters = Plain();
        parameters.m_platform.SetPreprocessSlices(true);
        MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
        post.m_hatching.SetEnabled(true);
        post.m_hatching.SetDistance(10000);
        post.m_hatching.SetMeandering(false, 3.0f);
        post.m_hatching.m_initialAngle = 300;
        post.m_hatching.m_turningAngle = 90;
        post.m_islands.m_enabled = row.islands;
        post.m_islands.m_sizeX = post.m_islands.m_sizeY = 50000;
        post.m_islands.m_orientation = row.orientation;
        post.m_islands.SetOrientationIncrement(row.increment);
        MCLLayer layer;
        ProcessSquarePart(layer, parameters, row.n);
        EXPECT_EQ(HatchDirections(layer), row.directions);
    }
}

TEST(ConceptLaserProcessor, TrimmingKeepsThePointsInsideTheAreas)
{
    MCLParameters parameters = Plain();
    MCLSliceProcessor processor;
    processor.SetParameters(parameters);
    MCLSliceProcessor::Options options;
    options.TrimPoints = true;
    processor.SetOptions(options);
    MCLLayer layer;
    M2DSlicePointBlock* points = layer._points.AddNewBlock();
    points->Append(M2DSlicePoint{50000, 50000});
    points->Append(M2DSlicePoint{500000, 500000});
    processor._SetCurrentParameters(&processor.GetParameters().m_platform.GetPostProcessParameters());
    EXPECT_FALSE(processor._TrimPointsZavel(layer)); // no areas
    AddContour(layer._areas, Reversed(Square(0, 0, 100000)), M2DSliceVectorTypeInfo());
    EXPECT_TRUE(processor._TrimPointsZavel(layer));
    EXPECT_EQ(layer._points.GetNumPointsTotal(), 1u);
    MCLLayer empty; // areas but no points
    AddContour(empty._areas, Reversed(Square(0, 0, 100000)), M2DSliceVectorTypeInfo());
    EXPECT_FALSE(processor._TrimPointsZavel(empty));
}

struct MeanderRow
{
    float factor;
    std::size_t vectors;
};

class ConceptLaserMeanders : public ::testing::TestWithParam<MeanderRow>
{
};

TEST_P(ConceptLaserMeanders, NeighbouringLinesAreLinkedWhenTheirEndsAreClose)
{
    MHatchLayer lines;
    lines.SetDirection(0.0);
    lines.spacing = 1000;
    lines.AddVector(MHatchVector{0, 0, 10000});
    lines.AddVector(MHatchVector{1000, 7500, 0}); // starts 0.25 mm from the end of the first
    MCLHatchingParameters hatching;
    hatching.SetMeandering(true, GetParam().factor);
    M2DSliceVectorLayer vectors;
    AddHatchLayerToVectorLayer(lines, vectors, hatching);
    ASSERT_EQ(vectors.GetNumBlocks(), 1u);
    EXPECT_EQ(vectors.GetFirstBlock()->size(), GetParam().vectors);
    EXPECT_EQ(vectors.GetFirstBlock()->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
    EXPECT_EQ((*vectors.GetFirstBlock())[0], M2DSliceVector(0, 0, 0, 10000));
}

INSTANTIATE_TEST_SUITE_P(Table, ConceptLaserMeanders,
                         ::testing::Values(MeanderRow{3.0f, 3}, MeanderRow{2.0f, 2}));

struct LinkRow
{
    char const* what;
    MHatchVector second; // after the line 0 from 0 to 10 mm, 1 mm spacing
    float factor;
    bool linked;
};

class ConceptLaserMeanderLinks : public ::testing::TestWithParam<LinkRow>
{
};

// Only the next line one spacing on, overlapping the previous one and starting closer than spacing times
// factor to its end, is linked, by a vector from that end to its start.
TEST_P(ConceptLaserMeanderLinks, NeedTheNextLineOverlappingAndCloserThanTheReach)
{
    LinkRow const& row = GetParam();
    MHatchLayer lines;
    lines.SetDirection(0.0);
    lines.spacing = 1000;
    lines.AddVector(MHatchVector{0, 0, 10000});
    lines.AddVector(row.second);
    MCLHatchingParameters hatching;
    hatching.SetMeandering(true, row.factor);
    M2DSliceVectorLayer vectors;
    AddHatchLayerToVectorLayer(lines, vectors, hatching);
    ASSERT_EQ(vectors.GetNumBlocks(), 1u);
    M2DSliceVectorBlock const& block = *vectors.GetFirstBlock();
    ASSERT_EQ(block.size(), row.linked ? 3u : 2u) << row.what;
    if (row.linked)
        EXPECT_EQ(block[1], M2DSliceVector(0, 10000, row.second.u, row.second.start)) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserMeanderLinks,
    ::testing::Values(LinkRow{"the next line, 2.5 mm on, reach 3 mm", MHatchVector{1000, 7500, 0}, 3.0f,
                              true},
                      LinkRow{"two spacings on", MHatchVector{2000, 7500, 0}, 3.0f, false},
                      LinkRow{"not overlapping", MHatchVector{1000, 15000, 11000}, 10.0f, false},
                      LinkRow{"exactly the reach away", MHatchVector{1000, 7500, 0}, 2.5f, false}),
    [](auto const& info) { return "Row" + std::to_string(info.index); });

TEST(ConceptLaserMeanders, AHatchLayerWithoutLinesAddsNoBlock)
{
    MHatchLayer lines;
    M2DSliceVectorLayer vectors;
    AddHatchLayerToVectorLayer(lines, vectors, MCLHatchingParameters());
    EXPECT_EQ(vectors.GetNumBlocks(), 0u);
}

} // namespace

namespace
{
TEST(ConceptLaserIslandMap, RectanglesInsetByHalfTheGapEveryOtherCell)
{
    MCLSliceProcessor processor;
    MCLIslandParameters islands;
    islands.m_sizeX = islands.m_sizeY = 10000;
    islands.m_gap = 1000;
    M2DSliceContourLayer area, map;
    AddContour(area, Square(0, 0, 40000), M2DSliceVectorTypeInfo());
    processor._CreateRectangularMap(islands, map, 0, 0, area);
    ASSERT_EQ(map.GetNumContours(), 12u); // 2 x 2 cells of 20 mm, three contours each
    EXPECT_EQ(PointsOf(*map.GetFirstContour()), (Points{{500, 500}, {500, 9500}, {9500, 9500}, {9500, 500}}));
    EXPECT_TRUE(map.GetFirstContour()->IsOuter());
    EXPECT_EQ(map.GetFirstContour()->GetNextContour()->GetNumPoints(), 2u);
    islands.m_sizeY = 0;
    EXPECT_THROW(processor._CreateRectangularMap(islands, map, 0, 0, area), std::invalid_argument);
}

struct MapRow
{
    char const* what;
    long sizeX, sizeY, gap, shiftX, shiftY;
    unsigned long n;
    unsigned char variant;
    std::size_t contours;
    Points island, up, right; // the first cell's three contours
    std::int64_t areaX = 0;   // where the 4 mm square starts in x
};

class ConceptLaserIslandMapCells : public ::testing::TestWithParam<MapRow>
{
};

// The map over a 4 mm square (from the origin unless said otherwise) starts at the largest value not above
// the area's minimum that lies n times the shift (taken into 0 to one island) away from a multiple of two
// islands; variants 1 to 3 start one island further in x and y, in y, in x. Each cell of two islands holds
// the island inset by half the gap (at least 0.0001 mm, at most a third of the island) and the two gap lines
// beside it.
TEST_P(ConceptLaserIslandMapCells, StartWhereTheShiftAndTheVariantSay)
{
    MapRow const& row = GetParam();
    MCLSliceProcessor processor;
    MCLIslandParameters islands;
    islands.m_sizeX = row.sizeX;
    islands.m_sizeY = row.sizeY;
    islands.m_gap = row.gap;
    islands.m_shiftX = row.shiftX;
    islands.m_shiftY = row.shiftY;
    M2DSliceContourLayer area, map;
    AddContour(area, Square(row.areaX, 0, 40000), M2DSliceVectorTypeInfo());
    processor._CreateRectangularMap(islands, map, row.n, row.variant, area);
    ASSERT_EQ(map.GetNumContours(), row.contours) << row.what;
    M2DSliceContour const* c = map.GetFirstContour();
    EXPECT_EQ(PointsOf(*c), row.island) << row.what;
    EXPECT_EQ(PointsOf(*c->GetNextContour()), row.up) << row.what;
    EXPECT_EQ(PointsOf(*c->GetNextContour()->GetNextContour()), row.right) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserIslandMapCells,
    ::testing::Values(MapRow{"variant 1",
                             10000,
                             8000,
                             1000,
                             0,
                             0,
                             0,
                             1,
                             12,
                             {{10500, 8500}, {10500, 15500}, {19500, 15500}, {19500, 8500}},
                             {{10500, 15500}, {10500, 24500}},
                             {{19500, 8500}, {30500, 8500}}},
                      MapRow{"variant 2",
                             10000,
                             8000,
                             1000,
                             0,
                             0,
                             0,
                             2,
                             12,
                             {{500, 8500}, {500, 15500}, {9500, 15500}, {9500, 8500}},
                             {{500, 15500}, {500, 24500}},
                             {{9500, 8500}, {20500, 8500}}},
                      MapRow{"variant 3",
                             10000,
                             8000,
                             1000,
                             0,
                             0,
                             0,
                             3,
                             18,
                             {{10500, 500}, {10500, 7500}, {19500, 7500}, {19500, 500}},
                             {{10500, 7500}, {10500, 16500}},
                             {{19500, 500}, {30500, 500}}},
                      MapRow{"shifts at layer 2: phases 6000 and 8000",
                             10000,
                             10000,
                             1000,
                             3000,
                             4000,
                             2,
                             0,
                             27,
                             {{-13500, -11500}, {-13500, -2500}, {-4500, -2500}, {-4500, -11500}},
                             {{-13500, -2500}, {-13500, 8500}},
                             {{-4500, -11500}, {6500, -11500}}},
                      MapRow{"negative shifts: phases 7000",
                             10000,
                             10000,
                             1000,
                             -3000,
                             -3000,
                             1,
                             0,
                             27,
                             {{-12500, -12500}, {-12500, -3500}, {-3500, -3500}, {-3500, -12500}},
                             {{-12500, -3500}, {-12500, 7500}},
                             {{-3500, -12500}, {7500, -12500}}},
                      MapRow{"half the gap at most a third of the island",
                             3000,
                             6000,
                             4000,
                             0,
                             0,
                             0,
                             0,
                             84,
                             {{1000, 1000}, {1000, 5000}, {2000, 5000}, {2000, 1000}},
                             {{1000, 5000}, {1000, 13000}},
                             {{2000, 1000}, {7000, 1000}}},
                      MapRow{"a third of the island height",
                             9000,
                             3000,
                             4000,
                             0,
                             0,
                             0,
                             0,
                             3 * 3 * 7,
                             {{1000, 1000}, {1000, 2000}, {8000, 2000}, {8000, 1000}},
                             {{1000, 2000}, {1000, 7000}},
                             {{8000, 1000}, {19000, 1000}}},
                      MapRow{"the square from 2.5 mm in x: the map from 2 mm",
                             10000,
                             10000,
                             1000,
                             0,
                             0,
                             0,
                             0,
                             18,
                             {{20500, 500}, {20500, 9500}, {29500, 9500}, {29500, 500}},
                             {{20500, 9500}, {20500, 20500}},
                             {{29500, 500}, {40500, 500}},
                             25000},
                      MapRow{"no gap: 0.0001 mm",
                             10000,
                             10000,
                             0,
                             0,
                             0,
                             0,
                             0,
                             12,
                             {{1, 1}, {1, 9999}, {9999, 9999}, {9999, 1}},
                             {{1, 9999}, {1, 20001}},
                             {{9999, 1}, {20001, 1}}}),
    [](auto const& info) { return "Row" + std::to_string(info.index); });

TEST(ConceptLaserIslandMap, AnIslandWidthOfZeroIsRefused)
{
    MCLSliceProcessor processor;
    MCLIslandParameters islands;
    islands.m_sizeX = 0;
    islands.m_sizeY = 10000;
    M2DSliceContourLayer area, map;
    AddContour(area, Square(0, 0, 40000), M2DSliceVectorTypeInfo());
    EXPECT_THROW(processor._CreateRectangularMap(islands, map, 0, 0, area), std::invalid_argument);
}
// Hatching parameters of a layer with the hatch area pre-processed.
MCLParameters Hatched()
{
    MCLParameters parameters = Plain();
    parameters.m_platform.SetPreprocessSlices(true);
    MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
    post.m_hatching.SetEnabled(true);
    post.m_hatching.SetDistance(10000);
    post.m_hatching.SetMeandering(false, 3.0f);
    post.m_hatching.m_initialAngle = 300;
    post.m_hatching.m_turningAngle = 90;
    return parameters;
}

std::size_t HatchBlocks(MCLLayer const& layer)
{
    std::size_t n = 0;
    for (M2DSliceVectorBlock const* b = layer._vectors.GetFirstBlock(); b; b = b->next)
        n += b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatching ? 1 : 0;
    return n;
}

// Only pre-processed slices are hatched, skin and core alike; the hatch layer number is the relative
// index divided by the multiplicity (relative 2 of every other layer is layer 1: a = 30, direction 60).
TEST(ConceptLaserProcessor, HatchingNeedsPreprocessedSlicesCoversTheCoreAndCountsProcessedLayers)
{
    for (bool preprocess : {false, true})
    {
        SCOPED_TRACE(preprocess ? "pre-processed" : "not pre-processed");
        MCLParameters parameters = Hatched();
        parameters.m_platform.SetPreprocessSlices(preprocess);
        MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
        post.SetNoSkin(); // all core
        post.m_multiplicity.m_multiplicity = 2;
        MCLLayer layer;
        ProcessSquarePart(layer, parameters, 2);
        if (!preprocess)
            EXPECT_EQ(HatchBlocks(layer), 0u);
        else
        {
            EXPECT_GT(HatchBlocks(layer), 0u);
            EXPECT_EQ(HatchDirections(layer), (std::set<int>{60}));
        }
    }
}

// The retract shortens every hatch line at both of its ends.
TEST(ConceptLaserProcessor, TheRetractShortensBothEndsOfEveryHatchLine)
{
    std::vector<std::size_t> lines;
    std::vector<double> lengths;
    for (long retract : {0L, 1000L})
    {
        MCLParameters parameters = Hatched();
        MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
        post.SetNoSkin();
        post.m_islands.SetOrientation(0);
        post.m_hatching.m_initialAngle = 0;
        post.m_hatching.m_turningAngle = 0;
        post.m_hatching.SetRetract(retract);
        MCLLayer layer;
        ProcessSquarePart(layer, parameters);
        std::size_t n = 0;
        double length = 0;
        for (M2DSliceVectorBlock const* b = layer._vectors.GetFirstBlock(); b; b = b->next)
            if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatching)
                for (M2DSliceVector const& v : *b)
                {
                    ++n;
                    length += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
                }
        lines.push_back(n);
        lengths.push_back(length);
    }
    ASSERT_GT(lines[0], 0u);
    ASSERT_EQ(lines[0], lines[1]);
    // Each end point is cut toward zero once: at most a unit per end.
    EXPECT_NEAR(lengths[0] - lengths[1], 2.0 * 1000 * double(lines[0]), 2.0 * double(lines[0]));
}

// The hatch lines of an island are sorted into a zig-zag: each line runs back the way the one before it came.
TEST(ConceptLaserProcessor, TheHatchLinesOfAnIslandRunToAndFro)
{
    MCLParameters parameters = Hatched();
    MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
    post.SetNoSkin();
    post.m_islands.SetOrientation(0);
    post.m_hatching.m_initialAngle = 0;
    post.m_hatching.m_turningAngle = 0;
    MCLLayer layer;
    ProcessSquarePart(layer, parameters);
    std::size_t pairs = 0;
    for (M2DSliceVectorBlock const* b = layer._vectors.GetFirstBlock(); b; b = b->next)
        if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatching)
            for (std::size_t i = 1; i < b->size(); ++i)
            {
                M2DSliceVector const& u = (*b)[i - 1];
                M2DSliceVector const& v = (*b)[i];
                ++pairs;
                EXPECT_LT(
                    double(u.x2 - u.x1) * double(v.x2 - v.x1) + double(u.y2 - u.y1) * double(v.y2 - v.y1), 0)
                    << "lines " << i - 1 << " and " << i;
            }
    EXPECT_GT(pairs, 0u);
}

// Each quadrant's islands carry the quadrant's number as their scan area.
TEST(ConceptLaserProcessor, IslandsCarryTheNumberOfTheirQuadrant)
{
    MCLParameters parameters = Plain();
    parameters.m_platform.m_quadrants.m_enabled = true;
    parameters.m_platform.m_quadrants.m_sizeX = 1100000;
    parameters.m_platform.m_quadrants.m_sizeY = 2500000;
    MCLLayer layer;
    ProcessSquarePart(layer, parameters);
    ASSERT_EQ(layer._quadrants.size(), 3u);
    for (std::size_t q = 0; q < 2; ++q)
    {
        std::size_t contours = 0;
        for (MCLIslandArray* islands : {&layer._quadrants[q]->_skin, &layer._quadrants[q]->_core})
            for (M2DSliceContour const* c = islands->_dividedBorder.GetData()->GetFirstContour(); c;
                 c = c->GetNextContour())
            {
                ++contours;
                EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanArea), std::int64_t(q))
                    << "quadrant " << q;
            }
        EXPECT_GT(contours, 0u) << "quadrant " << q;
    }
}

// Disabled quadrants need no size.
TEST(ConceptLaserProcessor, DisabledQuadrantsNeedNoSize)
{
    MCLParameters parameters = Plain();
    parameters.m_platform.m_quadrants.m_enabled = false;
    parameters.m_platform.m_quadrants.m_sizeX = 0;
    parameters.m_platform.m_quadrants.m_sizeY = 0;
    MCLLayer layer;
    EXPECT_NO_THROW(ProcessSquarePart(layer, parameters));
    EXPECT_EQ(layer._quadrants.size(), 1u);
}

struct TrimRow
{
    char const* what;
    std::vector<long> inside, outside; // the offset lists of the part's set
    std::int64_t x;                    // of a point 5 mm up the 10 mm square
    bool kept;
};

class ConceptLaserTrimDistance : public ::testing::TestWithParam<TrimRow>
{
};

// Points are trimmed against the areas shrunk by the one inside offset when it stands alone, else by the
// one outside offset when that stands alone, else by the beam compensation (0.1 mm) plus the hatching
// offset (0.2 mm).
TEST_P(ConceptLaserTrimDistance, PointsAreTrimmedAgainstTheAreasShrunkByTheChosenDistance)
{
    TrimRow const& row = GetParam();
    MCLSliceProcessor processor;
    processor.SetParameters(Plain());
    MCLSliceProcessor::Options options;
    options.TrimPoints = true;
    processor.SetOptions(options);
    MCLPostProcessParameters own = processor.GetParameters().m_platform.GetPostProcessParameters();
    own.m_hatching.SetOffset(2000);
    own.m_insideOffsets = row.inside;
    own.m_outsideOffsets = row.outside;
    processor._SetCurrentParameters(&own);
    MCLLayer layer;
    AddContour(layer._areas, Reversed(Square(0, 0, 100000)), M2DSliceVectorTypeInfo());
    M2DSlicePointBlock* points = layer._points.AddNewBlock();
    points->Append(M2DSlicePoint{50000, 50000});
    points->Append(M2DSlicePoint{row.x, 50000});
    EXPECT_TRUE(processor._TrimPointsZavel(layer));
    EXPECT_EQ(layer._points.GetNumPointsTotal(), row.kept ? 2u : 1u) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserTrimDistance,
    ::testing::Values(TrimRow{"no offsets: 0.3 mm", {}, {}, 2000, false},
                      TrimRow{"no offsets, a point past 0.3 mm", {}, {}, 3500, true},
                      TrimRow{"one inside offset alone: 0.5 mm", {5000}, {}, 4000, false},
                      TrimRow{"one inside and one outside: 0.3 mm", {5000}, {7000}, 4000, true},
                      TrimRow{"one outside offset alone: 0.6 mm", {}, {6000}, 5500, false},
                      TrimRow{"two inside and one outside: 0.3 mm", {5000, 5000}, {6000}, 4000, true}),
    [](auto const& info) { return "Row" + std::to_string(info.index); });

// With hatching on, only pre-processed slices have their hatch area shrunk by the hatching offset; else it
// is the beam-compensated border as it stands.
TEST(ConceptLaserProcessor, TheHatchingOffsetShrinksTheHatchAreaOnlyOfPreprocessedSlices)
{
    for (bool preprocess : {false, true})
    {
        SCOPED_TRACE(preprocess ? "pre-processed" : "not pre-processed");
        MCLParameters parameters = Hatched();
        parameters.m_platform.SetPreprocessSlices(preprocess);
        parameters.m_platform.GetPostProcessParameters().m_hatching.SetOffset(2000);
        MCLLayer layer;
        ProcessSquarePart(layer, parameters);
        ASSERT_EQ(layer._hatchArea.GetNumContours(), 1u);
        std::int64_t minX = INT64_MAX;
        for (auto const& [x, y] : PointsOf(*layer._hatchArea.GetFirstContour()))
            minX = std::min(minX, x);
        EXPECT_EQ(minX, 1000000 + 1000 + (preprocess ? 2000 : 0));
    }
}

// Rows are counted on the platform's y with the quadrant height, their cells grown by half the y overlap.
TEST(ConceptLaserProcessor, QuadrantRowsFollowThePlatformsDepth)
{
    MCLParameters parameters = Plain();
    parameters.m_platform.m_platform[1] = 1200000;
    parameters.m_platform.m_quadrants.m_enabled = true;
    parameters.m_platform.m_quadrants.m_sizeX = parameters.m_platform.m_quadrants.m_sizeY = 500000;
    parameters.m_platform.m_quadrants.m_overlapX = 0;
    parameters.m_platform.m_quadrants.m_overlapY = 10000;
    MCLLayer layer;
    ProcessSquarePart(layer, parameters);
    EXPECT_EQ(layer._numQuadrantsX, 5u);
    EXPECT_EQ(layer._numQuadrantsY, 3u);
    ASSERT_EQ(layer._quadrants.size(), 15u);
    MCLLayerQuadrant const& q = *layer._quadrants[1 * 5 + 2]; // row 1, column 2
    EXPECT_EQ(q._minX, 1000000);
    EXPECT_EQ(q._maxX, 1500000);
    EXPECT_EQ(q._minY, 495000);
    EXPECT_EQ(q._maxY, 1005000);
}

// Every skin contour of a layer is stamped as skin, every core contour as core.
TEST(ConceptLaserProcessor, SkinAndCoreContoursAreStampedWithTheirArea)
{
    MCLLayer layer;
    ProcessSquarePart(layer, Plain(), 0, 4);
    ASSERT_GT(layer._skin.GetNumContours(), 0u);
    ASSERT_GT(layer._core.GetNumContours(), 0u);
    for (auto const& [contours, core] : {std::make_pair(&layer._skin, 0), std::make_pair(&layer._core, 1)})
        for (M2DSliceContour const* c = contours->GetFirstContour(); c; c = c->GetNextContour())
        {
            EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexCore2D), core);
            EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 4);
        }
}

// Without quadrants the one quadrant reaches over its cell, the platform and the data bounds.
TEST(ConceptLaserProcessor, TheOneQuadrantHoldsThePlatformAndTheData)
{
    MCLSliceProcessor processor;
    processor.SetParameters(Plain());
    processor.UpdateProcessingBoundaries(-30000, -40000, 0, 2600000, 2700000, 1000, false);
    MCLLayer layer;
    AddSquareBorder(layer);
    processor._ProcessLayer(layer, 0);
    ASSERT_EQ(layer._quadrants.size(), 1u);
    MCLLayerQuadrant const& q = *layer._quadrants[0];
    EXPECT_EQ(std::vector<std::int64_t>({q._minX, q._maxX, q._minY, q._maxY}),
              std::vector<std::int64_t>({-30000, 2600000, -40000, 2700000}));
}

// A part that reaches past a quadrant is clipped to it, whichever side it crosses.
TEST(ConceptLaserProcessor, AQuadrantKeepsOnlyItsShareOfAPartThatCrossesIt)
{
    for (bool columns : {true, false})
    {
        SCOPED_TRACE(columns ? "two columns" : "two rows");
        MCLParameters parameters = Plain();
        parameters.m_platform.m_quadrants.m_enabled = true;
        parameters.m_platform.m_quadrants.m_sizeX = columns ? 1100000 : 2500000;
        parameters.m_platform.m_quadrants.m_sizeY = columns ? 2500000 : 1100000;
        MCLLayer layer;
        ProcessSquarePart(layer, parameters);
        ASSERT_EQ(layer._quadrants.size(), 3u);
        for (std::size_t q = 0; q < 2; ++q)
        {
            MCLLayerQuadrant const& quadrant = *layer._quadrants[q];
            std::size_t points = 0;
            for (MCLIslandArray const* islands : {&quadrant._skin, &quadrant._core})
                for (M2DSliceContour const* c = islands->_area->GetFirstContour(); c; c = c->GetNextContour())
                    for (auto const& [x, y] : PointsOf(*c))
                    {
                        ++points;
                        EXPECT_TRUE(x >= quadrant._minX && x <= quadrant._maxX && y >= quadrant._minY &&
                                    y <= quadrant._maxY)
                            << "quadrant " << q << ": " << x << ", " << y;
                    }
            EXPECT_GT(points, 0u) << "quadrant " << q;
        }
    }
}

// A support part of two blocks of one kind, listed before a part of model 0.
void SupportThenPart(M2DSlice& input)
{
    M2DSliceVectorTypeInfo support = OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 2);
    support.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    M2DSliceContourLayer border;
    AddContour(border, Reversed(Square(1500000, 1000000, 200000)), support);
    AddContour(border, Reversed(Square(1000000, 1000000, 200000)),
               OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
    input.CopyBorderFrom(border, true);
    M2DSliceVectorLayer vectors;
    for (long y : {1050000L, 1100000L})
    {
        M2DSliceVectorBlock* block = vectors.AddNewBlock();
        block->SetTypeInfo(support);
        block->emplace_back(1500000, y, 1700000, y);
    }
    input.CopyVectorsFrom(vectors, true);
}

// Pre-processed output goes out in the scan order of the platform's vector order: part 0 before part 2.
TEST(ConceptLaserProcessor, PreprocessedOutputIsInTheScanOrder)
{
    MCLParameters parameters = Hatched();
    MCLSliceProcessor processor;
    processor.SetParameters(parameters);
    M2DSlice input, output;
    SupportThenPart(input);
    processor.OperateSingleSlice(output, input, 0);
    ASSERT_GT(output.GetVectors().GetNumBlocks(), 2u);
    EXPECT_EQ(output.GetVectors().GetFirstBlock()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 0);
    VectorBlockCompareConceptLaser const compare(
        &processor.GetParameters().m_platform.GetPostProcessParameters().m_vectorOrder);
    for (M2DSliceVectorBlock const* b = output.GetVectors().GetFirstBlock(); b && b->next; b = b->next)
        EXPECT_NE(compare.Compare(b, b->next), 1);
}

// With scan optimisation, blocks of one part and kind are merged into one.
TEST(ConceptLaserProcessor, ScanOptimizationMergesTheBlocksOfAPartsKind)
{
    MCLParameters parameters = Plain();
    parameters.m_platform.SetScanOptimization(true);
    MCLSliceProcessor processor;
    processor.SetParameters(parameters);
    M2DSlice input, output;
    SupportThenPart(input);
    processor.OperateSingleSlice(output, input, 0);
    std::size_t blocks = 0, vectors = 0;
    for (M2DSliceVectorBlock const* b = output.GetVectors().GetFirstBlock(); b; b = b->next)
        if (b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport))
        {
            ++blocks;
            vectors += b->size();
        }
    EXPECT_EQ(blocks, 1u);
    EXPECT_EQ(vectors, 2u);
}

} // namespace

namespace
{
// The points of every contour of a layer, each contour's points sorted (so that where a walk starts does
// not matter).
std::vector<Points> SortedContours(M2DSliceContourLayer const& layer)
{
    std::vector<Points> contours;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c; c = c->GetNextContour())
    {
        contours.push_back(PointsOf(*c));
        std::sort(contours.back().begin(), contours.back().end());
    }
    return contours;
}

// Parameters of two quadrant columns 110 mm wide with 1 mm overlap: quadrant 0 reaches to 110.5 mm,
// quadrant 1 from 109.5 mm.
MCLParameters TwoQuadrantColumns()
{
    MCLParameters parameters = Plain();
    MCLQuadrantParameters& quadrants = parameters.m_platform.m_quadrants;
    quadrants.m_enabled = true;
    quadrants.m_sizeX = 1100000;
    quadrants.m_sizeY = 2500000;
    quadrants.m_overlapX = quadrants.m_overlapY = 10000;
    return parameters;
}

// The 20 mm square part across the line between the two quadrants: its hatch area reaches from 100.1 to
// 119.9 mm, its core from 102.1 to 117.9 mm and the skin's hole is the core shrunk by 0.0002 mm. Each
// quadrant takes its share of the skin band and, apart from it, its share of the core.
TEST(ConceptLaserProcessor, EachQuadrantTakesItsShareOfTheSkinAndOfTheCoreApart)
{
    MCLLayer layer;
    ProcessSquarePart(layer, TwoQuadrantColumns());
    ASSERT_EQ(layer._quadrants.size(), 3u);
    MCLLayerQuadrant const& left = *layer._quadrants[0];
    MCLLayerQuadrant const& right = *layer._quadrants[1];
    EXPECT_EQ(SortedContours(*left._skin._area), (std::vector<Points>{{{1001000, 1001000},
                                                                       {1001000, 1199000},
                                                                       {1021002, 1021002},
                                                                       {1021002, 1178998},
                                                                       {1105000, 1001000},
                                                                       {1105000, 1021002},
                                                                       {1105000, 1178998},
                                                                       {1105000, 1199000}}}));
    EXPECT_EQ(SortedContours(*left._core._area),
              (std::vector<Points>{
                  {{1021000, 1021000}, {1021000, 1179000}, {1105000, 1021000}, {1105000, 1179000}}}));
    EXPECT_EQ(SortedContours(*right._skin._area), (std::vector<Points>{{{1095000, 1001000},
                                                                        {1095000, 1021002},
                                                                        {1095000, 1178998},
                                                                        {1095000, 1199000},
                                                                        {1178998, 1021002},
                                                                        {1178998, 1178998},
                                                                        {1199000, 1001000},
                                                                        {1199000, 1199000}}}));
    EXPECT_EQ(SortedContours(*right._core._area),
              (std::vector<Points>{
                  {{1095000, 1021000}, {1095000, 1179000}, {1179000, 1021000}, {1179000, 1179000}}}));
}

// A part with a slot from the left whose end, once the beam compensation has widened the slot, lies on
// quadrant 1's left edge (109.5 mm): the slot's two end corners are points of that edge, but no corners of
// quadrant 1's share, which is the plain rectangle beyond the edge. Quadrant 0 keeps the slot.
TEST(ConceptLaserProcessor, AClippedAreaKeepsNoPointInTheMiddleOfAnEdge)
{
    MCLParameters parameters = TwoQuadrantColumns();
    parameters.m_platform.GetPostProcessParameters().SetNoSkin();
    MCLSliceProcessor processor;
    processor.SetParameters(parameters);
    MCLLayer layer;
    AddContour(layer._border,
               {{1000000, 1000000},
                {1000000, 1080000},
                {1094000, 1080000},
                {1094000, 1120000},
                {1000000, 1120000},
                {1000000, 1200000},
                {1200000, 1200000},
                {1200000, 1000000}},
               M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    processor._ProcessLayer(layer, 0);
    ASSERT_EQ(layer._quadrants.size(), 3u);
    EXPECT_EQ(SortedContours(*layer._quadrants[1]->_core._area),
              (std::vector<Points>{
                  {{1095000, 1001000}, {1095000, 1199000}, {1199000, 1001000}, {1199000, 1199000}}}));
    EXPECT_EQ(SortedContours(*layer._quadrants[0]->_core._area), (std::vector<Points>{{{1001000, 1001000},
                                                                                       {1001000, 1079000},
                                                                                       {1001000, 1121000},
                                                                                       {1001000, 1199000},
                                                                                       {1095000, 1079000},
                                                                                       {1095000, 1121000},
                                                                                       {1105000, 1001000},
                                                                                       {1105000, 1199000}}}));
}

// The islands _DivideInIslands makes of one area, the grid not turned.
struct DividedArea
{
    DividedArea(MCLIslandParameters const& islands, Points const& area, unsigned long n = 0)
    {
        post.m_islands = islands;
        post.m_islands.SetOrientation(0);
        processor._SetCurrentParameters(&post);
        AddContour(*quadrant._skin._area, area, M2DSliceVectorTypeInfo());
        processor._DivideInIslands(n, quadrant._skin, quadrant);
    }
    DividedArea(DividedArea const&) = delete;
    DividedArea& operator=(DividedArea const&) = delete;

    M2DSliceContourLayer const& Islands() const { return *quadrant._skin._dividedBorder.GetData(); }

    MCLPostProcessParameters post;
    MCLSliceProcessor processor;
    MCLLayerQuadrant quadrant;
};

void ContourExtremes(M2DSliceContour const& c, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX,
                     std::int64_t& maxY)
{
    minX = minY = INT64_MAX;
    maxX = maxY = INT64_MIN;
    for (auto const& [x, y] : PointsOf(c))
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
}

// Island type 1, and a type the processor does not know, cut the area into regular hexagons whose side is
// the island size x. With an edge of 3 mm that size is 51961 units (3 mm times the root of 3), half of it
// 25980 and its height over two 44999 (times the root of 3 over two, cut toward zero). The hexagons lie
// in rows that far apart, their centres 1.5 sides apart along a row; the one centred at three sides and
// two half heights lies wholly in a 40 mm square from the origin.
TEST(ConceptLaserIslandGrid, HexagonalIslandsHaveTheIslandSizeAsTheirSide)
{
    for (MCLIslandParameters::MType type : {1, 7})
    {
        SCOPED_TRACE("island type " + std::to_string(type));
        MCLIslandParameters islands;
        islands.Set(1, 30000, 0);
        islands.m_type = type;
        ASSERT_EQ(islands.m_sizeX, 51961);
        DividedArea divided(islands, Reversed(Square(0, 0, 400000)));
        std::int64_t const x = 3 * 51961, y = 2 * 44999, p = 25980, b = 44999;
        Points hexagon{{x + 2 * p, y}, {x + p, y - b}, {x - p, y - b},
                       {x - 2 * p, y}, {x - p, y + b}, {x + p, y + b}};
        std::sort(hexagon.begin(), hexagon.end());
        std::vector<Points> const all = SortedContours(divided.Islands());
        EXPECT_NE(std::find(all.begin(), all.end(), hexagon), all.end());
    }
}

// The islands of a rectangular grid alternate like a chessboard: counted from the grid's first cell, the
// one at the area's lower left corner (the grid starts at the largest multiple of the island size at or
// below the area's extremes), the islands of an even column plus row number get the pattern index 2 and
// are hatched across the others, which get 0.
TEST(ConceptLaserIslandGrid, TheCellAtTheAreasCornerStartsTheChessboard)
{
    MCLIslandParameters islands;
    islands.Set(0, 50000, 50000);
    DividedArea divided(islands, Reversed(Square(0, 0, 220000)));
    std::size_t count = 0;
    for (M2DSliceContour const* c = divided.Islands().GetFirstContour(); c; c = c->GetNextContour())
    {
        std::int64_t minX, minY, maxX, maxY;
        ContourExtremes(*c, minX, minY, maxX, maxY);
        std::int64_t const column = (minX + maxX) / 2 / 50000, row = (minY + maxY) / 2 / 50000;
        EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPattern), (column + row) % 2 == 0 ? 2 : 0)
            << "column " << column << ", row " << row;
        ++count;
    }
    EXPECT_EQ(count, 25u);
}

struct ShiftRow
{
    long shiftX, shiftY;
    unsigned long n;
    double narrowest, lowest; // mm, the least width and height of the islands
};

class ConceptLaserIslandShift : public ::testing::TestWithParam<ShiftRow>
{
};

// At layer n the grid of 5 mm islands starts at n times each shift modulo the island size: over a 20 mm
// square from the origin the first column is that phase wide and the last the rest of an island (a
// phase of 0 leaves a last column that meets the area only by the overlap, 0 mm wide); rows likewise.
TEST_P(ConceptLaserIslandShift, MovesTheGridOncePerLayerEachWay)
{
    ShiftRow const& row = GetParam();
    MCLIslandParameters islands;
    islands.Set(0, 50000, 50000);
    islands.SetShift(row.shiftX, row.shiftY);
    DividedArea divided(islands, Reversed(Square(0, 0, 200000)), row.n);
    std::int64_t narrowest = INT64_MAX, lowest = INT64_MAX;
    for (M2DSliceContour const* c = divided.Islands().GetFirstContour(); c; c = c->GetNextContour())
    {
        std::int64_t minX, minY, maxX, maxY;
        ContourExtremes(*c, minX, minY, maxX, maxY);
        narrowest = std::min(narrowest, maxX - minX);
        lowest = std::min(lowest, maxY - minY);
    }
    EXPECT_EQ(double(std::llround(double(narrowest) / 1000)) / 10, row.narrowest);
    EXPECT_EQ(double(std::llround(double(lowest) / 1000)) / 10, row.lowest);
}

INSTANTIATE_TEST_SUITE_P(Table, ConceptLaserIslandShift,
                         ::testing::Values(ShiftRow{25000, 0, 1, 2.5, 0}, ShiftRow{0, 25000, 1, 0, 2.5},
                                           ShiftRow{0, 25000, 2, 0, 0}, ShiftRow{10000, 30000, 1, 1, 2},
                                           ShiftRow{10000, 30000, 2, 2, 1}),
                         [](auto const& info) { return "Row" + std::to_string(info.index); });

// A hatch line's ends are taken into the slice frame in double and cut toward zero, neither down nor to
// the nearest unit: along a direction of 30 degrees the line at -0.101 mm from -0.0994 to -0.098 mm runs
// from (-1371.69, -355.83) to (-1364.69, -343.70).
TEST(ConceptLaserMeanders, HatchLineEndsAreCutTowardZero)
{
    MHatchLayer lines;
    lines.SetDirection(30.0);
    lines.spacing = 1000;
    lines.AddVector(MHatchVector{-1010, -994, -980});
    M2DSliceVectorLayer vectors;
    AddHatchLayerToVectorLayer(lines, vectors, MCLHatchingParameters());
    ASSERT_EQ(vectors.GetNumBlocks(), 1u);
    ASSERT_EQ(vectors.GetFirstBlock()->size(), 1u);
    EXPECT_EQ((*vectors.GetFirstBlock())[0], M2DSliceVector(-1371, -355, -1364, -343));
}
} // namespace
