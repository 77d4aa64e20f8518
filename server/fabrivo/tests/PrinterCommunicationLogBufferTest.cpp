/*
 * Feeds records to the communication log buffer and checks the files it writes and the messages it
 * sends. Each record goes to a short log at GetPath() and to a full log beside it with "_full"
 * added; both are cut when they grow past their limits, and the older part of the full log is kept
 * under a numbered suffix. Cuts of the short log are announced on the channel by a pair of
 * updates, stop listening and listen again. Most tests set the pause between the two to zero, so a
 * cut is finished within the Add that causes it and the files can be read straight after.
 */
#include "server/fabrivo/printer/PrinterCommunicationLogBuffer.h"

#include "QueueTestSupport.h"
#include "common/logging/Logging.h"
#include "ipc/messages/MonitoringMessages.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

namespace
{

using Fabrivo::Printer::LogData;
using Fabrivo::Server::PrinterCommunicationLogBuffer;
namespace Logging = TrevSDK::Common::Logging;

// A newline at the end of the file adds no empty line, so the size of the result is the number of
// records written.
std::vector<std::string> FileLines(std::string const& path)
{
    std::vector<std::string> lines;
    std::istringstream in(TrevTest::ReadBytes(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Kind 1 is written as "send" and kind 2 as "recv".
LogData Record(std::string text, int kind = 1)
{
    return LogData{std::move(text), kind, std::chrono::system_clock::now()};
}

/// A time point of today at 10:20:30 local time and `millis` milliseconds.
std::chrono::system_clock::time_point LocalTime(int millis)
{
    // Starts from the current date and replaces only the time of day, so the formatter's
    // conversion to local time gives 10:20:30 in whatever time zone the test runs.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 30;
    // time_t is used here for whole seconds, so the milliseconds are added afterwards.
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(millis);
}

TEST(CommunicationLogLine, FormatsTimeDirectionAndText)
{
    struct Row
    {
        int kind;
        int millis;
        char const* expected;
    };
    // Milliseconds are always three digits: 7 becomes ".007". A kind other than 1, 2 and 3 has no
    // word, which leaves two spaces before the colon in the last row.
    for (Row const row : {Row{1, 7, "10:20:30.007 send : G28"}, Row{2, 123, "10:20:30.123 recv : G28"},
                          Row{3, 0, "10:20:30.000 info : G28"}, Row{0, 999, "10:20:30.999  : G28"}})
    {
        LogData const record{"G28", row.kind, LocalTime(row.millis)};
        EXPECT_EQ(Fabrivo::Server::FormatCommunicationLogLine(record), row.expected) << row.kind;
    }
}

class CommunicationLogBuffer : public ::testing::Test
{
protected:
    // Handlers added by a test hold references to its local variables or to the fixture, so they
    // must be gone before the next test logs anything.
    void TearDown() override { Logging::ClearLoggers(); }

    // Belongs to the fixture, so it outlives the buffers, which are locals of the tests.
    FabrivoTest::RecordingChannel channel;
};

TEST_F(CommunicationLogBuffer, SendsThePathOnceWithTheFirstRecordAndCutsUnknownCommands)
{
    std::vector<std::string> traced;
    Logging::GetLoggerConfiguration("LogBufferTest")
        .AddHandler(
            Logging::ILoggerConfiguration::LogTypeTrace,
            [&](Logging::LogInfo const& e) { traced.push_back(e.message); }, true);
    auto& logger = Logging::GetLogger("LogBufferTest");
    PrinterCommunicationLogBuffer buffer(channel, logger, std::chrono::milliseconds(0));
    // Creating the buffer sends nothing; the path goes out with the first record.
    EXPECT_TRUE(channel.Messages().empty());
    EXPECT_TRUE(buffer.Add(Record("M105")));
    EXPECT_TRUE(buffer.Add(Record("echo:Unknown command: \"G999\" more", 2)));
    // Entries still on their way must have reached the handler before `traced` is read below.
    logger.Flush();

    auto const messages = channel.Messages();
    // Two records, one message: the second Add does not send the path again.
    ASSERT_EQ(messages.size(), 1u);
    auto const* pathMessage = dynamic_cast<TrevSDK::IPC::Message_CommunicationLogPath const*>(messages[0]);
    ASSERT_NE(pathMessage, nullptr);
    EXPECT_EQ(pathMessage->GetMessage(), buffer.GetPath());

    auto const lines = FileLines(buffer.GetPath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" send : M105"), std::string::npos);
    // The cut takes the colon, the quoted command and the rest of the line. The trace log, checked
    // last, still has the whole text.
    std::string const cut = " recv : echo:Unknown command";
    // Without this the subtraction below would wrap around for a line shorter than the expected
    // end.
    ASSERT_GE(lines[1].size(), cut.size());
    EXPECT_EQ(lines[1].substr(lines[1].size() - cut.size()), cut);
    EXPECT_EQ(FileLines(buffer.GetPath() + "_full"), lines);
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_NE(traced[1].find("\"G999\" more"), std::string::npos);
}

TEST_F(CommunicationLogBuffer, The501stRecordCutsTheShortLogToItsNewerHalfFramedByListeningUpdates)
{
    PrinterCommunicationLogBuffer buffer(channel, Logging::GetLogger("LogBufferTest"),
                                         std::chrono::milliseconds(0));
    // Lines of one length, so the newer half by bytes is the newer half by lines.
    for (int i = 1; i <= 501; ++i)
    {
        // Three digits with leading zeros keep all lines the same length up to 999.
        char text[32];
        std::snprintf(text, sizeof text, "N%03d G1 X%03d", i, i);
        buffer.Add(Record(text));
    }
    auto const lines = FileLines(buffer.GetPath());
    ASSERT_EQ(lines.size(), 250u);
    // Must match the whole line, so a first line sliced in the middle by the cut would be noticed.
    std::regex const shape(R"(\d\d:\d\d:\d\d\.\d\d\d send : N(\d+) G1 X\d+)");
    for (auto const& line : lines)
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
    EXPECT_NE(lines.back().find("N501 "), std::string::npos);
    EXPECT_EQ(FileLines(buffer.GetPath() + "_full").size(), 501u);

    auto const messages = channel.Messages();
    // The path from the first record, then the two updates around the cut.
    ASSERT_EQ(messages.size(), 3u);
    auto const* off = dynamic_cast<TrevSDK::IPC::Message_CommunicationLogListeningUpdate const*>(messages[1]);
    auto const* on = dynamic_cast<TrevSDK::IPC::Message_CommunicationLogListeningUpdate const*>(messages[2]);
    ASSERT_TRUE(off && on);
    EXPECT_FALSE(off->startListening);
    EXPECT_TRUE(on->startListening);

    // Counted from 250 after the cut: the next cut comes with the 251st record after it.
    for (int i = 0; i < 250; ++i)
        buffer.Add(Record("more"));
    // 250 kept and 250 added make 500, which is still within the limit; the record below is number
    // 501 and brings the next pair of updates.
    EXPECT_EQ(channel.Messages().size(), 3u);
    buffer.Add(Record("more"));
    EXPECT_EQ(channel.Messages().size(), 5u);
}

TEST_F(CommunicationLogBuffer, RecordsDoNotWaitForTheCutPauseAndCutsAreSpacedOut)
{
    auto const pause = std::chrono::milliseconds(200);
    PrinterCommunicationLogBuffer buffer(channel, Logging::GetLogger("LogBufferTest"), pause);
    // Collects only the listening updates, in the order sent: false for stop, true for listen
    // again. The path message fails the cast and is passed over.
    auto const listening = [&] {
        std::vector<bool> updates;
        for (auto const* m : channel.Messages())
            if (auto const* u = dynamic_cast<TrevSDK::IPC::Message_CommunicationLogListeningUpdate const*>(m))
                updates.push_back(u->startListening);
        return updates;
    };
    // A print's worth of records at once: none waits for the pause.
    auto const start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 2000; ++i)
        buffer.Add(Record("N" + std::to_string(i) + " G1 X1"));
    auto const took = std::chrono::steady_clock::now() - start;
    // On a slow machine the pause may already be over, and the cut made, before the loop ends. The
    // two checks hold only while it is still running, so they are skipped otherwise.
    if (took < pause)
    {
        EXPECT_EQ(listening(), std::vector<bool>{false}) << "asked to stop reading, the cut not made yet";
        EXPECT_EQ(FileLines(buffer.GetPath()).size(), 2000u) << "every record reached the short log";
    }
    // Needs no such condition, since 2000 records are far below the limit of the full log.
    EXPECT_EQ(FileLines(buffer.GetPath() + "_full").size(), 2000u);
    std::this_thread::sleep_for(pause);
    // A full pause has gone by since the last record, so once this one is added the cut has been
    // made and reading allowed again.
    buffer.Add(Record("N2001 G1 X1"));
    EXPECT_EQ(listening(), (std::vector<bool>{false, true}));
    auto const lines = FileLines(buffer.GetPath());
    // Half of 2001 lines is about 1000; the bound leaves room because the lines differ in length
    // and the cut goes by bytes.
    EXPECT_LT(lines.size(), 1200u) << "the older half went";
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("N2001 "), std::string::npos);
    // Right after a cut the next one waits: the main program reads in between.
    for (int i = 0; i < 600; ++i)
        buffer.Add(Record("more"));
    // About 1000 kept lines and 600 new ones are well over 500, yet no further stop is sent. This
    // is checked only within 800 ms of the start, as a later run may rightly have begun the next
    // cut.
    if (std::chrono::steady_clock::now() - start < 4 * pause)
        EXPECT_EQ(listening().size(), 2u);
}

TEST_F(CommunicationLogBuffer, TwoFullLogCutsKeepTheOlderHalvesUnderSuffixesZeroAndOne)
{
    PrinterCommunicationLogBuffer buffer(channel, Logging::GetLogger("LogBufferTest"),
                                         std::chrono::milliseconds(0));
    // The first cut comes with record 10001, the second 5001 records later.
    for (int i = 1; i <= 15002; ++i)
        buffer.Add(Record("N" + std::to_string(i)));
    std::string const full = buffer.GetPath() + "_full";
    auto const first = FileLines(full + "0");
    auto const second = FileLines(full + "1");
    auto const now = FileLines(full);
    // The file under suffix 0 holds the log as it stood at the cut, all 10001 lines, including the
    // newer ones that also stay in the current log. The count then goes on from 5000, and 5000 +
    // 5001 = 10001 brings the second cut at record 15002.
    EXPECT_EQ(first.size(), 10001u);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second.back().find(" : N15002"), std::string::npos);
    // Two cuts use two suffixes and leave no temporary file behind.
    EXPECT_FALSE(std::ifstream(full + "2").good());
    EXPECT_FALSE(std::ifstream(full + "_tmp").good());
    // Nothing is lost between the kept halves: the current log ends with the last record.
    ASSERT_FALSE(now.empty());
    EXPECT_NE(now.back().find(" : N15002"), std::string::npos);
    EXPECT_LT(now.size(), second.size());
}

