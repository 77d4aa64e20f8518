/*
 * Checks that meshes written by the compressed streamer come back with the same triangles, that
 * the bytes follow an exact layout, and that damaged or unsupported input is refused. Many tests
 * go through Save, which writes a mesh into a MemoryOut, and Load, which replays the bytes through
 * a MemoryIn into a second mesh; the triangles of both are then brought to a comparable order. The
 * byte tests count fixed offsets: an 18-byte header, an optional structure block, one record per
 * step, and a closing 0xFF. A change to the header or to a record shifts the literal offsets in
 * many tests at once. A failed load shows itself in two ways, a false result or a thrown
 * MGenericRead, and the tests tell them apart.
 */
#include "MeshBuilding.h"

#include "common/progress/IProgressDelegate.h"
#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXError.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"
#include "triangles/data/persistence/MStlCompressedStreamer.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
using Corners = std::array<std::array<long, 3>, 3>;
using TrevSDK::FileIO::MSAXError::MGenericRead;
using TrevSDK::FileIO::MSAXError::MGenericWrite;

// A blob stream that collects its bytes in memory.
class MemoryOut : public MSAXStreamBinaryOut
{
public:
    using MSAXStreamBinaryOut::WriteBuffer;
    // Appends at the end and reports the full size, so a write to this stream is never short. The
    // using-declaration above keeps the base overloads visible, which this override would
    // otherwise hide.
    int WriteBuffer(char const* data, int size) override
    {
        bytes.insert(bytes.end(), data, data + size);
        return size;
    }
    void StartWritingBits() override {}
    void StopWritingBits() override {}
    // Bits are dropped, so only what goes through WriteBuffer can show up in the compared bytes.
    void WriteBit(bool) override {}
    Bytes bytes;
};

// A blob stream over bytes in memory.
class MemoryIn : public MSAXStreamBinaryIn
{
public:
    explicit MemoryIn(Bytes data) : bytes(std::move(data)) {}
    using MSAXStreamBinaryIn::ReadBuffer;
    // Hands out at most what is left and returns that count: with 3 bytes left, a request for 4
    // yields 3, and the next one yields 0. The truncation tests depend on this short count, since
    // it is the only sign of the end that the reader gets from here.
    int ReadBuffer(char* data, int size) override
    {
        // The subtraction cannot wrap, because `at` advances only by amounts already limited to
        // the remainder and so never passes the size.
        int const n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(size), bytes.size() - at));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0)
            std::memcpy(data, bytes.data() + at, static_cast<std::size_t>(n));
        at += static_cast<std::size_t>(n);
        return n;
    }
    void StartReadingBits() override {}
    void StopReadingBits() override {}
    bool ReadBit() override { return false; }
    int GetBlobSize() override { return static_cast<int>(bytes.size()); }
    int GetBlobOffset() override { return 0; }
    Bytes bytes;
    // Read position, counted from the start of the bytes. GetBlobOffset does not follow it and
    // stays 0.
    std::size_t at = 0;
};

// Writes the mesh and returns the stream. A failed save is recorded as a test failure but does not
// stop the caller, which then works on whatever bytes were collected. An exception from the writer
// passes through, so the tests that expect one build their own writer.
Bytes Save(MStlBase& mesh, bool withSurfaces, bool withStructure, long version = 200)
{
    MemoryOut out;
    MStlCompressedStreamerOutSAX writer(&mesh, out);
    // The version has to be set before Save, since it is part of the header that Save writes.
    writer.SetVersion(version);
    EXPECT_TRUE(writer.Save(withSurfaces, withStructure));
    // The bytes are copied while the writer still exists, so they hold only what Save itself has
    // passed on, nothing that a destructor might add.
    return out.bytes;
}

// Returns the reader's answer and lets its exceptions through. Callers rely on the difference: a
// refused version or surface count gives false, while cut or corrupt data throws MGenericRead.
bool Load(Bytes const& bytes, MStlBase& mesh)
{
    MemoryIn in(bytes);
    MStlCompressedStreamerInSAX reader(&mesh, in);
    return reader.Load();
}

// Corners of a triangle rotated so that the smallest corner comes first (orientation kept).
Corners Canonical(Corners c)
{
    // Corners compare lexicographically by x, y, z. For (5,0,0), (0,0,0), (0,5,0) the smallest is
    // at index 1, and the rotation gives (0,0,0), (0,5,0), (5,0,0). Sorting the corners instead
    // would make a flipped triangle equal to the original and hide an orientation error.
    auto const first = std::min_element(c.begin(), c.end()) - c.begin();
    std::rotate(c.begin(), c.begin() + first, c.end());
    return c;
}

// The canonical triangles of each surface, each surface's list sorted.
std::vector<std::vector<Corners>> SurfaceTriangles(MStlBase& mesh)
{
    // The outer list keeps the order in which the surfaces are collected, so two results are equal
    // only if each surface matches the one at the same place. Only the triangles inside a surface
    // lose their order.
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    std::vector<std::vector<Corners>> result;
    for (MStlSurface* s : surfaces)
    {
        std::vector<Corners> list;
        for (auto* node = s->GetTriangleList().GetHead(); node != nullptr; node = node->next)
        {
            Corners c;
            for (int k = 0; k < 3; ++k)
                c[k] = {node->element.GetPoint(k)->GetX(), node->element.GetPoint(k)->GetY(),
                        node->element.GetPoint(k)->GetZ()};
            list.push_back(Canonical(c));
        }
        std::sort(list.begin(), list.end());
        result.push_back(list);
    }
    return result;
}

