/*
 * Checks lmf files in both directions: stacks are written and their bytes taken apart, and files
 * built by hand or by an outside script are read. In written files HeaderEnd finds where the text
 * header stops, and RecordsOf or a local loop walks the binary records from there. Files from
 * LmfImage are read into a stack, in some tests also slice by slice through
 * M2DSliceContainerIterator. Metadata, sorting and write options are set on the M2DSliceIO_lmf
 * before the container writes. A shared pointer owns that object, so a raw pointer kept beside it
 * is valid only while the owner lives.
 */
#include "LayerFormatTestSupport.h"
#include "LmfTestImage.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_lmf.h"

#include "slices/processing/M2DSliceOperatorSortRegions.h"
#include "slices/slicedata/M2DSliceBlocks.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/Command.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace
{
// An empty stack for the reader to fill, with its caching mode fixed by the constructor so that
// the tests can declare one without arguments.
class Target : public M2DSliceStack
{
public:
    Target() : M2DSliceStack(e2DSliceStackCachingNoTempFiles) {}
};

// The records of one layer section image: (id, length) in file order, nested sections flattened.
struct Record
{
    unsigned short id;
    // Counts the bytes behind the record's own 6-byte head. For a section this includes the heads
    // of the records nested in it.
    unsigned int length;
};

// The offset of the first binary record: the closing tag has 9 characters and its line end 2.
// Without a closing tag the result is npos, which a caller has to check before adding to it.
std::size_t HeaderEnd(std::string const& bytes)
{
    std::size_t const at = bytes.find("</Header>\r\n");
    return at == std::string::npos ? at : at + 11;
}

// Reads a 2-byte id and a 4-byte length at each step. Nesting depth is not kept, so a caller tells
// sections apart by their ids and order. Fewer than 6 bytes at the end are ignored, and a length
// that leads past the end stops the walk.
std::vector<Record> RecordsOf(std::string const& bytes, std::size_t from)
{
    std::vector<Record> out;
    std::size_t at = from;
    while (at + 6 <= bytes.size())
    {
        Record r{At<unsigned short>(bytes, at), At<unsigned int>(bytes, at + 2)};
        out.push_back(r);
        // Containers: layer (1), contour (2), hatch (4) sections hold records; others are skipped.
        at += 6;
        // For a section only the head is stepped over, so its first inner record comes next. A z
        // record with its 4 bytes of data moves on by 10 in all.
        if (r.id != 1 && r.id != 2 && r.id != 4)
            at += r.length;
    }
    return out;
}

// The PartId property selects the part whose attribute sets the writer uses. A stack without it
// takes the sets of part 0, as AttributeSetsAndDeclarations shows.
std::unique_ptr<M2DSliceStack> PartStack(long id)
{
    auto stack = NewStack();
    stack->GetProperties()->SetProperty<long>("PartId", id);
    return stack;
}

// The area enclosed by a slice's border vector blocks (chains of touching vectors), square internal units.
double BorderArea(M2DSlice const& slice)
{
    // Each vector adds x1*y2 - x2*y1, and around a closed ring the sum is twice the signed area.
    // For a square of side 1000 at the origin two edges add 1e6 each and the others 0, so the area
    // is 1e6. A missing closing edge would go unnoticed if it passed through the origin, which is
    // why the vectors are counted as well.
    double twice = 0;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorder)
            for (M2DSliceVector const& v : *b)
                twice += double(v.x1) * double(v.y2) - double(v.x2) * double(v.y1);
    // The sign depends on the direction of the rings and is dropped here, so either direction
    // passes.
    return std::fabs(twice) / 2;
}

std::string Lmf(std::string const& name)
{
    return TrevTest::ScratchPath(name);
}
} // namespace

TEST(LmfFormat, FactoryMakesItForCodes44To46)
{
    for (short code : {short(44), short(45), short(46)})
    {
        // The cast gives null both for a reader of another class and for no reader at all, so one
        // check covers both.
        std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(code));
        EXPECT_NE(dynamic_cast<M2DSliceIO_lmf*>(io.get()), nullptr) << code;
    }
}

