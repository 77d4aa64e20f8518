// The blocks of lmf layers whose records share blocks in odd ways, read whole and layer by layer, and
// damage behind the first record of a block, where the reader looks ahead to give the block its room.

#include "LayerFormatTestSupport.h"
#include "LmfTestImage.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIO_lmf.h"
#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Points = std::vector<std::pair<float, float>>;
// Three points in file millimetres, not closed: the reader adds the edge back to the start, so
// each triangle counts as three vectors in the expected blocks.
Points const Tri{{0, 0}, {1, 0}, {0, 1}};

// Puts the attribute records ahead of the vector record inside one hatch section. Each vector
// takes four coordinates, so the list has to be a multiple of four long: eight floats make two
// vectors.
std::string Hatch(std::vector<float> const& coordinates, std::string const& attributes = "")
{
    std::string data;
    for (float c : coordinates)
        Append<float>(data, c);
    return LmfImage::Record(4, attributes + LmfImage::Record(5, data));
}

// The bare payload of a point record, eight bytes a point, without a record head. Rows wrap it
// themselves where LmfImage::Contour does not fit, as with two point records inside one contour
// record.
std::string PointsData(Points const& points)
{
    std::string data;
    for (auto const& p : points)
    {
        Append<float>(data, p.first);
        Append<float>(data, p.second);
    }
    return data;
}

// (type, model, set, vectors) of every block of a slice.
using Blocks = std::vector<std::tuple<long, long, long, std::size_t>>;
// Lists the blocks in the order of the slice's chain, so a comparison also catches wrongly
// ordered, split or merged blocks.
Blocks BlocksOf(M2DSlice const& slice)
{
    Blocks out;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        out.emplace_back(
            long(b->GetTypeInfo().GetTypeID()), long(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel)),
            long(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPostProcessParameters)), b->size());
    return out;
}

long const Border = e2DSliceVectorTypeBorder, Hatching = e2DSliceVectorTypeHatching;

struct BlockRow
{
    char const* what;
    std::string sections; // of each of two layers
    Blocks first;
    Blocks second; // the laser values of the first layer's end are in force where the second begins
};

// A block goes on while kind, part and parameter set stay the same. With a power of 300 between
// two triangles, the first layer gets one block in set 0 and one in set 1. The second layer starts
// with 300 still in force, so both its triangles land in set 1 and share a block of 6 vectors.
std::vector<BlockRow> BlockRows()
{
    std::vector<float> const two{0, 0, 1, 1, 2, 2, 3, 3};
    // The counts follow from the points: a single point gives no vector, two points give one, and
    // four points whose last repeats the first give three, which makes the 4 of the mixed row. An
    // empty point record adds nothing and leaves no block behind.
    return {
        {"two contours of one part and set share a block",
         LmfImage::Contour(Tri) + LmfImage::Contour(Tri),
         {{Border, 0, 0, 6}},
         {{Border, 0, 0, 6}}},
        {"a power between them starts another",
         LmfImage::Contour(Tri) + LmfImage::Contour(Tri, LmfImage::Float(6, 300)),
         {{Border, 0, 0, 3}, {Border, 0, 1, 3}},
         {{Border, 0, 1, 6}}},
        {"a part between them starts another",
         LmfImage::Contour(Tri) + LmfImage::Contour(Tri, LmfImage::Int(11, 4)),
         {{Border, 0, 0, 3}, {Border, 4, 0, 3}},
         {{Border, 4, 0, 6}}},
        {"a value set again as it was does not",
         LmfImage::Contour(Tri, LmfImage::Float(6, 300)) + LmfImage::Contour(Tri, LmfImage::Float(6, 300)),
         {{Border, 0, 0, 6}},
         {{Border, 0, 0, 6}}},
        {"a hatch between two contours",
         LmfImage::Contour(Tri) + Hatch(two) + LmfImage::Contour(Tri),
         {{Border, 0, 0, 3}, {Hatching, 0, 0, 2}, {Border, 0, 0, 3}},
         {{Border, 0, 0, 3}, {Hatching, 0, 0, 2}, {Border, 0, 0, 3}}},
        {"hatches of one set after a contour",
         LmfImage::Contour(Tri) + Hatch(two) + Hatch(two) + Hatch(two),
         {{Border, 0, 0, 3}, {Hatching, 0, 0, 6}},
         {{Border, 0, 0, 3}, {Hatching, 0, 0, 6}}},
        {"two point records in one contour record, a power between",
         LmfImage::Record(2, LmfImage::Record(3, PointsData(Tri)) + LmfImage::Float(6, 5) +
                                 LmfImage::Record(3, PointsData(Tri))),
         {{Border, 0, 0, 3}, {Border, 0, 1, 3}},
         {{Border, 0, 1, 6}}},
        {"two point records in one contour record",
         LmfImage::Record(2, LmfImage::Record(3, PointsData(Tri)) + LmfImage::Record(3, PointsData(Tri))),
         {{Border, 0, 0, 6}},
         {{Border, 0, 0, 6}}},
        {"other records between",
         LmfImage::Contour(Tri) + LmfImage::Record(99, "abcd") +
             LmfImage::Record(2, LmfImage::Record(98, "") + LmfImage::Record(3, PointsData(Tri))),
         {{Border, 0, 0, 6}},
         {{Border, 0, 0, 6}}},
        {"a point, two points and a ring whose ends meet",
         LmfImage::Contour({{0, 0}}) + LmfImage::Contour({{0, 0}, {1, 1}}) +
             LmfImage::Contour({{0, 0}, {1, 0}, {0, 1}, {0, 0}}),
         {{Border, 0, 0, 4}},
         {{Border, 0, 0, 4}}},
        {"an empty point record",
         LmfImage::Contour({}) + LmfImage::Contour(Tri),
         {{Border, 0, 0, 3}},
         {{Border, 0, 0, 3}}},
    };
}
} // namespace

