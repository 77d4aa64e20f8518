// The channel between two ends in one process: order of queued messages, dispatch by name, the quit
// handler, replacing handlers, registering from a handler, and stopping an idle channel.

#include "IpcTestSupport.h"
#include "ipc/CommunicationChannel.h"

#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;
using namespace std::chrono_literals;

namespace
{
/// Two channels joined by two pipes: `host` writes what `client` reads and the reverse.
struct ChannelPair
{
    TestPipe down; // host to client
    TestPipe up;   // client to host
    // The number is copied before the constructor body takes the end out of `down` and leaves
    // down.read at -1. Tests use it to ask how many bytes are unread. It must stay declared after
    // `down`, and it does not own the descriptor.
    int clientReads = down.read;
    std::unique_ptr<CommunicationChannel> host;
    std::unique_ptr<CommunicationChannel> client;

    // Each end is taken from its TestPipe, which then no longer closes it, and goes to the queue
    // that uses it. Starting is left to StartBoth, so a test can add handlers and queue messages
    // first.
    ChannelPair()
    {
        auto hostQueue = std::make_unique<MessageQueue_Pipe_MacOSX>(up.TakeRead(), down.TakeWrite());
        hostQueue->Host_Create();
        auto clientQueue = std::make_unique<MessageQueue_Pipe_MacOSX>(down.TakeRead(), up.TakeWrite());
        EXPECT_TRUE(clientQueue->Client_Connect());
        std::unique_ptr<IMessageQueue> queue = std::move(hostQueue);
        host = std::make_unique<CommunicationChannel>(queue);
        queue = std::move(clientQueue);
        client = std::make_unique<CommunicationChannel>(queue);
    }
    ~ChannelPair()
    {
        // The client's handlers may still refer to the test's locals; stop it first.
        client.reset();
        host.reset();
    }
    void StartBoth()
    {
        host->Start();
        client->Start();
    }
};

// The field is set directly, so a test can use a bare number as the state, such as 199.
std::unique_ptr<IMessage> State(int state)
{
    auto message = std::make_unique<Message_PrinterState>();
    message->state = state;
    return message;
}

std::unique_ptr<IMessage> Command(std::string gcode)
{
    auto message = std::make_unique<Message_ManualCommand>();
    message->gcode = std::move(gcode);
    return message;
}

// Takes the message by value so that the local pointer can be checked after the call. The check
// also has to hold for a channel that was never started and for one that was stopped, as tests
// below send to both.
void Send(ICommunicationChannel& channel, std::unique_ptr<IMessage> message)
{
    channel._SendMessage(message);
    EXPECT_EQ(message, nullptr); // the channel took it over
}

/// Bytes waiting in the pipe of `descriptor`, once they reached `expected` or 5 s passed.
int PendingBytes(int descriptor, int expected)
{
    // FIONREAD reports the unread bytes without consuming them. If the ioctl fails, the last count
    // is returned, 0 on the first round. More bytes than expected are returned as they are, so the
    // caller's comparison shows them.
    int pending = 0;
    for (int i = 0; i < 500; ++i)
    {
        if (::ioctl(descriptor, FIONREAD, &pending) != 0 || pending >= expected)
            break;
        std::this_thread::sleep_for(10ms);
    }
    return pending;
}

/// Counts its destruction.
class CountingHandler final : public MessageHandlerBase<Message_PrinterState>
{
public:
    explicit CountingHandler(int& destroyed)
        : _destroyed(destroyed)
    {
    }
    ~CountingHandler() override { ++_destroyed; }
    void Execute() override {}

private:
    int& _destroyed;
};
} // namespace

TEST(CommunicationChannel, MessagesQueuedBeforeStartGoOutInQueueOrder)
{
    ChannelPair pair;
    Collector<Message_PrinterState> states;
    states.AttachTo(*pair.client);
    // The order neither rises nor falls, so a sorted or reversed queue would show.
    for (int state : {3, 1, 2})
        Send(*pair.host, State(state));
    pair.StartBoth();
    ASSERT_TRUE(states.WaitFor(3));
    std::vector<std::string> const expected = {MessageSerializer().ToJson(*State(3)),
                                               MessageSerializer().ToJson(*State(1)),
                                               MessageSerializer().ToJson(*State(2))};
    EXPECT_EQ(states.Texts(), expected);
}

