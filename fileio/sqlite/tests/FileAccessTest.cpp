/*
 * Checks what IsFileReadOnly answers for a missing, a writable and a kernel-protected file, and
 * that asking neither creates nor changes the file.
 */
#include "BlobStoreTestHelpers.h"

#include "FileAccess.h"

namespace
{

TEST(FileAccess, ReadOnlyTest)
{
    BlobStoreTest::ScratchFolder folder;
    auto const path = folder.File("plain.bin");
    EXPECT_FALSE(FileIO::SQLite::IsFileReadOnly(path)) << "a missing file is not read-only";
    EXPECT_FALSE(std::filesystem::exists(path)) << "the test creates nothing";
    BlobStoreTest::WriteFile(path, "abc");
    EXPECT_FALSE(FileIO::SQLite::IsFileReadOnly(path));
    EXPECT_EQ(BlobStoreTest::ReadFile(path), "abc") << "the test writes nothing";
    // The kernel refuses writing to this file even for root.
    if (std::filesystem::exists("/proc/version"))
    {
        // Systems without /proc leave this case out, so only the false answers are checked there.
        EXPECT_TRUE(FileIO::SQLite::IsFileReadOnly("/proc/version"));
    }
}

} // namespace
