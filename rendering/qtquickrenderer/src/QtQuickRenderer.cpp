/*
 * Makes render targets that Qt Quick can show, working in Qt's GL context with a GL state of its
 * own. The device is made at the first Enter; from then on Enter and Exit swap Qt's state and the
 * renderer's, and have to be called in pairs. CreateQtQuickRenderTarget does that exchange itself
 * when it is called outside such a pair.
 */
#include "rendering/qtquickrenderer/IQtQuickRenderer.h"

#include "RenderQueue.h"
#include "RenderTarget.h"

#include "rendering/ogl2/Device.h"
#include "rendering/ogl2/GlHelpers.h"
#include "rendering/ogl2/Ogl2State.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <optional>
#include <utility>

namespace TrevSDK::Rendering
{
namespace
{

class QtQuickRenderer final : public IQtQuickRenderer
{
public:
    explicit QtQuickRenderer(CreationParameters parameters) : _parameters(std::move(parameters)) {}

    std::shared_ptr<IRenderQueue> CreateRenderQueue() override { return std::make_shared<RenderQueue>(); }

    QtQuickRenderTarget CreateQtQuickRenderTarget(QQuickWindow& window, Size const& size,
                                                  unsigned antiAliasing) override
    {
        // Called outside Enter/Exit as well (on the first frame and on resizes): the images are made in
        // the renderer's GL state, so Qt's bindings stay as Qt left them.
        bool const outside = !_entered;
        // Entering again inside a pair would overwrite the saved Qt state with the renderer's.
        if (outside)
            EnterCustomRenderFunction();
        QtQuickRenderTarget made;
        // Null for an unsupported device, an empty size or images that cannot be made; the result
        // then stays empty.
        if (std::shared_ptr<RenderTarget> target = CreateRenderTarget(_device, size, antiAliasing))
        {
            uint const name = target->GetTextureName();
            QSGTexture* texture = window.createTextureFromNativeObject(
                QQuickWindow::NativeObjectTexture, &name, 0,
                QSize(static_cast<int>(size.width), static_cast<int>(size.height)), QQuickWindow::TextureHasAlphaChannel);
            // Without a wrapper the target is destroyed at the end of this block, still before
            // Exit, so its images go in the renderer's GL state.
            if (texture != nullptr)
            {
                made.target = std::move(target);
                made.texture.reset(texture);
                // GL keeps the bottom row first, Qt Quick the top row.
                made.textureTransform = QSGSimpleTextureNode::MirrorVertically;
            }
        }
        if (outside)
            ExitCustomRenderFunction();
        return made;
    }

    void EnterCustomRenderFunction() override
    {
        Ogl2::ClearGlErrors();
        // Has to be done before the save below, since the device holds both states.
        if (!_device)
            _device = CreateDeviceKeepingQtState();
        _device->SaveExternalState();
        _device->LoadInternalState();
        _entered = true;
    }

    void ExitCustomRenderFunction() override
    {
        // Without an Enter there is no saved state to load.
        if (!_entered)
            return;
        _device->SaveInternalState();
        _device->LoadExternalState();
        _entered = false;
    }

private:
    // Making a device sets its own GL defaults; Qt's state is put back before the exchange saves it.
    static std::shared_ptr<Ogl2::Device> CreateDeviceKeepingQtState()
    {
        std::unique_ptr<Ogl2::IOpenGL20Context> context = Ogl2::GetCurrentOpenGL20Context(DebugConfiguration{});
        std::optional<Ogl2::Ogl2State> qtState;
        if (context->IsValid())
        {
            qtState.emplace();
            // Saved before MakeCurrent and the device's constructor can change anything.
            qtState->Save();
        }
        context->MakeCurrent();
        auto device = std::make_shared<Ogl2::Device>(std::move(context));
        if (qtState)
            qtState->Load();
        return device;
    }

    CreationParameters _parameters;
    std::shared_ptr<Ogl2::Device> _device;
    bool _entered = false;
};

} // namespace

std::shared_ptr<IQtQuickRenderer> CreateQtQuickRenderer(CreationParameters const& parameters)
{
    return std::make_shared<QtQuickRenderer>(parameters);
}

} // namespace TrevSDK::Rendering
