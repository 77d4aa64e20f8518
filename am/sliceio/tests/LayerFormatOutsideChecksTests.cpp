// Fixture stacks through every layer-file writer and back through its reader, measured on both sides by
// Clipper (libpolyclipping), which nobody here wrote.

#include "LayerFormatTestSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <random>

namespace
{
// The area covered by a slice's closed contours (even-odd, so holes count out whatever their direction).
double ClipperArea(M2DSlice const& slice, std::size_t* openContours = nullptr)
{
    ClipperLib::Paths paths;
    std::size_t open = 0;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // Open polylines enclose nothing, so they are only counted. Clipper gets the closed
        // contours alone, which AddPaths below relies on when it is told that every path is
        // closed.
        if (!c->IsClosed())
        {
            ++open;
            continue;
        }
        ClipperLib::Path path;
        for (Pt const& p : PointsOf(*c))
            path.emplace_back(p.first, p.second);
        paths.push_back(path);
    }
    if (openContours != nullptr)
        *openContours = open;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    // The even-odd union turns nested contours into outlines and holes with opposite orientation.
    // Clipper's Area is signed, so the plain sum below subtracts the holes and adds an island
    // back.
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double area = 0;
    for (ClipperLib::Path const& p : solution)
        area += ClipperLib::Area(p);
    return area;
}

// Total edge length of a slice's contours, which the tests multiply by a format's step to bound
// the area error.
double Perimeter(M2DSlice const& slice)
{
    double length = 0;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        std::vector<Pt> const points = PointsOf(*c);
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            Pt const& a = points[i];
            // The modulo joins the last point to the first. An open polyline therefore also counts
            // its missing closing edge, which only widens the tolerance.
            Pt const& b = points[(i + 1) % points.size()];
            length += std::hypot(double(b.first - a.first), double(b.second - a.second));
        }
    }
    return length;
}

// Eight corners on a circle, rounded to whole units. The 0.3 radian turn keeps every edge off the
// axes, so rounding in both x and y matters. With r = 120000, corner 0 lies at (+114640, +35462)
// from the centre.
std::vector<Pt> Octagon(long cx, long cy, long r)
{
    std::vector<Pt> points;
    for (int k = 0; k < 8; ++k)
    {
        double const a = k * M_PI / 4 + 0.3;
        points.emplace_back(cx + std::lround(r * std::cos(a)), cy + std::lround(r * std::sin(a)));
    }
    return points;
}

// Part one: an octagon with a square hole and an island in it. Part two: an octagon, an open polyline and,
// on one layer, a hatch block of 70,000 vectors.
struct Fixture
{
    std::unique_ptr<M2DSliceStack> first = NewStack();
    std::unique_ptr<M2DSliceStack> second = NewStack();
    static constexpr int Layers = 4;
    // More than 65535, so a vector count kept in 16 bits would overflow on this layer.
    static constexpr std::size_t Hatches = 70000;

    Fixture()
    {
        // The fixed seed gives the same jitter on every run of a build, so a failure can be
        // repeated.
        std::mt19937 random(2054);
        std::uniform_int_distribution<long> jitter(0, 999);
        for (int i = 0; i < Layers; ++i)
        {
            // Layers lie at z = 1000, 2000, 3000 and 4000. Both parts use the same heights, and
            // the tests expect them to come back merged into four layers.
            long const z = 1000 + 1000 * i;
            M2DSlice& a = *first->AddSlicePosition(z);
            AddContour(a, Octagon(150000 + jitter(random), 150000, 120000), true, true);
            // The hole runs in the opposite direction to the octagon. Its coordinates are not
            // multiples of 10, so a format with a step of 10 has to round them.
            AddContour(a, {{100003, 100007}, {100003, 200001}, {200009, 200001}, {200009, 100007}}, true, false);
            AddContour(a, SquarePoints(130000 + jitter(random), 130000, 40000), true, true);
            M2DSlice& b = *second->AddSlicePosition(z);
            AddContour(b, Octagon(450000, 200000 + jitter(random), 80000 + 1000 * i), true, true);
            AddContour(b, {{400000, 400000}, {450000, 430000 + jitter(random)}, {500000, 400000}}, false, false);
            if (i == 2)
            {
                std::vector<Seg> hatches;
                for (std::size_t k = 0; k < Hatches; ++k)
                {
                    // Rows of 1000 hatches, 100 apart in x, with rows 3000 apart in y: k = 1234
                    // starts at x = 323400 plus jitter, y = 23000. Jitter below 50 plus the slant
                    // of 30 stays under the spacing, and no hatch starts where the previous one
                    // ends, so hatches never form a chain.
                    long const x = 300000 + long(k % 1000) * 100 + jitter(random) % 50;
                    long const y = 20000 + long(k / 1000) * 3000;
                    hatches.push_back({x, y, x + 30, y + 2000});
                }
                AddBlock(b, hatches, BlockType{e2DSliceVectorTypeHatching});
            }
        }
    }
};

