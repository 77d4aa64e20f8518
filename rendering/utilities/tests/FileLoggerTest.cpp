/*
 * Checks the text FileLogger writes, that it appends, and how it behaves without a usable file.
 * The file is read while the logger is still alive, so a line has to reach it by the time Log
 * returns.
 */
#include "rendering/utilities/Logger.h"

#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <string>

using TrevSDK::Rendering::FileLogger;
using TrevSDK::Rendering::LogType;

namespace
{

TEST(FileLoggerTest, FirstReportCreatesTheFileWithOneLine)
{
    std::string const path = TrevTest::ScratchPath("render.log");
    FileLogger logger(path.c_str());
    logger.Log(LogType::Error, "shader did not compile");
    EXPECT_EQ(TrevTest::ReadBytes(path), "ERROR (rendering) : shader did not compile\n");
}

TEST(FileLoggerTest, AppendsOneLinePerReportWithTheTypesPrefix)
{
    std::string const path = TrevTest::ScratchPath("render.log");
    // Content from before the logger existed must survive, which shows that the file is opened for
    // appending.
    TrevTest::WriteBytes(path, "earlier\n");
    FileLogger logger(path.c_str());
    logger.Log(LogType::Warning, "w");
    logger.Log(LogType::Info, "i");
    logger.Log(LogType::Trace, "t");
    // The value 9 stands for a type without a prefix of its own and gets the general "Logging".
    logger.Log(static_cast<LogType>(9), "other");
    EXPECT_EQ(TrevTest::ReadBytes(path), "earlier\n"
                                         "WARNING (rendering) : w\n"
                                         "Info (rendering) : i\n"
                                         "Trace (rendering) : t\n"
                                         "Logging (rendering) : other\n");
}

TEST(FileLoggerTest, WritesNothingUntilItHasAName)
{
    std::string const path = TrevTest::ScratchPath("render.log");
    FileLogger logger;
    logger.Log(LogType::Error, "lost");
    EXPECT_EQ(TrevTest::ReadBytes(path), "");
    // A name set later takes effect for the next report; the earlier one was not kept back and
    // does not turn up in the file.
    logger.SetFilename(path.c_str());
    logger.Log(LogType::Error, "kept");
    EXPECT_EQ(TrevTest::ReadBytes(path), "ERROR (rendering) : kept\n");
}

TEST(FileLoggerTest, UnopenableFileDropsTheLineAndTheNextCallTriesAgain)
{
    // The logger does not create folders, so opening fails until the folder is made below. The
    // failure must not stick: the same logger object has to succeed afterwards.
    std::string const folder = TrevTest::ScratchPath("missing-folder");
    std::string const path = folder + "/render.log";
    FileLogger logger(path.c_str());
    logger.Log(LogType::Error, "dropped");
    ASSERT_EQ(TrevTest::RunCommand("mkdir -p '" + folder + "'"), 0);
    logger.Log(LogType::Error, "written");
    EXPECT_EQ(TrevTest::ReadBytes(path), "ERROR (rendering) : written\n");
    // Removed again because the first report is dropped only while the folder does not exist.
    TrevTest::RunCommand("rm -rf '" + folder + "'");
}

} // namespace
