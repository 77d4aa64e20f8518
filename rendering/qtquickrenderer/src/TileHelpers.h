#pragma once

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/CommandQueue.h"
#include "rendering/pipeline/IShaderSourceManager.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace TrevSDK::Rendering
{

/// Threads that each replay a recorded part of a frame on a GL context of their own, which shares the
/// objects of the renderer's context. A software renderer runs the geometry of each context on the thread
/// that draws with it, so tiles drawn this way take their geometry work side by side. Each helper draws
/// into its own copies of the images it writes (see the helper device).
class TileHelpers
{
public:
    using ShaderSources = std::function<std::shared_ptr<IShaderSourceManager>()>;

    /// `count` helpers of `device`, each with shader sources of its own from `shaders`. Their threads start
    /// at the first Count, which must be called with `device`'s context current on the calling thread;
    /// helpers whose context or device cannot be made are left out.
    TileHelpers(std::shared_ptr<Ogl2::Device> const& device, ShaderSources const& shaders, unsigned count);
    /// Stops the threads; each helper's device goes on its own thread.
    ~TileHelpers();
    TileHelpers(TileHelpers const&) = delete;
    TileHelpers& operator=(TileHelpers const&) = delete;

    /// The helpers that can draw; starts them at the first call.
    unsigned Count();
    /// Replays `recordings[k]` on helper k, all at once, and returns when each has finished its GL work.
    /// False (nothing replayed) when there are more recordings than helpers.
    bool Replay(std::vector<CommandQueue const*> const& recordings);
    /// The GL texture of helper k's copy of `image` (after a Replay that drew it); 0 when there is none.
    unsigned CopyOf(unsigned k, ImageResourceId image) const;

private:
    struct Helper;
    void Start();
    void Run(Helper& helper, std::unique_ptr<Ogl2::IOpenGL20Context> context);

    std::shared_ptr<Ogl2::Device> _device;
    ShaderSources _shaders;
    std::mutex _lock;
    std::condition_variable _changed;
    unsigned _count;
    bool _started = false;
    std::vector<std::unique_ptr<Helper>> _helpers;
    std::uint64_t _frame = 0;   ///< the number of the frame to replay
    unsigned _pending = 0;      ///< helpers that have not finished it
    bool _stopping = false;
};

} // namespace TrevSDK::Rendering