// One layer with a 4-point contour and a 3-vector block: the section lengths 78, 94 and 194, the header
// lines in order, and the read-back blocks with the closing edge restored.
TEST(LmfFormat, SectionLengthsHeaderAndReadBack)
{
    auto stack = PartStack(5);
    M2DSlice& s = *stack->AddSlicePosition(100);
    AddContour(s, SquarePoints(0, 0, 1000));
    AddBlock(s, {{0, 0, 1000, 0}, {0, 100, 1000, 100}, {0, 200, 1000, 200}},
             BlockType{e2DSliceVectorTypeHatching});
    std::string const path = Lmf("one.lmf");
    ASSERT_TRUE(WriteStack(44, *stack, path, 1));
    std::string const bytes = ReadAll(path);
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // nothing stands before the header.
    EXPECT_EQ(bytes.rfind("<Header type=\"Lumetra Buildfile\" version=\"1.0\">\r\n<Origin>", 0), 0u);
    EXPECT_NE(bytes.find("<Zunit>10000</Zunit>\r\n<Zmin>100</Zmin>\r\n<Zmax>100</Zmax>\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("<VectorAttribute name=\"PartId\" id=\"11\"></VectorAttribute>\r\n</Header>\r\n"),
              std::string::npos);
    std::size_t const start = HeaderEnd(bytes);
    ASSERT_NE(start, std::string::npos);
    auto const records = RecordsOf(bytes, start);
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].id, 1);
    // The layer's 194 bytes are the z record with 10, the contour section with 6 + 78 and the
    // hatch section with 6 + 94.
    EXPECT_EQ(records[0].length, 194u);
    EXPECT_EQ(records[1].id, 12);
    EXPECT_EQ(records[2].id, 2);
    // 78 is four attribute records of 10 bytes each, the point record's head of 6 and four points
    // of 8 bytes.
    EXPECT_EQ(records[2].length, 78u);
    // Keeps the last length seen for each id. Attribute ids occur in both sections, but ids 3, 4
    // and 5 occur once here, so their entries are unambiguous.
    std::map<unsigned short, unsigned int> lengths;
    for (Record const& r : records)
        lengths[r.id] = r.length;
    EXPECT_EQ(lengths[3], 32u);
    // 94 is the same 40 bytes of attributes, a head of 6 and the 48 bytes of three vectors with
    // four floats each.
    EXPECT_EQ(lengths[4], 94u);
    EXPECT_EQ(lengths[5], 48u);
    // The file ends with its last layer; nothing follows the records.
    EXPECT_EQ(bytes.size(), start + 6 + 194);

    Target back;
    M2DSliceContainerIO reader(44);
    ASSERT_TRUE(reader.ReadContainer(back, path, true));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    EXPECT_EQ(back.GetSliceZPosition(0), 100);
    std::vector<boost::shared_ptr<M2DSlice const>> read;
    back.GetSlices(read, 0);
    ASSERT_EQ(read.size(), 1u);
    // Every block that is not a border counts as hatch, so a block of an unexpected type would
    // raise that count.
    std::size_t borders = 0, hatches = 0;
    for (M2DSliceVectorBlock const* b = read[0]->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorder ? borders : hatches) += b->size();
        // The stack's PartId is 5, but no attributes were set for that part, so the part-id record
        // carries its default of 0 and the reader takes that as the model.
        EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel),
                  0); // the default part-id attribute
    }
    // The file holds four points and no closing edge, so the fourth vector comes from the reader.
    EXPECT_EQ(borders, 4u);
    EXPECT_EQ(hatches, 3u);
    EXPECT_NEAR(BorderArea(*read[0]), 1e6, 1);
    PersistentProperties const* props = back.GetProperties();
    // Properties are looked up by name and type, and the null check must stop the test before the
    // value is dereferenced.
    ASSERT_NE(props->GetProperty<long>("ZUnit"), nullptr);
    EXPECT_EQ(*props->GetProperty<long>("ZUnit"), 10000);
    EXPECT_EQ(*props->GetProperty<long>("JobXMax"), 1000);
    EXPECT_EQ(*props->GetProperty<std::string>("Machine"), "Unknown");
    auto const* parts = props->GetProperty<IndexedProperties<PersistentProperties>>("PartNames");
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->GetNumProperties(), 1);
    auto const* sets = props->GetProperty<IndexedProperties<PersistentProperties>>("ScanParametersGeneric");
    ASSERT_NE(sets, nullptr);
    // Contour and hatch were written with the same default values, so they share one parameter set
    // although each section has its own attribute records.
    EXPECT_EQ(sets->GetNumProperties(), 1);
}

TEST(LmfFormat, EmptyLayerIsTheZRecordAlone)
{
    auto stack = NewStack();
    stack->AddSlicePosition(300);
    std::string const path = Lmf("empty.lmf");
    boost::shared_ptr<I2DSliceIO> format(new M2DSliceIO_lmf());
    I2DSliceIO::WriteOptions options;
    // This layer has no contours or vectors, so the option is set before the write to have it in
    // the file.
    options.writeEmptyLayers = true;
    format->SetWriteOptions(options);
    M2DSliceContainerIO io(format);
    ASSERT_TRUE(io.WriteContainer(*stack, path, 10000, 1, nullptr));
    std::string const bytes = ReadAll(path);
    std::size_t const start = HeaderEnd(bytes);
    // The layer head and the z record's head take 6 bytes each and the z value 4, which makes 16.
    ASSERT_EQ(bytes.size(), start + 16);
    EXPECT_EQ(At<unsigned short>(bytes, start), 1);
    EXPECT_EQ(At<unsigned int>(bytes, start + 2), 10u);
    // The value stands behind two heads of 6 bytes, hence offset 12.
    EXPECT_EQ(At<int>(bytes, start + 12), 300);
}

