// Child processes joined by a channel: the echo child, a killed child, a failed start, a child that will
// not end, the client's own connect, and children started without pipes.

#include "IpcTestSupport.h"
#include "ipc/ProcessChanneled.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <thread>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;
using namespace std::chrono_literals;

namespace
{
// Runs real child processes and judges them by what the caller can observe: messages on a channel,
// captured log lines, wait statuses and marker files. The channel tests attach their collectors,
// start the channel, send, and then wait with a time limit, because answers come from another
// process. Where shutdown matters, an inner block ends the object's life while the log or a saved
// process id stays at hand. Tests that need programs from /bin are skipped when these are absent.
std::unique_ptr<IMessage> Command(std::string gcode)
{
    auto command = std::make_unique<Message_ManualCommand>();
    command->gcode = std::move(gcode);
    return command;
}

// Follows symbolic links, and answers false for any failure of stat, not just for a missing file.
bool FileExists(std::string const& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}
} // namespace

TEST(ProcessChanneled, TenThousandMessagesComeBackFromTheEchoChildInOrderAndUnchanged)
{
    auto child = CreateProcessChanneled(IPC_ECHO_CHILD);
    Collector<Message_ManualCommand> echoed;
    // Attached before Start, so that no message can arrive while nobody is collecting.
    echoed.AttachTo(child->GetChannel());
    child->GetChannel().Start();
    std::vector<std::string> sent;
    for (int i = 0; i < 10000; ++i)
    {
        // The quote, backslash, two-byte UTF-8 character and tab must survive JSON escaping in
        // both directions; the number makes each text unique, so a swapped pair shows.
        std::unique_ptr<IMessage> message = Command("G1 X" + std::to_string(i) + " ; \"\\\xc3\xa9\t");
        // Serialised before the send, so the expected text does not depend on what the call does
        // with the message.
        sent.push_back(MessageSerializer().ToJson(*message));
        child->GetChannel()._SendMessage(message);
    }
    ASSERT_TRUE(echoed.WaitFor(10000, 60s)) << echoed.Count() << " came back";
    std::vector<std::string> const back = echoed.Texts();
    // Catches surplus messages too, and keeps back[i] in range below.
    ASSERT_EQ(back.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(back[i], sent[i]) << "message " << i;
}

TEST(ProcessChanneled, AKilledChildIsOneLostConnectionAndLaterSendsAreHarmless)
{
    auto process = std::make_unique<ProcessChanneled>(IPC_ECHO_CHILD);
    Collector<Message_ManualCommand> echoed;
    Collector<Message_System_ConnectionLost> lost;
    echoed.AttachTo(process->GetChannel());
    lost.AttachTo(process->GetChannel());
    process->GetChannel().Start();
    std::unique_ptr<IMessage> message = Command("M105");
    process->GetChannel()._SendMessage(message);
    ASSERT_TRUE(echoed.WaitFor(1)); // the child runs and answers

    // SIGKILL cannot be caught, so the child gets no chance to close down in an orderly way.
    ASSERT_EQ(::kill(process->GetProcessId(), SIGKILL), 0);
    EXPECT_TRUE(lost.WaitFor(1, 1000ms));
    // 100 texts of 10,000 characters make about 1 MB. Writing to a pipe without a reader also
    // raises SIGPIPE, whose default action would end the test process here.
    for (int i = 0; i < 100; ++i)
    {
        message = Command(std::string(10000, 'x')); // more than the pipe holds: writes meet EPIPE
        process->GetChannel()._SendMessage(message);
    }
    // Gives a wrongly repeated loss report time to arrive before the exact count is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(lost.Count(), 1);
    EXPECT_EQ(echoed.Count(), 1);
    process.reset(); // reaps the dead child
}

TEST(ProcessChanneled, AProgramThatCannotBeStartedIsALostConnection)
{
    auto child = CreateProcessChanneled(TrevTest::ScratchPath("no-such-program"));
    Collector<Message_System_ConnectionLost> lost;
    lost.AttachTo(child->GetChannel());
    child->GetChannel().Start();
    EXPECT_TRUE(lost.WaitFor(1));
}

TEST(ProcessChanneled, AnEndedChannelEndsTheEchoChildWithoutKilling)
{
    // Declared outside the block so that it still records while the child object is destroyed.
    ChannelLog log;
    {
        auto child = CreateProcessChanneled(IPC_ECHO_CHILD);
        Collector<Message_ManualCommand> echoed;
        echoed.AttachTo(child->GetChannel());
        child->GetChannel().Start();
        std::unique_ptr<IMessage> message = Command("G28");
        child->GetChannel()._SendMessage(message);
        // The answer proves that the child is up and reading before its channel is ended.
        ASSERT_TRUE(echoed.WaitFor(1));
    }
    for (std::string const& line : log.Lines())
        EXPECT_EQ(line.find("killed"), std::string::npos) << line;
}

TEST(ProcessChanneled, AChildThatIgnoresEndOfFileIsKilledAndReaped)
{
    if (!FileExists("/bin/sleep"))
        GTEST_SKIP() << "/bin/sleep not found";
    ChannelLog log;
    pid_t pid = -1;
    {
        ProcessChanneled sleeper("/bin/sleep"); // takes its two descriptor numbers as seconds
        // Saved now because the check below needs it after the object is gone.
        pid = sleeper.GetProcessId();
        sleeper.GetChannel().Start();
    }
    int status = 0;
    // With WNOHANG, a running child would give 0 and an ended but unreaped one its pid; only a
    // child that no longer exists for this process gives -1 with ECHILD.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1); // reaped already
    EXPECT_EQ(errno, ECHILD);
    std::vector<std::string> const lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("killed"), std::string::npos) << lines[0];
}