// One format under test, used by both suites. The last two members have defaults, so a row can
// stop after its step.
struct FormatRow
{
    char const* name;
    unsigned short code;
    long resolution;
    double step; // internal units per file step: the quantisation of the format
    void (*configure)(I2DSliceIO&) = nullptr; // switches of the writer beyond its code
    bool keepsTypes = true;                   // vector blocks read back with their types
};

class LayerFormatOutsideCheck : public ::testing::TestWithParam<FormatRow>
{
};

// Writes both parts into one file, reads it back as a single stack, and compares each layer with
// the two source layers taken together.
TEST_P(LayerFormatOutsideCheck, AreasAndLayersSurviveTheRoundTrip)
{
    Fixture const fixture;
    std::string const path = TrevTest::ScratchPath(std::string("fixture.") + GetParam().name);
    M2DSliceContainerIO io(GetParam().code);
    ASSERT_TRUE(io.WriteContainers({fixture.first.get(), fixture.second.get()}, path, 10000, GetParam().resolution,
                                   nullptr));
    auto back = ReadStack(GetParam().code, path);
    // These assertions stop the test before a null stack is dereferenced or a slice beyond the end
    // is asked for.
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), unsigned(Fixture::Layers));
    for (int i = 0; i < Fixture::Layers; ++i)
    {
        M2DSlice const& a = *fixture.first->GetSlice(unsigned(i));
        M2DSlice const& b = *fixture.second->GetSlice(unsigned(i));
        M2DSlice const& read = *back->GetSlice(unsigned(i));
        EXPECT_EQ(back->GetSliceZPosition(unsigned(i)), a.GetZArea().z);
        // Adding the parts' areas matches the even-odd area of the merged layer only while the
        // parts do not overlap. Part one's octagon ends by x = 270999 and part two's starts no
        // lower than 367000; keep them apart when changing the fixture.
        double const expected = ClipperArea(a) + ClipperArea(b);
        std::size_t open = 0;
        double const area = ClipperArea(read, &open);
        // Every point moves by at most half a step in x and y.
        double const tolerance = (Perimeter(a) + Perimeter(b)) * GetParam().step + 1.0;
        // The bound is tight despite its size: at a step of 10, the large octagon's perimeter of
        // about 735,000 allows 7.35 million square units, under 0.02 percent of its area of about
        // 40.7 billion.
        EXPECT_NEAR(area, expected, tolerance) << GetParam().name << " layer " << i;
        EXPECT_EQ(open, 1u) << GetParam().name << " layer " << i;
        // Three contours from part one and two from part two, the open polyline included.
        EXPECT_EQ(read.GetBorder().GetNumContours(), 5u) << GetParam().name << " layer " << i;
        EXPECT_EQ(CountVectors(read), i == 2 ? Fixture::Hatches : 0u) << GetParam().name << " layer " << i;
    }
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, LayerFormatOutsideCheck,
                         ::testing::Values(FormatRow{"cli_long", 0, 1000, 10.0}, FormatRow{"cli_short", 35, 1000, 10.0},
                                           FormatRow{"slc", 4, 1, 0.05}, FormatRow{"sli", 3, 1000, 10.0}),
                         [](::testing::TestParamInfo<FormatRow> const& info) { return info.param.name; });