// Drops the division into surfaces, for tests where the target mesh may group its triangles
// differently.
std::vector<Corners> AllTriangles(MStlBase& mesh)
{
    std::vector<Corners> all;
    for (auto const& s : SurfaceTriangles(mesh))
        all.insert(all.end(), s.begin(), s.end());
    // Each surface's list arrives sorted, but their concatenation is not, so the whole has to be
    // sorted again.
    std::sort(all.begin(), all.end());
    return all;
}

void AddSingle(MStlBase& mesh)
{
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
}

// Four bytes, lowest first, whatever the byte order of the host: 256 becomes 00 01 00 00.
Bytes U32(std::uint32_t v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// Joins byte runs into one expected stream. Literal runs can be given in braces: {0xFF} is a list
// with the single byte 0xFF, not a vector of 255 zeros.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto const& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A mesh of the round-trip tables: an STL file of testdata/stl, or a mesh built in code.
struct StreamFixture
{
    char const* name;                        // the file name, or a name for the built mesh
    void (*build)(MStlBase& mesh) = nullptr; // builds the mesh; null reads the file
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; without it the output would show the raw bytes of the struct.
void PrintTo(StreamFixture const& fixture, std::ostream* os)
{
    *os << fixture.name;
}

// A built mesh cannot fail here, so false means that the STL file could not be read.
bool LoadFixture(StreamFixture const& fixture, MStlBase& mesh)
{
    if (fixture.build != nullptr)
    {
        fixture.build(mesh);
        return true;
    }
    return TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, std::string(TREV_TESTDATA_DIR) +
                                                                               "/stl/" + fixture.name);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "cube_ascii.stl"
// becomes "cube_ascii_stl". Names must also stay distinct after the replacement. The cast keeps
// negative char values away from isalnum, for which they are undefined.
std::string FixtureName(::testing::TestParamInfo<StreamFixture> const& info)
{
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Two cones joined at their common apex, their rims joined by a band: the apex leaves the border once the
// first cone is closed and comes back as a point already written when the second cone is reached.
void AddPinchedTorus(MStlBase& mesh)
{
    // Has to equal the number of rows in `rim`, because the loop below indexes both rims with it.
    int const n = 4;
    long const rim[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    // Both cones must use this one point object. Two points with equal coordinates would leave two
    // tips that do not meet, and the case of returning to a written point would not arise.
    MStlPoint* apex = mesh.AddPoint(0, 0, 0, false);
    std::vector<MStlPoint*> a, b;
    for (auto const& xy : rim)
    {
        a.push_back(mesh.AddPoint(xy[0], xy[1], 10L, false));
        b.push_back(mesh.AddPoint(xy[0], xy[1], -10L, false));
    }
    for (int i = 0; i < n; ++i)
    {
        // The last step wraps to the first rim point (3 + 1 becomes 0), which closes the band. The
        // corner orders make neighbours run through a shared edge in opposite directions: the
        // first cone has a[i]->a[k], the band a[k]->a[i]. The result is 16 triangles on 9 points.
        int const k = (i + 1) % n;
        mesh.AddTriangle(apex, a[i], a[k]);
        mesh.AddTriangle(a[i], b[i], b[k]);
        mesh.AddTriangle(a[i], b[k], a[k]);
        mesh.AddTriangle(apex, b[k], b[i]);
    }
}

// Two closed boxes wholly below zero and one across it: every seed holds negative coordinates.
void AddNegativeBoxes(MStlBase& mesh)
{
    MeshBuild::AddBox(mesh, -500, -400, -300, -100, -50, -1);
    MeshBuild::AddBox(mesh, -90000, -70000, -2, -80000, -60000, -1);
    MeshBuild::AddBox(mesh, -7, -8, -9, 1000, 2000, 3000);
}

// Closed boxes in the corners of the 32-bit range, -2^31 and 2^31 - 1 among their seed coordinates.
void AddBoxesAtInt32Limits(MStlBase& mesh)
{
    // The boxes lie at the limits but stay at most 3000 long on a side. A new point is stored as a
    // difference from a known one, and a box spanning the whole range would need differences that
    // do not fit in four bytes.
    long const low = std::numeric_limits<std::int32_t>::min();
    long const high = std::numeric_limits<std::int32_t>::max();
    MeshBuild::AddBox(mesh, low, low, low, low + 1000, low + 2000, low + 3000);
    MeshBuild::AddBox(mesh, high - 1000, high - 2000, high - 3000, high, high, high);
    MeshBuild::AddBox(mesh, low, high - 10, -5, low + 10, high, 5);
}

// Gives the protected encoders to the tests.
class OpenWriter : public MStlCompressedStreamerOutSAX
{
public:
    using MStlCompressedStreamerOutSAX::_Flush;
    using MStlCompressedStreamerOutSAX::_SaveSignedLong;
    using MStlCompressedStreamerOutSAX::_SaveUnsignedLong;
    using MStlCompressedStreamerOutSAX::MStlCompressedStreamerOut;
};
} // namespace

// Even without triangles the stream has its 18-byte header and the end byte, 19 bytes in all, and
// the point width is still 1 rather than 0. With structure the first flag byte is set and a
// surface count of 0 follows the header, which makes 23 bytes.
TEST(CompressedStream, EmptyMeshIsHeaderAndEnd)
{
    MStlBase mesh;
    Bytes const plain = Save(mesh, false, false);
    EXPECT_EQ(plain, Cat({U32(200), {0, 0}, U32(1), U32(1), U32(0), {0xFF}}));
    MStlBase structured;
    Bytes const withStructure = Save(structured, false, true);
    EXPECT_EQ(withStructure, Cat({U32(200), {1, 0}, U32(1), U32(1), U32(0), U32(0), {0xFF}}));
    MStlBase back;
    EXPECT_TRUE(Load(plain, back));
    EXPECT_EQ(back.GetNumTriangles(), 0u);
}

// The 59 bytes are 18 for the header, 1 for the seed's step byte, 9 x 4 = 36 for the coordinates,
// 3 zero bytes for the edges without a partner, and the end byte.
TEST(CompressedStream, SingleTriangleTakes59Bytes)
{
    MStlBase mesh;
    AddSingle(mesh);
    Bytes const bytes = Save(mesh, false, false);
    Bytes const expected = Cat({U32(200),
                                {0, 0},
                                U32(1),
                                U32(1),
                                U32(0),
                                {0x01},
                                U32(0),
                                U32(0),
                                U32(0),
                                U32(10),
                                U32(0),
                                U32(0),
                                U32(0),
                                U32(10),
                                U32(0),
                                {0, 0, 0, 0xFF}});
    ASSERT_EQ(bytes.size(), 59u);
    EXPECT_EQ(bytes, expected);
    MStlBase back;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(AllTriangles(back), AllTriangles(mesh));
}

// A seed's new corners hold their coordinates as 32-bit two's complement values, -2^31 included.
TEST(CompressedStream, SeedCoordinatesAreTwosComplement)
{
    MStlBase mesh;
    long const low = std::numeric_limits<std::int32_t>::min();
    long const high = std::numeric_limits<std::int32_t>::max();
    mesh.AddTriangle(-1, -2, -3, low, 0, high, 0, -1, low, nullptr);
    Bytes const bytes = Save(mesh, false, false);
    // Skips the header and the seed's step byte (18 + 1) in front and the three empty edges with
    // the end byte behind, which leaves the 36 coordinate bytes. Seed coordinates and differences
    // are stored differently: the sign-and-magnitude form used for differences has no room for
    // -2^31.
    Bytes const corners(bytes.begin() + 19, bytes.end() - 4);
    EXPECT_EQ(corners, Cat({{0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF},
                            {0x00, 0x00, 0x00, 0x80},
                            U32(0),
                            {0xFF, 0xFF, 0xFF, 0x7F},
                            U32(0),
                            {0xFF, 0xFF, 0xFF, 0xFF},
                            {0x00, 0x00, 0x00, 0x80}}));
    MStlBase back;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(MeshBuild::Triangles(back), MeshBuild::Triangles(mesh));
}

// The fourth point of two triangles on one edge comes as a new free point whose corner sits in bits 6, 7.
TEST(CompressedStream, SecondTriangleOfAnEdgeIsANewPointWithPosition)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(0, 10, 0, false);
    MStlPoint* d = mesh.AddPoint(10, 10, 0, false);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(d, c,
                     b); // holds the edge c->b, its new corner d at position 0
    // Byte 18 is the seed's step byte, 19 to 54 hold its coordinates, 55 answers for edge a->b and
    // 56 for b->c. The difference starts at 57 and is taken from b, not from c.
    Bytes const bytes = Save(mesh, false, false);
    // Header, seed (37 bytes), then the seed's first edge a->b has no partner: 00; edge b->c: type 2.
    ASSERT_GT(bytes.size(), 57u);
    EXPECT_EQ(bytes[55], 0x00);
    EXPECT_EQ(bytes[56],
              0x02); // type 2, position 0 (d is corner 0), one byte per difference
    EXPECT_EQ(Bytes(bytes.begin() + 57, bytes.begin() + 60), (Bytes{0, 10, 0})); // d - b = (0, 10, 0)
    MStlBase back;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(AllTriangles(back), AllTriangles(mesh));
}

// Stores the same second triangle in its three rotations and expects the two top bits of the step
// byte to name the place of the new corner d.
TEST(CompressedStream, PositionBitsFollowTheExpansionCorner)
{
    for (int rotation = 0; rotation < 3; ++rotation)
    {
        MStlBase mesh;
        MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
        MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
        MStlPoint* c = mesh.AddPoint(0, 10, 0, false);
        MStlPoint* d = mesh.AddPoint(10, 10, 0, false);
        mesh.AddTriangle(a, b, c);
        MStlPoint* second[3] = {d, c, b};
        // Rotation 0 gives d, c, b; rotation 1 gives b, d, c; rotation 2 gives c, b, d. So d moves
        // to position 0, 1, 2 and the byte becomes 0x02, 0x42, 0x82, while the orientation stays
        // the same.
        mesh.AddTriangle(second[(3 - rotation) % 3], second[(4 - rotation) % 3], second[(5 - rotation) % 3]);
        Bytes const bytes = Save(mesh, false, false);
        EXPECT_EQ(bytes[56], 0x02 + 64 * rotation) << rotation;
        MStlBase back;
        ASSERT_TRUE(Load(bytes, back));
        EXPECT_EQ(AllTriangles(back), AllTriangles(mesh)) << rotation;
    }
}

// A corner shared by two components is written once: the second seed refers to it by number.
TEST(CompressedStream, SharedCornerIsWrittenOnce)
{
    MStlBase mesh;
    MStlPoint* shared = mesh.AddPoint(0, 0, 0, false);
    mesh.AddTriangle(shared, mesh.AddPoint(10, 0, 0, false), mesh.AddPoint(0, 10, 0, false));
    mesh.AddTriangle(shared, mesh.AddPoint(-10, 0, 0, false), mesh.AddPoint(0, -10, 0, false));
    Bytes const bytes = Save(mesh, false, false);
    // First seed 37 bytes and three 00 after the header; the second seed flags corner 0 as written.
    ASSERT_GT(bytes.size(), 59u);
    // 0x80 marks corner 0 as already written and the low bits hold step type 1, a seed. The offset
    // is 18 + 37 + 3 = 58.
    EXPECT_EQ(bytes[58], 0x81);
    EXPECT_EQ(bytes[59], 0x00); // point number 0
    // The second seed needs 1 step byte, 1 byte for the point number and 24 for its two new
    // corners, 26 instead of 37. The total is 88.
    EXPECT_EQ(bytes.size(), 18u + 37u + 3u + (1u + 1u + 24u) + 3u + 1u);
    MStlBase back;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(AllTriangles(back), AllTriangles(mesh));
    // Five points, not six: the shared corner must come back as one point, which the comparison of
    // coordinates above cannot show.
    EXPECT_EQ(back.GetPointList().GetNumberOfPoints(), 5u);
}

struct EncodingCase
{
    long value;     // value to encode
    int bytes;      // width asked for
    Bytes expected; // stored bytes
};

// Runs the encoder directly, without a mesh walk, for values on both sides of each width limit.
class SignedEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

// The magnitude is stored lowest byte first and the sign takes the top bit of the last byte, so n
// bytes hold 8n - 1 bits of magnitude. 128 no longer fits in one byte and becomes 80 00; -128
// becomes 80 80. The same value must also give the asked width through RequiredBytes, or writer
// and width field would disagree.
TEST_P(SignedEncoding, SignAndMagnitude)
{
    MStlBase mesh;
    MemoryOut out;
    {
        OpenWriter writer(&mesh, out);
        writer._SaveSignedLong(GetParam().value, GetParam().bytes);
        // The encoder's bytes have to be flushed before they are compared, since no Save runs here
        // to do it.
        writer._Flush();
    }
    EXPECT_EQ(out.bytes, GetParam().expected);
    EXPECT_EQ(MStlCompressedStreamerOutSAX::RequiredBytes(GetParam().value),
              static_cast<unsigned long>(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Widths, SignedEncoding,
                         ::testing::Values(EncodingCase{127, 1, {0x7F}}, EncodingCase{-127, 1, {0xFF}},
                                           EncodingCase{0, 1, {0x00}}, EncodingCase{128, 2, {0x80, 0x00}},
                                           EncodingCase{-128, 2, {0x80, 0x80}},
                                           EncodingCase{32767, 2, {0xFF, 0x7F}},
                                           EncodingCase{32768, 3, {0x00, 0x80, 0x00}},
                                           EncodingCase{-8388607, 3, {0xFF, 0xFF, 0xFF}},
                                           EncodingCase{8388608, 4, {0x00, 0x00, 0x80, 0x00}},
                                           EncodingCase{-2147483647, 4, {0xFF, 0xFF, 0xFF, 0xFF}}));

// Unsigned values have no sign bit, so one byte reaches 255 where a signed one ends at 127. The
// last value needs 40 bits and still answers 4, so the result is capped and does not prove that a
// value fits.
TEST(CompressedStream, UnsignedWidths)
{
    EXPECT_EQ(MStlCompressedStreamerOutSAX::RequiredBytes(255ul), 1u);
    EXPECT_EQ(MStlCompressedStreamerOutSAX::RequiredBytes(256ul), 2u);
    EXPECT_EQ(MStlCompressedStreamerOutSAX::RequiredBytes(65535ul), 2u);
    EXPECT_EQ(MStlCompressedStreamerOutSAX::RequiredBytes(65536ul), 3u);
    EXPECT_EQ(MStlCompressedStreamerOutSAX::RequiredBytes(16777216ul), 4u);
    EXPECT_EQ(MStlCompressedStreamerOutSAX::RequiredBytes(0xFFFFFFFFFFul), 4u);
}

// A coordinate difference of 127 takes one byte, 128 two.
TEST(CompressedStream, DifferenceWidthIsTheLargestOfTheAxes)
{
    for (long dy : {127l, 128l})
    {
        MStlBase mesh;
        MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
        MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
        MStlPoint* c = mesh.AddPoint(0, 10, 0, false);
        // Seen from b the difference is (1, dy, 1), so dy alone decides the width. Seen from c it
        // would be dy - 10, and 128 would still fit in one byte; the test therefore also fixes
        // which end of the edge is the base.
        MStlPoint* d = mesh.AddPoint(11, dy, 1, false);
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(d, c, b);
        Bytes const bytes = Save(mesh, false, false);
        int const w = dy == 127 ? 1 : 2;
        // The width less one is stored from bit 3 upwards: one byte gives 0x02, two bytes give
        // 0x0A.
        EXPECT_EQ(bytes[56], 0x02 + 8 * (w - 1)) << dy;
        MStlBase back;
        ASSERT_TRUE(Load(bytes, back));
        EXPECT_EQ(AllTriangles(back), AllTriangles(mesh));
    }
}

// The older version has no position bits, so a triangle can come back starting at another corner.
// AllTriangles rotates each one to its smallest corner, which makes the comparison independent of
// that.
TEST(CompressedStream, Version199IsWrittenAndReadWithoutPositions)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 100, 200, 300);
    Bytes const bytes = Save(mesh, false, false, 199);
    EXPECT_EQ(bytes[0], 199);
    MStlBase back;
    ASSERT_TRUE(Load(bytes, back));
    // Corner 0 holds the expansion point: the same triangles up to rotation.
    EXPECT_EQ(AllTriangles(back), AllTriangles(mesh));
}

// The header read back: the version sign-extended, and any non-zero flag byte true.
TEST(CompressedStream, HeaderVersionIsSignedAndFlagBytesAreNonZeroForTrue)
{
    // All other bytes, the widths among them, stay zero. Reading the parameters alone must accept
    // that, although a full load refuses a point width of zero. The value 7 shows that a flag is
    // tested for non-zero and not for 1.
    Bytes header(18, 0);
    for (int i = 0; i < 4; ++i)
        header[i] = 0xFF; // version -1
    header[4] = 2;
    header[5] = 7;
    MemoryIn in(header);
    MStlCompressedStreamerParameters parameters;
    in >> parameters;
    EXPECT_EQ(parameters.m_version, -1);
    EXPECT_TRUE(parameters.m_withStructure);
    EXPECT_TRUE(parameters.m_withSurfaces);
}

// One above the version that Save writes by default must give false, not an exception, and must
// leave the target mesh empty.
TEST(CompressedStream, NewerVersionIsRefused)
{
    MStlBase mesh;
    AddSingle(mesh);
    Bytes bytes = Save(mesh, false, false);
    bytes[0] = 201;
    MStlBase back;
    EXPECT_FALSE(Load(bytes, back));
    EXPECT_EQ(back.GetNumTriangles(), 0u);
}

// The structure block does not create surfaces. The target must already have as many as the block
// names, here exactly one; with none or two, Load answers false.
TEST(CompressedStream, StructureNeedsTheSurfacesOfTheMesh)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    Bytes const bytes = Save(mesh, false, true);
    MStlBase noSurface;
    EXPECT_FALSE(Load(bytes, noSurface));
    MStlBase back;
    back.AddNewSurface();
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(SurfaceTriangles(back), SurfaceTriangles(mesh));
    // More surfaces than the block names are refused as well as fewer.
    MStlBase tooMany;
    tooMany.AddNewSurface();
    tooMany.AddNewSurface();
    EXPECT_FALSE(Load(bytes, tooMany));
}

// Surface numbers are written only when asked for: without the flag the header's surface width is 0,
// however many surfaces the mesh has.
TEST(CompressedStream, SurfaceNumbersOnlyWhenAskedFor)
{
    MStlBase mesh;
    mesh.AddTriangle(mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(10, 0, 0, false),
                     mesh.AddPoint(0, 10, 0, false), mesh.AddNewSurface());
    mesh.AddTriangle(mesh.AddPoint(20, 0, 0, false), mesh.AddPoint(30, 0, 0, false),
                     mesh.AddPoint(20, 10, 0, false), mesh.AddNewSurface());
    ASSERT_GE(mesh.GetNumSurfaces(), 2u);
    // Offset 14 is the low byte of the header's last field, the width of a surface number.
    EXPECT_EQ(Save(mesh, false, false)[14], 0);
    EXPECT_EQ(Save(mesh, true, false)[14], 1);
}

// A seed corner written before is flagged by its own position: 0x10 for corner 1, 0x20 for corner 2.
TEST(CompressedStream, AWrittenSeedCornerIsFlaggedByItsPosition)
{
    for (int const position : {1, 2})
    {
        MStlBase mesh;
        MStlPoint* shared = mesh.AddPoint(0, 0, 0, false);
        mesh.AddTriangle(shared, mesh.AddPoint(10, 0, 0, false), mesh.AddPoint(0, 10, 0, false));
        MStlPoint* corners[3] = {mesh.AddPoint(-10, 0, 0, false), mesh.AddPoint(0, -10, 0, false),
                                 mesh.AddPoint(-10, -10, 0, false)};
        // Puts the shared point at the tested position; the point it replaces is used by no
        // triangle. The seed byte is then the type 1 plus the flag, 0x11 or 0x21.
        corners[position] = shared;
        mesh.AddTriangle(corners[0], corners[1], corners[2]);
        Bytes const bytes = Save(mesh, false, false);
        ASSERT_GT(bytes.size(), 58u);
        EXPECT_EQ(bytes[58], position == 1 ? 0x11 : 0x21) << position;
        MStlBase back;
        ASSERT_TRUE(Load(bytes, back));
        EXPECT_EQ(AllTriangles(back), AllTriangles(mesh)) << position;
    }
}

// A mesh of several surfaces keeps every triangle in its surface, with surface numbers or the structure.
TEST(CompressedStream, SurfacesSurviveWithNumbersAndWithStructure)
{
    for (int surfaces : {2, 3})
    {
        MStlBase mesh;
        for (int s = 0; s < surfaces; ++s)
        {
            MStlSurface* surface = mesh.AddNewSurface();
            // The box is built in a mesh of its own and copied triangle by triangle through
            // coordinates, because only the copy can name the target surface. The boxes span 0 to
            // 50, 100 to 150 and so on, so they never touch and no edge joins two surfaces.
            MStlBase box;
            MeshBuild::AddBox(box, 100 * s, 0, 0, 100 * s + 50, 50, 50);
            box.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                MStlTriangle const& t = node->element;
                mesh.AddTriangle(t.GetPoint(0)->GetX(), t.GetPoint(0)->GetY(), t.GetPoint(0)->GetZ(),
                                 t.GetPoint(1)->GetX(), t.GetPoint(1)->GetY(), t.GetPoint(1)->GetZ(),
                                 t.GetPoint(2)->GetX(), t.GetPoint(2)->GetY(), t.GetPoint(2)->GetZ(),
                                 surface);
            });
        }
        for (bool structure : {false, true})
        {
            // Exactly one of the two kinds of surface data is written on each pass, so each has to
            // restore the grouping by itself.
            Bytes const bytes = Save(mesh, !structure, structure);
            MStlBase back;
            for (int s = 0; s < surfaces; ++s)
                back.AddNewSurface();
            ASSERT_TRUE(Load(bytes, back)) << surfaces << structure;
            EXPECT_EQ(SurfaceTriangles(back), SurfaceTriangles(mesh)) << surfaces << structure;
        }
    }
}

