// The checksum against zlib's, and the file checksum summed in ranges on several threads against one
// sequential pass.

#include "sectioned/Crc32.h"
#include "sectioned/FileCrc32.h"

#include "am/sliceio/M2DSectionedLayerFile.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

namespace
{
std::uint32_t SequentialCrc(std::string const& bytes, std::size_t length)
{
    M2DSectionedLayerFile::CRC32 sum;
    sum.update(reinterpret_cast<unsigned char const*>(bytes.data()), length);
    return sum.GetValue();
}
} // namespace

// Equals zlib's value for every length up to a few folds and at every offset from 16-byte alignment, for
// long runs, and when continued piece by piece from an earlier value.
TEST(FileCrc32, EqualsZlibAtEveryLengthOffsetAndPiece)
{
    std::vector<unsigned char> bytes((3u << 20) + 300);
    std::uint32_t x = 987654321;
    for (unsigned char& c : bytes)
        c = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 23);
    auto zlib = [](std::uint32_t crc, unsigned char const* p, std::size_t n) {
        return static_cast<std::uint32_t>(::crc32_z(crc, p, n));
    };
    for (std::size_t offset = 0; offset < 16; ++offset)
        for (std::size_t length = 0; length <= 300; ++length)
            ASSERT_EQ(Crc32(0, bytes.data() + offset, length), zlib(0, bytes.data() + offset, length))
                << offset << " " << length;
    for (std::size_t length : {std::size_t(1) << 20, bytes.size() - 7, bytes.size()})
        EXPECT_EQ(Crc32(0, bytes.data(), length), zlib(0, bytes.data(), length)) << length;
    std::vector<unsigned char> const zeros(4096, 0), ones(4096, 0xFF);
    EXPECT_EQ(Crc32(0, zeros.data(), zeros.size()), zlib(0, zeros.data(), zeros.size()));
    EXPECT_EQ(Crc32(0, ones.data(), ones.size()), zlib(0, ones.data(), ones.size()));
    std::uint32_t crc = 0;
    std::size_t done = 0;
    for (std::size_t piece : {0, 1, 63, 64, 65, 15, 16, 17, 1000, 4097, 100000})
    {
        crc = Crc32(crc, bytes.data() + done, piece);
        done += piece;
    }
    EXPECT_EQ(crc, zlib(0, bytes.data(), done));
    EXPECT_EQ(Crc32(0x12345678u, nullptr, 0), 0x12345678u);
}

// Lengths below one range, at the range split, and with remainders for the last range, of a file that is
// summed in full or only in part, all equal the sequential sum.
TEST(FileCrc32, RangesCombineToTheSequentialSum)
{
    std::size_t const size = (17u << 20) + 12345;
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes)
        c = char((x = x * 1103515245u + 12345u) >> 23);
    std::string const path = TrevTest::ScratchPath("crc.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, size, f), size);
    ASSERT_EQ(std::fclose(f), 0);
    for (std::size_t length : {std::size_t(0), std::size_t(1), std::size_t(8u << 20) - 1, std::size_t(8u << 20),
                               std::size_t(12u << 20) + 7, size - 4, size})
    {
        std::uint32_t crc = 0;
        ASSERT_TRUE(FileCrc32(path.c_str(), (long long)length, crc)) << length;
        EXPECT_EQ(crc, SequentialCrc(bytes, length)) << length;
    }
}

// A file shorter than the length asked for, or none at all, gives no sum.
TEST(FileCrc32, AShortOrMissingFileFails)
{
    std::string const path = TrevTest::ScratchPath("short.bin");
    std::string const bytes(3u << 20, 'a');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);
    std::uint32_t crc = 0;
    for (long long length : {(long long)bytes.size() + 1, 20ll << 20})
        EXPECT_FALSE(FileCrc32(path.c_str(), length, crc)) << length;
    EXPECT_FALSE(FileCrc32(TrevTest::ScratchPath("none.bin").c_str(), 10, crc));
    EXPECT_FALSE(FileCrc32(nullptr, 10, crc));
}

// Given the file it must sum, the sum refuses another file renamed over the path, in every range.
TEST(FileCrc32, AnotherFileAtThePathIsRefused)
{
    std::string const path = TrevTest::ScratchPath("identity.bin");
    std::string const other = path + ".new";
    std::string const bytes(5u << 20, 'b');
    for (std::string const& name : {path, other})
    {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    MFile held;
    ASSERT_TRUE(held.OPEN_READ(path.c_str()));
    std::uint32_t crc = 0;
    ASSERT_TRUE(FileCrc32(path.c_str(), (long long)bytes.size(), crc, held.GET_IDENTITY()));
    EXPECT_EQ(crc, ::crc32(0, reinterpret_cast<Bytef const*>(bytes.data()), uInt(bytes.size())));
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    EXPECT_FALSE(FileCrc32(path.c_str(), (long long)bytes.size(), crc, held.GET_IDENTITY()));
    EXPECT_TRUE(FileCrc32(path.c_str(), (long long)bytes.size(), crc));
}