// Origin and material with markup characters keep the header well-formed and read back as given.
TEST(LmfFormat, OriginAndMaterialAreEscaped)
{
    // The raw pointer gives access to the metadata, which the interface pointer is not used for;
    // the shared pointer on the next line takes ownership, so nothing may delete this one.
    auto* lmf = new M2DSliceIO_lmf();
    boost::shared_ptr<I2DSliceIO> format(lmf);
    lmf->GetMetaData().SetOrigin("R&D <lab>");
    lmf->GetMetaData().SetMaterial("Ti \"6Al\" & 4V 'B'");
    auto stack = PartStack(1);
    AddContour(*stack->AddSlicePosition(100), SquarePoints(0, 0, 1000));
    std::string const path = Lmf("escaped.lmf");
    {
        // The inner scope ends the container before the file is read again.
        M2DSliceContainerIO io(format);
        ASSERT_TRUE(io.WriteContainer(*stack, path, 10000, 1, nullptr));
    }
    Target back;
    M2DSliceContainerIO reader(44);
    ASSERT_TRUE(reader.ReadContainer(back, path, true));
    EXPECT_EQ(*back.GetProperties()->GetProperty<std::string>("Material"), "Ti \"6Al\" & 4V 'B'");
    // The origin is compared through the header values of a second reader. The file has to be
    // opened before its header is read.
    M2DSliceIO_lmf probe;
    ASSERT_TRUE(probe.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(probe.ReadHeader(nullptr));
    EXPECT_EQ(probe.GetHeaderValues().at("Origin"), "R&D <lab>");
}

// The header's layer thickness is the first source's when it is above 0, else the one of the metadata.
TEST(LmfFormat, LayerThicknessIsTheFirstSourcesElseTheMetadatas)
{
    struct Case
    {
        char const* name;
        // The slice thicknesses of the two sources and the thickness in the metadata. In the
        // second and third case the second source has 400, which must not be taken: a first source
        // of 0 or below leads straight to the metadata's 250.
        long first, second, meta;
        char const* line;
    } const cases[] = {
        {"the first source's", 300, 0, 250, "<LayerThickness>300</LayerThickness>\r\n"},
        {"0 in the first source: the metadata's", 0, 400, 250, "<LayerThickness>250</LayerThickness>\r\n"},
        {"below 0 in the first source: the metadata's", -5, 400, 250,
         "<LayerThickness>250</LayerThickness>\r\n"},
    };
    for (auto const& c : cases)
    {
        // A new format for each case keeps one case's metadata out of the next.
        auto* lmf = new M2DSliceIO_lmf();
        boost::shared_ptr<I2DSliceIO> format(lmf);
        lmf->GetMetaData().SetLayerThickness(c.meta);
        auto first = PartStack(1);
        first->SetSliceThickness(c.first);
        AddContour(*first->AddSlicePosition(100), SquarePoints(0, 0, 1000));
        auto second = PartStack(2);
        second->SetSliceThickness(c.second);
        AddContour(*second->AddSlicePosition(100), SquarePoints(2000, 0, 1000));
        std::string const path = Lmf("thickness.lmf");
        {
            M2DSliceContainerIO io(format);
            ASSERT_TRUE(io.WriteContainers({first.get(), second.get()}, path, 10000, 1, nullptr)) << c.name;
        }
        std::string const bytes = ReadAll(path);
        // The search covers the header alone, so bytes of the binary records cannot match by
        // chance.
        EXPECT_NE(bytes.substr(0, HeaderEnd(bytes)).find(c.line), std::string::npos) << c.name;
    }
}

namespace
{
// Coordinates in file millimetres; 1 becomes 10000 internal units. The reader closes the triangle,
// which gives three vectors.
std::vector<std::pair<float, float>> const Triangle{{0, 0}, {1, 0}, {0, 1}};

std::vector<long> ZsOf(M2DSliceStack const& stack)
{
    std::vector<long> zs;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        zs.push_back(stack.GetSliceZPosition(i));
    return zs;
}
} // namespace

// Gaps are filled at the expected z values, also through the lazy source; a z record of 0 and a thickness
// of 0 or less give none.
TEST(LmfReader, FillersForGaps)
{
    struct Case
    {
        // Goes into the header as text, so values that are not positive can be tried too.
        char const* thickness;
        std::vector<int> zs;
        // All z positions after the read, the file's own layers and the fillers together.
        std::vector<long> expected;
    };
    // With a thickness of 1000, layers at 1000 and 4000 leave room for 2000 and 3000, so four
    // slices result. Layers at 0 and 1000 are already one thickness apart. Without a thickness
    // above 0 there is no step to fill with, and the two layers stay alone.
    std::vector<Case> const cases{
        {"1000", {1000, 2000, 3000}, {1000, 2000, 3000}},
        {"1000", {1000, 4000}, {1000, 2000, 3000, 4000}},
        {"1000", {0, 1000}, {0, 1000}},
        {"0", {1000, 4000}, {1000, 4000}},
        {"-5", {1000, 4000}, {1000, 4000}},
        {"", {1000, 4000}, {1000, 4000}},
    };
    for (Case const& c : cases)
    {
        LmfImage image("10000", c.thickness);
        for (int z : c.zs)
            image.Layer(z, LmfImage::Contour(Triangle));
        std::string const path = image.Save("gaps.lmf");
        auto back = ReadStack(44, path);
        ASSERT_NE(back, nullptr) << c.thickness;
        EXPECT_EQ(ZsOf(*back), c.expected) << c.thickness;
        // The lazy source has to give the same slices as the full read, including the fillers,
        // which have no record in the file.
        M2DSliceContainerIterator it(path, 44, true, 0, true);
        ASSERT_TRUE(it.IsScanned()) << it.GetLastError();
        ASSERT_EQ(it.GetNumSlices(), c.expected.size());
        M2DSliceXYArea const box = it.GetXYArea();
        EXPECT_EQ(box.minX, 0);
        // The triangle reaches 1 millimetre in x and y. Fillers have no geometry and must not
        // change the box.
        EXPECT_EQ(box.maxX, 10000);
        EXPECT_EQ(box.maxY, 10000);
        for (unsigned long i = 0; i < it.GetNumSlices(); ++i)
        {
            EXPECT_EQ(it.GetSliceZPosition(i), c.expected[i]);
            M2DSlice slice;
            it.GetSlice(slice, i);
            // A position is real if the file has a z record for it. A filler is delivered as a
            // slice without vectors instead of failing or repeating a neighbour.
            bool const real = std::find(c.zs.begin(), c.zs.end(), int(c.expected[i])) != c.zs.end();
            EXPECT_EQ(CountVectors(slice), real ? 3u : 0u) << c.thickness << " " << i;
        }
    }
}

// Another z unit scales z, down to the smallest, 1, where every z step of the file is a whole millimetre
// (the thickness is in internal units); parts come in header order whatever their attribute order.
TEST(LmfReader, ZUnitAndPartsOfTheHeader)
{
    // The z values are counted in the file's own unit, the expected ones in internal units of
    // which 10000 make a millimetre. With 1000 to the millimetre, a z of 100 is 0.1 millimetres
    // and becomes 1000; with 1 to the millimetre, a z of 1 becomes 10000.
    struct Row
    {
        char const* zUnit;
        char const* thickness;
        int z1, z2;
        std::vector<long> zs;
        char const* file;
    };
    // The thickness equals the distance between the two layers after scaling, so no filler
    // appears. Were it taken in file units as well, the layer positions would no longer match it.
    for (Row const& row : {Row{"1000", "1000", 100, 200, {1000, 2000}, "zunit.lmf"},
                           Row{"1", "10000", 1, 2, {10000, 20000}, "zunit-one.lmf"}})
    {
        SCOPED_TRACE(std::string("z unit ") + row.zUnit);
        LmfImage image(row.zUnit, row.thickness);
        image.Layer(row.z1, LmfImage::Contour(Triangle)).Layer(row.z2, LmfImage::Contour(Triangle));
        Target back;
        M2DSliceContainerIO io(44);
        ASSERT_TRUE(io.ReadContainer(back, image.Save(row.file), true));
        EXPECT_EQ(ZsOf(back), row.zs);
        auto const* parts =
            back.GetProperties()->GetProperty<IndexedProperties<PersistentProperties>>("PartNames");
        ASSERT_NE(parts, nullptr);
        ASSERT_EQ(parts->GetNumProperties(), 2);
        // The index is the position in the header, not the part's id: the second part has id 4 and
        // is found at index 1.
        EXPECT_EQ(*parts->GetProperty(1)->GetProperty<long>("PartID"), 4);
        EXPECT_EQ(*parts->GetProperty(1)->GetProperty<std::string>("PartName"), "second");
    }
}

// Each header value goes to its own property, the bounds scaled from file millimetres to internal units,
// and each attribute of a layer to its own field of the parameter set.
TEST(LmfReader, HeaderValuesAndAttributesLandInTheirOwnProperties)
{
    LmfImage image;
    // Replaces the header the image was created with. The layer added below follows this text.
    image.bytes = "<Header type=\"Lumetra Buildfile\" version=\"1.0\">\r\n<Origin>hand</Origin>\r\n"
                  "<Layers>1</Layers>\r\n"
                  "<Bounds xmin=\"0.1\" ymin=\"0.05\" xmax=\"0.2\" ymax=\"0.3\"></Bounds>\r\n"
                  "<Zunit>10000</Zunit>\r\n<Zmin>100</Zmin>\r\n<Zmax>300</Zmax>\r\n"
                  "<LayerThickness>200</LayerThickness>\r\n<Machine>M</Machine>\r\n"
                  "<Material>Ti</Material>\r\n</Header>\r\n";
    // The five attributes have different values, so two fields that were swapped would show.
    image.Layer(200, LmfImage::Contour(Triangle, LmfImage::Float(6, 1.5f) + LmfImage::Float(7, 2.5f) +
                                                     LmfImage::Float(8, 3.5f) + LmfImage::Int(9, 4) +
                                                     LmfImage::Int(10, 5)));
    Target back;
    M2DSliceContainerIO io(44);
    ASSERT_TRUE(io.ReadContainer(back, image.Save("properties.lmf"), true));
    PersistentProperties const* props = back.GetProperties();
    // The bounds are scaled by 10000: 0.1 gives 1000 and 0.05 gives 500. Thickness, Zmin, Zmax and
    // the z unit arrive with the number in the header. No two bounds are equal, so a mix-up of
    // axes or ends is caught.
    struct Row
    {
        char const* name;
        long value;
    } const rows[] = {{"SliceThickness", 200}, {"JobXMin", 1000}, {"JobXMax", 2000}, {"JobYMin", 500},
                      {"JobYMax", 3000},       {"JobZMin", 100},  {"JobZMax", 300},  {"ZUnit", 10000}};
    for (Row const& row : rows)
    {
        ASSERT_NE(props->GetProperty<long>(row.name), nullptr) << row.name;
        EXPECT_EQ(*props->GetProperty<long>(row.name), row.value) << row.name;
    }
    EXPECT_EQ(*props->GetProperty<std::string>("Machine"), "M");
    EXPECT_EQ(*props->GetProperty<std::string>("Material"), "Ti");
    auto const* sets = props->GetProperty<IndexedProperties<PersistentProperties>>("ScanParametersGeneric");
    ASSERT_NE(sets, nullptr);
    // All attributes stand in one contour before its points, so together they make a single set.
    ASSERT_EQ(sets->GetNumProperties(), 1);
    PersistentProperties const& set = *sets->GetProperty(0);
    EXPECT_EQ(*set.GetProperty<float>("LaserPower"), 1.5f);
    EXPECT_EQ(*set.GetProperty<float>("LaserSpeed"), 2.5f);
    EXPECT_EQ(*set.GetProperty<float>("LaserFocus"), 3.5f);
    EXPECT_EQ(*set.GetProperty<long>("PointDistance"), 4);
    EXPECT_EQ(*set.GetProperty<long>("ExposureTime"), 5);
}

// Attributes stay in force until changed, across sections and layers; a layer loaded out of order gets
// the values in force where it starts in the file; equal values give one parameter set.
TEST(LmfReader, AttributeStateFollowsTheFileOrder)
{
    LmfImage image;
    // The first contour sets power 200 and part 3, the second sets nothing and inherits both, so
    // the two share one block with model 3 and set 0.
    image.Layer(1000, LmfImage::Contour(Triangle, LmfImage::Float(6, 200) + LmfImage::Int(11, 3)) +
                          LmfImage::Contour(Triangle));
    // Power 300 opens set 1, while part 3 stays in force from the layer before.
    image.Layer(2000, LmfImage::Contour(Triangle, LmfImage::Float(6, 300)));
    // Part 4 starts a new block, still with power 300 and so with set 1. Power 200 then finds set
    // 0 again instead of making a third set. The part id is therefore not a part of the parameter
    // set.
    image.Layer(3000, LmfImage::Contour(Triangle, LmfImage::Int(11, 4)) +
                          LmfImage::Contour(Triangle, LmfImage::Float(6, 200)));
    std::string const path = image.Save("state.lmf");
    // (model, set) of every block, layer by layer.
    std::vector<std::vector<std::pair<long, long>>> const expected{{{3, 0}}, {{3, 1}}, {{4, 1}, {4, 0}}};
    // The pairs come in block order, so the change from set 1 to set 0 within the last layer is
    // checked too.
    auto blocksOf = [](M2DSlice const& slice) {
        std::vector<std::pair<long, long>> out;
        for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            out.emplace_back(long(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel)),
                             long(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPostProcessParameters)));
        return out;
    };
    Target back;
    M2DSliceContainerIO io(44);
    ASSERT_TRUE(io.ReadContainer(back, path, true));
    ASSERT_EQ(back.GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        std::vector<boost::shared_ptr<M2DSlice const>> read;
        back.GetSlices(read, i);
        EXPECT_EQ(blocksOf(*read[0]), expected[i]) << i;
    }
    auto const* sets =
        back.GetProperties()->GetProperty<IndexedProperties<PersistentProperties>>("ScanParametersGeneric");
    ASSERT_NE(sets, nullptr);
    // Four power records with two different values leave two sets, numbered by first appearance,
    // so 300 is found at index 1.
    ASSERT_EQ(sets->GetNumProperties(), 2);
    EXPECT_EQ(*sets->GetProperty(1)->GetProperty<float>("LaserPower"), 300.0f);
    // The last two orders start with the last layer. Its first contour gives no power, so it can
    // only get set 1 if the reader knows the value in force at that place in the file.
    for (std::vector<unsigned long> const& order :
         std::vector<std::vector<unsigned long>>{{0, 1, 2}, {2, 0, 1}, {2, 1, 0}})
    {
        // Each order has an iterator of its own, so no state or kept layer comes from the order
        // before.
        M2DSliceContainerIterator it(path, 44, true, 0, true);
        ASSERT_EQ(it.GetNumSlices(), 3u);
        for (unsigned long i : order)
        {
            M2DSlice slice;
            it.GetSlice(slice, i);
            EXPECT_EQ(slice.GetZArea().z, long(1000 * (i + 1)));
            EXPECT_EQ(blocksOf(slice), expected[i]) << i;
        }
    }
}