// With the structure block, each surface's triangles come back in their list order.
TEST(CompressedStream, StructureKeepsTriangleOrder)
{
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/sphere_binary.stl"));
    // The lists are compared as they come, without sorting, because the order is what is being
    // tested.
    auto const before = MeshBuild::Triangles(mesh);
    Bytes const bytes = Save(mesh, false, true);
    MStlBase back;
    back.AddNewSurface();
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(MeshBuild::Triangles(back), before);
}

// Takes each fixture through the plain stream, the one with surface numbers and the one with the
// structure block.
class CompressedFixture : public ::testing::TestWithParam<StreamFixture>
{
};

// Every fixture comes back with the same triangles in every mode, and nearly every step is small.
TEST_P(CompressedFixture, RoundTripInEveryMode)
{
    MStlBase mesh;
    ASSERT_TRUE(LoadFixture(GetParam(), mesh)) << GetParam().name;
    auto const expected = SurfaceTriangles(mesh);
    for (int mode = 0; mode < 3; ++mode)
    {
        Bytes const bytes = Save(mesh, mode == 1, mode == 2);
        MStlBase back;
        // The surfaces are created before loading, as the structure block demands; the other two
        // modes get the same target so that one comparison serves all three.
        for (std::size_t s = 0; s < expected.size(); ++s)
            back.AddNewSurface();
        ASSERT_TRUE(Load(bytes, back)) << mode;
        EXPECT_EQ(SurfaceTriangles(back), expected) << mode;
        EXPECT_TRUE(back.TestConsistency());
        if (mode == 0)
        {
            // Only the plain mode is measured, as the other two add data of their own. Even a
            // triangle without neighbours takes just 40 bytes, 37 for its seed and 3 for its
            // edges, so the limit of 50 holds for a mesh of loose triangles too.
            EXPECT_LT(bytes.size(), 50u * mesh.GetNumTriangles() + 100u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CompressedFixture,
                         ::testing::Values(StreamFixture{"cube_ascii.stl"},
                                           StreamFixture{"sphere_binary.stl"},
                                           StreamFixture{"two_shells.stl"}, StreamFixture{"open_box.stl"},
                                           StreamFixture{"colored_binary.stl"},
                                           StreamFixture{"openscad_csg_ascii.stl"},
                                           StreamFixture{"openscad_example002_ascii.stl"},
                                           StreamFixture{"openscad_example004_binary.stl"},
                                           StreamFixture{"negative_boxes", AddNegativeBoxes},
                                           StreamFixture{"boxes_at_int32_limits", AddBoxesAtInt32Limits},
                                           StreamFixture{"pinched_torus", AddPinchedTorus}),
                         FixtureName);

// 5000000000 is above 2^31 - 1 = 2147483647, so a seed cannot store it. The stream must still be
// empty after the exception: the error has to come before any byte is passed on, not after half a
// mesh.
TEST(CompressedStream, CoordinateBeyond32BitsFailsTheWrite)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 5000000000l, 0, 0, 0, 10, 0, nullptr);
    MemoryOut out;
    MStlCompressedStreamerOutSAX writer(&mesh, out);
    EXPECT_THROW(writer.Save(false, false), MGenericWrite);
    EXPECT_TRUE(out.bytes.empty());
}

// Each coordinate here fits in 32 bits, but d lies 4000000000 from the edge it is attached to. The
// limit therefore concerns differences as well as coordinates.
TEST(CompressedStream, DifferenceBeyondFourBytesFailsTheWrite)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(-2000000000l, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(-2000000000l, 10, 0, false);
    MStlPoint* c = mesh.AddPoint(-2000000010l, 0, 0, false);
    MStlPoint* d = mesh.AddPoint(2000000000l, 10, 0, false);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(d, b, a);
    MemoryOut out;
    MStlCompressedStreamerOutSAX writer(&mesh, out);
    EXPECT_THROW(writer.Save(false, false), MGenericWrite);
    // A difference of exactly 2^31 either way does not fit either.
    for (long const sign : {1l, -1l})
    {
        MStlBase edge;
        // The two sides lie at -1073741824 and 1073741824, so the difference is 2147483648, one
        // more than the 31 bits of magnitude can hold. Sign and magnitude are symmetric, so -2^31
        // fails too, unlike in a seed.
        MStlPoint* p = edge.AddPoint(-sign * 1073741824l, 0, 0, false);
        MStlPoint* q = edge.AddPoint(-sign * 1073741824l, 10, 0, false);
        MStlPoint* r = edge.AddPoint(-sign * 1073741834l, 0, 0, false);
        MStlPoint* far = edge.AddPoint(sign * 1073741824l, 10, 0, false);
        edge.AddTriangle(p, q, r);
        edge.AddTriangle(far, q, p);
        MemoryOut edgeOut;
        MStlCompressedStreamerOutSAX edgeWriter(&edge, edgeOut);
        EXPECT_THROW(edgeWriter.Save(false, false), MGenericWrite) << sign;
    }
}

namespace
{
// Loads damaged bytes: a clean refusal (false or a read error) or a consistent mesh, never a crash.
void LoadDamaged(Bytes const& bytes, int surfaces)
{
    MStlBase back;
    for (int s = 0; s < surfaces; ++s)
        back.AddNewSurface();
    try
    {
        // The answer is ignored on purpose, because damage may hit a coordinate and still leave a
        // readable stream. Only MGenericRead is caught, so an exception of another type fails the
        // test.
        Load(bytes, back);
    }
    catch (MGenericRead const&)
    {
    }
    // Checked after a thrown error as well: a load that breaks off halfway must leave the mesh
    // usable.
    EXPECT_TRUE(back.TestConsistency());
}
} // namespace

// A cut stream must throw and not merely answer false. The prefixes run from the empty stream to
// one that is two bytes short; for a stream of 23 bytes, lengths 0 to 21.
TEST(CompressedStream, EveryTruncationIsAReadError)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 2000, 3000);
    for (bool structure : {false, true})
    {
        Bytes const bytes = Save(mesh, false, structure);
        for (std::size_t n = 0; n + 1 < bytes.size(); ++n)
        {
            MStlBase back;
            // Without this surface the structured stream would be turned down with false for its
            // surface count, before the reader came to the cut.
            back.AddNewSurface();
            EXPECT_THROW(Load(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)), back), MGenericRead)
                << structure << " " << n;
        }
    }
}

