// Buffered blob entries of the zip container: positioning forwards and
// backwards, whole-entry decryption, the size cap.

#include "MSAXBlobFileInfo.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXEncryptors.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace TrevSDK::FileIO::Encryption;

// The i / 256 term keeps blocks of 256 bytes apart: i * 31 alone repeats every 256 bytes, so a
// read misplaced by such a distance would go unnoticed. Byte 0 is 0, while byte 256 is (7936 + 1)
// & 0xFF = 1.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
    return bytes;
}

std::string MakeEntry(char const* file, std::string const& bytes)
{
    std::string const path = SAXTest::TempPath(file);
    MZipArchive archive(false);
    EXPECT_TRUE(archive.OpenArchiveWrite(path.c_str(), false));
    MZipFile entry = archive.FileOpenWrite("data", -1);
    // The write call takes a pointer to non-const bytes, hence the copy of the caller's constant
    // string.
    std::string copy = bytes;
    archive.FileWriteBuffer(entry, reinterpret_cast<unsigned char*>(copy.data()),
                            static_cast<unsigned long>(copy.size()));
    archive.FileCloseWrite(entry);
    EXPECT_TRUE(archive.CloseArchive());
    return path;
}

std::string ReadBlob(TrevSAX::MSAXBlobFileInfo& info, int offset, int size)
{
    // Initialise selects the range first; ReadBuffer must then deliver exactly that many bytes in
    // one call, even for ranges of many thousand bytes.
    EXPECT_TRUE(info.Initialise(offset, size));
    std::string out(static_cast<std::size_t>(size), '\0');
    EXPECT_EQ(info.ReadBuffer(out.data(), size), size);
    return out;
}

struct PositionCase
{
    int offset;
    int size;
};

TEST(BlobEntry, PositionsForwardsAndBackwards)
{
    std::string const bytes = Pattern(50000);
    std::string const path = MakeEntry("entry_plain.zip", bytes);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    TrevSAX::MSAXBlobFileInfo info(archive, "data", nullptr);
    // Forwards across buffers, then back before the buffer (reopens), then a
    // blob of size 0 that changes nothing.
    PositionCase const cases[] = {{0, 10}, {10, 20000}, {40000, 5000}, {3, 7}, {49990, 10}};
    for (auto const& c : cases)
        EXPECT_EQ(ReadBlob(info, c.offset, c.size), bytes.substr(c.offset, c.size)) << c.offset;
    // The last case ended at 49990 + 10 = 50000, the end of the entry. Neither the empty blob nor
    // the refused negative offset may move that position, which is why the read below gets 0
    // bytes.
    EXPECT_TRUE(info.Initialise(100, 0));
    EXPECT_EQ(info.GetBlobSize(), 0);
    EXPECT_FALSE(info.Initialise(-1, 4));
    char tail[4];
    EXPECT_EQ(info.ReadBuffer(tail, 4), 0) << "the entry is at its end";
    EXPECT_TRUE(info.IsEndOfFile());
    EXPECT_TRUE(info.Finish());
    std::remove(path.c_str());
}

TEST(BlobEntry, FullBufferEntriesAreDecryptedWhole)
{
    std::string const bytes = Pattern(30000);
    MSAXEncryptorAES encryptor;
    std::string sealed;
    // The entry stores the sealed bytes, but offsets and sizes given to Initialise count decrypted
    // bytes, as the comparisons with the plain pattern show.
    ASSERT_TRUE(encryptor.EncryptBuffer(sealed, bytes));
    std::string const path = MakeEntry("entry_aes.zip", sealed);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    TrevSAX::MSAXBlobFileInfo info(archive, "data", std::make_shared<MSAXDecryptorAES>());
    EXPECT_EQ(ReadBlob(info, 20000, 100), bytes.substr(20000, 100));
    // This goes back from 20100 to 5, so the decrypted content must be reachable again after a
    // later part was read.
    EXPECT_EQ(ReadBlob(info, 5, 17000), bytes.substr(5, 17000));

    // The same entry with a foreign key fails with a decryption error.
    auto other = std::make_shared<TrevSDK::FileIO::Crypto::AESEncryptionParameters>();
    TrevSDK::FileIO::Crypto::AESEncryptionParameters::Key key{};
    key[31] = 1;
    other->SetKey(key);
    TrevSAX::MSAXBlobFileInfo wrong(archive, "data", std::make_shared<MSAXDecryptorAES>(other));
    // Positioning still succeeds with the foreign key; the error appears only when bytes are asked
    // for.
    EXPECT_TRUE(wrong.Initialise(0, 10));
    char buffer[10];
    EXPECT_THROW(wrong.ReadBuffer(buffer, 10), TrevSDK::FileIO::MSAXError::MDecrypt);
    std::remove(path.c_str());
}

TEST(BlobEntry, MissingEntryIsReported)
{
    std::string const path = MakeEntry("entry_missing.zip", "x");
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    // The constructor itself looks up the entry, so a missing name is reported before any
    // Initialise or read.
    EXPECT_THROW(TrevSAX::MSAXBlobFileInfo(archive, "nothing", nullptr), MZipArchiveError::MFileNotFound);
    std::string whole;
    TrevSAX::ReadWholeEntry(archive, "data", whole);
    EXPECT_EQ(whole, "x");
    std::remove(path.c_str());
}

} // namespace