TEST(CommunicationChannel, MessagesGoBothWays)
{
    ChannelPair pair;
    Collector<Message_ManualCommand> atClient;
    Collector<Message_ManualCommand> atHost;
    atClient.AttachTo(*pair.client);
    atHost.AttachTo(*pair.host);
    pair.StartBoth();
    Send(*pair.host, Command("down"));
    Send(*pair.client, Command("up"));
    ASSERT_TRUE(atClient.WaitFor(1));
    ASSERT_TRUE(atHost.WaitFor(1));
    EXPECT_EQ(atClient.Texts().front(), MessageSerializer().ToJson(*Command("down")));
    EXPECT_EQ(atHost.Texts().front(), MessageSerializer().ToJson(*Command("up")));
}

TEST(CommunicationChannel, AMessageWithoutHandlerIsLoggedOnceAndTheNextIsHandled)
{
    // Declared before the pair and so destroyed after it: lines logged while the channels shut
    // down still find a live log.
    ChannelLog log;
    ChannelPair pair;
    pair.client->_GetMessageFactory().RegisterMessageType<Message_ManualCommand>(); // known, but unhandled
    Collector<Message_PrinterState> states;
    states.AttachTo(*pair.client);
    pair.StartBoth();
    Send(*pair.host, Command("G28"));
    // Messages are handled in the order they were sent, so once this one is collected the command
    // before it has been dealt with and its log line is there. No sleep is needed before reading
    // the log.
    Send(*pair.host, State(2));
    ASSERT_TRUE(states.WaitFor(1));
    std::vector<std::string> const lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "handler not found: Printer.Execute.ManualCommand"), 1)
        << testing::PrintToString(lines);
    EXPECT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
}

TEST(CommunicationChannel, AHandlerThatThrowsIsLoggedAndTheNextMessageIsHandled)
{
    class Throwing final : public MessageHandlerBase<Message_ManualCommand>
    {
    public:
        void Execute() override { throw std::runtime_error("printer busy"); }
    };
    ChannelLog log;
    ChannelPair pair;
    auto throwing = std::make_unique<Throwing>();
    pair.client->AddMessageHandler(throwing);
    Collector<Message_PrinterState> states;
    states.AttachTo(*pair.client);
    pair.StartBoth();
    Send(*pair.host, Command("G28"));
    Send(*pair.host, State(4));
    ASSERT_TRUE(states.WaitFor(1));
    std::vector<std::string> const lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("printer busy"), std::string::npos) << lines.front();
}

TEST(CommunicationChannel, AfterAQuitMessageNothingMoreIsReadButSendingGoesOn)
{
    ChannelPair pair;
    Collector<BP_Message_System_StopClientRequest> stop;
    stop.AttachTo(*pair.client, true);
    Collector<Message_PrinterState> statesAtClient;
    statesAtClient.AttachTo(*pair.client);
    Collector<Message_PrinterState> statesAtHost;
    statesAtHost.AttachTo(*pair.host);
    pair.StartBoth();
    Send(*pair.host, std::make_unique<BP_Message_System_StopClientRequest>());
    ASSERT_TRUE(stop.WaitFor(1));

    Send(*pair.host, State(2));
    // A one-digit state gives 70 characters of JSON and the length field adds 4, so 74 bytes must
    // stay in the pipe. Had the receive loop taken even the length field, only 70 would be left.
    int const frame = static_cast<int>(Frame(MessageSerializer().ToJson(*State(2))).size());
    EXPECT_EQ(PendingBytes(pair.clientReads, frame), frame); // the frame stays in the pipe, unread

    Send(*pair.client, State(5));
    ASSERT_TRUE(statesAtHost.WaitFor(1));
    EXPECT_EQ(statesAtClient.Count(), 0);
}

TEST(CommunicationChannel, ASecondHandlerUnderANameReplacesAndDestroysTheFirst)
{
    ChannelPair pair;
    int destroyed = 0;
    auto first = std::make_unique<CountingHandler>(destroyed);
    pair.client->AddMessageHandler(first);
    EXPECT_EQ(destroyed, 0);
    Collector<Message_PrinterState> second;
    second.AttachTo(*pair.client);
    // The first handler is destroyed during the attaching, before the channel starts, so the plain
    // int is not shared with a receive thread.
    EXPECT_EQ(destroyed, 1);
    pair.StartBoth();
    Send(*pair.host, State(1));
    ASSERT_TRUE(second.WaitFor(1));
}

