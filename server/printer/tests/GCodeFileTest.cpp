/*
 * Checks the G-code reader against small files written to the temporary directory: which lines it
 * stores, the time and filament it totals, and the progress it reports. Parsing runs on the
 * reader's own thread, so a test starts it with a callback that records the reports under a mutex,
 * blocks until the report flagged as the end, and only then reads lines and totals. The stopping
 * test instead relies on the stop call itself to block. Larger inputs are built to the byte so
 * that chosen lines fall on the reader's block boundaries.
 */
#include "server/printer/IGCodeFile.h"

#include "GCodeFile.h"
#include "GCodeFileImp.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Fabrivo::Printer;

namespace
{
struct Reports
{
    // Guards `seen` and `done`, which the reader's thread writes while the test's thread waits.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<float, bool>> seen;
    bool done = false;

    // The returned function holds a pointer to this object, so the object must stay in place until
    // the end has been reported.
    std::function<void(float, bool)> Callback()
    {
        return [this](float p, bool f) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.emplace_back(p, f);
            if (f)
            {
                done = true;
                // Notified with the mutex still held: the waiter cannot leave `Wait` and destroy
                // the condition variable before this call is over.
                cv.notify_all();
            }
        };
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers an end reported before the wait began. On a timeout
        // ASSERT_TRUE marks the test as failed and returns from this function alone; the caller
        // goes on.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [this] { return done; }));
    }
};

// The process id keeps test processes running side by side apart, while the same name within one
// process overwrites the earlier file. Binary mode leaves CR and LF as given, and the temporary
// stream is closed before the path is returned, so the reader finds the whole content.
std::string WriteFile(std::string const& name, std::string const& content)
{
    std::string const path = testing::TempDir() + "/" + name + std::to_string(::getpid());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Each call rewrites the same file "g", which works because the previous call waited for its
// reader to end. Lines and time are fetched after that wait too.
std::vector<std::string> ParseLines(std::string const& content, double* seconds = nullptr)
{
    auto file = CreateGCodeFile();
    Reports reports;
    file->Parse(WriteFile("g", content), reports.Callback());
    reports.Wait();
    std::vector<std::string> lines;
    file->GetGCodes(lines);
    if (seconds)
        *seconds = file->GetEstimatedPrintingTime();
    return lines;
}

TEST(GCodeFile, StoresCommandLinesAndSkipsCommentsAndBlanks)
{
    std::string const lf = "; header\n  G1 X10 F600  \n\n   \n  ;indented comment\nG1 E5\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    double seconds = 0;
    auto const lines = ParseLines(lf, &seconds);
    EXPECT_EQ(lines, (std::vector<std::string>{"G1 X10 F600", "G1 E5"}));
    // F600 is 10 mm/s: 10 mm of X take 1 s, and the 5 mm of E alone, at the feed rate kept from
    // the first line, take 0.5 s.
    EXPECT_NEAR(seconds, 1.5, 1e-6);
    EXPECT_EQ(ParseLines(crlf), lines);
    std::string cr = lf; // a carriage return alone ends a line too
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    EXPECT_EQ(ParseLines(cr), lines);
    EXPECT_EQ(ParseLines("G1 X1\nG1 X2"), (std::vector<std::string>{"G1 X1", "G1 X2"})); // no final line feed
}

// Lines are cut alike wherever the file's blocks end: across the first three block boundaries lie a
// long line, a CR LF pair split between two blocks, and the blanks before a line.
TEST(GCodeFile, LinesAcrossBlockBoundariesAreCutAsLineByLine)
{
    // 262144 bytes. The offsets below meet a boundary only while this equals the reader's block
    // size.
    std::size_t const block = std::size_t(1) << 18;
    std::string content;
    // Grows the content to exactly `end` bytes, closing with a comment line that the reader drops.
    auto fillTo = [&](std::size_t end) {
        // A move line has at most 19 bytes, so stopping 30 short leaves 12 to 30 bytes for the
        // filler and the subtraction below cannot wrap around.
        while (content.size() + 30 < end)
            content += "G1 X" + std::to_string(content.size() % 977) + ".25 Y3 E0.5\n";
        content += std::string(end - content.size() - 1, ';') + "\n";
    };
    fillTo(block - 100);
    content += "M117 " + std::string(195, 'a') + "\n"; // from 100 before to 100 after the boundary
    fillTo(2 * block - 20);
    content += "G1 X2 Y2 F1200 E1.0\r\n"; // the CR ends the second block, its LF starts the third
    fillTo(3 * block - 4);
    content += std::string(8, ' ') + "\tG1 X7 F900\n"; // blanks on both sides of the boundary
    content += "G1 X1";
    std::string const path = WriteFile("blocks", content);
    std::vector<std::string> expected;
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::string line;
        uint64_t consumed = 0;
        // A length of 0 is a blank line and does not stop the loop; a negative one does. Blank and
        // comment lines are left out here because `Parse` does not store them either.
        for (long length; (length = GCodeFile::ReadLine(file, line, consumed)) >= 0;)
            if (length > 0 && line[0] != ';')
                expected.push_back(line);
        std::fclose(file);
    }
    auto file = CreateGCodeFile();
    Reports reports;
    file->Parse(path, reports.Callback());
    reports.Wait();
    std::vector<std::string> lines;
    file->GetGCodes(lines);
    EXPECT_EQ(lines.size(), expected.size());
    // Compared as a bool, so a mismatch does not print the many thousands of lines; the size check
    // above gives the counts.
    EXPECT_TRUE(lines == expected);
    EXPECT_EQ(lines.back(), "G1 X1");
    EXPECT_FALSE(file->ParseFailed());
}

