// Fixture stacks through every layer-file writer and back through its reader, measured on both sides by
// Clipper (libpolyclipping), which nobody here wrote.

#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceIO_bltlc.h"
#include "am/sliceio/M2DSliceIO_wza.h"

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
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
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double area = 0;
    for (ClipperLib::Path const& p : solution)
        area += ClipperLib::Area(p);
    return area;
}

double Perimeter(M2DSlice const& slice)
{
    double length = 0;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        std::vector<Pt> const points = PointsOf(*c);
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            Pt const& a = points[i];
            Pt const& b = points[(i + 1) % points.size()];
            length += std::hypot(double(b.first - a.first), double(b.second - a.second));
        }
    }
    return length;
}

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
    static constexpr std::size_t Hatches = 70000;

    Fixture()
    {
        std::mt19937 random(2054);
        std::uniform_int_distribution<long> jitter(0, 999);
        for (int i = 0; i < Layers; ++i)
        {
            long const z = 1000 + 1000 * i;
            M2DSlice& a = *first->AddSlicePosition(z);
            AddContour(a, Octagon(150000 + jitter(random), 150000, 120000), true, true);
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
                    long const x = 300000 + long(k % 1000) * 100 + jitter(random) % 50;
                    long const y = 20000 + long(k / 1000) * 3000;
                    hatches.push_back({x, y, x + 30, y + 2000});
                }
                AddBlock(b, hatches, BlockType{e2DSliceVectorTypeHatching});
            }
        }
    }
};

struct FormatRow
{
    char const* name;
    unsigned short code;
    long resolution;
    double step; // internal units per file step: the quantisation of the format
};

class LayerFormatOutsideCheck : public ::testing::TestWithParam<FormatRow>
{
};

TEST_P(LayerFormatOutsideCheck, AreasAndLayersSurviveTheRoundTrip)
{
    Fixture const fixture;
    std::string const path = TrevTest::ScratchPath(std::string("fixture.") + GetParam().name);
    M2DSliceContainerIO io(GetParam().code);
    ASSERT_TRUE(io.WriteContainers({fixture.first.get(), fixture.second.get()}, path, 10000, GetParam().resolution,
                                   nullptr));
    auto back = ReadStack(GetParam().code, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), unsigned(Fixture::Layers));
    for (int i = 0; i < Fixture::Layers; ++i)
    {
        M2DSlice const& a = *fixture.first->GetSlice(unsigned(i));
        M2DSlice const& b = *fixture.second->GetSlice(unsigned(i));
        M2DSlice const& read = *back->GetSlice(unsigned(i));
        EXPECT_EQ(back->GetSliceZPosition(unsigned(i)), a.GetZArea().z);
        double const expected = ClipperArea(a) + ClipperArea(b);
        std::size_t open = 0;
        double const area = ClipperArea(read, &open);
        // Every point moves by at most half a step in x and y.
        double const tolerance = (Perimeter(a) + Perimeter(b)) * GetParam().step + 1.0;
        EXPECT_NEAR(area, expected, tolerance) << GetParam().name << " layer " << i;
        EXPECT_EQ(open, 1u) << GetParam().name << " layer " << i;
        EXPECT_EQ(read.GetBorder().GetNumContours(), 5u) << GetParam().name << " layer " << i;
        EXPECT_EQ(CountVectors(read), i == 2 ? Fixture::Hatches : 0u) << GetParam().name << " layer " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LayerFormatOutsideCheck,
                         ::testing::Values(FormatRow{"cli_long", 0, 1000, 10.0}, FormatRow{"cli_short", 35, 1000, 10.0},
                                           FormatRow{"slc", 4, 1, 0.05}, FormatRow{"sli", 3, 1000, 10.0}),
                         [](::testing::TestParamInfo<FormatRow> const& info) { return info.param.name; });
} // namespace

