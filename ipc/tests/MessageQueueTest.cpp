// Frames on the pipes: cutting bytes into frames, the frames that end a connection, and writing.

#include "IpcTestSupport.h"
#include "ipc/MessageQueue.h"
#include "testsupport/RowName.h"

#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;
using namespace std::chrono_literals;

namespace
{
// Builds the text of a small message that a test can recognise by its number. For a one-digit
// state the text has 70 bytes, and its frame 74 with the four-byte header.
std::string StateText(int state)
{
    Message_PrinterState message;
    message.SetState(static_cast<Message_PrinterState::EFinalState>(state));
    return MessageSerializer().ToJson(message);
}

/// A host-side queue reading what the test writes into `incoming` and writing into `outgoing`.
class QueueFixture : public testing::Test
{
protected:
    // The queue takes the read end of one pipe and the write end of the other, leaving the test
    // with incoming.write and outgoing.read. The 100 ms time-out keeps a Pop on an idle pipe
    // short.
    QueueFixture()
        : queue(incoming.TakeRead(), outgoing.TakeWrite())
    {
        queue.Host_Create();
        RegisterCatalogue(queue.GetIn().GetMessageFactory());
        queue.GetReadPipe()->SetReadTimeout(100ms);
    }

    /// Pops until a message comes or `tries` pops gave none.
    std::unique_ptr<IMessage> PopMessage(int tries = 3)
    {
        // A false Pop can mean a time-out or a dropped frame, so a caller may allow several. Tests
        // that pass 1 insist that a single Pop is enough.
        std::unique_ptr<IMessage> message;
        for (int i = 0; i < tries; ++i)
            if (queue.GetIn().Pop(message))
                return message;
        return nullptr;
    }
    int StateOf(std::unique_ptr<IMessage> const& message)
    {
        // Null and messages of another type both become -1, a number that no test here sends as a
        // state.
        auto const* state = dynamic_cast<Message_PrinterState const*>(message.get());
        return state != nullptr ? state->state : -1;
    }

    // The pipes have to be declared before the queue: members are constructed in declaration
    // order, and the queue's initialiser takes descriptors out of both. Destruction runs the other
    // way, so the queue goes first.
    TestPipe incoming;
    TestPipe outgoing;
    MessageQueue_Pipe_MacOSX queue;
};
} // namespace

TEST_F(QueueFixture, TwoFramesOfOneReadComeFromTwoPopsTheSecondWithoutReading)
{
    incoming.WriteBytes(Frame(StateText(2)) + Frame(StateText(4)));
    EXPECT_EQ(StateOf(PopMessage(1)), 2);
    // FIONREAD reports how many bytes still sit in the pipe. Zero after the first Pop means the
    // second message can come only from the queue's own buffer.
    int pending = -1;
    ASSERT_EQ(::ioctl(incoming.write, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0); // both frames were taken by the first read
    EXPECT_EQ(StateOf(PopMessage(1)), 4);
}

TEST_F(QueueFixture, AFrameArrivingInPiecesComesOnceComplete)
{
    std::string const frame = Frame(StateText(5));
    incoming.WriteBytes(frame.substr(0, 2));
    std::unique_ptr<IMessage> message;
    EXPECT_FALSE(queue.GetIn().Pop(message)); // two bytes are no header; they stay buffered
    // Brings the total to 32 bytes: a full header and 28 of the 70 body bytes. From here Pop knows
    // that a frame has begun and waits for the remaining 42 bytes.
    incoming.WriteBytes(frame.substr(2, 30));
    std::thread rest([&] {
        std::this_thread::sleep_for(150ms); // longer than one read time-out: the wait goes on
        incoming.WriteBytes(frame.substr(32));
    });
    // EXPECT and not ASSERT, because a fatal failure would return before the join, and destroying
    // a joinable std::thread ends the process.
    EXPECT_TRUE(queue.GetIn().Pop(message));
    rest.join();
    EXPECT_EQ(StateOf(message), 5);
}

TEST_F(QueueFixture, AFrameLargerThanAReadIsAssembled)
{
    Message_ManualCommand command;
    // Makes the frame longer than one read delivers, so a single Pop has to keep reading and
    // appending until the announced length is there.
    command.gcode = std::string(10000, 'G');
    incoming.WriteBytes(Frame(MessageSerializer().ToJson(command)));
    std::unique_ptr<IMessage> message = PopMessage(1);
    auto const* back = dynamic_cast<Message_ManualCommand const*>(message.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->gcode, command.gcode);
}

TEST_F(QueueFixture, AFrameWithoutAMessageIsDroppedAndTheNextDelivered)
{
    ChannelLog log;
    testing::internal::CaptureStdout();
    // Three different reasons for having no message: text that does not parse, an empty body, and
    // a name the factory does not know. The framing is intact in all three, so the connection
    // survives.
    incoming.WriteBytes(Frame("{not json") + Frame("") + Frame(R"({"message":{"name":"No.Such"}})") +
                        Frame(StateText(3)));
    std::unique_ptr<IMessage> message;
    // A dropped frame uses up one Pop, which returns false and does not go on to the next frame.
    // The good message therefore comes from the fourth call.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(queue.GetIn().Pop(message));
    EXPECT_FALSE(queue.GetIn().IsDisconnected());
    EXPECT_TRUE(queue.GetIn().Pop(message));
    EXPECT_EQ(StateOf(message), 3);
    // Only the unknown name gets as far as the factory, hence one line on standard output against
    // three in the log.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "handler for : No.Such not found\n");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Message not deserialized", "Message not deserialized",
                                                     "Message not deserialized"}));
}