TEST(GCodeFile, ALastBlockOfOneByteIsRead)
{
    // The file is one byte longer than a block: that byte ends the last line, G28 and not G2.
    std::size_t const block = std::size_t(1) << 18;
    std::string content;
    while (content.size() + 30 < block - 2)
        content += "G1 X" + std::to_string(content.size() % 977) + ".25 Y3 E0.5\n";
    // Ends at byte block - 2, so "G2" fills the block's last two bytes and "8" stands alone in the
    // next.
    content += std::string(block - 2 - content.size() - 1, ';') + "\n";
    content += "G28";
    ASSERT_EQ(content.size(), block + 1);
    auto const lines = ParseLines(content);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "G28");
}

TEST(GCodeFile, LongLinesAreKeptWhole)
{
    std::string const longLine = "M117 " + std::string(3000, 'a');
    EXPECT_EQ(ParseLines(longLine + "\nG28\n"), (std::vector<std::string>{longLine, "G28"}));
}

TEST(GCodeFile, EmptyFileReportsOnlyTheEnd)
{
    auto file = CreateGCodeFile();
    Reports reports;
    file->Parse(WriteFile("empty", ""), reports.Callback());
    reports.Wait();
    ASSERT_EQ(reports.seen.size(), 1u);
    // The end carries the value 2, not a fraction of the file, even when there was nothing to
    // read.
    EXPECT_EQ(reports.seen[0].first, 2.0f);
    EXPECT_TRUE(reports.seen[0].second);
    EXPECT_EQ(file->GetEstimatedPrintingTime(), 0);
    EXPECT_FALSE(file->ParseFailed());
}

// A file that cannot be opened must still report an end, or whoever waits for it would hang; the
// failure is told by `ParseFailed`, not by the flag.
TEST(GCodeFile, MissingFileEndsWithOneReportAndAFailure)
{
    auto file = CreateGCodeFile();
    Reports reports;
    file->Parse("/nonexistent/dir/file.gcode", reports.Callback());
    reports.Wait();
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_TRUE(reports.seen[0].second);
    EXPECT_TRUE(file->ParseFailed());
}

