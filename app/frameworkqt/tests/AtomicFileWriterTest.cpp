/*
 * Checks that a target file keeps its old content until a commit succeeds, both when the writer is
 * dropped and when a write fails.
 */
#include "AtomicFileWriter.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(AtomicFileWriterTest, ReplacesTheFileOnlyWhenCommitted)
{
    auto const path = TrevTest::ScratchPath("target.bin");
    TrevTest::WriteBytes(path, "earlier");
    {
        // This writer goes out of scope without a commit, so its bytes must vanish and the old
        // content must remain.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        ASSERT_TRUE(writer.Write("dropped", 7));
        EXPECT_EQ(TrevTest::ReadBytes(path), "earlier");
    }
    EXPECT_EQ(TrevTest::ReadBytes(path), "earlier");

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write("new ", 4));
    ASSERT_TRUE(writer.Write("content", 7));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(TrevTest::ReadBytes(path), "new content");
    // A commit ends the writer's work; a second one has nothing to commit and reports failure.
    EXPECT_FALSE(writer.Commit());

    EXPECT_FALSE(AtomicFileWriter().Open(path + ".no-such-folder/file"));
}

TEST(AtomicFileWriterTest, AFailedWriteFailsTheCommitAndKeepsTheFile)
{
    auto const path = TrevTest::ScratchPath("full.bin");
    TrevTest::WriteBytes(path, "earlier");
    // The size limit applies to a whole process, hence the child. 3000 bytes fit under 4096 but
    // 6000 do not, so the second write fails, and the failure must stick for the third write and
    // the commit. Exit code 1 means the open failed, 2 an unexpected result.
    int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 4096, [&] {
        AtomicFileWriter writer;
        if (!writer.Open(path))
            return 1;
        std::string const block(3000, 'x');
        bool const first = writer.Write(block.data(), block.size());
        bool const second = writer.Write(block.data(), block.size());
        bool const third = writer.Write("y", 1);
        return first && !second && !third && !writer.Commit() ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TrevTest::ReadBytes(path), "earlier");
}

} // namespace