struct BreakRow
{
    char const* what;
    // The number put in the header, whatever really follows it. Frame("") is merely dropped in the
    // test above while a length of 0 breaks the stream, so the field cannot be the body size
    // alone.
    std::uint32_t length;
};

class BrokenStream : public QueueFixture, public testing::WithParamInterface<BreakRow>
{
};

TEST_P(BrokenStream, LosesTheConnectionWithoutWaitingOrAllocating)
{
    std::uint32_t const length = GetParam().length;
    std::string header(4, '\0');
    // Writes the length with its lowest byte first: 3 becomes 03 00 00 00.
    for (int i = 0; i < 4; ++i)
        header[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    incoming.WriteBytes(header + Frame(StateText(2)));
    std::unique_ptr<IMessage> message;
    EXPECT_FALSE(queue.GetIn().Pop(message));
    EXPECT_TRUE(queue.GetIn().IsDisconnected());
    // With a bad length nobody can tell where the next frame starts, so the loss is final even
    // though well-formed bytes follow.
    EXPECT_FALSE(queue.GetIn().Pop(message)); // the frame behind it is not taken: the stream is out of step
}

// The rows sit on both sides of the valid range: 0 and 3 are smaller than the header, the third is
// one past the limit. The last is 16 below 2^32, where 32-bit arithmetic on the length could wrap
// round to a small number.
INSTANTIATE_TEST_SUITE_P(MessageQueue, BrokenStream,
                         testing::Values(BreakRow{"zero", 0}, BreakRow{"three", 3},
                                         BreakRow{"past the limit", IMessageQueue::MaxFrameLength + 1},
                                         BreakRow{"near four gigabytes", 0xFFFFFFF0u}),
                         TrevTest::RowName());

TEST_F(QueueFixture, EndOfFileInsideAFrameLosesTheConnection)
{
    std::string const frame = Frame(StateText(2));
    // Half of the 74 bytes is 37, so the header and 33 body bytes arrive before the end of file.
    // The partial body must not be delivered.
    incoming.WriteBytes(frame.substr(0, frame.size() / 2));
    ::close(incoming.TakeWrite());
    std::unique_ptr<IMessage> message;
    EXPECT_FALSE(queue.GetIn().Pop(message));
    EXPECT_TRUE(queue.GetIn().IsDisconnected());
}

TEST_F(QueueFixture, AFrameClaimingTheWholeLimitCostsOnlyWhatArrives)
{
    // The second field of statm is the resident size in pages. Resident and not virtual size is
    // the measure, since it grows when memory is touched.
    auto const resident = [] {
        std::ifstream statm("/proc/self/statm");
        long size = 0;
        long pages = 0;
        statm >> size >> pages;
        return pages * ::sysconf(_SC_PAGESIZE);
    };
    std::uint32_t const length = IMessageQueue::MaxFrameLength;
    std::string header(4, '\0');
    for (int i = 0; i < 4; ++i)
        header[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    // The header announces the full limit, but little more than 10,000 bytes follow before the
    // writer closes.
    incoming.WriteBytes(header + R"({"message":{"name":")" + std::string(10000, 'x'));
    ::close(incoming.TakeWrite());
    // Taken after the test has built and written its own data, so the difference reflects what Pop
    // uses. The 8 MiB allowance below leaves room for ordinary allocator growth.
    long const before = resident();
    std::unique_ptr<IMessage> message;
    EXPECT_FALSE(queue.GetIn().Pop(message));
    EXPECT_TRUE(queue.GetIn().IsDisconnected());
    EXPECT_LT(resident() - before, 8l << 20);
}

TEST_F(QueueFixture, AFrameOfExactlyTheLimitIsTakenAsAFrameNotRefused)
{
    ChannelLog log;
    // The largest length accepted; the "past the limit" row of BrokenStream is this value plus
    // one.
    std::uint32_t const length = IMessageQueue::MaxFrameLength;
    std::string header(4, '\0');
    for (int i = 0; i < 4; ++i)
        header[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    incoming.WriteBytes(header + R"({"message":{"name":")");
    ::close(incoming.TakeWrite()); // so the wait for the rest ends
    std::unique_ptr<IMessage> message;
    // Pop fails here whether the length was refused or the body was cut short, so the empty log is
    // what separates the two.
    EXPECT_FALSE(queue.GetIn().Pop(message));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{}); // cut short by the writer, not refused for its length
}

TEST_F(QueueFixture, EndOfFileAfterTheLastFrameLosesTheConnectionOnceItIsRead)
{
    incoming.WriteBytes(Frame(StateText(2)));
    ::close(incoming.TakeWrite());
    EXPECT_EQ(StateOf(PopMessage(1)), 2);
    // The first Pop returns the buffered frame without reporting the closed pipe. The loss shows
    // once a later Pop finds no more data, so a last message is not thrown away.
    EXPECT_FALSE(queue.GetIn().IsDisconnected());
    std::unique_ptr<IMessage> message;
    EXPECT_FALSE(queue.GetIn().Pop(message));
    EXPECT_TRUE(queue.GetIn().IsDisconnected());
}

TEST_F(QueueFixture, InterruptEndsAWaitAtOnce)
{
    // Far longer than the 2 s bound checked below, so a Pop that merely ran into its time-out
    // would fail the test. The interrupt comes after about 50 ms.
    queue.GetReadPipe()->SetReadTimeout(5000ms);
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        queue.Interrupt();
    });
    auto const begin = std::chrono::steady_clock::now();
    std::unique_ptr<IMessage> message;
    EXPECT_FALSE(queue.GetIn().Pop(message));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
}