// The filament is the largest E reached, the lines are appended to what the caller's vector holds, and
// a second read of the same object starts afresh.
TEST(GCodeFile, TotalsAndLinesOfTheLastReadAreGivenAfterTheEnd)
{
    auto file = CreateGCodeFile();
    {
        // Each read needs its own `Reports`: in a reused one `done` would still be true and `Wait`
        // would return before the second read ended.
        Reports reports;
        file->Parse(WriteFile("first", "G1 X10 E7 F600\nG1 E3\n"), reports.Callback());
        reports.Wait();
    }
    EXPECT_NEAR(file->GetFilament(), 7, 1e-6);
    Reports reports;
    file->Parse(WriteFile("second", "G1 X20 E2 F1200\n"), reports.Callback());
    reports.Wait();
    // 20 mm at F1200, which is 20 mm/s, take 1 s; time left over from the first file would add to
    // it.
    EXPECT_NEAR(file->GetEstimatedPrintingTime(), 1, 1e-6);
    // Lower than the first file's 7 on purpose: a maximum that was not reset would still show 7.
    EXPECT_NEAR(file->GetFilament(), 2, 1e-6);
    std::vector<std::string> lines{"kept"};
    file->GetGCodes(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "G1 X20 E2 F1200"}));
}

// Cleaning up drops what the last read stored: its lines and its totals.
TEST(GCodeFile, CleanupDropsTheLinesAndTheTotals)
{
    auto file = CreateGCodeFile();
    Reports reports;
    file->Parse(WriteFile("cleaned", "G1 X10 E7 F600\n"), reports.Callback());
    reports.Wait();
    // Shows that there was something to drop, so the zeros below come from the cleanup.
    ASSERT_GT(file->GetEstimatedPrintingTime(), 0);
    auto* imp = dynamic_cast<GCodeFileImp*>(file.get());
    ASSERT_NE(imp, nullptr);
    imp->File().Cleanup();
    std::vector<std::string> lines;
    file->GetGCodes(lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(file->GetEstimatedPrintingTime(), 0);
    EXPECT_EQ(file->GetFilament(), 0);
}

// Stopping waits for the reader's thread, which tells its end on the way out.
TEST(GCodeFile, StopParsingReturnsAfterTheEndWasTold)
{
    std::string content;
    for (int i = 0; i < 200000; ++i)
        content += "G1 X" + std::to_string(i % 200) + " Y5 E" + std::to_string(i) + "\n";
    auto file = CreateGCodeFile();
    Reports reports;
    file->Parse(WriteFile("stopped", content), reports.Callback());
    file->StopParsing();
    {
        // `Wait` is not called here: the end must already be recorded when `StopParsing` returns.
        std::lock_guard<std::mutex> lock(reports.mutex);
        EXPECT_TRUE(reports.done);
        ASSERT_FALSE(reports.seen.empty());
        EXPECT_EQ(reports.seen.back(), std::make_pair(2.0f, true));
    }
    std::vector<std::string> lines;
    file->GetGCodes(lines);
    // The stop may land anywhere, even after the last line, so only the upper limit is certain.
    // Being stopped does not count as a failure.
    EXPECT_LE(lines.size(), 200000u);
    EXPECT_FALSE(file->ParseFailed());
}

TEST(GCodeFile, ProgressIsThrottledInStepsOfTwoPercent)
{
    std::string content;
    for (int i = 0; i < 1000; ++i)
        content += "G1 X" + std::to_string(i) + "\n";
    auto file = CreateGCodeFile();
    Reports reports;
    file->Parse(WriteFile("many", content), reports.Callback());
    reports.Wait();
    ASSERT_GE(reports.seen.size(), 40u);
    // Steps of 2 % give about 50 progress reports for the 1000 lines, plus the one for the end.
    EXPECT_LE(reports.seen.size(), 52u);
    int ends = 0;
    for (std::size_t i = 0; i < reports.seen.size(); ++i)
    {
        // With steps of at least 0.02, report i cannot lie below 0.02 * i: report 10 must have
        // reached 0.20. The small tolerance absorbs float rounding.
        if (reports.seen[i].second)
            ++ends;
        else
            EXPECT_GE(reports.seen[i].first, 0.02f * static_cast<float>(i) - 1e-6f);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(reports.seen.back().second);
}
} // namespace