// Adds a logger whose warnings are collected, for the tests in which a cut is made to fail. The
// failure is brought about by a folder standing where the buffer wants to put a file.
class CommunicationLogBufferCutFailure : public CommunicationLogBuffer
{
protected:
    void SetUp() override
    {
        Logging::GetLoggerConfiguration("LogBufferCutTest")
            .AddHandler(
                Logging::ILoggerConfiguration::LogTypeWarning,
                [this](Logging::LogInfo const& e) { warnings.push_back(e.message); }, false);
    }
    // The same name as in SetUp, so that what the buffer logs reaches the handler there.
    Logging::ILogger& Logger() { return Logging::GetLogger("LogBufferCutTest"); }

    std::vector<std::string> warnings;
};

TEST_F(CommunicationLogBufferCutFailure,
       AShortLogCutThatCannotWriteItsCopyLeavesTheLogWholeAndTriesAgainLater)
{
    PrinterCommunicationLogBuffer buffer(channel, Logger(), std::chrono::milliseconds(0));
    // The copy of the kept half cannot be made: a folder stands where it would go.
    std::filesystem::path const blocker = buffer.GetPath() + "_tmp";
    std::filesystem::create_directory(blocker);
    for (int i = 1; i <= 501; ++i)
        buffer.Add(Record("N" + std::to_string(i)));
    EXPECT_EQ(FileLines(buffer.GetPath()).size(), 501u) << "no line lost";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Could not cut the communication log"), std::string::npos) << warnings[0];
    // The path and one pair of updates: even a failed cut has to end with the message to listen
    // again, or the reader would stay stopped.
    EXPECT_EQ(channel.Messages().size(), 3u) << "the main program was told to listen again";
    // The log goes on growing, and the next cut, with the folder gone, takes its older half.
    buffer.Add(Record("N502"));
    // One record after the failure does not start another attempt, otherwise every record would
    // try again and warn.
    EXPECT_EQ(FileLines(buffer.GetPath()).size(), 502u);
    std::filesystem::remove(blocker);
    // N502 and these 250 records make 251. Counted from 250, as after a cut that worked, N752 is
    // number 501 and starts the second attempt.
    for (int i = 503; i <= 752; ++i)
        buffer.Add(Record("N" + std::to_string(i)));
    auto const lines = FileLines(buffer.GetPath());
    EXPECT_LT(lines.size(), 502u);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" : N752"), std::string::npos);
    // Still the one warning of the first attempt, so the second went through.
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(blocker));
}

