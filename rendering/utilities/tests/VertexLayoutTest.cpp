/*
 * Checks the description word of a vertex, the strides and offsets derived from it, the record
 * types, and a source that hands out vertices in chunks. A description holds the counts of
 * positions, normals, texture coordinates and colours. The accessors turn it and an index into a
 * byte offset, and the records are read through the same accessors, so both must agree on the
 * layout. The source test shows the order of calls: prepare, extract until zero comes back, clean
 * up, and prepare again for another pass.
 */
#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/VertexLayout.h"
#include "rendering/utilities/VertexSource.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

// Each count fills one byte of the word, positions lowest, so {1, 2, 3, 4} packs to 0x04030201. A
// position or normal takes 12 bytes, a texture coordinate 8 and a colour 4, which makes the stride
// 12 + 24 + 24 + 16 = 76 and the number of attributes 10.
TEST(VertexDescriptionTest, StandardDescriptionsPackAndStride)
{
    struct Case
    {
        VertexDescription description;
        std::uint32_t value;
        std::uint64_t stride;
        unsigned attributes;
    };
    Case const cases[] = {
        {GetVertexPDescription(), 0x00000001u, 12, 1},    {GetVertexPCDescription(), 0x01000001u, 16, 2},
        {GetVertexPNDescription(), 0x00000101u, 24, 2},   {GetVertexPNCDescription(), 0x01000101u, 28, 3},
        {GetVertexPNTDescription(), 0x00010101u, 32, 3},  {GetVertexPNTCDescription(), 0x01010101u, 36, 4},
        {GetVertexPTDescription(), 0x00010001u, 20, 2},   {GetVertexPTCDescription(), 0x01010001u, 24, 3},
        {VertexDescription{2, 0, 0, 0}, 0x00000002u, 24, 2}, {VertexDescription{1, 2, 3, 4}, 0x04030201u, 76, 10},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.description.Value(), c.value);
        EXPECT_EQ(GetStride(c.description), c.stride) << std::hex << c.value;
        EXPECT_EQ(GetNumberOfAttributes(c.description), c.attributes) << std::hex << c.value;
        std::uint32_t image = 0;
        // Copying the bytes reads the object without breaking the aliasing rules. The check holds
        // on a little-endian machine, where the first count is the lowest byte of the word.
        std::memcpy(&image, &c.description, 4);
        EXPECT_EQ(image, c.value) << "the record reads as the little-endian word";
        EXPECT_EQ(VertexDescription{c.value}, c.description);
    }
}

// One description is a subset of another when none of its four counts is larger. Comparing the
// packed words would not do: PNT is 0x00010101 and PNC is 0x01000101, so PNT is the smaller
// number, yet it has a texture coordinate that PNC lacks.
TEST(VertexDescriptionTest, SubSetComparesEveryCount)
{
    EXPECT_TRUE(IsSubSet(GetVertexPDescription(), GetVertexPNCDescription()));
    EXPECT_FALSE(IsSubSet(GetVertexPNTDescription(), GetVertexPNCDescription()));
    EXPECT_TRUE(IsSubSet(GetVertexPNTCDescription(), GetVertexPNTCDescription()));
    EXPECT_FALSE(IsSubSet(VertexDescription{2, 0, 0, 0}, GetVertexPNTCDescription()));
    EXPECT_TRUE(IsSubSet(VertexDescription{}, GetVertexPDescription()));
}