struct ConnectRow
{
    char const* what;
    char const* argument; // the read argument; the write argument is always a good one
};

class ConnectClientRefuses : public testing::TestWithParam<ConnectRow>
{
};

TEST_P(ConnectClientRefuses, ArgumentsThatAreNotOpenDescriptorsInDecimal)
{
    ChannelLog log;
    TestPipe pipe;
    std::string const write = std::to_string(pipe.write);
    EXPECT_EQ(ConnectClient(GetParam().argument, write.c_str()), nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"client connect failed"});
    EXPECT_NE(::fcntl(pipe.write, F_GETFD), -1); // a refused connect closes nothing
}

// A plain strtol would accept "+3" and " 3", and would stop quietly inside "3x" and "0x3".
// 99999999999 cut to 32 bits would become 1215752191. "1000" is well formed, so it relies on that
// descriptor being closed.
INSTANTIATE_TEST_SUITE_P(ProcessChanneled, ConnectClientRefuses,
                         testing::Values(ConnectRow{"missing", nullptr}, ConnectRow{"empty", ""},
                                         ConnectRow{"negative", "-1"}, ConnectRow{"plus sign", "+3"},
                                         ConnectRow{"leading space", " 3"}, ConnectRow{"trailing text", "3x"},
                                         ConnectRow{"hexadecimal", "0x3"}, ConnectRow{"words", "abc"},
                                         ConnectRow{"past int", "99999999999"},
                                         ConnectRow{"not open", "1000"}),
                         TrevTest::RowName());

TEST(ProcessChanneled, ConnectClientTakesTwoOpenDescriptors)
{
    TestPipe toClient;
    TestPipe toHost;
    std::string const read = std::to_string(toClient.read);
    std::string const write = std::to_string(toHost.write);
    auto channel = ConnectClient(read.c_str(), write.c_str());
    ASSERT_NE(channel, nullptr);
    // Released only after the null check: a refused connect leaves the descriptors with the pipes,
    // while a successful one must not leave two owners closing the same number.
    toClient.TakeRead(); // the channel owns them now
    toHost.TakeWrite();
    channel->Start();
    std::unique_ptr<IMessage> message = std::make_unique<BP_Message_System_StopClientRequest>();
    channel->_SendMessage(message);
    // Larger than the expected 52 bytes, so a longer message would raise the count instead of
    // being cut off.
    std::string bytes(100, '\0');
    EXPECT_EQ(::read(toHost.read, bytes.data(), bytes.size()), 52);
}

