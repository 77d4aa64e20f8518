/*
 * Replays recorded command queues on several threads at once, each with its own GL context and
 * device that share with the main one. Count starts the threads on its first call and must come
 * before Replay, which hands out one recording per helper, raises the frame number and waits until
 * all have reported. CopyOf then gives the image a helper drew. One mutex guards what the threads
 * exchange, and one condition variable serves for start, frame, completion and stop.
 */
#include "TileHelpers.h"

#include "rendering/pipeline/Pipeline.h"

namespace TrevSDK::Rendering
{

struct TileHelpers::Helper
{
    std::shared_ptr<Ogl2::Device> device;   ///< made and destroyed on `thread`
    CommandQueue const* recording = nullptr; ///< what to replay in the current frame
    std::uint64_t done = 0;                  ///< the last frame replayed
    bool ready = false;                      ///< set up (or failed to be)
    bool valid = false;
    std::thread thread;
};

TileHelpers::TileHelpers(std::shared_ptr<Ogl2::Device> const& device, ShaderSources const& shaders, unsigned count)
    : _device(device), _shaders(shaders), _count(count)
{
}

void TileHelpers::Start()
{
    _started = true;
    DebugConfiguration const debug =
        _device->GetContext() != nullptr ? _device->GetContext()->GetDebugConfiguration() : DebugConfiguration();
    for (unsigned k = 0; k < _count; ++k)
    {
        // Made on the calling thread and then moved to the helper's. The first failure ends the
        // loop, leaving fewer helpers.
        std::unique_ptr<Ogl2::IOpenGL20Context> context = Ogl2::CreateSharingOpenGL20Context(debug);
        if (!context->IsValid())
            break;
        auto helper = std::make_unique<Helper>();
        // The helper lives on the heap, so this reference stays good when the vector grows.
        Helper& h = *helper;
        _helpers.push_back(std::move(helper));
        h.thread = std::thread([this, &h, c = std::move(context)]() mutable { Run(h, std::move(c)); });
    }
    // Waits until every helper has made its device, so that Count is settled.
    std::unique_lock<std::mutex> lock(_lock);
    _changed.wait(lock, [this] {
        // A helper whose device failed also becomes ready, so this wait does not hang on it.
        for (auto const& h : _helpers)
            if (!h->ready)
                return false;
        return true;
    });
}

TileHelpers::~TileHelpers()
{
    {
        std::lock_guard<std::mutex> const lock(_lock);
        _stopping = true;
    }
    _changed.notify_all();
    for (auto& h : _helpers)
        h->thread.join();
}

void TileHelpers::Run(Helper& h, std::unique_ptr<Ogl2::IOpenGL20Context> context)
{
    std::shared_ptr<Ogl2::Device> device = Ogl2::CreateHelperDevice(std::move(context), *_device);
    std::shared_ptr<IGpuContext> gpu;
    std::unique_ptr<CommandQueue::Replay> replay;
    // A helper that fails here has no replay but stays in the loop, because Replay counts on its
    // answer.
    if (device->Validate())
    {
        // Called on this thread, so each helper gets shader sources of its own.
        gpu = Pipeline::CreateGpuContext(device, _shaders());
        replay = std::make_unique<CommandQueue::Replay>(gpu);
    }
    {
        std::lock_guard<std::mutex> const lock(_lock);
        h.device = device;
        h.valid = replay != nullptr;
        h.ready = true;
    }
    _changed.notify_all();
    std::uint64_t seen = 0;
    for (;;)
    {
        CommandQueue const* recording = nullptr;
        {
            std::unique_lock<std::mutex> lock(_lock);
            // Comparing frame numbers means a frame raised before this thread got here is still
            // noticed.
            _changed.wait(lock, [&] { return _stopping || _frame != seen; });
            if (_stopping)
                break;
            seen = _frame;
            recording = h.recording;
        }
        if (recording != nullptr && replay)
        {
            // The copies of images the renderer has since destroyed (a resized target, a rebuilt pipeline).
            device->DropStaleCopies();
            try
            {
                recording->ReplayOn(*replay);
                replay->Process();
            }
            catch (...)
            {
                // A failed replay leaves this helper's tile as far as it got; the frame goes on.
            }
            // The drawing must be finished before the main context reads this helper's image.
            device->Finish();
        }
        {
            std::lock_guard<std::mutex> const lock(_lock);
            h.done = seen;
            // Reported even when there was nothing to replay or the replay failed; otherwise
            // Replay would wait for ever.
            --_pending;
        }
        _changed.notify_all();
    }
    // Everything GL of this helper goes here, with its context current.
    replay.reset();
    gpu.reset();
    std::lock_guard<std::mutex> const lock(_lock);
    h.device.reset();
    device.reset();
}

unsigned TileHelpers::Count()
{
    if (!_started)
        Start();
    // With 4 helpers started and one that failed to set up, this gives 3.
    unsigned count = 0;
    for (auto const& h : _helpers)
        count += h->valid ? 1 : 0;
    return count;
}

bool TileHelpers::Replay(std::vector<CommandQueue const*> const& recordings)
{
    std::vector<Helper*> valid;
    for (auto& h : _helpers)
        if (h->valid)
            valid.push_back(h.get());
    // Refused before any helper is woken, so the caller can still draw the frame itself.
    if (recordings.size() > valid.size())
        return false;
    std::unique_lock<std::mutex> lock(_lock);
    // Spare helpers get null, so they do not replay a recording from an earlier frame.
    for (std::size_t k = 0; k < valid.size(); ++k)
        valid[k]->recording = k < recordings.size() ? recordings[k] : nullptr;
    ++_frame;
    // Counts the invalid helpers too, since they also wake and report.
    _pending = static_cast<unsigned>(_helpers.size());
    _changed.notify_all();
    _changed.wait(lock, [this] { return _pending == 0; });
    return true;
}

unsigned TileHelpers::CopyOf(unsigned k, ImageResourceId image) const
{
    unsigned index = 0;
    // Only valid helpers are counted, in the order Replay used: with the second of three invalid,
    // k = 1 means the third.
    for (auto const& h : _helpers)
        if (h->valid && index++ == k)
            return h->device ? h->device->GetOwnCopyOglId(image) : 0u;
    return 0;
}

} // namespace TrevSDK::Rendering
