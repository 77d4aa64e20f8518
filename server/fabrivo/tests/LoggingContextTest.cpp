/*
 * Logs through a LoggingContext and checks its two outputs: the console, which gets lines of all
 * levels, and a CSV file, which gets errors framed by a header and a footer. The tests let the
 * context go out of scope before looking at either, because the footer belongs to the end of a
 * run. Console text is captured through gtest, and the file is read back as lines and, in one
 * test, by Python's csv module.
 */
#include "server/fabrivo/LoggingContext.h"

#include "common/logging/Logging.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Fabrivo::Server::LoggingContext;

// Splits at newlines and drops them. A newline at the end of the text adds no empty last line, and
// an empty text gives no lines.
std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LoggingContextTest : public ::testing::Test
{
protected:
    // Clears the loggers so that the next test's context starts without handlers left from this
    // one.
    void TearDown() override { TrevSDK::Common::Logging::ClearLoggers(); }
};

TEST_F(LoggingContextTest, ARunWithoutErrorsLeavesNoFileAndWritesEveryLevelToTheConsole)
{
    std::string const path = TrevTest::ScratchPath("fabrivo.log");
    ::testing::internal::CaptureStdout();
    {
        LoggingContext context(path);
        context.GetLogger().Trace("t line");
        context.GetLogger().Info("i line");
        context.GetLogger().Warning("w line");
    }
    std::string const out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "TRACE : t line\nINFO : i line\nWARNING : w line\n");
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(LoggingContextTest, LevelNamesOutsideTheTableAreUnknown)
{
    EXPECT_EQ(Fabrivo::Server::GetLogTypeName(0), "TRACE");
    EXPECT_EQ(Fabrivo::Server::GetLogTypeName(3), "ERROR");
    // 4 and -1 are the nearest values on either side of the known range 0 to 3.
    EXPECT_EQ(Fabrivo::Server::GetLogTypeName(4), "UNKOWN");
    EXPECT_EQ(Fabrivo::Server::GetLogTypeName(-1), "UNKOWN");
}

TEST_F(LoggingContextTest, TwoErrorsGiveHeaderTwoLinesAndFooterAndReachTheConsole)
{
    std::string const path = TrevTest::ScratchPath("fabrivo.log");
    ::testing::internal::CaptureStdout();
    {
        LoggingContext context(path);
        context.GetLogger().Error("first failure");
        context.GetLogger().Info("between");
        // The quotes and the comma would break a naive CSV line, so this message tests the
        // quoting.
        context.GetLogger().Error("said \"no\", then left");
    }
    std::string const out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "ERROR : first failure\nINFO : between\nERROR : said \"no\", then left\n");

    auto const lines = Lines(TrevTest::ReadBytes(path));
    // Three header lines, two errors and the footer. The Info line in between reaches the console
    // but not the file.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("## Error logging report : ", 0), 0u);
    EXPECT_EQ(lines[1], "## This is a comment. The CSV error log file has the following format :");
    EXPECT_EQ(lines[2], R"x(## "Log Level", "time (ISO 8601 format)", thread id, "logger name", "log message")x");
    EXPECT_EQ(lines[3].rfind("\"ERROR\",\"", 0), 0u);
    // The time and the thread id change from run to run, so their form is matched and not their
    // value.
    EXPECT_TRUE(std::regex_match(
        lines[3],
        std::regex(
            R"re("ERROR","\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}",0x[0-9a-f]+,"Fabrivo_Logger","first failure")re")))
        << lines[3];
    EXPECT_NE(lines[3].find(",0x"), std::string::npos);
    EXPECT_NE(lines[3].find(",\"Fabrivo_Logger\",\"first failure\""), std::string::npos);
    // Quotes inside a field are doubled, so "no" becomes ""no"", and the comma stays within the
    // quoted field.
    EXPECT_NE(lines[4].find(",\"said \"\"no\"\", then left\""), std::string::npos);
    EXPECT_EQ(lines[5], std::string(50, '#'));

    // An independent CSV reader sees five fields in each entry, the quoted text whole.
    auto const check = TrevTest::RunTool(std::string(TrevTestPython3()) + " -c '"
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1])))\n"
        "entries=[r for r in rows if not r[0].startswith(\"##\")]\n"
        "assert len(entries)==2, rows\n"
        "assert all(len(r)==5 for r in entries), entries\n"
        "assert entries[1][4]==\"said \\\"no\\\", then left\", entries[1]\n"
        "assert rows[-1][0]==\"#\"*50\n"
        "print(\"ok\")' " + path);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "ok\n");
}

TEST_F(LoggingContextTest, RunsAccumulateInTheSameFile)
{
    std::string const path = TrevTest::ScratchPath("fabrivo.log");
    ::testing::internal::CaptureStdout();
    for (int run = 0; run < 2; ++run) {
        LoggingContext context(path);
        context.GetLogger().Error("failure");
    }
    ::testing::internal::GetCapturedStdout();
    auto const lines = Lines(TrevTest::ReadBytes(path));
    // Two runs of five lines: three header lines, one error and a footer. Index 5 is therefore the
    // second header, which shows that the file was appended to and not overwritten.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[5].rfind("## Error logging report : ", 0), 0u);
    EXPECT_EQ(lines[9], std::string(50, '#'));
}

TEST_F(LoggingContextTest, AFileThatCannotBeOpenedLosesOnlyTheFileLines)
{
    // The folder is never created here, so opening the file inside it fails.
    std::string const path = TrevTest::ScratchPath("missing-folder") + "/fabrivo.log";
    ::testing::internal::CaptureStdout();
    {
        LoggingContext context(path);
        context.GetLogger().Error("lost");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR : lost\n");
    EXPECT_FALSE(std::ifstream(path).good());
}

} // namespace