// Values a field cannot hold fail the file with a reason and keep an earlier file.
TEST(LmfFormat, ValuesTheFieldsCannotHoldFailTheFile)
{
    struct Case
    {
        long z;
        long resolution;
        // Null means that the write has to succeed; otherwise a part of the expected error text.
        char const* reason;
    };
    // The refused z values lie one above the largest and one below the smallest signed 32-bit
    // integer. The last row has a valid z and fails through its resolution of 20000, which is more
    // than the 10000 units per millimetre handed to the writer.
    std::vector<Case> const cases{
        {100, 1, nullptr},
        {2147483648L, 1, "32 bits"},
        {-2147483649L, 1, "32 bits"},
        {100, 20000, "below one internal unit"},
    };
    for (Case const& c : cases)
    {
        std::string const path = Lmf("refused.lmf");
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the write begins.
        std::ofstream(path, std::ios::binary) << "earlier";
        auto stack = NewStack();
        AddContour(*stack->AddSlicePosition(c.z), SquarePoints(0, 0, 1000));
        boost::shared_ptr<I2DSliceIO> format(new M2DSliceIO_lmf());
        M2DSliceContainerIO io(format);
        bool const ok = io.WriteContainer(*stack, path, 10000, c.resolution, nullptr);
        EXPECT_EQ(ok, c.reason == nullptr) << c.z;
        if (c.reason != nullptr)
        {
            EXPECT_NE(format->GetLastError().find(c.reason), std::string::npos) << format->GetLastError();
            // A refused write must leave neither an empty nor a half-written file at the path.
            EXPECT_EQ(ReadAll(path), "earlier");
        }
    }
}

