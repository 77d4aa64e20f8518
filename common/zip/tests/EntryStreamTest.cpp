// Entries read as a stream of pieces: the same data and the same refusals as extraction to a file.

#include "ZipArchiveHelpers.h"
#include "common/zip/MZipEntryStream.h"

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

namespace
{

using namespace ZipTestSupport;

// What reading an entry gave: its data, or the error with its message and detail.
struct Outcome
{
    std::string data;
    std::string error; // empty on success
    std::string message;
    std::string detail;
    bool operator==(Outcome const&) const = default;
};

template <class Error> void _Record(Outcome& outcome, char const* kind, Error const& error)
{
    outcome.error = kind;
    outcome.message = error.GetMessage();
    outcome.detail = error.GetDetail();
}

// Runs `read`, recording the error it throws.
Outcome Catching(std::function<void(Outcome&)> const& read)
{
    Outcome outcome;
    try
    {
        read(outcome);
    }
    catch (MZipArchiveError::MFileNotFound const& error)
    {
        _Record(outcome, "not found", error);
    }
    catch (MZipArchiveError::MRefused const& error)
    {
        _Record(outcome, "refused", error);
    }
    catch (MZipArchiveError::MDeflate const& error)
    {
        _Record(outcome, "deflate", error);
    }
    return outcome;
}

Outcome Streamed(std::string const& archivePath, std::string const& name)
{
    MZipArchive archive(false);
    EXPECT_TRUE(archive.OpenArchiveRead(archivePath.c_str()));
    std::thread::id const caller = std::this_thread::get_id();
    return Catching([&](Outcome& outcome) {
        MZipEntryStream stream(archive, name.c_str());
        stream.ReadAll([&](unsigned char const* data, std::size_t n) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            outcome.data.append(reinterpret_cast<char const*>(data), n);
            return true;
        });
    });
}

Outcome Extracted(std::string const& archivePath, std::string const& name, std::string const& target)
{
    MZipArchive archive(false);
    EXPECT_TRUE(archive.OpenArchiveRead(archivePath.c_str()));
    return Catching([&](Outcome& outcome) {
        archive.ExtractFile(name.c_str(), target.c_str(), nullptr);
        outcome.data = ReadFile(target);
    });
}

std::uint32_t Crc(std::string const& data)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<Bytef const*>(data.data()), data.size()));
}