// Each accessor reads and writes its attribute at the offset the layout gives, and only those bytes.
TEST(VertexLayoutTest, AccessorsUseTheLayoutOffsets)
{
    VertexDescription const d{2, 2, 2, 2}; // offsets: positions 0, 12; normals 24, 36; uv 48, 56; colours 64, 68
    ASSERT_EQ(GetStride(d), 72u);
    // Three vertices are filled with a marker byte and the middle one, bytes 72 to 143, is
    // written. A stray write before or after an attribute then shows as a byte that is no longer
    // 0xEE.
    std::vector<unsigned char> buffer(3 * 72, 0xEE);
    void* v = GetVertexAt(1, buffer.data(), d);
    EXPECT_EQ(static_cast<unsigned char*>(v) - buffer.data(), 72);
    EXPECT_EQ(GetVertexAt(2, static_cast<void const*>(buffer.data()), d), buffer.data() + 144);

    // Index 1 means the second attribute of its kind, so the offsets within the vertex are 0 + 12,
    // 24 + 12, 48 + 8 and 64 + 4.
    SetPosition(1, v, d, {1, 2, 3});
    SetNormal(1, v, d, {4, 5, 6});
    SetTextureCoordinate(1, v, d, {7, 8});
    SetRgba(1, v, d, {9, 10, 11, 12});
    float f[3];
    std::memcpy(f, buffer.data() + 72 + 12, 12);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[2], 3);
    std::memcpy(f, buffer.data() + 72 + 36, 12);
    EXPECT_EQ(f[1], 5);
    std::memcpy(f, buffer.data() + 72 + 56, 8);
    EXPECT_EQ(f[1], 8);
    EXPECT_EQ(buffer[72 + 68], 9);
    EXPECT_EQ(buffer[72 + 71], 12);
    // Nothing else was touched.
    EXPECT_EQ(buffer[72 + 0], 0xEE);
    EXPECT_EQ(buffer[72 + 24], 0xEE);
    EXPECT_EQ(buffer[72 + 48], 0xEE);
    EXPECT_EQ(buffer[72 + 64], 0xEE);
    // Byte 143 is the last of the middle vertex and 144 the first of the next, so the colour write
    // ends exactly at the border.
    EXPECT_EQ(buffer[143], 12);
    EXPECT_EQ(buffer[144], 0xEE);

    MMPoint3d<float> const p = GetPosition(1, v, d), n = GetNormal(1, v, d);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 3);
    EXPECT_EQ(n.y, 5);
    EXPECT_EQ(GetTextureCoordinate(1, v, d), std::make_pair(7.0f, 8.0f));
    EXPECT_EQ(GetRgba(1, v, d), (std::array<unsigned char, 4>{9, 10, 11, 12}));
}

// Reading a record through the accessors works while its fields follow the order of the
// description without padding. In VertexPTC the five floats take bytes 0 to 19 and the colour
// bytes 20 to 23.
TEST(VertexLayoutTest, RecordsMatchTheAccessors)
{
    VertexPN const pn(1, 2, 3, 4, 5, 6);
    MMPoint3d<float> const normal = GetNormal(0, &pn, GetVertexPNDescription()); // bytes 12..23
    EXPECT_EQ(normal.x, 4);
    EXPECT_EQ(normal.z, 6);

    VertexPTC const ptc(1, 2, 3, 0.25f, 0.75f, 10, 20, 30, 40);
    EXPECT_EQ(GetRgba(0, &ptc, GetVertexPTCDescription()), (std::array<unsigned char, 4>{10, 20, 30, 40}));
    EXPECT_EQ(GetTextureCoordinate(0, &ptc, GetVertexPTCDescription()), std::make_pair(0.25f, 0.75f));

    VertexPNTC const full(MMPoint3d<float>(1, 2, 3), MMPoint3d<float>(4, 5, 6), 7, 8, 9, 10, 11, 12);
    VertexDescription const d = GetVertexPNTCDescription();
    EXPECT_EQ(GetPosition(0, &full, d).y, 2);
    EXPECT_EQ(GetNormal(0, &full, d).x, 4);
    EXPECT_EQ(GetTextureCoordinate(0, &full, d).second, 8);
    EXPECT_EQ(GetRgba(0, &full, d)[3], 12);
}

TEST(VertexRecordTest, ColorConstructorsStoreTheColourBytes)
{
    // Channels are limited to the range 0 to 1, scaled by 255 and rounded: 1.2 gives 255, -0.1
    // gives 0, and 0.5 gives 127.5, which is stored as 128.
    Common::Color const c(1.2f, 0.5f, -0.1f, 1.0f);
    VertexPC const pc(MMPoint3d<float>(1, 2, 3), c);
    EXPECT_EQ(pc.r, 255);
    EXPECT_EQ(pc.g, 128);
    EXPECT_EQ(pc.b, 0);
    EXPECT_EQ(pc.a, 255);
    VertexPNC const pnc(MMPoint3d<float>(1, 2, 3), MMPoint3d<float>(0, 0, 1), c);
    EXPECT_EQ(pnc.g, 128);
    EXPECT_EQ(pnc.nz, 1);
}