// One changed byte in an otherwise valid stream. The offsets belong to the mesh built in the test
// below and have to be counted again if that mesh or the format changes.
struct DamageCase
{
    char const* what; // what the damage probes
    std::size_t at;   // offset of the changed byte (from the end when `fromEnd`)
    unsigned char value;
    bool structure;
};

// With structure the first record starts at 18 + 4 + 4 = 26, so its triangle number is at 27,
// where 7 is out of range for two triangles. That record takes 1 + 1 + 36 bytes and three empty
// edges follow, so the second one starts at 67 and has its number at 68; a 0 there repeats the
// first triangle.
class DamagedStream : public ::testing::TestWithParam<DamageCase>
{
};

// Uses the mesh of SharedCornerIsWrittenOnce. In the plain stream the seed's three edges are
// answered at 55 to 57, so at 58 no edge is open and only a seed or the end can follow. 0xB1 there
// is a seed with all three flags set, 0x80, 0x10 and 0x20, and so brings no new corner.
TEST_P(DamagedStream, IsAReadError)
{
    MStlBase mesh;
    MStlPoint* shared = mesh.AddPoint(0, 0, 0, false);
    mesh.AddTriangle(shared, mesh.AddPoint(10, 0, 0, false), mesh.AddPoint(0, 10, 0, false));
    mesh.AddTriangle(shared, mesh.AddPoint(-10, 0, 0, false), mesh.AddPoint(0, -10, 0, false));
    Bytes bytes = Save(mesh, false, GetParam().structure);
    // Offsets count from the start of the stream. at() throws if a case points past the end, where
    // operator[] would write outside the vector.
    bytes.at(GetParam().at) = GetParam().value;
    MStlBase back;
    // The structured cases need this one surface to get past the surface count and reach the
    // damaged byte.
    back.AddNewSurface();
    EXPECT_THROW(Load(bytes, back), MGenericRead) << GetParam().what;
    EXPECT_TRUE(back.TestConsistency());
}

