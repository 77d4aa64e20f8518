/*
 * Checks the format of log lines and where they end up: in a dated file, on standard error, or
 * both. The file tests let the context go out of scope before they read, so its output is complete
 * by then. Time stamps are checked by having Python parse them.
 */
#include "app/frameworkqt/ILoggingContext.h"

#include "LogLineFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using TrevSDK::Common::Logging::ILogger;
using TrevSDK::Common::Logging::ILoggerConfiguration;
using TrevSDK::Common::Logging::LogInfo;

namespace
{
fs::path FreshFolder(char const* name)
{
    // Uses the test runner's scratch folder when it names one. The folder is emptied first, so log
    // files of an earlier run are not counted.
    char const* tmp = std::getenv("TEST_TMPDIR");
    fs::path folder = fs::path(tmp ? tmp : "/tmp") / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> ReadLines(fs::path const& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<fs::path> LogFiles(fs::path const& folder)
{
    std::vector<fs::path> files;
    for (auto const& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    // The names are start times, so name order is run order.
    std::sort(files.begin(), files.end());
    return files;
}
}

TEST(LogLineFormatTest, LevelWords)
{
    std::string const id = "General";
    struct Row
    {
        int type;
        char const* word;
    };
    // The last row uses a number outside the four levels, to reach the fallback word.
    for (Row const row : {Row{0, "TRACE"}, Row{1, "INFO"}, Row{2, "WARNING"}, Row{3, "ERROR"}, Row{7, "UNKOWN"}})
    {
        LogInfo const info{"héllo", {}, id, {}, static_cast<ILoggerConfiguration::LogType>(row.type)};
        std::string const line = FormatLogLine(info);
        // The time stamp has 17 characters, ten for the date, a space and six for the time, as in
        // "2001-02-03 040506". It varies from run to run, so the comparison starts at the first
        // bar.
        EXPECT_EQ(line.substr(17), std::string("|") + row.word + "|héllo\n") << row.type;
    }
}

TEST(LoggingContextTest, LinesReachTheDatedFileAndTheirTimeParses)
{
    fs::path const folder = FreshFolder("logging");
    {
        auto context = CreateLoggingContext(folder.string());
        // The level is chosen by passing a pointer to the logger's member function, the same call
        // that View3D::Trace makes.
        context->GetLog()._Log(&ILogger::Info, "first run");
    }
    {
        // A second start within the same second appends to the same file.
        auto context = CreateLoggingContext(folder.string());
        context->GetLogger().Warning("second run");
    }
    std::vector<fs::path> const files = LogFiles(folder);
    // Usually one file, but two when the clock moves to the next second between the starts. Lines
    // are therefore gathered from all files in name order, which keeps the first run first.
    ASSERT_GE(files.size(), 1u);
    std::vector<std::string> lines;
    for (auto const& file : files)
    {
        EXPECT_EQ(file.extension(), ".log");
        EXPECT_EQ(file.stem().string().size(), 17u);
        for (auto& line : ReadLines(file))
            lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("|INFO|first run"), std::string::npos);
    EXPECT_NE(lines[1].find("|WARNING|second run"), std::string::npos);

    // Python's strptime reads the time stamp of the line and of the file name.
    std::ostringstream command;
    // strptime raises an error on a text that does not match, which makes Python exit with a
    // nonzero status. The stamps contain a space, so each is quoted to stay one argument.
    command << TREV_PYTHON3 << " -c \"import sys, datetime; [datetime.datetime.strptime(a, '%Y-%m-%d %H%M%S') "
            << "for a in sys.argv[1:]]\" '" << lines[0].substr(0, 17) << "' '" << files[0].stem().string() << "'";
    EXPECT_EQ(std::system(command.str().c_str()), 0) << command.str();
}

TEST(LoggingContextTest, MissingFolderDropsFileLinesButTheConsoleGetsThem)
{
    // Only the parent is created. The context must neither fail on the absent folder nor create
    // it.
    fs::path const folder = FreshFolder("logging-missing") / "absent";
    testing::internal::CaptureStderr();
    {
        auto context = CreateLoggingContext(folder.string());
        context->GetLogger().Error("to the console");
    }
    std::string const console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("|ERROR|to the console\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder));
}

// Without a folder the context logs to standard error only: no file appears, not even beside the root.
TEST(LoggingContextTest, AnEmptyFolderWritesNoFile)
{
    // Looks in the root because an empty folder name joined to a file name with a slash would give
    // a path there.
    auto const rootLogs = [] {
        std::vector<fs::path> logs;
        for (auto const& entry : fs::directory_iterator("/"))
            if (entry.path().extension() == ".log")
                logs.push_back(entry.path());
        std::sort(logs.begin(), logs.end());
        return logs;
    };
    std::vector<fs::path> const before = rootLogs();
    testing::internal::CaptureStderr();
    {
        auto context = CreateLoggingContext("");
        context->GetLogger().Error("only to the console");
    }
    std::string const console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("|ERROR|only to the console\n"), std::string::npos);
    // Compares with the list taken beforehand, so log files that were already in the root do not
    // matter.
    EXPECT_EQ(rootLogs(), before);
}
