#pragma once
// What the job tests share: a scene that ignores its items, a warning recorder, a channel that may be
// sent on from the operation worker, an ASCII cube file and a wait that keeps the UI queue drained.

#include "HoldingScene.h"
#include "PrinterTestSupport.h"
#include "WarningRecorder.h"

#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/IScene3D.h"
#include "app/core/ISceneItem.h"
#include "app/frameworkqt/UINotificationService.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>

namespace PrinterTest
{

using NullScene = StandInScene;

/// A recording channel whose sends may come from any thread.
class LockedChannel final : public TrevSDK::IPC::ICommunicationChannel
{
public:
    void Start() override {}
    void _SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message) override
    {
        std::lock_guard const lock(_lock);
        inner._SendMessage(message);
        _sent.notify_all();
    }
    void _AddMessageHandler(std::string name, std::unique_ptr<TrevSDK::IPC::IMessageHandler>& handler) override
    {
        inner._AddMessageHandler(std::move(name), handler);
    }
    TrevSDK::IPC::IMessageFactory& _GetMessageFactory() override { return inner._GetMessageFactory(); }

    /// The sent JSON texts once there are `count` (or what there is after ten seconds).
    std::vector<std::string> WaitSent(std::size_t count)
    {
        std::unique_lock lock(_lock);
        _sent.wait_for(lock, std::chrono::seconds(10), [&] { return inner.sent.size() >= count; });
        return inner.sent;
    }
    std::vector<std::string> Sent()
    {
        std::lock_guard const lock(_lock);
        return inner.sent;
    }

    RecordingChannel inner;

private:
    std::mutex _lock;
    std::condition_variable _sent;
};

/// Drains `queue` until `done` holds; false after `limit`.
inline bool DrainUntil(UIQueue& queue, std::function<bool()> const& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        queue.Drain();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// Writes an ASCII STL of an axis-aligned cube of `size` mm with its low corner at (x, y, 0).
inline std::string WriteCube(std::filesystem::path const& path, double size, double x = 0, double y = 0)
{
    double const s = size;
    double const a = x, b = y, u = x + s, v = y + s;
    double const c[8][3] = {{a, b, 0}, {u, b, 0}, {u, v, 0}, {a, v, 0}, {a, b, s}, {u, b, s}, {u, v, s}, {a, v, s}};
    int const faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::ofstream out(path);
    out << "solid cube\n";
    for (auto const& f : faces)
    {
        out << " facet normal 0 0 0\n  outer loop\n";
        for (int i : f)
            out << "   vertex " << c[i][0] << " " << c[i][1] << " " << c[i][2] << "\n";
        out << "  endloop\n endfacet\n";
    }
    out << "endsolid cube\n";
    return path.string();
}

} // namespace PrinterTest
