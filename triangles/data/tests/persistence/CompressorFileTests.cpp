/*
 * Writes small meshes to temporary files with the compressor, checks the stored bytes, and reads
 * the files back into fresh meshes. WriteMesh and ReadMesh hand an open MFile to an
 * MStlCompressor, whose mode follows from how the file was opened, while Slurp and Spill give the
 * tests raw bytes to inspect or alter. Meshes are compared through Canonical, so neither the order
 * of the triangles nor their starting corners matter. The remaining tests read cut or altered
 * files and run the compressor on a file that was not opened.
 */
#include "MeshBuilding.h"

#include "common/filesystem/MFile.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlCompressor.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Corners = std::array<std::array<long, 3>, 3>;
using Bytes = std::vector<unsigned char>;

// The process id keeps test processes that run at the same time out of each other's files. Within
// one process the same name gives the same path, so a later write replaces the earlier file.
std::string TempFile(std::string const& name)
{
    return ::testing::TempDir() + std::to_string(::getpid()) + "_compressor_" + name;
}

bool WriteMesh(MStlBase& mesh, std::string const& path)
{
    MFile file;
    if (!file.OPEN_WRITE(path.c_str()))
        return false;
    MStlCompressor compressor;
    compressor.SetStl(&mesh);
    compressor.SetFile(file);
    EXPECT_TRUE(compressor.IsWriteMode());
    bool const ok = compressor.Operate();
    // CLOSE stands first so that the file is closed even when Operate has failed; with the
    // operands swapped, && would skip it.
    return file.CLOSE() && ok;
}

bool ReadMesh(MStlBase& mesh, std::string const& path)
{
    MFile file;
    if (!file.OPEN_READ(path.c_str()))
        return false;
    MStlCompressor compressor;
    compressor.SetStl(&mesh);
    compressor.SetFile(file);
    EXPECT_TRUE(compressor.IsReadMode());
    return compressor.Operate();
}

Bytes Slurp(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spill(std::string const& path, Bytes const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Triangles as corner coordinates rotated to start at the smallest corner, sorted.
std::vector<Corners> Canonical(MStlBase& mesh)
{
    std::vector<Corners> all = MeshBuild::Triangles(mesh);
    // Rotation keeps the winding, so a flipped triangle still compares unequal: (10,0,0) (0,10,0)
    // (0,0,0) becomes (0,0,0) (10,0,0) (0,10,0), while its flipped twin becomes (0,0,0) (0,10,0)
    // (10,0,0).
    for (Corners& c : all)
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    std::sort(all.begin(), all.end());
    return all;
}
} // namespace

TEST(CompressorFile, SingleTriangleIsSeedThreeEmptyStepsAndEnd)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    std::string const path = TempFile("single.bin");
    ASSERT_TRUE(WriteMesh(mesh, path));
    Bytes const bytes = Slurp(path);
    // One leading byte, 3 corners of 3 coordinates at 8 bytes each (72), one byte for each of the
    // three steps, and the end byte: 77 in all.
    ASSERT_EQ(bytes.size(), 1u + 72u + 3u + 1u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1 + 8 * 3], 10); // x of corner 1, little-endian 64 bits
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0, 0, 0, 0xFF}));
    MStlBase back;
    ASSERT_TRUE(ReadMesh(back, path));
    EXPECT_EQ(Canonical(back), Canonical(mesh));
}

