// The texts and frames checked by python3's json and struct modules, which nobody here wrote.

#include "IpcTestSupport.h"
#include "ipc/MessageQueue.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;

namespace
{
// Callers append a mode (parse, make or frames) and a quoted path.
std::string Script()
{
    return std::string(TREV_PYTHON3) + " " + IPC_TEST_SCRIPTS + "/check_json.py";
}

// Each test asks this first and skips, so a machine without python3 reports no failure.
bool HavePython()
{
    return TrevTest::HaveTool(TREV_PYTHON3);
}
} // namespace

TEST(JsonWithPython, EveryWrittenTextIsStrictJsonWithTheMessagesValues)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 not found";
    Message_ManualCommand escapes;
    // JSON requires the quote, the backslash and control characters up to 0x1f to be escaped; 0x7f
    // and the multi-byte UTF-8 sequences may stand as they are.
    escapes.gcode = "say \"hi\" \\ then\nG28\x01\x1f\x7f D\xc3\xbc" "se \xe2\x82\xac";
    Message_Monitoring_Temperature_Response reals(1234567, 0.00001, 0.1, 210.5, -1, 12345.678);
    // JSON has no literal for NaN, so this text shows what the serializer writes in its place.
    Message_FanSpeed_Update nan(std::nan(""));
    BP_Message_JobStart start;
    start.jobId = -7;
    start.jobName = "Teil \xf0\x9f\x98\x80";
    start.SetJobType(BP_Message_JobStart::EGeneratePrintPreviewFile);
    start.SetPrintMode(static_cast<BP_Message_JobStart::EPrintMode>(2));
    start.outputFile = "/tmp/a b.qrx";
    start.selectedPrinter = "P";
    start.selectedMaterials = {"PLA", "", "D\xc3\xbc" "se"};
    BP_Message_JobStart::SelectedParameter slice;
    slice.name = "Fabrivo.ProfileSlice";
    slice.selectedValue = "fine";
    start.AddParameter(slice);
    slice.name = "Fabrivo.ProfileMaterial";
    slice.selectedValue = "\t";
    start.AddParameter(slice);

    std::string const path = TrevTest::ScratchPath("texts");
    {
        // The block closes the stream, so the file is complete before python3 opens it.
        std::ofstream out(path, std::ios::binary);
        MessageSerializer const serializer;
        // Each line is a label, a tab and the JSON text. This relies on the serializer escaping
        // control characters inside strings: a raw newline from the gcode above would split the
        // record in two.
        out << "escapes\t" << serializer.ToJson(escapes) << "\n";
        out << "reals\t" << serializer.ToJson(reals) << "\n";
        out << "nan\t" << serializer.ToJson(nan) << "\n";
        out << "status\t" << serializer.ToJson(BP_Message_JobStatus()) << "\n";
        out << "start\t" << serializer.ToJson(start) << "\n";
        out << "stop\t" << serializer.ToJson(BP_Message_System_StopClientRequest()) << "\n";
    }
    TrevTest::CommandResult const result = TrevTest::RunTool(Script() + " parse '" + path + "'");
    EXPECT_EQ(result.status, 0) << result.output;
}

