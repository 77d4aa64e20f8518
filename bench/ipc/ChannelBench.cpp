// The message channel against bare pipes, both to an echo process: streams of messages sent without
// waiting (the rate of messages that come back) and round trips one message at a time (median in µs),
// for the 70-byte "Printer.State.Response" and a 1 MiB "Printer.Execute.ManualCommand"; and how long
// destroying an idle started channel with its child takes.
//
// Goals: stream rate at least 0.2 times the baseline's for the small message and 0.7 times for the large
// one; median round trip of the small message at most 100 µs; destruction at most 50 ms.
//
// On a shared machine the load drifts between benchmarks; compare channel and baseline with
//   TrevSDK.IPC.Bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include "BarePipes.h"
#include "ipc/MessageSerializer.h"
#include "ipc/ProcessChanneled.h"
#include "ipc/messages/PrinterControlMessages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace TrevSDK::IPC;

namespace
{
constexpr std::size_t SmallCount = 20000;
constexpr std::size_t LargeCount = 64;
constexpr std::size_t LargeSize = 1 << 20;

std::unique_ptr<IMessage> MakeMessage(bool large)
{
    if (large)
    {
        auto command = std::make_unique<Message_ManualCommand>();
        command->gcode = std::string(LargeSize - 60, 'G');
        return command;
    }
    auto state = std::make_unique<Message_PrinterState>();
    state->SetState(Message_PrinterState::EIdle);
    return state;
}

/// Counts what comes back; wakes the waiting thread only once its target is reached, so the count costs
/// the receive thread no wake-up per message.
struct Arrivals
{
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t count = 0;
    std::size_t target = 0;

    void WaitFor(std::size_t wanted)
    {
        std::unique_lock<std::mutex> lock(mutex);
        target = wanted;
        changed.wait(lock, [&] { return count >= target; });
    }
    void Arrived()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (++count == target)
            changed.notify_all();
    }
};

template <typename M> class CountHandler final : public MessageHandlerBase<M>
{
public:
    explicit CountHandler(Arrivals& arrivals)
        : _arrivals(arrivals)
    {
    }
    void Execute() override { _arrivals.Arrived(); }

private:
    Arrivals& _arrivals;
};

/// The echo child with its started channel, counting both message classes of the benchmark.
struct EchoChannel
{
    Arrivals arrivals;
    ProcessChanneled process{IPC_ECHO_CHILD};

    EchoChannel()
    {
        auto states = std::make_unique<CountHandler<Message_PrinterState>>(arrivals);
        process.GetChannel().AddMessageHandler(states);
        auto commands = std::make_unique<CountHandler<Message_ManualCommand>>(arrivals);
        process.GetChannel().AddMessageHandler(commands);
        process.GetChannel().Start();
    }
    void Send(bool large)
    {
        std::unique_ptr<IMessage> message = MakeMessage(large);
        process.GetChannel()._SendMessage(message);
    }
};

BareEcho& Bare()
{
    static BareEcho echo; // forked when first used, while no channel thread runs
    return echo;
}

std::string BareFrame(bool large)
{
    return MakeFrame(MessageSerializer().ToJson(*MakeMessage(large)));
}

void SetRates(benchmark::State& state, std::size_t perIteration, std::size_t frameBytes)
{
    auto const messages = static_cast<std::int64_t>(state.iterations() * perIteration);
    state.SetItemsProcessed(messages);
    state.SetBytesProcessed(messages * static_cast<std::int64_t>(frameBytes));
}

void BM_ChannelStream(benchmark::State& state)
{
    bool const large = state.range(0) != 0;
    std::size_t const count = large ? LargeCount : SmallCount;
    EchoChannel channel;
    std::size_t target = 0;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            channel.Send(large); // each message is made and serialised in the timed part, as a caller's would
        target += count;
        channel.arrivals.WaitFor(target);
    }
    SetRates(state, count, BareFrame(large).size());
}

void BM_BarePipesStream(benchmark::State& state)
{
    bool const large = state.range(0) != 0;
    std::size_t const count = large ? LargeCount : SmallCount;
    std::string const frame = BareFrame(large);
    for (auto _ : state)
        if (!Bare().Stream(frame, count))
            state.SkipWithError("frame came back different");
    SetRates(state, count, frame.size());
}

/// Times every iteration and reports the median as "median_us".
template <typename Once> void RoundTrips(benchmark::State& state, Once&& once)
{
    std::vector<double> times;
    for (auto _ : state)
    {
        auto const begin = std::chrono::steady_clock::now();
        once();
        auto const end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
    if (times.empty())
        return;
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    state.counters["median_us"] = times[times.size() / 2];
}

void BM_ChannelRoundTrip(benchmark::State& state)
{
    bool const large = state.range(0) != 0;
    EchoChannel channel;
    std::size_t target = 0;
    RoundTrips(state, [&] {
        channel.Send(large);
        channel.arrivals.WaitFor(++target);
    });
}

void BM_BarePipesRoundTrip(benchmark::State& state)
{
    std::string const frame = BareFrame(state.range(0) != 0);
    RoundTrips(state, [&] {
        if (!Bare().RoundTrip(frame))
            state.SkipWithError("frame came back different");
    });
}

/// Destroying a started channel whose child has answered once: stopping both threads, closing the
/// pipes and reaping the child, which ends at end of file.
void BM_DestroyIdleChannel(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto channel = std::make_unique<EchoChannel>();
        channel->Send(false);
        channel->arrivals.WaitFor(1);
        auto const begin = std::chrono::steady_clock::now();
        channel.reset();
        auto const end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}
} // namespace

BENCHMARK(BM_BarePipesStream)->ArgName("large")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePipesRoundTrip)->ArgName("large")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChannelStream)->ArgName("large")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelRoundTrip)->ArgName("large")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DestroyIdleChannel)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