std::string Fields(std::uint32_t crc, std::uint64_t stored, std::uint64_t size)
{
    std::string bytes;
    for (std::uint64_t value : {std::uint64_t(crc), stored, size})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

// How an entry is damaged after it was written.
enum class Damage
{
    None,
    Crc,       // the stored CRC-32 is wrong
    Longer,    // the declared size is 100 bytes more than the data
    Shorter,   // the declared size is 100 bytes less than the data
    Flipped,   // a byte in the middle of the stored data changed
};

// Writes "before.txt", the entry "data.bin" and "after.txt" to `path`, then damages "data.bin".
void WriteDamaged(std::string const& path, std::string const& data, int level, Damage damage)
{
    WriteArchive(path, false, {{"before.txt", "before", -1}, {"data.bin", data, level}, {"after.txt", "after", -1}});
    if (damage == Damage::None)
        return;
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    MZipArchive::MZipFileInfo info;
    ASSERT_TRUE(archive.GetFileInfo("data.bin", info));
    archive.CloseArchive();
    std::string bytes = ReadFile(path);
    std::string const fields = Fields(Crc(data), info.compressedSize, info.uncompressedSize);
    if (damage == Damage::Flipped)
    {
        // The stored data follows the local header (30 bytes, the name, no extra field here).
        std::size_t const header = bytes.find(fields);
        ASSERT_NE(header, std::string::npos);
        std::size_t const start = header - 14 + 30 + std::string("data.bin").size();
        bytes[start + info.compressedSize / 2] ^= 0x5A;
    }
    else
    {
        std::uint32_t const crc = Crc(data) ^ (damage == Damage::Crc ? 1u : 0u);
        std::uint64_t const size = info.uncompressedSize + (damage == Damage::Longer ? 100 : 0) -
                                   (damage == Damage::Shorter ? 100 : 0);
        std::string const changed = Fields(crc, info.compressedSize, size);
        std::size_t count = 0;
        for (std::size_t at = bytes.find(fields); at != std::string::npos; at = bytes.find(fields, at + 1), ++count)
            bytes.replace(at, fields.size(), changed);
        ASSERT_GE(count, 1u);
    }
    WriteFile(path, bytes);
}

struct StreamRow
{
    std::string what;
    std::string data;
    int level;
    Damage damage;
    std::string error; // what both readings give; empty: the data; "any": some error
};

// Small entries go through on the reading thread, large ones (over 1 MiB stored) through the
// read-ahead thread: every row is read both ways by size.
std::vector<StreamRow> Rows()
{
    std::string const small = TextBytes(70000);
    std::string const large = RandomBytes(3 << 20, 7) + TextBytes(1 << 20);
    std::vector<StreamRow> rows;
    for (auto const& [size, data] : {std::pair<char const*, std::string const&>{"small", small}, {"large", large}})
    {
        std::string const s = size;
        rows.push_back({s + " deflated", data, -1, Damage::None, ""});
        rows.push_back({s + " stored", data, 0, Damage::None, ""});
        rows.push_back({s + " crc wrong", data, -1, Damage::Crc, "deflate"});
        rows.push_back({s + " stored crc wrong", data, 0, Damage::Crc, "deflate"});
        rows.push_back({s + " declared longer", data, -1, Damage::Longer, "refused"});
        rows.push_back({s + " declared shorter", data, -1, Damage::Shorter, "refused"});
        rows.push_back({s + " stored declared shorter", data, 0, Damage::Shorter, "refused"});
        // Damaged data fails either in the deflate stream or at its end, by its size or CRC-32.
        rows.push_back({s + " flipped byte", data, -1, Damage::Flipped, "any"});
    }
    rows.push_back({"empty", "", -1, Damage::None, ""});
    rows.push_back({"empty stored", "", 0, Damage::None, ""});
    // The last read of the data gives a single byte.
    rows.push_back({"one byte stored", "x", 0, Damage::None, ""});
    // 8 MiB of one byte: past 1 MiB and more than 100 times its stored size.
    rows.push_back({"bomb", std::string(8 << 20, 'a'), 9, Damage::None, "refused"});
    return rows;
}

class EntryStreamTest : public TempFolderTest, public testing::WithParamInterface<StreamRow>
{
};

TEST_P(EntryStreamTest, GivesWhatExtractionGives)
{
    StreamRow const& row = GetParam();
    std::string const archive = Path("a.zip");
    WriteDamaged(archive, row.data, row.level, row.damage);
    Outcome const streamed = Streamed(archive, "data.bin");
    Outcome const extracted = Extracted(archive, "data.bin", Path("out.bin"));
    if (row.error == "any")
    {
        EXPECT_FALSE(streamed.error.empty());
    }
    else
    {
        EXPECT_EQ(streamed.error, row.error) << streamed.message;
    }
    EXPECT_EQ(streamed.message, extracted.message);
    EXPECT_EQ(streamed.detail, extracted.detail);
    EXPECT_EQ(streamed.error, extracted.error);
    if (row.error.empty())
    {
        EXPECT_EQ(streamed.data.size(), row.data.size());
        EXPECT_TRUE(streamed.data == row.data);
        EXPECT_TRUE(extracted.data == row.data);
    }
    else
        EXPECT_EQ(streamed.detail, "data.bin");
    // A CRC-32 that does not match is found after the last piece: every byte was handed on.
    if (row.damage == Damage::Crc)
    {
        EXPECT_EQ(streamed.data.size(), row.data.size());
    }
    if (row.what == "bomb")
    {
        EXPECT_TRUE(streamed.data.empty()) << "refused before any data";
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryStreamTest, testing::ValuesIn(Rows()), CaseName<StreamRow>);

class EntryStreamUseTest : public TempFolderTest, public testing::WithParamInterface<std::size_t>
{
};

// The sink stopping or throwing ends the read; the archive stays usable, also while the stream is
// open (another entry extracted from within the sink).
TEST_P(EntryStreamUseTest, SinkStopsThrowsAndUsesTheArchive)
{
    std::string const data = RandomBytes(GetParam(), 3);
    std::string const path = Path("a.zip");
    WriteDamaged(path, data, -1, Damage::None);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));

    {
        MZipEntryStream stream(archive, "data.bin");
        EXPECT_EQ(stream.GetDeclaredSize(), data.size());
        std::size_t calls = 0;
        EXPECT_THROW(stream.ReadAll([&](unsigned char const*, std::size_t) { return ++calls < 2; }),
                     MZipArchiveError::MDeflate);
        EXPECT_EQ(calls, 2u);
        EXPECT_THROW(stream.ReadAll([](unsigned char const*, std::size_t) { return true; }),
                     MZipArchiveError::MDeflate)
            << "a stream is read once";
    }
    {
        MZipEntryStream stream(archive, "data.bin");
        EXPECT_THROW(stream.ReadAll([](unsigned char const*, std::size_t) -> bool { throw std::runtime_error("sink"); }),
                     std::runtime_error);
    }
    {
        MZipEntryStream stream(archive, "data.bin");
        std::string got;
        std::string other;
        stream.ReadAll([&](unsigned char const* piece, std::size_t n) {
            if (got.empty())
            {
                EXPECT_TRUE(archive.ExtractFile("after.txt", Path("after.txt").c_str(), nullptr));
                other = ReadEntry(archive, "before.txt");
            }
            got.append(reinterpret_cast<char const*>(piece), n);
            return true;
        });
        EXPECT_TRUE(got == data);
        EXPECT_EQ(ReadFile(Path("after.txt")), "after");
        EXPECT_EQ(other, "before");
    }
    EXPECT_EQ(ReadEntry(archive, "data.bin"), data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EntryStreamUseTest, testing::Values(std::size_t(200000), std::size_t(3) << 20));

class EntryStreamOpenTest : public TempFolderTest
{
};

TEST_F(EntryStreamOpenTest, MissingEntriesAndTheLimitAreRefusedBeforeAnyData)
{
    std::string const path = Path("a.zip");
    WriteDamaged(path, TextBytes(5000), -1, Damage::None);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    EXPECT_THROW(MZipEntryStream(archive, "none.bin"), MZipArchiveError::MFileNotFound);
    EXPECT_THROW(MZipEntryStream(archive, nullptr), MZipArchiveError::MFileNotFound);
    {
        MZipEntryStream stream(archive, "DATA.BIN"); // names compare without regard to case
        EXPECT_EQ(stream.GetDeclaredSize(), 5000u);
    }
    std::uint64_t const limit = MZipArchive::GetExtractionLimit();
    MZipArchive::SetExtractionLimit(4999);
    Outcome const refused = Catching([&](Outcome&) { MZipEntryStream stream(archive, "data.bin"); });
    MZipArchive::SetExtractionLimit(limit);
    EXPECT_EQ(refused.error, "refused");
    EXPECT_EQ(refused.detail, "data.bin");
}

TEST_F(EntryStreamOpenTest, ReadsTheFileTheArchiveHasOpen)
{
    std::string const path = Path("a.zip");
    std::string const first = RandomBytes(300000, 11);
    WriteDamaged(path, first, -1, Damage::None);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    // Another archive of the same layout takes the path while the first is open.
    WriteDamaged(Path("b.zip"), RandomBytes(300000, 12), -1, Damage::None);
    std::filesystem::rename(Path("b.zip"), path);
    std::string got;
    MZipEntryStream stream(archive, "data.bin");
    stream.ReadAll([&](unsigned char const* data, std::size_t n) {
        got.append(reinterpret_cast<char const*>(data), n);
        return true;
    });
    EXPECT_TRUE(got == first);
}

} // namespace
