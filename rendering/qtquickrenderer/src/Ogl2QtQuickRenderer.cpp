/*
 * Runs the OpenGL 2 renderer inside Qt Quick's own GL context and keeps one renderer per window.
 * The device, the GPU context and the scene data factory are made on first use, and the Create
 * calls for scene objects are passed on to that factory. EnterCustomRenderFunction puts Qt's GL
 * state aside and loads the renderer's; ExitCustomRenderFunction swaps them back, so the two must
 * be paired around drawing. Render targets share the device and, on software GL with enough cores,
 * the band helpers. A registry guarded by a mutex hands the same renderer to callers with the same
 * window for as long as someone holds it.
 */
#include "rendering/qtquickrenderer/IQtQuickRenderer.h"

#include "Ogl2QtQuickRenderTarget.h"
#include "TileHelpers.h"

#include "rendering/ogl2/Device.h"
#include "rendering/ogl2/GlHelpers.h"
#include "rendering/ogl2/Ogl2State.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/primitivesimplementation/SceneDataFactory.h"
#include "rendering/shaders/ShaderSourceManager.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace TrevSDK::Rendering
{
namespace
{

// The OpenGL 2 shader texts below the shader root.
std::shared_ptr<ShaderSourceManager> MakeShaderSources(std::string const& shaderRootPath)
{
    // The folder is appended as it stands, so the root has to end with its own separator: shaders/
    // becomes shaders/ogl2/.
    return std::make_shared<ShaderSourceManager>(std::make_shared<ShaderFileSystem>(shaderRootPath + "ogl2/"),
                                                 ".vs.glsl", ".ps.glsl");
}

class Ogl2QtQuickRenderer final : public IQtQuickRenderer
{
public:
    // Only stores the parameters and sets up the shader sources; everything that needs a current
    // GL context waits for Initialize.
    explicit Ogl2QtQuickRenderer(CreationParameters const& parameters)
        : _parameters(parameters),
          _shaderSourceManager(MakeShaderSources(parameters.shaderRootPath))
    {
    }

    ~Ogl2QtQuickRenderer() override
    {
        // Users go before what they are built on: the factory uses the GPU context, which uses the
        // shader sources and the device. The device goes last, with the members. Targets share the
        // helpers and the device, so both can outlive the renderer.
        _tileHelpers.reset();
        _sceneDataFactory.reset();
        _gpuContext.reset();
        _shaderSourceManager.reset();
    }

    std::shared_ptr<IOffscreenRenderTarget> CreateOffscreenRenderTarget(Size const& size, AntiAliasing a) override
    {
        return Factory().CreateOffscreenRenderTarget(size, a);
    }
    std::shared_ptr<IRenderQueue> CreateRenderQueue() override { return Factory().CreateRenderQueue(); }
    std::shared_ptr<IVertexSourceGeometry> CreateGeometry() override { return Factory().CreateGeometry(); }
    std::shared_ptr<IGeometry> CreateStaticGeometry(IVertexSource& source) override
    {
        return Factory().CreateStaticGeometry(source);
    }
    std::shared_ptr<IGeometry> CreateIndexedStaticGeometry(IVertexSource& source) override
    {
        return Factory().CreateIndexedStaticGeometry(source);
    }
    std::shared_ptr<IWideLineGeometry> CreateWideLineGeometry() override { return Factory().CreateWideLineGeometry(); }
    std::shared_ptr<IGeometry> CreateStaticWideLineGeometry(IVertexSource& source, float width, bool rounding) override
    {
        return Factory().CreateStaticWideLineGeometry(source, width, rounding);
    }
    std::shared_ptr<IPixelSourceImage2d> CreateImage2d() override { return Factory().CreateImage2d(); }
    std::shared_ptr<IImage2d> CreateStaticImage2d(IPixelRgbaSource2d& source) override
    {
        return Factory().CreateStaticImage2d(source);
    }
    std::shared_ptr<IMesh> CreateMesh() override { return Factory().CreateMesh(); }
    std::shared_ptr<IPhongMaterial> CreatePhongMaterial() override { return Factory().CreatePhongMaterial(); }
    std::shared_ptr<IConstantMaterial> CreateConstantMaterial() override { return Factory().CreateConstantMaterial(); }
    std::shared_ptr<IOffscreenRenderTargetLayer> CreateOffscreenRenderTargetLayer() override
    {
        return Factory().CreateOffscreenRenderTargetLayer();
    }
    // These two queries do not make a device: before the first use they answer with an empty info
    // and plain OpenGL.
    GpuInfo GetGpuInfo() const override { return _device ? _device->GetInfo() : GpuInfo{}; }
    RenderingApis GetApi() const override { return _device ? _device->GetApi() : RenderingApis::OpenGL; }

    QtQuickRenderTargetInfo CreateQtQuickRenderTarget(QQuickWindow const* window, Size const& size,
                                                      AntiAliasing antiAliasing) override
    {
        // Also called outside Enter/Exit (on a first frame and on resizes): the images are made in the
        // renderer's GL state, so Qt's bindings stay as Qt left them.
        bool const outside = !_entered;
        // Entering a second time would save the renderer's own state as if it were Qt's, so the
        // exchange is made only when no caller has done it.
        if (outside)
            EnterCustomRenderFunction();
        QtQuickRenderTargetInfo made;
        // An unsupported device, an empty size or a failed texture leaves the returned info empty,
        // which callers must check for.
        if (_device->IsSupported() && size.width > 0 && size.height > 0)
        {
            // Helpers reads the device's info, so it can be called only once Enter has made the
            // device.
            auto target = std::make_shared<Ogl2QtQuickRenderTarget>(size, antiAliasing, window, _device, Helpers());
            if (target->GetTexture())
            {
                made.texture = target->GetTexture();
                made.renderTarget = std::move(target);
                // GL stores the bottom row of an image first, while Qt Quick counts from the top.
                made.textureTransform = QSGSimpleTextureNode::MirrorVertically;
            }
        }
        if (outside)
            ExitCustomRenderFunction();
        return made;
    }

    QtQuickRenderTargetInfo CreateQtQuickRenderTarget(QQuickWindow const* window, Size const& size,
                                                      int sampleCount) override
    {
        // Rounds down to a level that exists: 6 samples become Samples4, 1 or fewer become None,
        // and 16 or more become Samples16.
        AntiAliasing const level = sampleCount < 2    ? AntiAliasing::None
                                   : sampleCount < 4  ? AntiAliasing::Samples2
                                   : sampleCount < 8  ? AntiAliasing::Samples4
                                   : sampleCount < 16 ? AntiAliasing::Samples8
                                                      : AntiAliasing::Samples16;
        return static_cast<IQtQuickRenderer*>(this)->CreateQtQuickRenderTarget(window, size, level);
    }

    void EnterCustomRenderFunction() override
    {
        // Errors left over from earlier GL calls are dropped first, so that they are not taken for
        // the renderer's own.
        Ogl2::ClearGlErrors();
        Initialize();
        // Initialize has to come before this, since the device does the saving. Qt's state must be
        // saved before the renderer's is loaded over it.
        _device->SaveExternalState();
        _device->LoadInternalState();
        _entered = true;
    }

    void ExitCustomRenderFunction() override
    {
        // Without a matching Enter there is no saved Qt state to go back to, so a stray call does
        // nothing.
        if (!_entered)
            return;
        _device->SaveInternalState();
        _device->LoadExternalState();
        _entered = false;
    }

private:
    // Completes whatever is missing, so that a failure after the device was made is tried again at the
    // next use instead of leaving the renderer with missing parts.
    void Initialize()
    {
        if (!_device)
            _device = CreateDeviceKeepingQtState();
        // Each part is built from the ones before it: the device first, then the GPU context, then
        // the factory.
        if (!_gpuContext)
            _gpuContext = Pipeline::CreateGpuContext(_device, _shaderSourceManager);
        if (!_sceneDataFactory)
            _sceneDataFactory =
                std::make_unique<SceneDataFactory>(_gpuContext, _shaderSourceManager, _parameters.debugConfiguration);
    }

    // A software renderer runs each context's geometry on the thread that draws: on one with cores to
    // spare, helpers draw bands of the frames drawn single-sampled side by side.
    std::shared_ptr<TileHelpers> Helpers()
    {
        // The choice is made once, and a null result is kept as well, so later targets do not test
        // the machine again.
        if (_helpersTried)
            return _tileHelpers;
        _helpersTried = true;
        std::string const renderer = _device->GetInfo().vendorAndRenderer;
        // This may be 0 when the number of cores is not known, which counts as too few.
        unsigned const cores = std::thread::hardware_concurrency();
        bool const software = renderer.find("llvmpipe") != std::string::npos ||
                              renderer.find("softpipe") != std::string::npos;
        // From 4 cores up, half of them become helpers, with 4 at most: 4 cores give 2, 6 give 3,
        // and 16 give 4.
        if (!software || cores < 4)
            return nullptr;
        // The threads start with the first frame drawn in bands, so a view that is never dragged has none.
        _tileHelpers = std::make_shared<TileHelpers>(
            _device, [root = _parameters.shaderRootPath] { return MakeShaderSources(root); }, std::min(4u, cores / 2));
        return _tileHelpers;
    }

    SceneDataFactory& Factory()
    {
        // Makes what is missing on demand, so a Create call may come before the first Enter.
        Initialize();
        return *_sceneDataFactory;
    }

    // Making a device sets its own GL defaults; Qt's state is put back before the exchange saves it.
    std::shared_ptr<Ogl2::Device> CreateDeviceKeepingQtState() const
    {
        std::unique_ptr<Ogl2::IOpenGL20Context> context =
            Ogl2::GetCurrentOpenGL20Context(_parameters.debugConfiguration);
        // Stays empty when the context is not valid, and then nothing is saved or restored.
        std::optional<Ogl2::Ogl2State> qtState;
        if (context->IsValid())
        {
            qtState.emplace();
            qtState->Save();
        }
        context->MakeCurrent();
        // The device takes the context over, so context is null from here on.
        auto device = std::make_shared<Ogl2::Device>(std::move(context));
        if (qtState)
            qtState->Load();
        return device;
    }

    CreationParameters _parameters;
    std::shared_ptr<Ogl2::Device> _device;
    std::shared_ptr<ShaderSourceManager> _shaderSourceManager;
    std::shared_ptr<IGpuContext> _gpuContext;
    std::unique_ptr<SceneDataFactory> _sceneDataFactory;
    std::shared_ptr<TileHelpers> _tileHelpers;
    bool _helpersTried = false;
    // True between Enter and Exit; it tells CreateQtQuickRenderTarget whether the states are
    // already exchanged.
    bool _entered = false;
};

/// The renderers of the windows and the parameters new ones are made with.
struct WindowRegistry
{
    std::mutex mutex;
    CreationParameters parameters;
    // Weak, so the registry does not keep a renderer alive; whoever asked for it must hold it.
    std::map<QQuickWindow*, std::weak_ptr<IQtQuickRenderer>> renderers;
};

WindowRegistry& Registry()
{
    // Made on first use, which C++ guarantees happens once even when several threads arrive
    // together.
    static WindowRegistry registry;
    return registry;
}

} // namespace

std::shared_ptr<IQtQuickRenderer> CreateQtQuickRenderer()
{
    return CreateQtQuickRenderer(CreationParameters{});
}

std::shared_ptr<IQtQuickRenderer> CreateQtQuickRenderer(CreationParameters const& parameters)
{
    return std::make_shared<Ogl2QtQuickRenderer>(parameters);
}

void InitializeForQt(CreationParameters const& parameters)
{
    WindowRegistry& registry = Registry();
    std::lock_guard<std::mutex> const lock(registry.mutex);
    // Renderers that already exist keep the parameters they were made with; only later ones get
    // these.
    registry.parameters = parameters;
}

std::shared_ptr<IQtQuickRenderer> GetWindowRenderer(QQuickWindow* window)
{
    WindowRegistry& registry = Registry();
    std::lock_guard<std::mutex> const lock(registry.mutex);
    // A window not seen before gets an empty entry here. An empty entry and one whose renderer is
    // gone both fail to lock, so both lead to a new renderer below.
    std::weak_ptr<IQtQuickRenderer>& entry = registry.renderers[window];
    if (auto renderer = entry.lock())
        return renderer;
    // Runs under the registry's lock, which works because making a renderer does not take that
    // lock. Two threads asking for the same window therefore get the same renderer.
    auto renderer = CreateQtQuickRenderer(registry.parameters);
    entry = renderer;
    return renderer;
}

} // namespace TrevSDK::Rendering