TEST(JsonWithPython, TextsOfJsonDumpsReadBackIntoTheSameMembers)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 not found";
    std::string const path = TrevTest::ScratchPath("dumps");
    TrevTest::CommandResult const result = TrevTest::RunTool(Script() + " make '" + path + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    std::map<std::string, std::string> texts;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        texts[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    // Five labels are looked up below. The check is fatal because operator[] would insert an empty
    // text for a missing label and hide the real cause.
    ASSERT_EQ(texts.size(), 5u);

    auto const start = ReadBack<BP_Message_JobStart>(texts["start"]);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->jobId, -7);
    EXPECT_EQ(start->jobName, "Teil \xf0\x9f\x98\x80"); // from the surrogate pair \ud83d\ude00
    EXPECT_EQ(start->GetJobType(), BP_Message_JobStart::EGeneratePrintPreviewFile);
    EXPECT_EQ(start->GetPrintMode(), 2);
    EXPECT_EQ(start->outputFile, "/tmp/a b.qrx");
    EXPECT_EQ(start->selectedMaterials, (std::vector<std::string>{"PLA", "", "D\xc3\xbc" "se"}));
    auto const parameters = start->GetParameters();
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0].get().name, "Fabrivo.ProfileSlice");
    EXPECT_EQ(parameters[0].get().selectedValue, "fine");
    EXPECT_EQ(parameters[1].get().selectedValue, "\t");

    auto const escapes = ReadBack<Message_ManualCommand>(texts["escapes"]);
    ASSERT_NE(escapes, nullptr);
    EXPECT_EQ(escapes->gcode, "say \"hi\" \\ then\nG28\x01\x1f\x7f D\xc3\xbc" "se \xe2\x82\xac");

    auto const reals = ReadBack<Message_Monitoring_Temperature_Response>(texts["reals"]);
    ASSERT_NE(reals, nullptr);
    // These are 1234567, 0.00001 and 12345.678 of the test above at six significant digits. They
    // are compared exactly, so the parser has to reach the same value as the C++ literal.
    EXPECT_EQ(reals->temperatureBed, 1234570.0);
    EXPECT_EQ(reals->temperatureNozzle1, 1e-05);
    EXPECT_EQ(reals->temperatureNozzle2Target, 12345.7);

    auto const duplicates = ReadBack<Message_PrinterState>(texts["duplicates"]);
    ASSERT_NE(duplicates, nullptr);
    EXPECT_EQ(duplicates->GetState(), Message_PrinterState::EGenerating);

    auto const surrogates = ReadBack<Message_CommunicationLogPath>(texts["surrogates"]);
    ASSERT_NE(surrogates, nullptr);
    EXPECT_EQ(surrogates->GetMessage(), "\xf0\x9f\x98\x80 \xc3\xa9 \xe2\x82\xac");
}

TEST(JsonWithPython, TheExampleFramesMatchByteForByte)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 not found";
    TestPipe incoming;
    TestPipe outgoing;
    MessageQueue_Pipe_MacOSX queue(incoming.TakeRead(), outgoing.TakeWrite());
    queue.Host_Create();
    auto state = std::make_unique<Message_PrinterState>();
    state->SetState(Message_PrinterState::EIdle);
    std::unique_ptr<IMessage> first = std::move(state);
    std::unique_ptr<IMessage> second = std::make_unique<BP_Message_System_StopClientRequest>();
    ASSERT_TRUE(queue.GetOut().Push(first));
    ASSERT_TRUE(queue.GetOut().Push(second));
    // 200 is more than the 126 bytes expected, so surplus output would show in the count. A pipe
    // keeps no boundaries between writes, so one read returns both frames.
    std::string bytes(200, '\0');
    ssize_t const got = ::read(outgoing.read, bytes.data(), bytes.size());
    ASSERT_EQ(got, 126);
    bytes.resize(static_cast<std::size_t>(got));
    // The length is little-endian and counts itself: 0x4a is 74, 4 bytes plus 70 of text. The
    // second frame therefore starts at 74, and its 0x34 is 52, which makes 126 in total. The
    // explicit size 4 is needed because the literal contains zero bytes, where the string would
    // otherwise end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x4a\x00\x00\x00", 4));
    EXPECT_EQ(bytes.substr(74, 4), std::string("\x34\x00\x00\x00", 4));
    std::string const path = TrevTest::ScratchPath("frames");
    TrevTest::WriteBytes(path, bytes);
    TrevTest::CommandResult const result = TrevTest::RunTool(Script() + " frames '" + path + "'");
    EXPECT_EQ(result.status, 0) << result.output;
}
