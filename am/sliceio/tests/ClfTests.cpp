/*
 * Writes slice stacks as CLF files and reads them back, checking both the recovered geometry and
 * the bytes on disk. Writer tests either go through the container class or drive the format object
 * step by step (header, layers in order, footer), then take the file apart with a small section
 * parser that does not use the reader. Reader tests feed it byte strings assembled by hand, so
 * that wrong lengths, short fields and damaged ends can be placed exactly. Coordinates on the
 * stack side are integer internal units, while the file holds single-precision floats in
 * millimetres. Several checks therefore allow for rounding or truncation.
 */
#include "SectionBytes.h"
#include "SliceIOTestSupport.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_clf.h"
#include "common/shared/MInternalUnits.h"
#include "testsupport/RowName.h"
#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <numeric>
#include <random>

namespace
{
// The writer depends on both properties: a header for a stack without PartName fails, and so does
// a layer whose source has no PartID, as MissingPropertiesAndZeroUnitsFail shows. PartID is also
// the key under which the reader files the model info.
std::unique_ptr<M2DSliceStack> Part(long id, std::string const& name)
{
    auto stack = NewStack();
    stack->GetProperties()->SetProperty<long>("PartID", id);
    stack->GetProperties()->SetProperty<std::string>("PartName", name);
    return stack;
}

// A square contour; outer contours run clockwise here, holes counter-clockwise.
void AddSquare(M2DSlice& slice, long x, long y, long side, bool outer)
{
    auto border = slice.GetBorderUpdate();
    M2DSliceContour* c = border->AddNewContour();
    // The corners go up, right and down from (x, y). For x = y = 0 and side 1000 that is (0,0),
    // (0,1000), (1000,1000), (1000,0). A hole takes the reversed list and so starts at (x + side,
    // y).
    std::vector<std::pair<long, long>> points{{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
    if (!outer)
        std::reverse(points.begin(), points.end());
    for (auto const& p : points)
        c->AppendPoint(p.first, p.second);
    // The four corners are stored without repeating the first one; the flag alone closes the
    // square. That is why the polygon rows below expect five points in the file for it.
    c->SetClosed(true);
    c->SetOuter(outer);
}

// A contour through the given points; mark sets what else it carries.
void AddPathContour(M2DSlice& slice, std::vector<std::pair<long, long>> const& points, bool closed,
                    std::function<void(M2DSliceContour*)> const& mark)
{
    auto border = slice.GetBorderUpdate();
    M2DSliceContour* c = border->AddNewContour();
    for (auto const& p : points)
        c->AppendPoint(p.first, p.second);
    // The points keep the caller's order, with no reversal for holes. The callback runs last, so
    // it sees the finished contour and could still change the closed flag.
    c->SetClosed(closed);
    mark(c);
}

// The filled area of a slice's contours as Clipper measures it (even-odd union), square internal units.
double ClipperArea(M2DSlice const& slice)
{
    // Open contours enclose nothing and are left out, so a layer made of open polylines alone
    // measures 0.
    ClipperLib::Paths paths;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
    {
        if (!c->IsClosed())
            continue;
        ClipperLib::Path path;
        auto const* p = c->GetFirstPoint();
        // The points form a linked list, and the loop is bounded by the point count rather than by
        // a null link.
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            path.emplace_back(p->x, p->y);
        paths.push_back(path);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    // With the even-odd rule nesting decides what is filled, not the direction of the contours.
    // The fixture layer at z 1000 has a 200000 square, a 100000 hole and a 41000 island, which
    // gives 4e10 - 1e10 + 1.681e9 = 3.1681e10.
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double area = 0;
    // Clipper returns outer paths and holes with opposite orientation and Area is signed, so the
    // plain sum already subtracts the holes.
    for (auto const& path : united)
        area += ClipperLib::Area(path);
    return std::fabs(area);
}

// Drives the format directly, as the container does, over one or more sources.
struct ClfRun
{
    // One format object carries the state of the file from Header through the Layer calls to
    // Finish, so the calls must come in that order. A test that provokes a failure ends the run
    // with AbandonFile instead of Finish.
    M2DSliceIO_clf format;
    std::string path = TrevTest::ScratchPath("layers.clf");

    bool Header(std::vector<ISource2DSlices const*> const& sources, long resolution = 1)
    {
        // The header is not attempted if the file cannot be opened, so a false result covers
        // either step.
        return format.OpenFile(path, I2DSliceIO::Write) && format.WriteHeader(sources, 10000, resolution);
    }
    bool Layer(std::vector<ISource2DSlices const*> const& sources, M2DSliceStack const& stack,
               unsigned long i)
    {
        // The items of position i come from the stack, while the sources are passed on beside
        // them. The two are separate arguments, which lets a test hand over sources other than
        // those the header was written with.
        M2DSliceConstDataItems items;
        stack.GetSliceItems(items, i);
        return format.WriteLayer(sources, items);
    }
    bool Finish(std::vector<ISource2DSlices const*> const& sources)
    {
        // If the footer fails, CloseFile is not called.
        return format.WriteFooter(sources) && format.CloseFile();
    }
};

// The polygon data sections (type, form, point count) of every cluster of every layer, in file order.
struct PolygonSummary
{
    // A value of -1 means that the sub-section which should supply the number was not found.
    long long cluster, type, form, points;
};

// Decodes one variable-length number. The top three bits of the first byte say how many bytes
// follow, and its low five bits are the most significant part of the value. For the bytes 21 2C,
// one byte follows and the result is (1 << 8) | 0x2C = 300. The position must be the first byte of
// a number that lies wholly within the string.
long long NumberAt(std::string const& bytes, std::size_t at)
{
    // Without the cast a byte of 0x80 or more could be negative where char is signed, and the
    // shift below would then give a wrong byte count.
    unsigned char const first = static_cast<unsigned char>(bytes[at]);
    long long v = first & 0x1F;
    for (int i = 1; i <= (first >> 5); ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Descends from the layer to its clusters (id 2), from there to their polygon sections (again id
// 2), and then to the number fields. The ids are local to their level, so the same 2 means
// different things at the two levels.
std::vector<PolygonSummary> Polygons(std::string const& bytes, ParsedSection const& layer)
{
    std::vector<PolygonSummary> out;
    for (ParsedSection const& sub : Children(bytes, layer))
    {
        if (sub.id != 2)
            continue;
        // Reset for each cluster, so that a number from the previous one cannot be carried over.
        long long cluster = -1;
        for (ParsedSection const& c : Children(bytes, sub))
        {
            // The cluster number is remembered for the polygon sections that come after it in the
            // file; a polygon section placed before it would be reported with -1.
            if (c.id == 1)
                cluster = NumberAt(bytes, c.content);
            if (c.id != 2)
                continue;
            PolygonSummary p{cluster, -1, -1, -1};
            for (ParsedSection const& f : Children(bytes, c))
            {
                // Id 0 goes to the type and id 1 to the form; any other id lands in the point
                // count. The conditional expression yields a reference to the chosen field, which
                // is then assigned.
                long long const v = NumberAt(bytes, f.content);
                (f.id == 0 ? p.type : f.id == 1 ? p.form : p.points) = v;
            }
            out.push_back(p);
        }
    }
    return out;
}

// In a file with one layer the result is header, layer, seek table and end section, so index 1 is
// the first layer throughout these tests.
std::vector<ParsedSection> TopLevel(std::string const& bytes)
{
    return ParseSections(bytes, 0, bytes.size());
}

// The stack that readers fill. Fixing the caching mode here lets the tests create one without
// arguments.
class Target : public M2DSliceStack
{
public:
    Target() : M2DSliceStack(e2DSliceStackCachingNoTempFiles) {}
};
} // namespace

// The tests below pass the same code 49 to the container classes, so they rely on this mapping to
// reach the CLF format at all.
TEST(ClfFormat, FactoryMakesItForCode49)
{
    std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(49));
    EXPECT_NE(dynamic_cast<M2DSliceIO_clf*>(io.get()), nullptr);
}

// Two parts, nested contours, an open polyline and a 70,000-vector hatch block go through the writer and
// back through the reader: layer count, z and the contour areas (Clipper on both sides) agree, and an
// independent script finds a layer section at every seek-table position.
TEST(ClfFormat, FixtureStacksRoundTrip)
{
    // The parts share z 2000 but nothing else: one has 1000, 2000 and 3000, the other 2000 and
    // 4000. The file must therefore hold four layers, one of them merged from both.
    auto a = Part(7, "Bracket"), b = Part(9, "Support");
    for (long z : {1000L, 2000L, 3000L})
    {
        M2DSlice& s = *a->AddSlicePosition(z);
        AddSquare(s, 0, 0, 200000, true);
        AddSquare(s, 50000, 50000, 100000, false);
        // The side grows with z, so that every layer of this part has its own area and contours
        // returned at the wrong z would show up in the comparison.
        AddSquare(s, 80000, 80000, 40000 + z, true);
        AddBlock(
            s, {{0, 250000, 10000, 250000}, {10000, 250000, 10000, 260000}, {10000, 260000, 30000, 265000}});
    }
    // The lines alternate in direction and stay inside the outer square: the last one lies at y =
    // 1000 + 2 * 69999 = 140998. A count of 70,000 is more than 16 bits can hold.
    std::vector<Seg> hatch;
    for (long k = 0; k < 70000; ++k)
        hatch.push_back(k % 2 == 0 ? Seg{1000, 1000 + 2 * k, 199000, 1000 + 2 * k}
                                   : Seg{199000, 1000 + 2 * k, 1000, 1000 + 2 * k});
    {
        // This z was already added to the part above. The hatch ends up in the same file layer as
        // the three vectors there, as the count of 70000 + 3 + 2 further down confirms.
        M2DSlice* s = a->AddSlicePosition(2000);
        AddBlock(*s, hatch, BlockType{e2DSliceVectorTypeHatching});
    }
    for (long z : {2000L, 4000L})
    {
        M2DSlice& s = *b->AddSlicePosition(z);
        // The second part starts at x = 300000, clear of the first part, which ends at 200000.
        // Even-odd filling would cancel overlapping regions, so the areas add up only because the
        // parts lie apart.
        AddSquare(s, 300000, 0, 50000 + z, true);
        BlockType support;
        support.support = true;
        AddBlock(s, {{300000, 0, 301000, 1000}, {301000, 1000, 302000, 0}}, support);
        auto points = s.GetPointsUpdate();
        M2DSlicePointBlock* pb = points->AddNewBlock();
        pb->push_back(M2DSlicePoint{310000, 5000});
        pb->push_back(M2DSlicePoint{311000, 5000});
    }
    std::string const path = TrevTest::ScratchPath("parts.clf");
    M2DSliceContainerIO io(49);
    ASSERT_TRUE(io.WriteContainers({a.get(), b.get()}, path, 10000, 1, nullptr));

    auto const r = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + SLICEIO_TEST_DIR +
                                     "/scripts/clf_seek_table.py " + path);
    EXPECT_EQ(r.status, 0) << r.output;
    std::printf("%s", r.output.c_str());

    Target back;
    M2DSliceContainerIO reader(49);
    ASSERT_TRUE(reader.ReadContainer(back, path, false));
    ASSERT_EQ(back.GetNumSlices(), 4u);
    long const* layers = back.GetProperties()->GetProperty<long>("NumLayers");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(*layers, 4);
    std::vector<long> const zs{1000, 2000, 3000, 4000};
    for (unsigned long i = 0; i < 4; ++i)
    {
        // The positions come back merged and ascending, although the parts were handed over one
        // after the other.
        EXPECT_EQ(back.GetSliceZPosition(i), zs[i]);
        std::vector<boost::shared_ptr<M2DSlice const>> read;
        back.GetSlices(read, i);
        // At z 2000 two written slices become one on reading, because the file has a single layer
        // section for each z.
        ASSERT_EQ(read.size(), 1u);
        // The written side: both parts' contours of that z together.
        M2DSlice written;
        for (M2DSliceStack* stack : {a.get(), b.get()})
            for (unsigned long k = 0; k < stack->GetNumSlices(); ++k)
                if (stack->GetSliceZPosition(k) == zs[i])
                {
                    std::vector<boost::shared_ptr<M2DSlice const>> w;
                    stack->GetSlices(w, k);
                    // Collects the contours of both parts in one slice, so that the expected area
                    // is measured the same way as the merged layer that was read.
                    written.Add(*w[0]);
                }
        double const expected = ClipperArea(written), got = ClipperArea(*read[0]);
        // Coordinates pass through floats and truncation. An error of one unit along a side of
        // 200000 changes the area by 2e5, so the fixed term allows for two such sides. The
        // relative term adds about 3e4 for these areas.
        EXPECT_NEAR(got, expected, 1e-6 * expected + 4e5) << zs[i];
        std::printf("z %ld: area written %.0f, read %.0f\n", zs[i], expected, got);
        // Rules out a comparison of 0 with 0, which the tolerance would accept.
        EXPECT_GT(expected, 0);
    }
    std::vector<boost::shared_ptr<M2DSlice const>> second;
    back.GetSlices(second, 1);
    // Index 1 is z 2000: the hatch, the first part's block of three and the support block of two.
    EXPECT_EQ(second[0]->GetVectors().GetNumVectorsTotal(), 70000u + 3u + 2u);
    EXPECT_EQ(second[0]->GetPoints().GetNumPointsTotal(), 2u);
    // The model infos are asked of the format object itself, so the file is opened a second time
    // with one and its header read.
    M2DSliceIO_clf probe;
    ASSERT_TRUE(probe.OpenFile(path, I2DSliceIO::Read));
    Target t;
    ASSERT_TRUE(probe.ReadHeader(&t));
    ASSERT_EQ(probe.GetModelInfos().size(), 2u);
    EXPECT_EQ(probe.GetModelInfos().at(9).name, "Support");
    // Boxes come back through single-precision millimetres, truncated.
    EXPECT_NEAR(probe.GetModelInfos().at(7).zMax, 3000, 1);
    // The largest x belongs to the second part's square at z 4000: 300000 + 50000 + 4000 = 354000.
    EXPECT_NEAR(*t.GetProperties()->GetProperty<long>("MaxX"), 354000, 1);
}

// One part and one empty layer: header, a layer of z, a point count 0 and empty coordinates, a seek table
// of one entry and the end bytes 03 00.
TEST(ClfFormat, OnePartOneEmptyLayerLayout)
{
    auto a = Part(3, "Part");
    a->AddSlicePosition(500);
    ClfRun run;
    std::vector<ISource2DSlices const*> sources{a.get()};
    // The copy is changed and set back before the header is written, because the layer count is a
    // header field: header[2] is checked to be 1 below.
    auto props = run.format.GetIoProperties();
    props.layerCount = 1; // as the container announces it
    run.format.SetIoProperties(props);
    ASSERT_TRUE(run.Header(sources));
    ASSERT_TRUE(run.Layer(sources, *a, 0));
    ASSERT_TRUE(run.Finish(sources));
    std::string const bytes = TrevTest::ReadBytes(run.path);
    auto const top = TopLevel(bytes);
    // The order in the file is header (id 0), layer (id 2), seek table (id 1) and end section (id
    // 3), so the ids do not ascend.
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].id, 0);
    EXPECT_TRUE(top[0].forced);
    EXPECT_EQ(top[1].id, 2);
    EXPECT_EQ(top[2].id, 1);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x03\x00", 2));
    auto const header = Children(bytes, top[0]);
    ASSERT_EQ(header.size(), 6u);
    // Sixteen letters and the NUL that ends them make the 17 bytes compared.
    EXPECT_EQ(bytes.substr(header[0].content, 17), std::string("Arcam Layer File") + '\0');
    // Two numbers of one byte each, 1 and 0; HandMade writes the same pair.
    EXPECT_EQ(bytes.substr(header[1].content, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(NumberAt(bytes, header[2].content), 1);
    // Six floats of four bytes; the box is present even though the layer is empty.
    EXPECT_EQ(header[3].size, 24);
    auto const model = Children(bytes, header[4]);
    ASSERT_EQ(model.size(), 4u);
    EXPECT_EQ(NumberAt(bytes, model[0].content), 3);
    EXPECT_EQ(model[1].size, 5); // "Part" and its NUL
    // Positions in the file point at the start of a section, not at its content. For these
    // sections the id and the length take nine bytes, hence the subtraction.
    EXPECT_EQ(NumberAt(bytes, header[5].content), static_cast<long long>(top[2].content - 9));
    auto const layer = Children(bytes, top[1]);
    ASSERT_EQ(layer.size(), 3u);
    float z = 0;
    // Copying the bytes avoids reading a float through a pointer that may not be aligned for it.
    std::memcpy(&z, bytes.data() + layer[0].content, 4);
    // 500 internal units are written as 0.05, which makes 10,000 internal units to one millimetre.
    EXPECT_FLOAT_EQ(z, 0.05f);
    EXPECT_EQ(NumberAt(bytes, layer[1].content), 0);
    EXPECT_EQ(layer[2].id, 3);
    // The coordinates section is written even when it has nothing to hold, so the last section of
    // a layer can be relied on to be the coordinates.
    EXPECT_EQ(layer[2].size, 0);
    auto const table = Children(bytes, top[2]);
    ASSERT_EQ(table.size(), 1u);
    auto const entry = Children(bytes, table[0]);
    // An entry holds the z first and the position second; the position is again the start of the
    // layer section.
    EXPECT_EQ(NumberAt(bytes, entry[1].content), static_cast<long long>(top[1].content - 9));
}

// The part's box, six floats in file units in the order x min, y min, z min, x max, y max, z max (z of the
// first and the last layer), and the part's slice thickness.
TEST(ClfFormat, PartBoxAndSliceThickness)
{
    auto a = Part(1, "P");
    a->SetSliceThickness(2000);
    AddSquare(*a->AddSlicePosition(1000), 10000, 20000, 30000, true);
    AddSquare(*a->AddSlicePosition(3000), 10000, 20000, 30000, true);
    ClfRun run;
    std::vector<ISource2DSlices const*> sources{a.get()};
    ASSERT_TRUE(run.Header(sources));
    ASSERT_TRUE(run.Layer(sources, *a, 0));
    ASSERT_TRUE(run.Layer(sources, *a, 1));
    ASSERT_TRUE(run.Finish(sources));
    std::string const bytes = TrevTest::ReadBytes(run.path);
    auto const top = TopLevel(bytes);
    // Copies n consecutive floats out of the file. The caller must make sure that 4 * n bytes
    // exist from the given offset.
    auto floatsAt = [&bytes](std::size_t at, int n) {
        std::vector<float> values(static_cast<std::size_t>(n));
        std::memcpy(values.data(), bytes.data() + at, 4 * static_cast<std::size_t>(n));
        return values;
    };
    // The file unit, from the first layer's z.
    double const s = 1000.0 / double(floatsAt(Children(bytes, top[1])[0].content, 1)[0]);
    // The maxima are 10000 + 30000 and 20000 + 30000, and z runs from the first position to the
    // last without adding the slice thickness. At 10,000 units to the millimetre the file holds 1,
    // 2, 0.1, 4, 5, 0.3.
    std::vector<double> const box = {10000, 20000, 1000, 40000, 50000, 3000};
    auto const header = Children(bytes, top[0]);
    // Model info holds the part ID, the name, the box and the thickness in that order, so indices
    // 2 and 3 are the box and the thickness.
    auto const model = Children(bytes, header[4]);
    std::vector<float> const read = floatsAt(model[2].content, 6);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(read[i], box[i] / s, 1e-4) << i;
    // A thickness of 2000 units is 0.2 in the file.
    EXPECT_NEAR(floatsAt(model[3].content, 1)[0], 2000.0 / s, 1e-5);
}

struct PolygonRow
{
    char const* what;
    // Fills the one layer of the part; whatever it adds must account for the whole list of
    // expected polygons, in file order.
    std::function<void(M2DSlice&)> fill;
    std::vector<PolygonSummary> polygons; // cluster, type, form, points
};

class ClfPolygons : public ::testing::TestWithParam<PolygonRow>
{
};

// Each row is written as a file with a single layer, whose sections are then parsed and compared
// with the row. The totals stored in the layer are checked against the sum over its polygons as
// well.
TEST_P(ClfPolygons, WritesTheTypeFormAndPointCount)
{
    auto a = Part(1, "P");
    GetParam().fill(*a->AddSlicePosition(100));
    ClfRun run;
    std::vector<ISource2DSlices const*> sources{a.get()};
    ASSERT_TRUE(run.Header(sources));
    ASSERT_TRUE(run.Layer(sources, *a, 0));
    ASSERT_TRUE(run.Finish(sources));
    std::string const bytes = TrevTest::ReadBytes(run.path);
    auto const polygons = Polygons(bytes, TopLevel(bytes)[1]);
    // This has to be a fatal check, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(polygons.size(), GetParam().polygons.size());
    long long total = 0;
    for (std::size_t i = 0; i < polygons.size(); ++i)
    {
        EXPECT_EQ(polygons[i].cluster, GetParam().polygons[i].cluster) << i;
        EXPECT_EQ(polygons[i].type, GetParam().polygons[i].type) << i;
        EXPECT_EQ(polygons[i].form, GetParam().polygons[i].form) << i;
        EXPECT_EQ(polygons[i].points, GetParam().polygons[i].points) << i;
        total += polygons[i].points;
    }
    auto const layer = Children(bytes, TopLevel(bytes)[1]);
    // A cluster without polygons is left out.
    for (ParsedSection const& cluster : layer)
        if (cluster.id == 2)
        {
            auto const parts = Children(bytes, cluster);
            EXPECT_TRUE(
                std::any_of(parts.begin(), parts.end(), [](ParsedSection const& p) { return p.id == 2; }));
        }
    // The layer's own count covers all polygons together. In the row that starts with a hole
    // nothing is written, and the count is 0.
    EXPECT_EQ(NumberAt(bytes, layer[1].content), total);
    // A point takes two floats, so eight bytes: a closed square with its five points fills 40
    // bytes.
    EXPECT_EQ(layer.back().size, 8 * total);
}

// The rows show how shapes are sorted. Part shapes go to cluster 0, with type 0 for contours and
// type 1 for vectors, while support shapes and single points go to cluster 2 with type 2. Form is
// 0 for closed contours and single points, 1 for open contours and vector chains, and 2 for
// hatches. The row ending on its start's x only goes from (1000,1000) back to (1000,0), so closing
// must compare both coordinates.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClfPolygons,
    ::testing::Values(PolygonRow{"closed contour gets its first point again",
                                 [](M2DSlice& s) { AddSquare(s, 0, 0, 1000, true); },
                                 {{0, 0, 0, 5}}},
                      PolygonRow{"contour already ending on its start",
                                 [](M2DSlice& s) {
                                     AddSquare(s, 0, 0, 1000, true);
                                     // The contour now has five points of its own, the last equal
                                     // to the first. The writer must not add another, or the count
                                     // would be 6.
                                     s.GetBorderUpdate()->GetFirstContour()->AppendPoint(0, 0);
                                 },
                                 {{0, 0, 0, 5}}},
                      PolygonRow{"open support contour",
                                 [](M2DSlice& s) {
                                     // Three points are given and four expected: the first point
                                     // is repeated for an open contour too, and the form is what
                                     // tells it from a closed one.
                                     AddPathContour(s, {{0, 0}, {1000, 0}, {1000, 1000}}, false,
                                                    [](M2DSliceContour* c) {
                                                        // The support flag on the type info is what moves
                                                        // the contour to cluster 2; the same points without
                                                        // it give cluster 0 in the open part contour row.
                                                        M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorder);
                                                        info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
                                                        c->SetTypeInfo(info);
                                                    });
                                 },
                                 {{2, 2, 1, 4}}},
                      PolygonRow{"closed contour ending on its start's x only",
                                 [](M2DSlice& s) {
                                     // The square of AddSquare, started at another corner.
                                     AddPathContour(s, {{1000, 0}, {0, 0}, {0, 1000}, {1000, 1000}}, true,
                                                    [](M2DSliceContour* c) { c->SetOuter(true); });
                                 },
                                 {{0, 0, 0, 5}}},
                      PolygonRow{"open part contour",
                                 [](M2DSlice& s) {
                                     AddPathContour(s, {{0, 0}, {1000, 0}, {1000, 1000}}, false,
                                                    [](M2DSliceContour* c) { c->SetOuter(true); });
                                 },
                                 {{0, 0, 1, 4}}},
                      PolygonRow{"three connected vectors",
                                 [](M2DSlice& s) {
                                     // Each vector starts where the previous one ends, so the
                                     // shared ends are written once: three vectors give 3 + 1
                                     // points.
                                     AddBlock(s, {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 20, 10}});
                                 },
                                 {{0, 1, 1, 4}}},
                      PolygonRow{"two separate vectors in one block",
                                 [](M2DSlice& s) {
                                     // The gap between (10,0) and (20,0) breaks the chain, so a
                                     // single block yields two polygons of two points.
                                     AddBlock(s, {{0, 0, 10, 0}, {20, 0, 30, 0}});
                                 },
                                 {{0, 1, 1, 2}, {0, 1, 1, 2}}},
                      PolygonRow{"two blocks",
                                 [](M2DSlice& s) {
                                     AddBlock(s, {{0, 0, 10, 0}});
                                     // The two vectors of the second block meet at (30,0) and give
                                     // three points, beside the two points of the first block.
                                     AddBlock(s, {{20, 0, 30, 0}, {30, 0, 30, 10}});
                                 },
                                 {{0, 1, 1, 2}, {0, 1, 1, 3}}},
                      PolygonRow{"support vectors",
                                 [](M2DSlice& s) {
                                     AddBlock(s, {{0, 0, 10, 0}}, BlockType{e2DSliceVectorTypeBorder, true});
                                 },
                                 {{2, 2, 1, 2}}},
                      PolygonRow{"an island starting with a hole",
                                 [](M2DSlice& s) { AddSquare(s, 0, 0, 1000, false); },
                                 {}},
                      PolygonRow{"hatch of three vectors",
                                 [](M2DSlice& s) {
                                     // Hatch vectors are not joined or split at gaps. All of them
                                     // go into one polygon with two points per vector, here 3 * 2
                                     // = 6.
                                     AddBlock(s, {{0, 0, 10, 0}, {10, 5, 0, 5}, {0, 10, 10, 10}},
                                              BlockType{e2DSliceVectorTypeHatching});
                                 },
                                 {{0, 1, 2, 6}}},
                      PolygonRow{"points only",
                                 [](M2DSlice& s) {
                                     // Points that share a block are still written as separate
                                     // polygons of one point each.
                                     auto p = s.GetPointsUpdate();
                                     M2DSlicePointBlock* b = p->AddNewBlock();
                                     b->push_back(M2DSlicePoint{1, 2});
                                     b->push_back(M2DSlicePoint{3, 4});
                                 },
                                 {{2, 2, 0, 1}, {2, 2, 0, 1}}},
                      PolygonRow{"empty hatch block",
                                 [](M2DSlice& s) {
                                     // The empty block produces no polygon and does not disturb
                                     // the vector block that follows it.
                                     AddBlock(s, {}, BlockType{e2DSliceVectorTypeHatching});
                                     AddBlock(s, {{0, 0, 5, 0}});
                                 },
                                 {{0, 1, 1, 2}}}),
    TrevTest::RowName());

// The contours of an island are written outer contour first, then its holes in the order of the layer,
// whatever the order in which the contours were made in memory: the same layer gives the same file.
TEST(ClfFormat, IslandContoursFollowTheLayerWhateverTheAllocationHistory)
{
    // An outer square and three holes of 3, 4 and 6 corners (4, 5 and 7 points written), listed out of
    // order around it; a square apart.
    struct Ring
    {
        std::vector<std::pair<long, long>> points; // clockwise
        bool outer;
    };
    // The first hole is listed ahead of the outer square that surrounds it, so the writer has to
    // bring the outer contour forward and cannot simply copy the list.
    std::vector<Ring> const rings{
        {{{2000, 200}, {2000, 700}, {2500, 200}}, false},
        {{{0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}}, true},
        {{{200, 200}, {200, 700}, {700, 700}, {700, 200}}, false},
        {{{10000, 0}, {10000, 1000}, {11000, 1000}, {11000, 0}}, true},
        {{{1000, 200}, {1000, 500}, {1200, 700}, {1500, 700}, {1500, 400}, {1300, 200}}, false}};
    std::string first;
    // Nine rounds combine three creation orders (history % 3: as listed, reversed, shuffled) with
    // zero, one or two padding contours before each real one (history / 3). Round 7, for example,
    // is reversed with two padding contours.
    for (int history = 0; history < 9; ++history)
    {
        std::vector<std::size_t> creation(rings.size());
        std::iota(creation.begin(), creation.end(), 0);
        if (history % 3 == 1)
            std::reverse(creation.begin(), creation.end());
        else if (history % 3 == 2)
        {
            // The round number is the seed, so a failing round can be repeated with the same
            // order.
            std::mt19937 rng{unsigned(history)};
            std::shuffle(creation.begin(), creation.end(), rng);
        }
        auto a = Part(1, "P");
        M2DSlice& slice = *a->AddSlicePosition(100);
        // Lives until the end of the round, so its contours still occupy their memory while the
        // real ones are created and the file is written.
        M2DSliceContourLayer padding;
        {
            auto border = slice.GetBorderUpdate();
            // Indexed by ring rather than by creation, which is how the listed order is restored
            // after the contours were made in another one.
            std::vector<M2DSliceContour*> made(rings.size());
            for (std::size_t i : creation)
            {
                for (int k = 0; k < history / 3; ++k)
                    padding.AppendContour(padding.CreateNewContour());
                // Creating and appending are separate steps here, unlike in AddSquare, because the
                // order in memory must vary while the order in the layer stays fixed.
                M2DSliceContour* c = border->CreateNewContour();
                // A copy, since the holes are reversed in place and the rings are used again in
                // the next round.
                std::vector<std::pair<long, long>> points = rings[i].points;
                if (!rings[i].outer)
                    std::reverse(points.begin(), points.end());
                for (auto const& p : points)
                    c->AppendPoint(p.first, p.second);
                c->SetClosed(true);
                c->SetOuter(rings[i].outer);
                made[i] = c;
            }
            for (M2DSliceContour* c : made)
                border->AppendContour(c);
        }
        ClfRun run;
        std::vector<ISource2DSlices const*> sources{a.get()};
        ASSERT_TRUE(run.Header(sources)) << history;
        ASSERT_TRUE(run.Layer(sources, *a, 0)) << history;
        ASSERT_TRUE(run.Finish(sources)) << history;
        std::string const bytes = TrevTest::ReadBytes(run.path);
        std::vector<long long> points;
        for (PolygonSummary const& p : Polygons(bytes, TopLevel(bytes)[1]))
            points.push_back(p.points);
        // The island with holes and the square apart, in either order: the holes follow the outer square
        // as the layer lists them.
        std::vector<long long> const islandFirst{5, 4, 5, 7, 5}, apartFirst{5, 5, 4, 5, 7};
        EXPECT_TRUE(points == islandFirst || points == apartFirst)
            << history << ": " << ::testing::PrintToString(points);
        // The first round, with contours created in listed order and no padding, sets the bytes
        // that the later rounds must match. This also ties them to one order of the two islands,
        // although the check above accepts either.
        if (history == 0)
            first = bytes;
        EXPECT_TRUE(bytes == first) << history;
    }
}

TEST(ClfFormat, MissingPropertiesAndZeroUnitsFail)
{
    auto nameless = NewStack();
    // The ID is present and the name is missing, so the failure of the header comes from the name
    // alone.
    nameless->GetProperties()->SetProperty<long>("PartID", 4);
    nameless->AddSlicePosition(100);
    ClfRun run;
    std::vector<ISource2DSlices const*> sources{nameless.get()};
    EXPECT_FALSE(run.Header(sources));
    run.format.AbandonFile();

    auto a = Part(1, "P");
    AddSquare(*a->AddSlicePosition(100), 0, 0, 10, true);
    ClfRun zero;
    std::vector<ISource2DSlices const*> one{a.get()};
    ASSERT_TRUE(zero.Header(one));
    // The units are cleared after the header has succeeded, so it is the layer that has to notice
    // the zero.
    auto props = zero.format.GetIoProperties();
    props.units = 0;
    zero.format.SetIoProperties(props);
    EXPECT_FALSE(zero.Layer(one, *a, 0));
    // A failed layer must leave no entry behind, or the seek table would point at a layer that was
    // not completed.
    EXPECT_TRUE(zero.format.GetSeekTable().empty());
    zero.format.AbandonFile();

    // A layer of a source without a part ID fails, though the header was written with one that has it.
    auto idless = NewStack();
    AddSquare(*idless->AddSlicePosition(100), 0, 0, 10, true);
    ClfRun layer;
    ASSERT_TRUE(layer.Header(one));
    // These sources replace the valid ones for the layer call, which shows that the ID is looked
    // up again for each layer and not remembered from the header.
    std::vector<ISource2DSlices const*> without{idless.get()};
    EXPECT_FALSE(layer.Layer(without, *idless, 0));
    EXPECT_TRUE(layer.format.GetSeekTable().empty());
    layer.format.AbandonFile();
}

// The islands of a layer become its clusters: a layer whose islands lie too far apart to be determined
// fails at once, with nothing written into the seek table, instead of losing its contours; nearer ones
// are written as ever. How long the layer takes is held to a second in the benchmark build (bench/sliceio).
TEST(ClfFormat, LayerWhoseIslandsCannotBeDeterminedFails)
{
    struct Row
    {
        double d;
        bool fails;
    } const rows[] = {{1e6, false}, {0x1p40, true}};
    // Two small squares are placed on the diagonal at distance d. A million units is accepted,
    // while 0x1p40, which is 1,099,511,627,776 units and takes a 64-bit long to hold, is refused.
    for (Row const& row : rows)
    {
        auto a = Part(1, "P");
        M2DSlice& slice = *a->AddSlicePosition(100);
        AddSquare(slice, 0, 0, 10, true);
        AddSquare(slice, long(row.d), long(row.d), 10, true);
        ClfRun run;
        std::vector<ISource2DSlices const*> sources{a.get()};
        ASSERT_TRUE(run.Header(sources)) << row.d;
        // The clock covers the layer call alone, and a steady clock is not affected by changes of
        // the system time.
        auto const t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(run.Layer(sources, *a, 0), !row.fails) << row.d;
        double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (TrevTest::kHoldTimingBounds)
        {
            std::cout << row.d << ": " << seconds << " s (bound 1 s)\n";
            EXPECT_LT(seconds, 1.0) << row.d;
        }
        // The table grows by one entry for a layer that was written and stays empty for one that
        // failed.
        EXPECT_EQ(run.format.GetSeekTable().size(), row.fails ? 0u : 1u) << row.d;
        if (row.fails)
            run.format.AbandonFile();
        else
            EXPECT_TRUE(run.Finish(sources)) << row.d;
    }
}

namespace
{
// A hand-made CLF file: a header of the given sub-sections (with the seek-table pointer patched in), one
// layer section and a seek table pointing at it.
std::string HandMade(std::string const& headerExtra, std::string const& layerContent,
                     std::string const& id = std::string("Arcam Layer File") + '\0',
                     std::string const& end = Section(3, ""), std::string const& entryZ = F32s({0.1f}))
{
    // Builds the whole file for given positions and also returns where the layer and the table
    // really start. The positions are needed inside the file before they are known, so it is
    // called twice.
    auto build = [&](long long tablePosition, long long layerPosition) {
        // The extra sub-sections come after the default box and before the table pointer. A second
        // box passed in this way therefore follows the default one, and the reader ends up with
        // its values.
        std::string header = Section(0, id) + Section(1, LF(1) + LF(0)) + Section(2, LF(1)) +
                             Section(3, F32s({0, 0, 0, 1, 1, 1})) + headerExtra +
                             Section(5, LF(static_cast<unsigned long long>(tablePosition), true), true);
        std::string file = Section(0, header, true);
        // Taken before the section is appended, so it is the offset of the section's first byte,
        // which is what the positions in the file refer to.
        std::size_t const layerAt = file.size();
        file += Section(2, layerContent, true);
        std::size_t const tableAt = file.size();
        // The layer position is written in its ordinary length and may be longer in the second
        // pass. That does no harm, because the entry lies behind both measured offsets.
        std::string const entry =
            Section(0, entryZ) + Section(1, LF(static_cast<unsigned long long>(layerPosition)));
        file += Section(1, Section(0, entry), true) + end;
        return std::make_pair(file, std::make_pair(layerAt, tableAt));
    };
    // The first pass, with zeros, serves to measure. Its offsets hold for the second because the
    // table pointer is written in the forced form, which does not change its length with the
    // value; otherwise the header would grow and shift the layer and the table.
    auto const first = build(0, 0);
    return build(static_cast<long long>(first.second.second), static_cast<long long>(first.second.first))
        .first;
}

// One cluster with one closed polygon of four points: the triangle (0,0), (1,0), (1,1) and its
// first point again. The number 4 appears in the layer and in the polygon, and it must agree with
// the 32 bytes of coordinates.
std::string GoodLayer()
{
    std::string polygon = Section(0, LF(0)) + Section(1, LF(0)) + Section(3, LF(4));
    std::string cluster = Section(0, LF(1)) + Section(1, LF(0)) + Section(2, polygon, true);
    return Section(0, F32s({0.1f})) + Section(1, LF(4)) + Section(2, cluster, true) +
           Section(3, F32s({0, 0, 1, 0, 1, 1, 0, 0}), true);
}

// The flags start as false, so a step that was never reached counts as failed.
struct ReadResult
{
    bool header = false;
    bool layer = false;
    bool footer = false;
    std::string comment;
};

ReadResult ReadHandMade(std::string const& bytes)
{
    std::string const path = TrevTest::ScratchPath("hand.clf");
    TrevTest::WriteBytes(path, bytes);
    ReadResult r;
    M2DSliceIO_clf format;
    Target target;
    if (!format.OpenFile(path, I2DSliceIO::Read))
        return r;
    r.header = format.ReadHeader(&target);
    // Looked up before the result of the header is examined, so a comment stored by a header that
    // then failed would be reported too.
    if (std::string const* c = target.GetProperties()->GetProperty<std::string>("User Comment"))
        r.comment = *c;
    if (!r.header)
        return r;
    M2DSlice slice;
    r.layer = format.ReadLayer(slice, &target, false);
    // The file holds one layer, so a second call must return false before the footer is read. A
    // reader that offered another layer would leave the footer flag false.
    if (r.layer)
        r.footer = !format.ReadLayer(slice, &target, false) && format.ReadFooter(&target);
    return r;
}
} // namespace

struct HandRow
{
    char const* what;
    std::string bytes;
    // A row whose header is refused also expects false for the layer, because reading stops there.
    bool header, layer;
};

class ClfReader : public ::testing::TestWithParam<HandRow>
{
};

// Sizes from the file are checked against what remains of the enclosing section before anything is read or
// allocated; a violation fails that header or layer.
TEST_P(ClfReader, AcceptsValidAndRefusesOversizedInput)
{
    ReadResult const r = ReadHandMade(GetParam().bytes);
    EXPECT_EQ(r.header, GetParam().header);
    // The footer is checked for accepted layers alone, since reading ends earlier in the others.
    EXPECT_EQ(r.layer, GetParam().layer);
    if (r.layer)
        EXPECT_TRUE(r.footer);
}

// Rows that claim too much write the id and length by hand, because Section computes a matching
// length. The comment row announces 2^40 bytes and supplies four. The point count row asks for
// 1000 points, or 8000 bytes, from a section of eight. The box rows sit on both sides of the
// limit: five floats and three bytes make 23 and fail, while 24 pass.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClfReader,
    ::testing::Values(
        HandRow{"plain", HandMade("", GoodLayer()), true, true},
        HandRow{"garbage after the NUL",
                HandMade("", GoodLayer(), std::string("Arcam Layer File") + '\0' + "xyz"), true, true},
        HandRow{"unknown header sub-section", HandMade(Section(9, "abc"), GoodLayer()), true, true},
        HandRow{"wrong identification", HandMade("", GoodLayer(), "Arcam Layer"), false, false},
        HandRow{"identification of 512 bytes",
                HandMade("", GoodLayer(), std::string("Arcam Layer File") + std::string(512 - 16, '\0')),
                false, false},
        HandRow{"name of 1000 bytes",
                HandMade(Section(4, Section(0, LF(1)) + Section(1, std::string(1000, 'n'))), GoodLayer()),
                false, false},
        HandRow{"comment beyond the header", HandMade(LF(6) + LF(1ull << 40) + "tiny", GoodLayer()), false,
                false},
        HandRow{"model info beyond the header", HandMade(LF(4) + LF(100000) + "x", GoodLayer()), false,
                false},
        HandRow{"point counts beyond the coordinates",
                HandMade("", Section(0, F32s({0.1f})) +
                                 Section(2, Section(2, Section(3, LF(1000)), true), true) +
                                 Section(3, F32s({0, 0}), true)),
                true, false},
        HandRow{"cluster size beyond the layer",
                HandMade("", Section(0, F32s({0.1f})) + LF(2) + LF(5000) + "ab"), true, false},
        HandRow{"sub-section 4 in a layer", HandMade("", Section(4, "")), true, false},
        HandRow{
            "model box of 23 bytes",
            HandMade(Section(4, Section(0, LF(1)) + Section(2, F32s({0, 0, 0, 1, 1}) + "abc")), GoodLayer()),
            false, false},
        HandRow{"model box of 24 bytes",
                HandMade(Section(4, Section(0, LF(1)) + Section(2, F32s({0, 0, 0, 1, 1, 1}))), GoodLayer()),
                true, true},
        HandRow{"header box of 23 bytes", HandMade(Section(3, F32s({0, 0, 0, 1, 1}) + "abc"), GoodLayer()),
                false, false},
        HandRow{"bounding box not a number",
                HandMade(Section(3, F32s({0, std::nanf(""), 0, 1, 1, 1})), GoodLayer()), false, false},
        HandRow{"bounding box beyond the internal coordinates",
                HandMade(Section(3, F32s({0, 0, 0, 1e30f, 1, 1})), GoodLayer()), false, false}),
    TrevTest::RowName());

