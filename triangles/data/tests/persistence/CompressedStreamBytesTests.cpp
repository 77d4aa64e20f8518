#include "fileio/sax/MSAXBinaryStream.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlCompressedStreamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
class HashOut : public MSAXStreamBinaryOut
{
public:
    using MSAXStreamBinaryOut::WriteBuffer;
    int WriteBuffer(char const* data, int size) override
    {
        for (int i = 0; i < size; ++i)
        {
            hash ^= static_cast<unsigned char>(data[i]);
            hash *= 1099511628211ull;
        }
        length += static_cast<std::uint64_t>(size);
        return size;
    }
    void StartWritingBits() override {}
    void StopWritingBits() override {}
    void WriteBit(bool) override {}
    std::uint64_t hash = 14695981039346656037ull;
    std::uint64_t length = 0;
};

// A grid sheet of n x n squares with some squares left out (holes), its triangles added in a shuffled
// order: growing around the holes splits and merges the border.
void AddHoledSheet(MStlBase& mesh, int n, unsigned seed)
{
    std::vector<MStlPoint*> p;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            p.push_back(mesh.GetPointList().AddPoint(i * 100, j * 100, (i * j) % 7 * 10, false));
    auto at = [&](int i, int j) { return p[static_cast<std::size_t>(j * (n + 1) + i)]; };
    std::vector<std::array<MStlPoint*, 3>> triangles;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            if ((i % 4 == 2 && j % 3 == 1) || (i == j && i % 5 == 3))
                continue;
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    std::mt19937 random(seed);
    std::shuffle(triangles.begin(), triangles.end(), random);
    for (auto const& t : triangles)
        mesh.AddTriangle(t[0], t[1], t[2]);
}

std::pair<std::uint64_t, std::uint64_t> StreamHash(MStlBase& mesh, bool surfaces, bool structure)
{
    HashOut out;
    MStlCompressedStreamerOutSAX writer(&mesh, out);
    writer.SetVersion(200);
    EXPECT_TRUE(writer.Save(surfaces, structure));
    return {out.hash, out.length};
}

// The stream of meshes whose growth splits and merges the border keeps the bytes it had before the
// grower became a mesh border: hashes and lengths pinned from that writer.
TEST(CompressedStreamBytes, HoledSheetsKeepTheirBytes)
{
    struct Row
    {
        unsigned seed;
        int mode; // 0 plain, 1 with surfaces, 2 with surfaces and structure
        std::uint64_t hash;
        std::uint64_t length;
    };
    Row const rows[] = {
        {1, 0, 2272366492521554085ull, 8826},  {1, 1, 488011581472839746ull, 8826},
        {1, 2, 6393447804724222833ull, 10926}, {2, 0, 17309005941108882036ull, 8693},
        {2, 1, 18281865305324595625ull, 8693}, {2, 2, 457488502046422088ull, 10793},
        {3, 0, 6476579745896106969ull, 10157}, {3, 1, 1451535937859911216ull, 10157},
        {3, 2, 76645575274350559ull, 12257},
    };
    for (Row const& row : rows)
    {
        MStlBase mesh;
        AddHoledSheet(mesh, 24, row.seed);
        auto const h = StreamHash(mesh, row.mode >= 1, row.mode >= 2);
        EXPECT_EQ(h.first, row.hash) << "seed " << row.seed << " mode " << row.mode;
        EXPECT_EQ(h.second, row.length) << "seed " << row.seed << " mode " << row.mode;
    }
}
} // namespace