// Equality compares numbers, not bytes. A record with a NaN is unequal even to itself, though
// memcmp finds its copy identical, and 0.0 equals -0.0 though their bytes differ. Replacing the
// comparison with memcmp would break both.
TEST(VertexRecordTest, EqualityIsFieldWiseAndIeee)
{
    VertexPN a(1, 2, 3, 0, 0, 1), b = a;
    EXPECT_TRUE(a == b);
    b.nz = 0.5f;
    EXPECT_TRUE(a != b);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    VertexPN n1(nan, 2, 3, 0, 0, 1), n2 = n1;
    EXPECT_EQ(std::memcmp(&n1, &n2, sizeof n1), 0);
    EXPECT_FALSE(n1 == n2);
    EXPECT_TRUE(n1 != n1);
    EXPECT_TRUE(VertexP(0.0f, 0, 0) == VertexP(-0.0f, 0, 0));
    EXPECT_FALSE(VertexPTC(0, 0, 0, 0, 0, 1, 2, 3, 4) == VertexPTC(0, 0, 0, 0, 0, 1, 2, 3, 5));
    EXPECT_TRUE(VertexPNTC(0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6) == VertexPNTC(0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6));
}

// Every field of every record takes part in ==: a copy with any one float or colour byte changed is
// unequal, and != says the opposite.
template <typename Record>
void ExpectEveryFieldCompared(Record const& base, VertexDescription const& d, char const* name)
{
    // Colours stand at the end of a record and the rest is floats. For VertexPC, 16 bytes less 4
    // leave floats at 0, 4 and 8 and colour bytes at 12 to 15.
    std::size_t const colourBytes = 4u * d.GetColorCount();
    // The step is chosen from the position just tested: 4 bytes past a float, 1 past a colour
    // byte.
    for (std::size_t at = 0; at < sizeof(Record); at += at < sizeof(Record) - colourBytes ? 4 : 1)
    {
        Record changed = base;
        if (at < sizeof(Record) - colourBytes)
        {
            float f;
            std::memcpy(&f, reinterpret_cast<unsigned char*>(&changed) + at, 4);
            // The sum has to differ from the old value. The small numbers passed in ensure that,
            // whereas 16777216 + 1 would round back to 16777216 in a float.
            f += 1.0f;
            std::memcpy(reinterpret_cast<unsigned char*>(&changed) + at, &f, 4);
        }
        else
            reinterpret_cast<unsigned char*>(&changed)[at] ^= 1u;
        EXPECT_FALSE(base == changed) << name << " byte " << at;
        EXPECT_TRUE(base != changed) << name << " byte " << at;
    }
    EXPECT_TRUE(base == Record(base)) << name;
}

// The description has to fit the record, since its colour count decides where the floats end. A
// new record type needs a call of its own here.
TEST(VertexRecordTest, EqualityLooksAtEveryField)
{
    ExpectEveryFieldCompared(VertexP(1, 2, 3), GetVertexPDescription(), "P");
    ExpectEveryFieldCompared(VertexPC(1, 2, 3, 4, 5, 6, 7), GetVertexPCDescription(), "PC");
    ExpectEveryFieldCompared(VertexPN(1, 2, 3, 4, 5, 6), GetVertexPNDescription(), "PN");
    ExpectEveryFieldCompared(VertexPNC(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), GetVertexPNCDescription(), "PNC");
    ExpectEveryFieldCompared(VertexPNT(1, 2, 3, 4, 5, 6, 7, 8), GetVertexPNTDescription(), "PNT");
    ExpectEveryFieldCompared(VertexPNTC(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), GetVertexPNTCDescription(),
                             "PNTC");
    ExpectEveryFieldCompared(VertexPT(1, 2, 3, 4, 5), GetVertexPTDescription(), "PT");
    ExpectEveryFieldCompared(VertexPTC(1, 2, 3, 4, 5, 6, 7, 8, 9), GetVertexPTCDescription(), "PTC");
}