namespace
{
// The signed area of the points taken as a closed ring, whether or not the contour is marked
// closed. Clipper gives counter-clockwise rings a positive area and fewer than three points 0.
double SignedRingArea(M2DSliceContour const& c)
{
    ClipperLib::Path path;
    // The walk ends by the point count and does not look for a null at the end of the chain.
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        path.emplace_back(p->x, p->y);
    return ClipperLib::Area(path);
}

// Like BorderArea, but with the sign kept. Rings of opposite direction cancel in the sum, so a
// hole reduces the area of its outer ring.
double SignedVectorArea(M2DSlice const& slice)
{
    double twice = 0;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorder)
            for (M2DSliceVector const& v : *b)
                twice += double(v.x1) * double(v.y2) - double(v.x2) * double(v.y1);
    return twice / 2;
}
} // namespace

// Two parts with nested contours, an open polyline and a 70,000-vector hatch block go through code 44: an
// independent reader accepts every record and xmllint the header; layer count, z, vector counts and the
// enclosed areas agree after the read.
TEST(LmfFormat, FixtureStacksRoundTripAndPassOutsideChecks)
{
    auto a = PartStack(7), b = PartStack(9);
    // Both maps are filled from the sources before the write and are keyed by z, because the parts
    // share the layer at 2000 and the reader returns it as one slice.
    std::map<long, double> area;
    std::map<long, std::size_t> vectors;
    for (long z : {1000L, 2000L, 3000L})
    {
        M2DSlice& s = *a->AddSlicePosition(z);
        AddContour(s, SquarePoints(0, 0, 200000), true, true);
        // The hole runs against the outer square, so its area is subtracted: 200000 squared less
        // 100000 squared is 3e10.
        std::vector<Pt> hole = SquarePoints(50000, 50000, 100000);
        std::reverse(hole.begin(), hole.end());
        AddContour(s, hole, true, false);
        AddContour(s, {{0, 250000}, {10000, 250000}, {10000, 260000}}, false, false);
        // One layer alone gets the large block, so the others stay quick to compare.
        if (z == 2000)
        {
            std::vector<Seg> hatch;
            // 70000 vectors are more than a 16-bit count can hold. Their y values run from 1000 to
            // 140998.
            for (long k = 0; k < 70000; ++k)
                hatch.push_back({1000, 1000 + 2 * k, 199000, 1000 + 2 * k});
            AddBlock(s, hatch, BlockType{e2DSliceVectorTypeHatching});
        }
    }
    // Part b shares z 2000 with part a and has 4000 to itself, so the file needs four layers for
    // five source slices. The squares have sides of 52000 and 54000, which gives each layer an
    // area of its own.
    for (long z : {2000L, 4000L})
        AddContour(*b->AddSlicePosition(z), SquarePoints(300000, 0, 50000 + z), true, true);
    for (M2DSliceStack* stack : {a.get(), b.get()})
        for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
        {
            std::vector<boost::shared_ptr<M2DSlice const>> w;
            stack->GetSlices(w, i);
            long const z = stack->GetSliceZPosition(i);
            for (M2DSliceContour const* c = w[0]->GetBorder().GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
            {
                area[z] += SignedRingArea(*c);
                // Three or more points give one vector a point, since the reader closes them;
                // fewer give one less than the points. A layer at z 1000 has 4 + 4 + 3 = 11
                // vectors, and the one at 2000 has 11 + 70000 + 4 = 70015.
                vectors[z] += c->GetNumPoints() >= 3 ? c->GetNumPoints() : c->GetNumPoints() - 1;
            }
            vectors[z] += CountVectors(*w[0]);
        }
    std::string const path = Lmf("parts.lmf");
    M2DSliceContainerIO io(44);
    ASSERT_TRUE(io.WriteContainers({a.get(), b.get()}, path, 10000, 1, nullptr));

    std::string const script =
        std::string(TrevTestPython3()) + " " + SLICEIO_TEST_DIR + "/scripts/lmf_layerfile.py";
    // The script parses the file without the code under test, so an error made alike in writer and
    // reader does not pass.
    auto const r = TrevTest::RunTool(script + " check " + path);
    EXPECT_EQ(r.status, 0) << r.output;
    std::printf("%s", r.output.c_str());
    std::string const bytes = ReadAll(path);
    std::string const header = TrevTest::ScratchPath("parts.header.xml");
    // Cuts after the closing tag, because xmllint would reject the binary records behind it.
    TrevTest::WriteBytes(header, bytes.substr(0, bytes.find("</Header>") + 9));
    auto const lint = TrevTest::RunTool("xmllint --noout " + header);
    EXPECT_EQ(lint.status, 0) << lint.output;

    Target back;
    M2DSliceContainerIO reader(44);
    ASSERT_TRUE(reader.ReadContainer(back, path, true));
    // The layers of both parts come merged by z, in ascending order and without a duplicate for
    // 2000.
    ASSERT_EQ(ZsOf(back), (std::vector<long>{1000, 2000, 3000, 4000}));
    for (unsigned long i = 0; i < back.GetNumSlices(); ++i)
    {
        long const z = back.GetSliceZPosition(i);
        std::vector<boost::shared_ptr<M2DSlice const>> read;
        back.GetSlices(read, i);
        EXPECT_EQ(read[0]->GetVectors().GetNumVectorsTotal(), vectors[z]) << z;
        // The open polyline reads back closed, so the written side counts it as a ring too.
        double const got = std::fabs(SignedVectorArea(*read[0]));
        double const expected = std::fabs(area[z]);
        // The coordinates are stored as 32-bit floats in millimetres, so scaling them back can be
        // slightly off. The bound grows with the area and has a fixed share for small ones.
        EXPECT_NEAR(got, expected, 1e-6 * expected + 1e3) << z;
        std::printf("z %ld: area written %.0f, read %.0f, vectors %zu\n", z, expected, got, vectors[z]);
    }

    // A fixture written by the independent writer: another z unit, unknown records and a gap.
    std::string const fixture = Lmf("python.lmf");
    ASSERT_EQ(TrevTest::RunTool(script + " write " + fixture).status, 0);
    Target py;
    ASSERT_TRUE(M2DSliceContainerIO(44).ReadContainer(py, fixture, true));
    // Five positions are expected, those of the fixture's layers and of the filler for its gap.
    EXPECT_EQ(ZsOf(py), (std::vector<long>{1000, 2000, 3000, 4000, 5000}));
    std::vector<boost::shared_ptr<M2DSlice const>> first;
    py.GetSlices(first, 0);
    EXPECT_EQ(first[0]->GetVectors().GetNumVectorsTotal(), 5u);
    // 4e8 square units are 4 square millimetres at 10000 units to the millimetre. The sign is
    // dropped because the direction of the rings does not matter here.
    EXPECT_NEAR(std::fabs(SignedVectorArea(*first[0])), 4e8, 1);
}

// Which attribute set a contour or block takes, the declared extra attributes, and the attribute records
// in ascending id.
TEST(LmfFormat, AttributeSetsAndDeclarations)
{
    auto* lmf = new M2DSliceIO_lmf();
    boost::shared_ptr<I2DSliceIO> format(lmf);
    M2DSliceIO_lmf::LmfMetaData& meta = lmf->GetMetaData();
    // The ids are declared in descending order, so the header check below shows that the writer
    // sorts them.
    meta.AddAdditionalHeaderAttribute("Wobble", 20);
    meta.AddAdditionalHeaderAttribute("Again", 7);
    // Each set's laser power serves as its mark: it equals the key the set is stored under, except
    // for byIndex with 5. The powers found in the file then tell which set the writer chose.
    M2DSliceIO_lmf::LmfVectorAttributes unset, byType, byIndex;
    unset.SetLaserPower(65535.0f);
    byType.SetLaserPower(float(e2DSliceVectorTypeHatching));
    byIndex.SetLaserPower(5.0f);
    byIndex.AddAttribute(20, 42L);
    // The index -1 is stored as 65535, the value an unset index has in 16 bits. This is the set
    // for items without an index of their own.
    meta.SetAttributes(5, -1, unset);
    meta.SetAttributes(5, short(e2DSliceVectorTypeHatching), byType);
    meta.SetAttributes(0, 3, byIndex);
    // Four standard attributes and the extra one with id 20 take 10 bytes each: a head of 6 and a
    // value of 4.
    EXPECT_EQ(meta.GetAttributeSizeInFile(0, 3), 50);
    EXPECT_EQ(meta.GetAttributeSizeInFile(1, 1), 40); // created with the defaults

    auto withId = PartStack(5);
    M2DSlice& s = *withId->AddSlicePosition(100);
    AddContour(s, SquarePoints(0, 0, 1000)); // index unset: set 65535
    M2DSliceVectorBlock* hatch = AddBlock(s, {{0, 0, 10, 0}}, BlockType{e2DSliceVectorTypeHatching});
    // An index of 0 is not a key itself; the writer then looks for the set under the vector type.
    hatch->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexProcessParameters, 0); // 0: set by vector type
    auto withoutId = NewStack();
    M2DSlice& t = *withoutId->AddSlicePosition(100);
    M2DSliceVectorBlock* indexed = AddBlock(t, {{0, 0, 10, 0}}, BlockType{e2DSliceVectorTypeHatching});
    // This stack has no PartId, so the block takes the set stored for part 0 under index 3.
    indexed->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexProcessParameters, 3);
    std::string const path = Lmf("sets.lmf");
    ASSERT_TRUE(M2DSliceContainerIO(format).WriteContainers({withId.get(), withoutId.get()}, path, 10000, 1,
                                                            nullptr));
    std::string const bytes = ReadAll(path);
    EXPECT_NE(bytes.find("<VectorAttribute name=\"PartId\" id=\"11\"></VectorAttribute>\r\n"
                         "<VectorAttribute name=\"Again\" id=\"7\"></VectorAttribute>\r\n"
                         "<VectorAttribute name=\"Wobble\" id=\"20\"></VectorAttribute>\r\n</Header>"),
              std::string::npos);
    // The power record of each section in file order, and the ids of the last section's attributes.
    std::vector<float> powers;
    std::vector<unsigned short> lastIds;
    // Skips the layer's head and its z record, 6 + 10 bytes. Both stacks have their slice at z
    // 100, so there is one layer, and the loop can go from section to section up to the end of the
    // file.
    std::size_t at = HeaderEnd(bytes) + 16;
    while (at + 6 <= bytes.size())
    {
        unsigned int const length = At<unsigned int>(bytes, at + 2);
        // Cleared for each section, so after the loop the ids are those of the last one, the only
        // section with the extra attribute.
        lastIds.clear();
        for (std::size_t r = at + 6; r < at + 6 + length;)
        {
            unsigned short const id = At<unsigned short>(bytes, r);
            if (id == 6)
                powers.push_back(At<float>(bytes, r + 6));
            // Ids 3 and 5 are the points and vectors; what remains are the attributes.
            if (id != 3 && id != 5)
                lastIds.push_back(id);
            r += 6 + At<unsigned int>(bytes, r + 2);
        }
        at += 6 + length;
    }
    // In file order: the contour of part 5 with the set for an unset index, its hatch with the set
    // of its type, then the block of the stack without a part id.
    EXPECT_EQ(powers, (std::vector<float>{65535.0f, float(e2DSliceVectorTypeHatching), 5.0f}));
    EXPECT_EQ(lastIds, (std::vector<unsigned short>{6, 7, 8, 11, 20}));

    // A part's sets are copied out and replaced whole; a part not seen before has none.
    M2DSliceIO_lmf::LmfVectorAttributeSet const ofFive = meta.GetAttributeSet(5);
    EXPECT_EQ(ofFive.size(), 2u);
    EXPECT_EQ(ofFive.at(65535).GetAttributes().at(6).f, 65535.0f);
    EXPECT_TRUE(meta.GetAttributeSet(77).empty());
    M2DSliceIO_lmf::LmfVectorAttributeSet replaced;
    replaced[3].SetLaserPower(9.0f);
    meta.SetAttributeSet(5, replaced);
    // The size has to be checked before the lookups below, because asking for a set that does not
    // exist creates it.
    EXPECT_EQ(meta.GetAttributeSet(5).size(), 1u);
    EXPECT_EQ(meta.GetAttributes(5, 3).GetAttributes().at(6).f, 9.0f);
    // The old set under -1 had power 65535. A power of 0 shows that the replacement removed it.
    EXPECT_EQ(meta.GetAttributes(5, -1).GetAttributes().at(6).f, 0.0f) << "made anew with the defaults";
}

