// Checks of written G-code by a tool nobody here wrote: python3.

#include "GCodeTestSupport.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{
std::string Python()
{
    return TrevTestPython3();
}
} // namespace

TEST(GCodeOutsideCheck, DateTagsMatchPythonsToday)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    probe._WriteLine(GCodeRichLine(std::string("; %%YYYY%%-%%MM%%-%%DD%% %%YY%%")), true);
    std::vector<std::string> const lines = probe.End();
    TrevTest::CommandResult const today = TrevTest::RunTool(
        Python() + " -c \"import datetime; print(datetime.date.today().strftime('; %Y-%m-%d %y'))\"");
    ASSERT_EQ(today.status, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0] + "\n", today.output);
}

namespace
{
// Writes a G-code file of about 1 MB in a child whose file-size limit is 64 KiB (SIGXFSZ ignored, so the
// writes fail with EFBIG); the child's exit status says whether the write reported failure.
// 60 layers of 500 vectors each: about 1 MB of G-code.
std::unique_ptr<M2DSliceStack> LargeStack()
{
    auto stack = NewStack();
    for (int layer = 0; layer < 60; ++layer)
    {
        std::vector<Seg> segs;
        for (long i = 0; i < 500; ++i)
            segs.push_back({i * 1000, 0, i * 1000, 100000 + layer});
        AddBlock(*stack->AddSlicePosition(2000 + 2000 * layer), segs);
    }
    return stack;
}

int WriteLargeFileUnderLimit(std::string const& path)
{
    return TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 64 * 1024,
                                       [&] { return WriteGCode(*LargeStack(), PlainProfile(), path) ? 1 : 0; });
}
} // namespace

TEST(GCodeOutsideCheck, FileSizeLimitFailsTheWriteAndKeepsTheEarlierFile)
{
    std::string const path = TrevTest::ScratchPath("limited.gcode");
    std::string const folder = FolderOf(path);
    std::string const hidden = "." + BaseOf(path);

    EXPECT_EQ(WriteLargeFileUnderLimit(path), 0) << "the write did not report failure";
    EXPECT_TRUE(TrevTest::ReadBytes(path).empty());
    EXPECT_EQ(access(path.c_str(), F_OK), -1) << "a partial file was left at the target";

    TrevTest::WriteBytes(path, "; earlier file\n");
    EXPECT_EQ(WriteLargeFileUnderLimit(path), 0);
    EXPECT_EQ(TrevTest::ReadBytes(path), "; earlier file\n");
    EXPECT_TRUE(FilesIn(folder, hidden).empty());

    // Without the limit the same file is written, and is larger than 1 MB.
    ASSERT_TRUE(WriteGCode(*LargeStack(), PlainProfile(), path));
    EXPECT_GT(TrevTest::ReadBytes(path).size(), 1000000u);
}