TEST(ProcessChanneled, CreateNewProcessWaitsForItsOwnChildOnly)
{
    if (!FileExists("/bin/sh") || !FileExists("/bin/sleep"))
        GTEST_SKIP() << "/bin/sh or /bin/sleep not found";
    pid_t other = -1;
    char const* sleepArguments[] = {"sleep", "30", nullptr};
    // posix_spawn returns its error number directly, so 0 means success.
    ASSERT_EQ(::posix_spawn(&other, "/bin/sleep", nullptr, nullptr, const_cast<char**>(sleepArguments), environ), 0);

    std::string const mark = TrevTest::ScratchPath("mark");
    auto const begin = std::chrono::steady_clock::now();
    CreateNewProcess("/bin/sh", {"-c", "sleep 0.2; echo done > '" + mark + "'"}, true);
    EXPECT_TRUE(FileExists(mark)); // waited for
    // Waiting for the other child as well would take about 30 seconds, well past this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 20s);

    int status = 0;
    // 0 means the child exists and has not changed state; -1 would mean that someone else had
    // reaped it.
    EXPECT_EQ(::waitpid(other, &status, WNOHANG), 0); // the other child still runs and is not reaped
    ::kill(other, SIGKILL);
    EXPECT_EQ(::waitpid(other, &status, 0), other);
}

TEST(ProcessChanneled, CreateNewProcessWithoutWaitReturnsAtOnce)
{
    if (!FileExists("/bin/sh"))
        GTEST_SKIP() << "/bin/sh not found";
    std::string const mark = TrevTest::ScratchPath("mark");
    TestPipe gate; // the child waits on it, so it cannot have ended before the call returns
    // The child reads the gate under the same descriptor number, so close-on-exec is cleared next;
    // otherwise the descriptor would vanish when the shell starts.
    std::string const script = "read line <&" + std::to_string(gate.read) + "; echo done > '" + mark + "'";
    ::fcntl(gate.read, F_SETFD, 0);
    {
        auto process = CreateNewProcess("/bin/sh", {"-c", script}, false);
        EXPECT_FALSE(FileExists(mark));
        gate.WriteBytes("go\n");
    }
    // Polls for at most 200 x 50 ms = 10 seconds. The returned object is already destroyed, which
    // must not stop the child.
    for (int i = 0; i < 200 && !FileExists(mark); ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(FileExists(mark));
}

TEST(ProcessChanneled, CreateNewProcessReportsTheCallerTheChildAndItsRawExitStatus)
{
    if (!FileExists("/bin/sh"))
        GTEST_SKIP() << "/bin/sh not found";
    struct Row
    {
        char const* script;
        char const* status; // the raw wait status and its verdict
    };
    // The raw wait status holds the exit code in its second byte: 3 x 256 = 768.
    for (Row const row : {Row{"exit 3", " was 768 (accept)"}, Row{"exit 0", " was 0 (reject)"}})
    {
        ChannelLog log(TrevSDK::Common::Logging::ILoggerConfiguration::LogTypeInfo);
        CreateNewProcess("/bin/sh", {"-c", row.script}, true);
        std::vector<std::string> const lines = log.Lines();
        ASSERT_EQ(lines.size(), 3u) << row.script;
        EXPECT_EQ(lines[0], "pid after = " + std::to_string(::getpid()));
        std::string const prefix = "Child process pid = ";
        // rfind from position 0 can match only at the start, so this is a prefix test.
        ASSERT_EQ(lines[1].rfind(prefix, 0), 0u) << lines[1];
        // The child's pid is not known beforehand, so it is taken from this line and must appear
        // again in the next.
        std::string const child = lines[1].substr(prefix.size());
        EXPECT_EQ(lines[2], "Exit status of " + child + row.status) << row.script;
    }
}