// Without structure the second seed sits at 58 with its point number at 59; with it, the header and the
// structure block (4 + 4) come first and each record carries a one-byte triangle number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStream,
    ::testing::Values(DamageCase{"point number out of range", 59, 9, false},
                      DamageCase{"point width zero", 6, 0, false},
                      DamageCase{"point width five", 6, 5, false},
                      DamageCase{"empty step with no open edge", 58, 0x00, false},
                      DamageCase{"growing step with no open edge", 58, 0x03, false},
                      DamageCase{"step that does not fit the contour", 55, 0x03, false},
                      DamageCase{"corner position three", 55, 0xC3 | 0x04, false},
                      DamageCase{"triangle number out of range", 27, 7, true},
                      DamageCase{"triangle number twice", 68, 0, true},
                      DamageCase{"structure announcing too many triangles", 22, 0xF0, true},
                      DamageCase{"seed whose corners are all written", 58, 0xB1, false}));

// Damage at random places is refused or read into a consistent mesh, never a crash.
TEST(CompressedStream, RandomDamageNeverCrashes)
{
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/two_shells.stl"));
    // The fixed seed gives the same damage on every run, so a failure can be repeated. Another
    // draw from the generator, or another order of modes, changes all later trials.
    std::mt19937 random(12345);
    for (int mode = 0; mode < 3; ++mode)
    {
        Bytes const bytes = Save(mesh, mode == 1, mode == 2);
        for (int trial = 0; trial < 300; ++trial)
        {
            Bytes damaged = bytes;
            // Changes one, two or three bytes in turn. A place can be drawn twice and a byte can
            // receive its old value, so the damaged stream may now and then equal the good one.
            for (int k = 0; k < 1 + trial % 3; ++k)
                damaged[random() % damaged.size()] = static_cast<unsigned char>(random());
            LoadDamaged(damaged, 1);
        }
    }
}