// The first coordinate that differs decides, so (0, 9, 9) comes before (1, 0, 0). A NaN there
// makes the comparison false both ways, so such vertices do not fit the ordering that std::sort
// and std::set require.
TEST(VertexRecordTest, VertexPOrdersLexicographically)
{
    EXPECT_TRUE(VertexP(1, 2, 3) < VertexP(1, 2, 4));
    EXPECT_FALSE(VertexP(1, 2, 4) < VertexP(1, 2, 3));
    EXPECT_TRUE(VertexP(0, 9, 9) < VertexP(1, 0, 0));
    EXPECT_FALSE(VertexP(1, 2, 3) < VertexP(1, 2, 3));
    float const nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(VertexP(nan, 0, 0) < VertexP(1, 0, 0));
    EXPECT_FALSE(VertexP(1, 0, 0) < VertexP(nan, 0, 0));
}

TEST(VertexHelpersTest, UnitSquareAndNormalized)
{
    VertexP square[6];
    FillUnitSquare(square);
    // Two triangles share the diagonal from (-1, -1) to (1, 1), and both run counter-clockwise
    // when y points up.
    float const expected[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(square[i], VertexP(expected[i][0], expected[i][1], 0)) << i;
    }
    FillUnitSquare(square, 0.5f);
    EXPECT_EQ(square[5].z, 0.5f);

    // A vector of length zero has no direction; it comes back as zero, where dividing by the
    // length would give NaN.
    MMPoint3d<float> const zero = Normalized(MMPoint3d<float>(0, 0, 0));
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    EXPECT_EQ(zero.z, 0);
    MMPoint3d<float> const n = Normalized(MMPoint3d<float>(3, 0, 4));
    EXPECT_EQ(n.x, 0.6f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 0.8f);
}

// A minimal source that serves both consumer orders: the bound holds before and after the rewind.
class CountingSource : public IVertexSource
{
public:
    explicit CountingSource(unsigned count) : _count(count) {}
    VertexDescription GetVertexDescription() const override { return GetVertexPDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return {}; }
    std::uint64_t GetVertexCountUpperBound() const override { return _count; }
    // Moves the cursor back to the first vertex. Without this call after a full pass, extraction
    // would go on returning zero.
    void PrepareForExtraction() override { _next = 0; }
    // Writes at most maxCount records and carries on at the cursor in the next call. The buffer
    // must have room for maxCount records of type VertexP. With 5 vertices and chunks of 2, the
    // calls return 2, 2, 1 and then 0, which marks the end.
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        unsigned long written = 0;
        for (auto* out = static_cast<VertexP*>(buffer); written < maxCount && _next < _count; ++written, ++_next)
            out[written] = VertexP(static_cast<float>(_next), 0, 0);
        return written;
    }

private:
    unsigned _count;
    // Index of the next vertex to hand out, kept between calls and never above _count.
    unsigned _next = 0;
};

TEST(VertexSourceTest, ChunkedPassesStartOverAndEndWithZero)
{
    CountingSource source(5);
    source.PrepareForExtraction();
    std::vector<VertexP> chunk(2);
    std::vector<float> seen;
    // The last chunk is short, so the inner loop stops at n: the third call fills one entry, and
    // the other still holds a vertex of the second call.
    for (std::uint64_t n; (n = source.ExtractVertices(chunk.data(), 2)) != 0;)
        for (std::uint64_t i = 0; i < n; ++i)
            seen.push_back(chunk[i].x);
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 3, 4}));
    EXPECT_EQ(source.ExtractVertices(chunk.data(), 2), 0u);
    source.CleanUpAfterExtraction();
    source.PrepareForExtraction();
    EXPECT_EQ(source.ExtractVertices(chunk.data(), 2), 2u);
    EXPECT_EQ(chunk[0].x, 0);
    MBoundingBox3D<float> const box = source.GetBoundingBox();
    // The source returns a box built without points, and its minimum is FLT_MAX rather than 0, so
    // it does not pass for a box at the origin.
    EXPECT_EQ(box.GetMin(0), FLT_MAX);
}

} // namespace
} // namespace TrevSDK::Rendering
