#include "LayerFormatTestSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_lmf.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace
{
class Target : public M2DSliceStack
{
public:
    Target() : M2DSliceStack(e2DSliceStackCachingNoTempFiles) {}
};

// The records of one layer section image: (id, length) in file order, nested sections flattened.
struct Record
{
    unsigned short id;
    unsigned int length;
};

std::size_t HeaderEnd(std::string const& bytes)
{
    std::size_t const at = bytes.find("</Header>\r\n");
    return at == std::string::npos ? at : at + 11;
}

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
        if (r.id != 1 && r.id != 2 && r.id != 4)
            at += r.length;
    }
    return out;
}

std::unique_ptr<M2DSliceStack> PartStack(long id)
{
    auto stack = NewStack();
    stack->GetProperties()->SetProperty<long>("PartId", id);
    return stack;
}

// The area enclosed by a slice's border vector blocks (chains of touching vectors), square internal units.
double BorderArea(M2DSlice const& slice)
{
    double twice = 0;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorder)
            for (M2DSliceVector const& v : *b)
                twice += double(v.x1) * double(v.y2) - double(v.x2) * double(v.y1);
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
    AddBlock(s, {{0, 0, 1000, 0}, {0, 100, 1000, 100}, {0, 200, 1000, 200}}, BlockType{e2DSliceVectorTypeHatching});
    std::string const path = Lmf("one.lmf");
    ASSERT_TRUE(WriteStack(44, *stack, path, 1));
    std::string const bytes = ReadAll(path);
    EXPECT_EQ(bytes.rfind("<Header type=\"Lumetra Buildfile\" version=\"1.0\">\r\n<Origin>", 0), 0u);
    EXPECT_NE(bytes.find("<Zunit>10000</Zunit>\r\n<Zmin>100</Zmin>\r\n<Zmax>100</Zmax>\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("<VectorAttribute name=\"PartId\" id=\"11\"></VectorAttribute>\r\n</Header>\r\n"),
              std::string::npos);
    std::size_t const start = HeaderEnd(bytes);
    ASSERT_NE(start, std::string::npos);
    auto const records = RecordsOf(bytes, start);
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].id, 1);
    EXPECT_EQ(records[0].length, 194u);
    EXPECT_EQ(records[1].id, 12);
    EXPECT_EQ(records[2].id, 2);
    EXPECT_EQ(records[2].length, 78u);
    std::map<unsigned short, unsigned int> lengths;
    for (Record const& r : records)
        lengths[r.id] = r.length;
    EXPECT_EQ(lengths[3], 32u);
    EXPECT_EQ(lengths[4], 94u);
    EXPECT_EQ(lengths[5], 48u);
    EXPECT_EQ(bytes.size(), start + 6 + 194);

    Target back;
    M2DSliceContainerIO reader(44);
    ASSERT_TRUE(reader.ReadContainer(back, path, true));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    EXPECT_EQ(back.GetSliceZPosition(0), 100);
    std::vector<boost::shared_ptr<M2DSlice const>> read;
    back.GetSlices(read, 0);
    ASSERT_EQ(read.size(), 1u);
    std::size_t borders = 0, hatches = 0;
    for (M2DSliceVectorBlock const* b = read[0]->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorder ? borders : hatches) += b->size();
        EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 0); // the default part-id attribute
    }
    EXPECT_EQ(borders, 4u);
    EXPECT_EQ(hatches, 3u);
    EXPECT_NEAR(BorderArea(*read[0]), 1e6, 1);
    PersistentProperties const* props = back.GetProperties();
    ASSERT_NE(props->GetProperty<long>("ZUnit"), nullptr);
    EXPECT_EQ(*props->GetProperty<long>("ZUnit"), 10000);
    EXPECT_EQ(*props->GetProperty<long>("JobXMax"), 1000);
    EXPECT_EQ(*props->GetProperty<std::string>("Machine"), "Unknown");
    auto const* parts = props->GetProperty<IndexedProperties<PersistentProperties>>("PartNames");
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->GetNumProperties(), 1);
    auto const* sets = props->GetProperty<IndexedProperties<PersistentProperties>>("ScanParametersGeneric");
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->GetNumProperties(), 1);
}

TEST(LmfFormat, EmptyLayerIsTheZRecordAlone)
{
    auto stack = NewStack();
    stack->AddSlicePosition(300);
    std::string const path = Lmf("empty.lmf");
    boost::shared_ptr<I2DSliceIO> format(new M2DSliceIO_lmf());
    I2DSliceIO::WriteOptions options;
    options.writeEmptyLayers = true;
    format->SetWriteOptions(options);
    M2DSliceContainerIO io(format);
    ASSERT_TRUE(io.WriteContainer(*stack, path, 10000, 1, nullptr));
    std::string const bytes = ReadAll(path);
    std::size_t const start = HeaderEnd(bytes);
    ASSERT_EQ(bytes.size(), start + 16);
    EXPECT_EQ(At<unsigned short>(bytes, start), 1);
    EXPECT_EQ(At<unsigned int>(bytes, start + 2), 10u);
    EXPECT_EQ(At<int>(bytes, start + 12), 300);
}

// Origin and material with markup characters keep the header well-formed and read back as given.
TEST(LmfFormat, OriginAndMaterialAreEscaped)
{
    auto* lmf = new M2DSliceIO_lmf();
    boost::shared_ptr<I2DSliceIO> format(lmf);
    lmf->GetMetaData().SetOrigin("R&D <lab>");
    lmf->GetMetaData().SetMaterial("Ti \"6Al\" & 4V");
    auto stack = PartStack(1);
    AddContour(*stack->AddSlicePosition(100), SquarePoints(0, 0, 1000));
    std::string const path = Lmf("escaped.lmf");
    {
        M2DSliceContainerIO io(format);
        ASSERT_TRUE(io.WriteContainer(*stack, path, 10000, 1, nullptr));
    }
    Target back;
    M2DSliceContainerIO reader(44);
    ASSERT_TRUE(reader.ReadContainer(back, path, true));
    EXPECT_EQ(*back.GetProperties()->GetProperty<std::string>("Material"), "Ti \"6Al\" & 4V");
    M2DSliceIO_lmf probe;
    ASSERT_TRUE(probe.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(probe.ReadHeader(nullptr));
    EXPECT_EQ(probe.GetHeaderValues().at("Origin"), "R&D <lab>");
}