// The fixture for the formats that write vector blocks only: every contour also as a chain of border vectors
// (model = part, style 3), the hatch block with style 8, and the source properties those writers need.
std::unique_ptr<M2DSliceStack> AsBorderVectors(M2DSliceStack const& stack, long part)
{
    auto out = NewStack();
    PersistentProperties& p = *out->GetProperties();
    p.SetProperty<long>("PartID", part);
    p.SetProperty<bool>("IsSupport", false);
    p.SetProperty<bool>("IsVolumeSupport", false);
    auto& styles = p._AddProperty<IndexedProperties<PersistentProperties>>("SLMBuildStyles", false);
    // These ids must match the style numbers given to the blocks below: 3 for borders, 8 for
    // hatches.
    for (long id : {3L, 8L})
    {
        PersistentProperties& style = *styles.AddProperty();
        for (char const* name : {"SLMBuildStyleID", "PointDistance", "ExposureTime", "LaserIndex"})
            style.SetProperty<long>(name, std::string(name) == "SLMBuildStyleID" ? id : 1);
        for (char const* name : {"LaserFocus", "LaserPower", "LaserSpeed", "LaserPowerFactor", "LaserSpeedFactor"})
            style.SetProperty<float>(name, 1.0f);
    }
    // Equals the z distance between the fixture's layers.
    out->SetSliceThickness(1000);
    // Changes a copy of the block's type information and stores it back, so the border or hatching
    // type set by AddBlock is kept while the part and style are filled in.
    auto typed = [&](M2DSliceVectorBlock* b, long style) {
        M2DSliceVectorTypeInfo info = b->GetTypeInfo();
        info.SetIndex(e2DSliceVectorTypeIndexModel, part);
        info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, style);
        b->SetTypeInfo(info);
    };
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        auto const from = stack.GetSlice(i);
        M2DSlice& to = *out->AddSlicePosition(from->GetZArea().z);
        for (M2DSliceContour const* c = from->GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            std::vector<Pt> const points = PointsOf(*c);
            std::vector<Seg> chain;
            // A closed contour has as many edges as points, the last one returning to the start
            // through the modulo below. An open one has one fewer: the three-point polyline gives
            // two vectors.
            std::size_t const n = c->IsClosed() ? points.size() : points.size() - 1;
            for (std::size_t k = 0; k < n; ++k)
            {
                Pt const& a = points[k];
                Pt const& b = points[(k + 1) % points.size()];
                chain.push_back({a.first, a.second, b.first, b.second});
            }
            typed(AddBlock(to, chain, BlockType{e2DSliceVectorTypeBorder}), 3);
        }
        for (M2DSliceVectorBlock const* b = from->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        {
            std::vector<Seg> segs;
            for (std::size_t k = 0; k < b->size(); ++k)
                segs.push_back({long((*b)[k].x1), long((*b)[k].y1), long((*b)[k].x2), long((*b)[k].y2)});
            typed(AddBlock(to, segs, BlockType{e2DSliceVectorTypeHatching}), 8);
        }
    }
    return out;
}

// The even-odd area of the closed chains of border vectors (a chain ends where the next vector does not start
// at its end; it is closed when it ends at its start), by Clipper; `closed` counts them.
double ClosedChainArea(M2DSlice const& slice, std::size_t& closed, bool bordersOnly = true)
{
    ClipperLib::Paths paths;
    closed = 0;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        if (bordersOnly && b->GetTypeInfo().GetTypeID() != e2DSliceVectorTypeBorder)
            continue;
        std::size_t first = 0;
        // Runs one step past the last vector so that the final chain is also ended and examined.
        // The size test comes first in the condition below, which keeps that extra step from
        // reading beyond the block. An empty block skips the loop.
        for (std::size_t k = 1; k <= b->size(); ++k)
        {
            if (k < b->size() && (*b)[k].x1 == (*b)[k - 1].x2 && (*b)[k].y1 == (*b)[k - 1].y2)
                continue;
            if ((*b)[k - 1].x2 == (*b)[first].x1 && (*b)[k - 1].y2 == (*b)[first].y1)
            {
                ClipperLib::Path path;
                // Start points are enough, since each vector ends where the next begins and the
                // last ends at the first. Four vectors around a square give a path of four points.
                for (std::size_t j = first; j < k; ++j)
                    path.emplace_back((*b)[j].x1, (*b)[j].y1);
                paths.push_back(path);
                ++closed;
            }
            first = k;
        }
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double area = 0;
    for (ClipperLib::Path const& p : solution)
        area += ClipperLib::Area(p);
    return area;
}