TEST_F(QueueFixture, InterruptEndsTheWaitForAFrameWhoseBytesKeepComing)
{
    std::uint32_t const length = IMessageQueue::MaxFrameLength;
    std::string header(4, '\0');
    for (int i = 0; i < 4; ++i)
        header[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    // Starts a frame of the maximum length, so Pop is inside a frame and data keeps arriving. An
    // interrupt noticed solely while the pipe is idle would be missed here.
    incoming.WriteBytes(header + R"({"message":{"name":")");
    ::fcntl(incoming.write, F_SETFL, ::fcntl(incoming.write, F_GETFL) | O_NONBLOCK); // the writer never blocks
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> written{0};
    std::thread writer([&] {
        std::string const chunk(4096, 'x');
        while (!stop)
        {
            // A full pipe gives EAGAIN, and the loop then looks at the stop flag again. A blocking
            // write could hang once Pop has returned and nobody drains the pipe, and the join at
            // the end would never finish.
            ssize_t const put = ::write(incoming.write, chunk.data(), chunk.size());
            if (put > 0)
                written += static_cast<std::size_t>(put);
            else if (put < 0 && errno == EAGAIN)
                std::this_thread::yield();
            else
                break;
        }
    });
    std::thread stopper([&] {
        // Waits for 1 MiB to be written, sixteen times what the pipe holds. That much fits only if
        // Pop has been reading, so the interrupt surely lands in the middle of the frame.
        while (written < (1u << 20))
            std::this_thread::yield();
        queue.Interrupt();
    });
    std::unique_ptr<IMessage> message;
    EXPECT_FALSE(queue.GetIn().Pop(message));
    // Had the stop been missed, Pop would have read on until the whole frame had come.
    EXPECT_LT(written.load(), std::size_t(length) - 4096);
    // Set before the join, as the writer loops until it sees the flag. The written count is
    // checked first, while it still reflects the moment Pop gave up.
    stop = true;
    stopper.join();
    writer.join();
}

TEST_F(QueueFixture, AFrameLargerThanThePipeIsWrittenWhole)
{
    auto command = std::make_unique<Message_ManualCommand>();
    command->gcode = std::string(1 << 20, 'x'); // sixteen times what a pipe holds
    // Computed before the command is moved into the message pointer below; afterwards it could no
    // longer be dereferenced.
    std::string const expected = Frame(MessageSerializer().ToJson(*command));
    std::string received;
    // The pipe has to be drained while Push is writing: the frame is larger than the pipe, so with
    // no reader Push could not finish.
    std::thread reader([&] {
        char buffer[4096];
        while (received.size() < expected.size())
        {
            ssize_t const got = ::read(outgoing.read, buffer, sizeof buffer);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    });
    std::unique_ptr<IMessage> message = std::move(command);
    EXPECT_TRUE(queue.GetOut().Push(message));
    reader.join();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of a megabyte
    // each. The join above must come first, since the reader thread fills this string.
    EXPECT_TRUE(received == expected);
}

TEST_F(QueueFixture, WritingToAPipeWithoutReaderLosesTheConnectionAndKeepsTheProcess)
{
    ::close(outgoing.TakeRead());
    std::unique_ptr<IMessage> message = std::make_unique<BP_Message_JobCancel>();
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process;
    // reaching the next line shows that it did not. The failed write is then visible on the
    // reading side too, so both directions share one connection state.
    EXPECT_FALSE(queue.GetOut().Push(message));
    EXPECT_TRUE(queue.GetIn().IsDisconnected());
}

TEST_F(QueueFixture, AMessageBeyondTheFrameLimitIsNotSentAndTheStreamStaysUsable)
{
    auto huge = std::make_unique<Message_ManualCommand>();
    // The command text alone is as long as a whole frame may be, so with the JSON around it the
    // message is over the limit.
    huge->gcode = std::string(IMessageQueue::MaxFrameLength, 'x');
    std::unique_ptr<IMessage> message = std::move(huge);
    EXPECT_FALSE(queue.GetOut().Push(message));
    EXPECT_FALSE(queue.GetIn().IsDisconnected());
    message = std::make_unique<BP_Message_System_StopClientRequest>();
    EXPECT_TRUE(queue.GetOut().Push(message));
    std::string bytes(100, '\0');
    // 52 is the four-byte header plus the 48 bytes of the stop request. Any byte left over from
    // the refused message would make this read longer, as the buffer has room for 100.
    EXPECT_EQ(::read(outgoing.read, bytes.data(), bytes.size()), 52); // only the second frame
}

TEST(MessageQueue, ClientConnectRefusesClosedOrSharedDescriptors)
{
    TestPipe pipe;
    // Relies on descriptor 1000 not being open in the test process. The second queue gets one
    // descriptor for both directions, which is refused even though it is open.
    MessageQueue_Pipe_MacOSX closed(pipe.read, 1000);
    EXPECT_FALSE(closed.Client_Connect());
    MessageQueue_Pipe_MacOSX shared(pipe.read, pipe.read);
    EXPECT_FALSE(shared.Client_Connect());
    EXPECT_NE(::fcntl(pipe.read, F_GETFD), -1); // refused descriptors stay with their owner
}

TEST_F(QueueFixture, FramesPushedWithMoreWaitForTheLastOfTheirRun)
{
    std::unique_ptr<IMessage> message = std::make_unique<BP_Message_System_StopClientRequest>();
    // The second argument announces that more frames follow, so Push reports success while nothing
    // has reached the pipe yet.
    EXPECT_TRUE(queue.GetOut().Push(message, true));
    int pending = -1;
    ASSERT_EQ(::ioctl(outgoing.read, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0);
    auto huge = std::make_unique<Message_ManualCommand>();
    huge->gcode = std::string(IMessageQueue::MaxFrameLength, 'x');
    message = std::move(huge);
    EXPECT_FALSE(queue.GetOut().Push(message, true)); // refused, and the frame before it still waits
    message = std::make_unique<BP_Message_System_StopClientRequest>();
    EXPECT_TRUE(queue.GetOut().Push(message, false));
    std::string bytes(200, '\0');
    // Two frames of 52 bytes come from one read. Together with the comparison below this shows
    // that the refused message neither discarded the waiting frame nor left bytes between the two.
    ASSERT_EQ(::read(outgoing.read, bytes.data(), bytes.size()), 104);
    bytes.resize(104);
    EXPECT_EQ(bytes.substr(0, 52), bytes.substr(52));
}

TEST_F(QueueFixture, FramesPushedWithMoreAreWrittenOnceTheyFillABatch)
{
    Message_ManualCommand command;
    command.gcode = std::string(1000, 'g');
    std::string const frame = Frame(MessageSerializer().ToJson(command));
    // The division rounds down, so one more push takes the total past BatchBytes. With a batch of
    // 10,000 and frames of 1,060 it would be 9 + 1 = 10 pushes, 10,600 bytes.
    std::size_t const pushes = IMessageQueue::BatchBytes / frame.size() + 1;
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        while (received.size() < pushes * frame.size())
        {
            ssize_t const got = ::read(outgoing.read, buffer, sizeof buffer);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    });
    for (std::size_t i = 0; i < pushes; ++i)
    {
        auto copy = std::make_unique<Message_ManualCommand>();
        copy->gcode = command.gcode;
        std::unique_ptr<IMessage> message = std::move(copy);
        // No push in this loop ends the run, so a full batch is the one thing that can cause a
        // write here.
        EXPECT_TRUE(queue.GetOut().Push(message, true));
    }
    reader.join(); // ends only once the batch limit wrote every frame
    ASSERT_EQ(received.size(), pushes * frame.size());
    // Checks each frame in its place, so lost, repeated or interleaved bytes are found and the
    // message names the frame.
    for (std::size_t i = 0; i < pushes; ++i)
        EXPECT_EQ(received.compare(i * frame.size(), frame.size(), frame), 0) << "frame " << i;
}