// The whole header of a two-layer file: a 1000 x 2000 square from (1000, 0) at z 100 and 300, written at
// 10000 units per millimetre, so the bounds are 0.1 0 0.2 0.2 in millimetres.
TEST(LmfFormat, HeaderHasEveryLineInItsOrder)
{
    auto* lmf = new M2DSliceIO_lmf();
    boost::shared_ptr<I2DSliceIO> format(lmf);
    lmf->GetMetaData().SetLayerThickness(200);
    // Declared with the higher id first, while the header has to list them by ascending id after
    // the standard attributes.
    lmf->GetMetaData().AddAdditionalHeaderAttribute("Late", 30);
    lmf->GetMetaData().AddAdditionalHeaderAttribute("Early", 12);
    auto stack = PartStack(1);
    for (long z : {100L, 300L})
        AddContour(*stack->AddSlicePosition(z), {{1000, 0}, {2000, 0}, {2000, 2000}, {1000, 2000}});
    std::string const path = Lmf("header.lmf");
    ASSERT_TRUE(M2DSliceContainerIO(format).WriteContainer(*stack, path, 10000, 1, nullptr));
    std::string const bytes = ReadAll(path);
    // The text is compared as a whole, so an extra line, another order or a different line end
    // fails too. Layers counts the two positions, not the contours, and a part without a name is
    // written as no_name.
    EXPECT_EQ(bytes.substr(0, HeaderEnd(bytes)),
              "<Header type=\"Lumetra Buildfile\" version=\"1.0\">\r\n"
              "<Origin>Trevalis Build Processor</Origin>\r\n"
              "<Layers>2</Layers>\r\n"
              "<Bounds xmin=\"0.1\" ymin=\"0\" xmax=\"0.2\" ymax=\"0.2\"></Bounds>\r\n"
              "<Zunit>10000</Zunit>\r\n"
              "<Zmin>100</Zmin>\r\n"
              "<Zmax>300</Zmax>\r\n"
              "<LayerThickness>200</LayerThickness>\r\n"
              "<Machine>Unknown</Machine>\r\n"
              "<Material>Unknown</Material>\r\n"
              "<Part name=\"no_name\" id=\"1\"></Part>\r\n"
              "<VectorAttribute name=\"LaserPower\" id=\"6\"></VectorAttribute>\r\n"
              "<VectorAttribute name=\"Speed\" id=\"7\"></VectorAttribute>\r\n"
              "<VectorAttribute name=\"Focus\" id=\"8\"></VectorAttribute>\r\n"
              "<VectorAttribute name=\"PartId\" id=\"11\"></VectorAttribute>\r\n"
              "<VectorAttribute name=\"Early\" id=\"12\"></VectorAttribute>\r\n"
              "<VectorAttribute name=\"Late\" id=\"30\"></VectorAttribute>\r\n"
              "</Header>\r\n");
}