TEST_F(CommunicationLogBufferCutFailure, AFullLogWhoseOlderHalfCannotBeKeptStaysWholeAndKeepsItsSuffix)
{
    PrinterCommunicationLogBuffer buffer(channel, Logger(), std::chrono::milliseconds(0));
    std::string const full = buffer.GetPath() + "_full";
    // The older half cannot be renamed to its suffix 0: a folder holds that name.
    std::filesystem::create_directory(full + "0");
    for (int i = 1; i <= 10001; ++i)
        buffer.Add(Record("N" + std::to_string(i)));
    EXPECT_EQ(FileLines(full).size(), 10001u) << "the older half is not dropped when it cannot be kept";
    // A failed cut clears up its temporary file, and does not move on to suffix 1 either.
    EXPECT_FALSE(std::filesystem::exists(full + "_tmp"));
    EXPECT_FALSE(std::filesystem::exists(full + "1"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Could not keep the older half of"), std::string::npos) << warnings[0];
    // Counted from 5000 all the same: with the folder gone, the 5001st record after keeps the whole log
    // under suffix 0, which the failed cut did not use up.
    std::filesystem::remove(full + "0");
    // These are 5001 records, and 5000 + 5001 = 10001 reaches the limit again.
    for (int i = 10002; i <= 15002; ++i)
        buffer.Add(Record("N" + std::to_string(i)));
    // Nothing was taken out at the failed cut, so the kept file has every record from the first
    // on.
    EXPECT_EQ(FileLines(full + "0").size(), 15002u);
    EXPECT_FALSE(std::filesystem::exists(full + "1"));
    auto const now = FileLines(full);
    ASSERT_FALSE(now.empty());
    EXPECT_NE(now.back().find(" : N15002"), std::string::npos);
    EXPECT_LT(now.size(), 10000u);
    EXPECT_EQ(warnings.size(), 1u);
}

} // namespace