// A seek-table entry's z shorter than a float is passed over: the entry keeps z 0 and its position, and
// nothing of the sub-section after it is taken for the z.
TEST(ClfReader, SeekEntryZShorterThanAFloatIsPassedOver)
{
    // The z is the last parameter of HandMade, so the identification and the end section have to
    // be spelled out with their defaults to reach it. Two bytes stand where four are needed.
    std::string const path = TrevTest::ScratchPath("shortz.clf");
    TrevTest::WriteBytes(path, HandMade("", GoodLayer(), std::string("Arcam Layer File") + '\0',
                                        Section(3, ""), std::string("\x7f\x7f", 2)));
    M2DSliceIO_clf format;
    Target target;
    ASSERT_TRUE(format.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(format.ReadHeader(&target));
    ASSERT_EQ(format.GetSeekTable().size(), 1u);
    EXPECT_EQ(format.GetSeekTable().front()->z, 0.0f);
    M2DSlice slice;
    // Reading the layer proves that the position after the short z was still taken from the right
    // place.
    EXPECT_TRUE(format.ReadLayer(slice, &target, false));
}

// A file whose end section is damaged is refused at the scan as a whole: the iterator offers none of the
// layers it found before the end.
TEST(ClfReader, AnIteratorOverAFileWithADamagedEndHasNoLayers)
{
    // The layer and the seek table are intact in all three rows and the end bytes alone differ, so
    // a count of 0 must come from the check of the end.
    struct
    {
        char const* what;
        std::string end;
        unsigned long layers;
    } const rows[] = {{"end section", Section(3, ""), 1},
                      {"another section", Section(4, ""), 0},
                      {"an end section with content", Section(3, "x"), 0}};
    for (auto const& row : rows)
    {
        std::string const path = TrevTest::ScratchPath("end.clf");
        TrevTest::WriteBytes(path,
                             HandMade("", GoodLayer(), std::string("Arcam Layer File") + '\0', row.end));
        M2DSliceContainerIterator const it(path, 49, true, 0, true);
        EXPECT_EQ(it.GetNumSlices(), row.layers) << row.what;
    }
}

// File lengths become internal units truncated toward zero, on both sides of 0: the header box as the reader
// hands it on, in its order.
TEST(ClfReader, HeaderBoxLengthsAreTruncatedTowardZero)
{
    std::string const path = TrevTest::ScratchPath("box.clf");
    // At 10,000 units to the millimetre this is about 12345.6, which truncates to 12345 but rounds
    // to 12346. The negative value tells truncation from rounding down, which would give -12346.
    float const a = 1.23456f;
    TrevTest::WriteBytes(path, HandMade(Section(3, F32s({a, -a, 0.5f, 2.0f, 3.0f, 4.0f})), GoodLayer()));
    M2DSliceIO_clf format;
    Target target;
    ASSERT_TRUE(format.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(format.ReadHeader(&target));
    double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    auto property = [&target](char const* name) {
        // A missing property yields -999, a value that none of the checks below expects, so it
        // fails a comparison instead of dereferencing a null pointer.
        long const* value = target.GetProperties()->GetProperty<long>(name);
        return value == nullptr ? -999L : *value;
    };
    EXPECT_EQ(property("MinX"), long(std::trunc(double(a) * units)));
    EXPECT_EQ(property("MinY"), -long(std::trunc(double(a) * units)));
    EXPECT_EQ(property("MinZ"), long(std::trunc(0.5 * units)));
    EXPECT_EQ(property("MaxX"), long(std::trunc(2.0 * units)));
    EXPECT_EQ(property("MaxY"), long(std::trunc(3.0 * units)));
    EXPECT_EQ(property("MaxZ"), long(std::trunc(4.0 * units)));
    // Guards the test itself: if the units ever changed so that truncating and rounding agreed,
    // the checks above would no longer prove anything.
    EXPECT_NE(std::trunc(double(a) * units), std::round(double(a) * units)) << "the case tells the two apart";
}

TEST(ClfReader, UserCommentBecomesAProperty)
{
    // The text is stored with a closing NUL, which must not become part of the property, since the
    // comparison below is with the bare text.
    ReadResult const r =
        ReadHandMade(HandMade(Section(6, std::string("built on Friday") + '\0'), GoodLayer()));
    EXPECT_TRUE(r.header);
    EXPECT_EQ(r.comment, "built on Friday");
}

namespace
{
// Writes `stack` as a CLF file named `name` and opens it for reading with its header read into `target`.
void WriteAndReadHeader(M2DSliceStack& stack, char const* name, M2DSliceIO_clf& format, Target& target)
{
    // A fatal check in here leaves this helper but not the test that called it, so callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE. On success the format is ready to read or scan its
    // first layer.
    std::string const path = TrevTest::ScratchPath(name);
    M2DSliceContainerIO io(49);
    ASSERT_TRUE(io.WriteContainer(stack, path, 10000, 1, nullptr));
    ASSERT_TRUE(format.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(format.ReadHeader(&target));
}
} // namespace

// The container's header box is the stack's extent in the order x min, y min, z of the first layer, x max,
// y max, z of the last layer: the reader hands it on as MinX to MaxZ, and keeps the part's box likewise.
TEST(ClfReader, HeaderBoxIsTheStacksExtentInItsOrder)
{
    auto a = Part(2, "Plate");
    AddSquare(*a->AddSlicePosition(700), 10000, 20000, 30000, true);
    AddSquare(*a->AddSlicePosition(1400), 10000, 20000, 30000, true);
    M2DSliceIO_clf format;
    Target target;
    ASSERT_NO_FATAL_FAILURE(WriteAndReadHeader(*a, "extent.clf", format, target));
    std::vector<long> read;
    for (char const* name : {"MinX", "MinY", "MinZ", "MaxX", "MaxY", "MaxZ"})
    {
        // A missing property is entered as -1, so the list keeps its six places and the comparison
        // shows which one is absent.
        long const* value = target.GetProperties()->GetProperty<long>(name);
        read.push_back(value == nullptr ? -1 : *value);
    }
    EXPECT_EQ(read, (std::vector<long>{10000, 20000, 700, 40000, 50000, 1400}));

    // The part's own box comes back in the same order.
    ASSERT_EQ(format.GetModelInfos().count(2), 1u);
    // The presence of key 2 is checked first, because at() throws for a missing key.
    M2DSliceIO_clf::ModelInfo const& info = format.GetModelInfos().at(2);
    EXPECT_EQ(info.name, "Plate");
    EXPECT_EQ((std::vector<std::int64_t>{info.xMin, info.yMin, info.zMin, info.xMax, info.yMax, info.zMax}),
              (std::vector<std::int64_t>{10000, 20000, 700, 40000, 50000, 1400}));
}

// Scanning measures a layer through the seek table without building it.
TEST(ClfReader, ScanMeasuresLayersInOrder)
{
    auto a = Part(2, "Plate");
    AddSquare(*a->AddSlicePosition(700), 0, 0, 20000, true);
    AddSquare(*a->AddSlicePosition(1400), 10000, 0, 5000, true);
    M2DSliceIO_clf format;
    Target target;
    ASSERT_NO_FATAL_FAILURE(WriteAndReadHeader(*a, "scan.clf", format, target));
    ASSERT_EQ(format.GetSeekTable().size(), 2u);
    // The third record is for the call after the last layer, which must be refused.
    I2DSliceIO::M2DSliceContainerScanInfo first, second, none;
    // Successive calls advance through the layers by themselves, so their order matters: the first
    // gives z 700, the second 1400. The footer may follow once a call has returned false.
    ASSERT_TRUE(format.ScanLayer(first, &target, false));
    ASSERT_TRUE(format.ScanLayer(second, &target, false));
    EXPECT_FALSE(format.ScanLayer(none, &target, false));
    EXPECT_TRUE(format.ReadFooter(&target));
    EXPECT_EQ(first.z, 700);
    EXPECT_EQ(first.xMax, 20000);
    // The scan reports the layer under the same position as the seek table.
    EXPECT_EQ(first.position, format.GetSeekTable()[0]->position);
    EXPECT_EQ(second.z, 1400);
    EXPECT_EQ(second.xMin, 10000);
    // The sign of the area is left open, since it depends on the direction of the contour; the
    // size must be that of the square with side 5000.
    EXPECT_NEAR(std::fabs(second.area), 5000.0 * 5000.0, 1.0);
}

// The file's lengths are millimetres whatever resolution the writer is given: a file written at 1 or 1000
// reads back at the z and points written, byte for byte the same file.
TEST(ClfFormat, ResolutionRoundTrips)
{
    std::string files[2];
    long const resolutions[2] = {1, 1000};
    for (int k = 0; k < 2; ++k)
    {
        auto a = Part(2, "Plate");
        AddSquare(*a->AddSlicePosition(1000), 0, 0, 20000, true);
        AddSquare(*a->AddSlicePosition(2000), 10000, 0, 5000, true);
        // Both rounds use the same file name, so the bytes have to be kept in memory before the
        // second round writes its file.
        std::string const path = TrevTest::ScratchPath("resolution.clf");
        M2DSliceContainerIO io(49);
        ASSERT_TRUE(io.WriteContainer(*a, path, 10000, resolutions[k], nullptr));
        files[k] = TrevTest::ReadBytes(path);
        Target back;
        M2DSliceContainerIO reader(49);
        ASSERT_TRUE(reader.ReadContainer(back, path, true)) << reader.format->GetLastError();
        ASSERT_EQ(back.GetNumSlices(), 2u);
        EXPECT_EQ(back.GetSlice(0)->GetZArea().z, 1000);
        EXPECT_EQ(back.GetSlice(1)->GetZArea().z, 2000);
        M2DSliceXYArea const area = back.GetSlice(1)->GetXYArea();
        // The second square starts at x = 10000 with side 5000, so its far edge is at 15000 for
        // either resolution.
        EXPECT_EQ(area.minX, 10000);
        EXPECT_EQ(area.maxX, 15000);
    }
    EXPECT_EQ(files[0], files[1]);
}