// An integer attribute is written as the low 32 bits of its value, read as a signed 32-bit integer.
TEST(LmfFormat, IntegerAttributesKeepTheirLowThirtyTwoBits)
{
    auto* lmf = new M2DSliceIO_lmf();
    boost::shared_ptr<I2DSliceIO> format(lmf);
    M2DSliceIO_lmf::LmfVectorAttributes a;
    // The value is 2 to the power of 32 plus 7, so its low 32 bits are 7. The -2 below has to keep
    // its sign when the same bits are read as a signed integer.
    a.SetPartID(0x100000007L);
    a.AddAttribute(20, -2L);
    lmf->GetMetaData().SetAttributes(5, 3, a);
    auto stack = PartStack(5);
    M2DSliceVectorBlock* block =
        AddBlock(*stack->AddSlicePosition(100), {{0, 0, 10, 0}}, BlockType{e2DSliceVectorTypeHatching});
    // Part 5 and index 3 together lead to the set stored above; with another index the writer
    // would take a different set.
    block->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexProcessParameters, 3);
    std::string const path = Lmf("integers.lmf");
    ASSERT_TRUE(M2DSliceContainerIO(format).WriteContainer(*stack, path, 10000, 1, nullptr));
    std::string const bytes = ReadAll(path);
    std::map<unsigned short, int> values;
    std::size_t const hatch = HeaderEnd(bytes) + 16; // after the layer header and its z record
    ASSERT_EQ(At<unsigned short>(bytes, hatch), 4);
    // Each attribute record is 10 bytes long, so a fixed step works up to the vector record with
    // id 5, which ends the loop.
    for (std::size_t r = hatch + 6; r + 6 <= bytes.size() && At<unsigned short>(bytes, r) != 5; r += 10)
        values[At<unsigned short>(bytes, r)] = At<int>(bytes, r + 6);
    EXPECT_EQ(values.at(11), 7);
    EXPECT_EQ(values.at(20), -2);
}