namespace
{
// Reports cancellation from the first query on and takes no other part: the notifications do
// nothing, and nested work gets a null delegate.
class CancellingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return true; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
};
} // namespace

// Cancelling does not break off the read. All 12 triangles of the box arrive and only the result
// says that it was cancelled, so false does not imply an empty mesh. The neighbour setting must
// also be on after this way out.
TEST(CompressedStream, CancelledReadReadsEverythingAndAnswersFalse)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    Bytes const bytes = Save(mesh, false, false);
    MemoryIn in(bytes);
    MStlBase back;
    back.SetKeepNeighbourInfo(true);
    MStlCompressedStreamerInSAX reader(&back, in);
    reader.SetReporterDelegate(std::make_shared<CancellingDelegate>());
    EXPECT_FALSE(reader.Load());
    EXPECT_EQ(back.GetNumTriangles(), 12u);
    EXPECT_TRUE(back.GetKeepNeighbourInfo());
}

// A closed mesh of 200,000 triangles spends under three bytes per triangle and reads back quickly.
TEST(CompressedStream, LargeGridRoundTrip)
{
    MStlBase mesh;
    // 317 x 317 quads give 100,489 points and 200,978 triangles, two for each point.
    int const n = 317; // a closed torus of n x n quads
    std::vector<MStlPoint*> p(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            p[static_cast<std::size_t>(i) * n + j] = mesh.AddPoint(i * 100, j * 100, (i * j) % 7, true);
    // The modulo joins the last row and column to the first, which closes the surface; without it,
    // index 317 would run past the grid.
    auto at = [&](int i, int j) { return p[static_cast<std::size_t>(i % n) * n + (j % n)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    Bytes const bytes = Save(mesh, false, false);
    // A new point with one-byte differences costs 1 + 3 = 4 bytes and serves two triangles. The
    // limit allows six bytes for such a pair, which leaves two for the other triangle and for the
    // wider steps at the seam.
    EXPECT_LT(bytes.size(), 3u * mesh.GetNumTriangles());
    MStlBase back;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(back.GetNumTriangles(), mesh.GetNumTriangles());
    EXPECT_EQ(back.GetPointList().GetNumberOfPoints(), mesh.GetPointList().GetNumberOfPoints());
}

namespace
{
// A fixture class of its own lets this test run on a different list of meshes than the round trip.
class IndependentDecoder : public ::testing::TestWithParam<StreamFixture>
{
};
} // namespace

// A decoder written on its own in Python reads what the writer wrote: the same triangles, and with the
// structure block the same triangles in the same order with the same corner order.
TEST_P(IndependentDecoder, ReadsTheWrittenTriangles)
{
    MStlBase mesh;
    ASSERT_TRUE(LoadFixture(GetParam(), mesh)) << GetParam().name;
    std::string const name = GetParam().name;
    // The process id and the fixture name keep test processes that run side by side from
    // overwriting each other's files.
    std::string const listing =
        ::testing::TempDir() + std::to_string(::getpid()) + "_compressed_expected_" + name + ".txt";
    {
        // The inner block closes the file, and so flushes it, before the decoder starts to read
        // it. Each line holds the nine coordinates of one triangle.
        std::ofstream out(listing);
        for (auto const& t : MeshBuild::Triangles(mesh))
        {
            for (auto const& c : t)
                out << c[0] << ' ' << c[1] << ' ' << c[2] << ' ';
            out << '\n';
        }
    }
    for (bool structure : {false, true})
    {
        Bytes const bytes = Save(mesh, !structure, structure);
        std::string const stream =
            ::testing::TempDir() + std::to_string(::getpid()) + "_compressed_stream_" + name + ".bin";
        {
            // The second pass uses the same file name, so the old content is cut off first; a
            // longer first stream would otherwise leave its tail behind. This block too must end
            // before the command runs.
            std::ofstream out(stream, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<char const*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        std::string const command = std::string(TREV_PYTHON3) + " " + TREV_TESTDATA_DIR +
                                    "/compressed_mesh_stream/decode_compressed_mesh.py " + stream + " " +
                                    listing;
        // Zero means that the command ran and the decoder accepted the stream. Only its standard
        // output is discarded, so its error messages still reach the test log.
        EXPECT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IndependentDecoder,
                         ::testing::Values(StreamFixture{"cube_ascii.stl"},
                                           StreamFixture{"sphere_binary.stl"},
                                           StreamFixture{"two_shells.stl"}, StreamFixture{"open_box.stl"},
                                           StreamFixture{"openscad_example004_binary.stl"},
                                           StreamFixture{"openscad_csg_ascii.stl"},
                                           StreamFixture{"negative_boxes", AddNegativeBoxes},
                                           StreamFixture{"boxes_at_int32_limits", AddBoxesAtInt32Limits}),
                         FixtureName);

// Triangle tables kept open by the caller receive the triangles in stream order on both sides, so that
// per-triangle data written in that order finds its triangles again.
TEST(CompressedStream, OpenTablesGetTheStreamOrderOnBothSides)
{
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/two_shells.stl"));
    for (bool structure : {false, true})
    {
        // The tables are opened before Save and stay open through the comparison, since it is
        // their content after writing that is tested.
        MStlBaseTriangleIndexedAccess written(&mesh, true, false);
        MStlBasePointIndexedAccess writtenPoints(&mesh, true, false);
        Bytes const bytes = Save(mesh, false, structure);
        MStlBase back;
        back.AddNewSurface();
        // Opened while the target is still empty, so that the load itself has to fill them.
        MStlBaseTriangleIndexedAccess read(&back, true, false);
        MStlBasePointIndexedAccess readPoints(&back, true, false);
        ASSERT_TRUE(Load(bytes, back));
        auto const* from = mesh.GetIndexed().GetTriangleArray();
        auto const* to = back.GetIndexed().GetTriangleArray();
        ASSERT_EQ(from->size(), mesh.GetNumTriangles());
        ASSERT_EQ(to->size(), from->size());
        for (unsigned long i = 0; i < from->size(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ((*from)[i]->GetPoint(k)->GetX() + (*from)[i]->GetPoint(k)->GetY(),
                          (*to)[i]->GetPoint(k)->GetX() + (*to)[i]->GetPoint(k)->GetY())
                    << structure << " " << i;
        auto const* fromPoints = mesh.GetIndexed().GetPointArray();
        auto const* toPoints = back.GetIndexed().GetPointArray();
        ASSERT_EQ(fromPoints->size(), toPoints->size());
        for (unsigned long i = 0; i < fromPoints->size(); ++i)
            EXPECT_EQ((*fromPoints)[i]->GetZ(), (*toPoints)[i]->GetZ());
    }
}

// The bytes must not depend on whether the mesh keeps neighbour information, and saving must leave
// the setting as it found it, on or off. Both kinds of surface data are switched on together here,
// so the comparison covers a stream that holds surface numbers and the structure block.
TEST(CompressedStream, AMeshWithoutNeighbourInformationIsWrittenAsOneWithItAndLeftWithout)
{
    MStlBase kept;
    AddNegativeBoxes(kept);
    Bytes const reference = Save(kept, true, true);
    MStlBase bare;
    AddNegativeBoxes(bare);
    bare.SetKeepNeighbourInfo(false);
    ASSERT_FALSE(bare.GetKeepNeighbourInfo());
    EXPECT_EQ(Save(bare, true, true), reference);
    EXPECT_FALSE(bare.GetKeepNeighbourInfo());
    EXPECT_TRUE(kept.GetKeepNeighbourInfo());
}