TEST(CommunicationChannel, AHandlerMayRegisterAnotherAndSendWhileItRuns)
{
    // Registering from Execute needs the handler table unlocked while handlers run.
    class Registering final : public MessageHandlerBase<Message_PrinterState>
    {
    public:
        Registering(ICommunicationChannel& channel, Collector<Message_ManualCommand>& commands)
            : _channel(channel)
            , _commands(commands)
        {
        }
        // Adds the handler first and sends the reply second, so whoever sees the reply at the host
        // can rely on the handler being in place.
        void Execute() override
        {
            _commands.AttachTo(_channel);
            Send(_channel, Command("registered"));
        }

    private:
        ICommunicationChannel& _channel;
        Collector<Message_ManualCommand>& _commands;
    };
    ChannelPair pair;
    Collector<Message_ManualCommand> commandsAtClient;
    Collector<Message_ManualCommand> commandsAtHost;
    commandsAtHost.AttachTo(*pair.host);
    auto registering = std::make_unique<Registering>(*pair.client, commandsAtClient);
    pair.client->AddMessageHandler(registering);
    pair.StartBoth();
    Send(*pair.host, State(2));
    // Without this wait the next command could reach the client before its handler is registered,
    // and would then find none.
    ASSERT_TRUE(commandsAtHost.WaitFor(1));
    Send(*pair.host, Command("after"));
    ASSERT_TRUE(commandsAtClient.WaitFor(1));
    EXPECT_EQ(commandsAtClient.Texts().front(), MessageSerializer().ToJson(*Command("after")));
}

TEST(CommunicationChannel, AHandlerKeepsItsLastMessageOfItsOwnClassOnly)
{
    class Keeping final : public MessageHandlerBase<Message_PrinterState>
    {
    public:
        using MessageHandlerBase::GetMessage;
        void Execute() override {}
    };
    Keeping handler;
    EXPECT_EQ(handler.GetMessage(), nullptr);
    std::unique_ptr<IMessage> message = State(3);
    handler.AttachMessage(message);
    EXPECT_EQ(message, nullptr);
    ASSERT_NE(handler.GetMessage(), nullptr);
    EXPECT_EQ(handler.GetMessage()->state, 3);
    // The pointer is null here and is filled again, so finding it null after the call shows that a
    // message of the wrong class is taken over too.
    message = Command("G1");
    handler.AttachMessage(message); // not a state: freed, and the old state with it
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(handler.GetMessage(), nullptr);
    EXPECT_FALSE(handler.IsQuitMessage());
}

TEST(CommunicationChannel, AStartedIdleChannelStopsWithoutWaitingForItsPipe)
{
    ChannelPair pair;
    pair.StartBoth();
    auto const begin = std::chrono::steady_clock::now();
    // Reset here and not left to the pair's destructor, so that the shutdown falls inside the
    // measured time.
    pair.client.reset();
    pair.host.reset();
    // A generous bound: the receive threads are woken, not left to a read time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
}

TEST(CommunicationChannel, ANeverStartedChannelDropsItsQueuedMessages)
{
    ChannelPair pair;
    Send(*pair.host, State(1));
    pair.host.reset();
    // Starts at -1 so that the 0 expected below has to come from the ioctl. The client is kept, as
    // its read end is the descriptor being asked.
    int pending = -1;
    ASSERT_EQ(::ioctl(pair.clientReads, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0);
}

TEST(CommunicationChannel, StopWritesOutWhatIsQueuedThenEndsTheThreads)
{
    ChannelPair pair;
    Collector<Message_PrinterState> states;
    states.AttachTo(*pair.client);
    pair.StartBoth();
    for (int state = 0; state < 200; ++state)
        Send(*pair.host, State(state));
    pair.host->Stop(1s);
    ASSERT_TRUE(states.WaitFor(200)) << "every queued message was written before the threads ended";
    // After the stop nothing more goes out.
    Send(*pair.host, State(7));
    // A message that should not come cannot be waited for, so the test allows 50 ms for it to show
    // up.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(states.Texts().size(), 200u);
}

TEST(CommunicationChannel, StopWaitsNoLongerThanItsLimitForAPeerThatDoesNotRead)
{
    ChannelPair pair;
    pair.host->Start(); // the client never reads
    // Eight commands of 512 KiB make 4 MiB, far more than a Linux pipe holds by default (64 KiB),
    // so the host's writing gets stuck in the first one. The client object still exists and keeps
    // the read end open, so the write stalls instead of failing.
    std::string const big(512 * 1024, 'x');
    for (int i = 0; i < 8; ++i)
        Send(*pair.host, Command(big));
    auto const begin = std::chrono::steady_clock::now();
    pair.host->Stop(200ms);
    // Ten times the limit leaves room for a slow machine, while waiting for the queue to drain
    // would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
}