// A write the disk refuses fails and leaves the earlier file byte-identical.
TEST(LmfFormat, RefusedWriteKeepsTheEarlierFile)
{
    std::string const path = Lmf("kept.lmf");
    auto small = PartStack(1);
    AddContour(*small->AddSlicePosition(100), SquarePoints(0, 0, 1000));
    ASSERT_TRUE(WriteStack(44, *small, path, 1));
    std::string const earlier = ReadAll(path);
    // The limit of 65536 bytes a file holds for the child process alone, so the test process can
    // go on writing. One layer of the big stack already has 20000 vectors of 16 bytes, 320000
    // bytes, so the write cannot fit.
    int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 64 * 1024, [&] {
        auto big = PartStack(1);
        std::vector<Seg> hatch;
        for (long k = 0; k < 20000; ++k)
            hatch.push_back({0, k, 1000, k});
        for (long z = 100; z <= 500; z += 100)
            AddBlock(*big->AddSlicePosition(z), hatch, BlockType{e2DSliceVectorTypeHatching});
        // The result is turned round: 0 stands for the expected failure, and 1 would mean that the
        // write reported success.
        return WriteStack(44, *big, path, 1) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    // The parent compares the bytes after the child has ended, so anything it left at the path
    // would be seen.
    EXPECT_EQ(ReadAll(path), earlier);
}

namespace
{
// Hands the blocks of the slices back to front.
class ReverseSort : public I2DSliceOperatorSort
{
public:
    // Inserting at the front reverses the order of the slices as well as that of the blocks in
    // each slice. The list holds pointers to blocks that the slices still own.
    void Sort(std::vector<M2DSlice const*> const& slices,
              std::vector<M2DSliceVectorBlock const*>& blocks) override
    {
        // The list may arrive filled, and blocks left in it would be written twice.
        blocks.clear();
        for (M2DSlice const* s : slices)
            for (M2DSliceVectorBlock const* b = s->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
                blocks.insert(blocks.begin(), b);
    }
};
} // namespace

// A sorting operator decides the order of the hatch sections.
TEST(LmfFormat, SortingOperatorOrdersTheHatchSections)
{
    // The first block has one vector and the second two, so the vector count alone identifies a
    // section in the file.
    auto stack = PartStack(1);
    M2DSlice& s = *stack->AddSlicePosition(100);
    AddBlock(s, {{0, 0, 10000, 0}}, BlockType{e2DSliceVectorTypeHatching});
    AddBlock(s, {{0, 0, 20000, 0}, {0, 1, 20000, 1}}, BlockType{e2DSliceVectorTypeHatching});
    // The run without an operator shows the plain order of the slice; without it the reversed
    // result would prove nothing.
    for (bool sorted : {false, true})
    {
        auto* lmf = new M2DSliceIO_lmf();
        boost::shared_ptr<I2DSliceIO> format(lmf);
        if (sorted)
            lmf->SetSorting(boost::shared_ptr<I2DSliceOperatorSort>(new ReverseSort()));
        std::string const path = Lmf("sorted.lmf");
        ASSERT_TRUE(M2DSliceContainerIO(format).WriteContainer(*stack, path, 10000, 1, nullptr));
        std::string const bytes = ReadAll(path);
        // A vector takes 16 bytes, so the record length divided by 16 is the vector count: 16 and
        // 32 bytes give 1 and 2.
        std::vector<unsigned int> vectorRecords;
        for (Record const& r : RecordsOf(bytes, HeaderEnd(bytes)))
            if (r.id == 5)
                vectorRecords.push_back(r.length / 16);
        EXPECT_EQ(vectorRecords,
                  sorted ? (std::vector<unsigned int>{2, 1}) : (std::vector<unsigned int>{1, 2}));
    }
}