namespace
{
// The fixture for the formats that hold vector blocks only: every closed contour also as a border block of
// touching vectors. The layer thickness is the fixture's z step.
struct VectorFixture : Fixture
{
    VectorFixture()
    {
        for (auto* stack : {first.get(), second.get()})
        {
            stack->SetSliceThickness(1000);
            for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
            {
                M2DSlice& s = *stack->GetSliceAtPosition(stack->GetSliceZPosition(i));
                std::vector<std::vector<Pt>> rings;
                for (M2DSliceContour const* c = s.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
                    if (c->IsClosed())
                        rings.push_back(PointsOf(*c));
                for (auto const& ring : rings)
                {
                    std::vector<Seg> segs;
                    for (std::size_t k = 0; k < ring.size(); ++k)
                    {
                        Pt const& a = ring[k];
                        Pt const& b = ring[(k + 1) % ring.size()];
                        segs.push_back({a.first, a.second, b.first, b.second});
                    }
                    AddBlock(s, segs);
                }
            }
        }
    }
};

// The even-odd area of the chains of touching vectors with three points or more (hatch lines add none).
double ChainArea(M2DSlice const& slice)
{
    ClipperLib::Paths paths;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        for (std::size_t i = 0; i < b->size(); ++i)
        {
            M2DSliceVector const& v = (*b)[i];
            if (i == 0 || v.x1 != (*b)[i - 1].x2 || v.y1 != (*b)[i - 1].y2)
                paths.emplace_back();
            paths.back().emplace_back(v.x1, v.y1);
        }
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](ClipperLib::Path const& p) { return p.size() < 3; }),
                paths.end());
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double area = 0;
    for (ClipperLib::Path const& p : solution)
        area += ClipperLib::Area(p);
    return area;
}

struct VectorFormatRow
{
    char const* name;
    boost::shared_ptr<I2DSliceIO> (*make)();
    double step; // internal units of the format's rounding
};

class VectorFormatOutsideCheck : public ::testing::TestWithParam<VectorFormatRow>
{
};

TEST_P(VectorFormatOutsideCheck, VectorsAndChainAreasSurviveTheRoundTrip)
{
    VectorFixture const fixture;
    std::string const path = TrevTest::ScratchPath(std::string("vectors.") + GetParam().name);
    auto writer = GetParam().make();
    M2DSliceContainerIO io(writer);
    ASSERT_TRUE(io.WriteContainers({fixture.first.get(), fixture.second.get()}, path, 10000, 1, nullptr));
    auto reader = GetParam().make();
    M2DSliceContainerIO in(reader);
    auto back = NewStack();
    ASSERT_TRUE(in.ReadContainer(*back, path, true)) << reader->GetLastError();
    ASSERT_EQ(back->GetNumSlices(), unsigned(Fixture::Layers));
    for (int i = 0; i < Fixture::Layers; ++i)
    {
        M2DSlice const& a = *fixture.first->GetSlice(unsigned(i));
        M2DSlice const& b = *fixture.second->GetSlice(unsigned(i));
        M2DSlice const& read = *back->GetSlice(unsigned(i));
        EXPECT_EQ(back->GetSliceZPosition(unsigned(i)), a.GetZArea().z);
        EXPECT_EQ(CountVectors(read), CountVectors(a) + CountVectors(b)) << GetParam().name << " layer " << i;
        double const tolerance = (Perimeter(a) + Perimeter(b)) * GetParam().step + 1.0;
        EXPECT_GT(ChainArea(a), 1e9);
        EXPECT_NEAR(ChainArea(read), ChainArea(a) + ChainArea(b), tolerance) << GetParam().name << " layer " << i;
    }
}

boost::shared_ptr<I2DSliceIO> PlainBlt()
{
    auto* format = new M2DSliceIO_bltlc();
    format->SetMakeEncryption(false);
    return boost::shared_ptr<I2DSliceIO>(format);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VectorFormatOutsideCheck,
    ::testing::Values(
        VectorFormatRow{"blt_plain", &PlainBlt, 10.0},
        VectorFormatRow{"blt_encrypted", [] { return boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_bltlc()); }, 10.0},
        VectorFormatRow{"wza", [] { return boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_wza()); }, 1.0}),
    [](::testing::TestParamInfo<VectorFormatRow> const& info) { return info.param.name; });
} // namespace