// A new point stores magnitudes with the signs in the type byte; one beyond 0xFFFFFF its absolute place.
TEST(CompressorFile, NewPointRecords)
{
    struct Case
    {
        long x, y, z;   // the fourth point; the edge it grows from starts at (0, 0, 0)
        Bytes expected; // its record
    };
    // In the first case 300 needs two bytes, so all three magnitudes get two: 5 is 05 00 and 300
    // (0x012C) is 2C 01, with 0x80 marking the negative x. In the second, 20000000 exceeds
    // 0xFFFFFF, so each coordinate is a signed 32-bit value and -3 becomes FD FF FF FF.
    for (Case const& c :
         {Case{-5, 300, 0, {2 + 0x80 + 8, 5, 0, 0x2C, 0x01, 0, 0}},
          Case{10, 20000000, -3, {0x1A, 10, 0, 0, 0, 0, 0x2D, 0x31, 0x01, 0xFD, 0xFF, 0xFF, 0xFF}},
          // The widths at their bounds: 256 takes two bytes, 0xFFFFFF still three.
          Case{256, 1, 0, {2 + 8, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}},
          Case{0xFFFFFF, 0, 0, {2 + 16, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}}})
    {
        MStlBase mesh;
        MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
        MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
        MStlPoint* d = mesh.AddPoint(c.x, c.y, c.z, false);
        mesh.AddTriangle(a, b, mesh.AddPoint(0, 10, 0, false));
        mesh.AddTriangle(d, b, a); // across the seed's first edge a->b, grown from a
        std::string const path = TempFile("newpoint.bin");
        ASSERT_TRUE(WriteMesh(mesh, path));
        Bytes const bytes = Slurp(path);
        // The first record after the seed starts at offset 73 (1 + 72). The size is asserted first
        // because the iterator range below would run past the end of a shorter file.
        ASSERT_GE(bytes.size(), 73u + c.expected.size());
        Bytes const& expected = c.expected;
        EXPECT_EQ(Bytes(bytes.begin() + 73, bytes.begin() + 73 + static_cast<long>(expected.size())),
                  expected);
        MStlBase back;
        ASSERT_TRUE(ReadMesh(back, path));
        EXPECT_EQ(Canonical(back), Canonical(mesh));
    }
    // A far point whose coordinates do not fit 32 bits cannot be written.
    MStlBase far;
    MStlPoint* a = far.AddPoint(0, 0, 0, false);
    MStlPoint* b = far.AddPoint(10, 0, 0, false);
    far.AddTriangle(a, b, far.AddPoint(0, 10, 0, false));
    // 5000000000 lies above 2147483647, the largest signed 32-bit value, so neither record form
    // can hold it and Operate has to report failure.
    far.AddTriangle(far.AddPoint(5000000000l, 0, 0, false), b, a);
    EXPECT_FALSE(WriteMesh(far, TempFile("far.bin")));
}

class CompressorFixture : public ::testing::TestWithParam<char const*>
{
};

TEST_P(CompressorFixture, RoundTrip)
{
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/" + GetParam()));
    std::string const path = TempFile(std::string(GetParam()) + ".bin");
    ASSERT_TRUE(WriteMesh(mesh, path));
    MStlBase back;
    ASSERT_TRUE(ReadMesh(back, path));
    EXPECT_EQ(Canonical(back), Canonical(mesh));
    EXPECT_TRUE(back.TestConsistency());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CompressorFixture,
                         ::testing::Values("cube_ascii.stl", "sphere_binary.stl", "two_shells.stl",
                                           "open_box.stl", "openscad_example004_binary.stl"));

TEST(CompressorFile, ShortOrDamagedFileReadsFalse)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 2000, 3000);
    std::string const path = TempFile("box.bin");
    ASSERT_TRUE(WriteMesh(mesh, path));
    Bytes const bytes = Slurp(path);
    std::string const damaged = TempFile("damaged.bin");
    // The prefixes run from empty to two bytes short of the whole file. Writing n + 1 on the left
    // avoids subtracting from an unsigned size.
    for (std::size_t n = 0; n + 1 < bytes.size(); ++n)
    {
        Spill(damaged, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        MStlBase back;
        EXPECT_FALSE(ReadMesh(back, damaged)) << n;
        // A failed read may leave some triangles behind, but what it leaves must still be a
        // consistent mesh.
        EXPECT_TRUE(back.TestConsistency());
    }
    // A split or merge number that names no border point is refused.
    Bytes wrong = bytes;
    // Offset 73 is the type byte of the first step after the seed triangle.
    wrong[73] = 0x05;
    Spill(damaged, wrong);
    MStlBase back;
    EXPECT_FALSE(ReadMesh(back, damaged));
}

TEST(CompressorFile, WithoutAnOpenFileNothingIsDone)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MFile closed;
    MStlCompressor compressor;
    compressor.SetStl(&mesh);
    compressor.SetFile(closed);
    EXPECT_FALSE(compressor.IsWriteMode());
    EXPECT_FALSE(compressor.IsReadMode());
    // With neither mode set, Operate returns true and leaves the box's 12 triangles alone. A true
    // result by itself therefore does not show that anything was written or read.
    EXPECT_TRUE(compressor.Operate());
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
}