// A suite of its own, so that the formats writing only vector blocks are not run through the
// contour test above.
class VectorFormatOutsideCheck : public ::testing::TestWithParam<FormatRow>
{
};

// The fixture as border vectors through the vector-block formats: vector counts agree, and the Clipper areas
// of the closed border chains within each format's rounding.
TEST_P(VectorFormatOutsideCheck, VectorsAndClosedChainAreasSurviveTheRoundTrip)
{
    Fixture const fixture;
    auto const first = AsBorderVectors(*fixture.first, 1), second = AsBorderVectors(*fixture.second, 2);
    std::string const path = TrevTest::ScratchPath(std::string("vectors.") + GetParam().name);
    M2DSliceContainerIO io(GetParam().code);
    // The switches must be set on the writer's format object before anything is written. ReadStack
    // gets only the code, so a file written with other switches has to be readable without being
    // told of them.
    if (GetParam().configure != nullptr)
        GetParam().configure(*io.format);
    ASSERT_TRUE(io.WriteContainers({first.get(), second.get()}, path, 10000, GetParam().resolution, nullptr))
        << io.format->GetLastError();
    auto back = ReadStack(GetParam().code, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), unsigned(Fixture::Layers));
    for (int i = 0; i < Fixture::Layers; ++i)
    {
        M2DSlice const& a = *first->GetSlice(unsigned(i));
        M2DSlice const& b = *second->GetSlice(unsigned(i));
        M2DSlice const& read = *back->GetSlice(unsigned(i));
        EXPECT_EQ(back->GetSliceZPosition(unsigned(i)), a.GetZArea().z);
        EXPECT_EQ(CountVectors(read), CountVectors(a) + CountVectors(b)) << GetParam().name << " layer " << i;
        std::size_t closedA = 0, closedB = 0, closedRead = 0;
        double const expected = ClosedChainArea(a, closedA) + ClosedChainArea(b, closedB);
        // Without types, hatches cannot be filtered out, so all blocks are searched. The result
        // still holds because each hatch is an unclosed chain of one vector.
        double const area = ClosedChainArea(read, closedRead, GetParam().keepsTypes);
        // Measured on the original contours, because the converted stacks hold only vectors and
        // Perimeter would return zero for them.
        double const tolerance =
            (Perimeter(*fixture.first->GetSlice(unsigned(i))) + Perimeter(*fixture.second->GetSlice(unsigned(i)))) *
                GetParam().step +
            1.0;
        EXPECT_NEAR(area, expected, tolerance) << GetParam().name << " layer " << i;
        // Chains are matched by exact equality, so this also requires that a corner shared by two
        // vectors is rounded to the same point in both.
        EXPECT_EQ(closedRead, closedA + closedB) << GetParam().name << " layer " << i;
        // Three closed contours from part one and the octagon of part two. The fixed number also
        // catches a conversion that loses chains before writing, which the comparison above would
        // miss.
        EXPECT_EQ(closedRead, 4u) << GetParam().name << " layer " << i;
        std::printf("%s layer %d: closed-chain area written %.0f, read %.0f, vectors %zu\n", GetParam().name, i,
                    expected, area, CountVectors(read));
    }
}

// Turns encryption off for the plain row. The cast to a reference throws std::bad_cast if a row
// pairs this function with another format class.
void PlainProgram(I2DSliceIO& format)
{
    dynamic_cast<M2DSliceIO_bltlc&>(format).SetMakeEncryption(false);
}

// Both blt rows share code 53 and differ only in the configure function. The wza row passes
// nullptr for it just to reach keepsTypes.
INSTANTIATE_TEST_SUITE_P(Formats, VectorFormatOutsideCheck,
                         ::testing::Values(FormatRow{"slm", 47, 1, 1.0}, FormatRow{"slm_compressed", 48, 1, 50.0},
                                           FormatRow{"blt_plain", 53, 1, 10.0, &PlainProgram},
                                           FormatRow{"blt_encrypted", 53, 1, 10.0}, FormatRow{"wza", 54, 1, 1.0, nullptr, false}),
                         [](::testing::TestParamInfo<FormatRow> const& info) { return info.param.name; });
} // namespace

