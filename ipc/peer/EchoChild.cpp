// A peer for the channel's tests and benchmark: connects from its two arguments, sends back every
// catalogue message it receives and ends once its channel to the host is lost.

#include "Catalogue.h"
#include "ipc/ProcessChanneled.h"

#include <condition_variable>
#include <mutex>

using namespace TrevSDK::IPC;

namespace
{
struct Lost
{
    std::mutex mutex;
    std::condition_variable changed;
    bool lost = false;
};

class LostHandler final : public MessageHandlerBase<Message_System_ConnectionLost>
{
public:
    explicit LostHandler(Lost& lost)
        : _lost(lost)
    {
    }
    void Execute() override
    {
        std::lock_guard<std::mutex> lock(_lost.mutex);
        _lost.lost = true;
        _lost.changed.notify_all();
    }

private:
    Lost& _lost;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    Lost lost; // outlives the channel, whose receive thread reports to it
    std::unique_ptr<ICommunicationChannel> channel = ConnectClient(argv[1], argv[2]);
    if (!channel)
        return 3;
    Testing::AddEchoHandlers(*channel);
    auto lostHandler = std::make_unique<LostHandler>(lost);
    channel->AddMessageHandler(lostHandler);
    channel->Start();
    std::unique_lock<std::mutex> lock(lost.mutex);
    lost.changed.wait(lock, [&] { return lost.lost; });
    return 0;
}