class LmfBlockRoom : public testing::TestWithParam<BlockRow>
{
};

// Records go to the blocks their kind, part and laser values give them, whether the layer is built by the
// scan or read from the file, in order or again.
TEST_P(LmfBlockRoom, RecordsShareBlocksByKindPartAndValues)
{
    BlockRow const& row = GetParam();
    LmfImage image;
    image.Layer(1000, row.sections).Layer(2000, row.sections);
    std::string const path = image.Save("rooms.lmf");
    // The two limits cover layers kept from the scan and layers read from the file later; both
    // have to give the same blocks.
    for (std::size_t keep : {M2DSliceContainerIterator::DefaultKeepBytes, std::size_t(0)})
    {
        M2DSliceContainerIterator it(path, 44, true, 0, true, keep);
        ASSERT_TRUE(it.IsScanned()) << row.what << ": " << it.GetLastError();
        ASSERT_EQ(it.GetNumSlices(), 2u) << row.what;
        // Layer 1 is fetched twice and layer 0 once more after it. A layer has to start from the
        // values in force at its place in the file, not from those the previous fetch left behind.
        for (unsigned long i : {0ul, 1ul, 1ul, 0ul})
        {
            M2DSlice slice;
            it.GetSlice(slice, i);
            EXPECT_EQ(BlocksOf(slice), i == 0 ? row.first : row.second)
                << row.what << ", layer " << i << ", keep " << keep;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LmfBlockRoom, testing::ValuesIn(BlockRows()), TrevTest::RowName());

namespace
{
struct DamageRow
{
    char const* what;
    std::string sections;
    // A part of the expected error text; the test searches for it, so the words around it may
    // vary.
    char const* reason;
};

// Overwrites the four length bytes at the given offset and leaves the data alone, so the record
// claims another size than it has. It works on a copy, and the offset must leave four bytes inside
// the record.
std::string Lying(std::string record, std::size_t at, unsigned int length)
{
    std::memcpy(&record[at], &length, 4);
    return record;
}

std::vector<DamageRow> DamageRows()
{
    // The intact triangle takes 36 bytes: two heads of 6 and 24 bytes of points, so its lengths
    // are 30 at offset 2 and 24 at offset 8. A 20 at offset 8 stays inside the section but makes
    // two and a half points, while 4096 leaves the section.
    std::string const contour = LmfImage::Contour(Tri);
    // A contour record: its head (6 bytes), then the point record's head (id at 6, length at 8).
    return {
        {"points past their section behind a contour", contour + Lying(contour, 8, 4096),
         "runs past its section"},
        {"a contour past the layer behind a contour", contour + Lying(contour, 2, 0x7FFFFFFFu),
         "runs past its layer section"},
        {"points not whole behind a contour", contour + Lying(contour, 8, 20), "whole number of points"},
        {"an attribute of 3 bytes behind a contour",
         contour + LmfImage::Record(2, LmfImage::Record(6, "abc") + LmfImage::Record(3, PointsData(Tri))),
         "is not 4 bytes long"},
        {"a cut record head behind a contour", contour + LmfImage::Record(2, std::string("\x03\x00\x10", 3)),
         "cut off"},
        {"a coordinate behind a contour", contour + LmfImage::Contour({{1e30f, 0}, {1, 0}, {0, 1}}),
         "usable number"},
    };
}
} // namespace

class LmfBlockRoomDamage : public testing::TestWithParam<DamageRow>
{
};

// Damage in the records after a block's first one fails the file with the reason of the record itself:
// looking ahead neither hides nor changes it.
TEST_P(LmfBlockRoomDamage, FailsWithTheReasonOfTheDamagedRecord)
{
    DamageRow const& row = GetParam();
    LmfImage image;
    image.Layer(1000, row.sections);
    std::string const path = image.Save("rooms-damaged.lmf");
    for (std::size_t keep : {M2DSliceContainerIterator::DefaultKeepBytes, std::size_t(0)})
    {
        M2DSliceContainerIterator it(path, 44, true, 0, true, keep);
        EXPECT_FALSE(it.IsScanned()) << row.what;
        EXPECT_NE(it.GetLastError().find(row.reason), std::string::npos)
            << row.what << ": " << it.GetLastError();
    }
    // The reader is held in a pointer of its own because the error text is taken from it after the
    // container has failed. The reason has to be the same as the scan gave.
    auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_lmf());
    M2DSliceContainerIO io(format);
    auto stack = NewStack();
    EXPECT_FALSE(io.ReadContainer(*stack, path, true)) << row.what;
    EXPECT_NE(format->GetLastError().find(row.reason), std::string::npos)
        << row.what << ": " << format->GetLastError();
}

INSTANTIATE_TEST_SUITE_P(Rows, LmfBlockRoomDamage, testing::ValuesIn(DamageRows()), TrevTest::RowName());
