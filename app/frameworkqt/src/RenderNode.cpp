#include "RenderNode.h"

#include "app/core/IScene3D.h"
#include "app/frameworkqt/ThreadManager.h"

#include "rendering/qtquickrenderer/IQtQuickRenderer.h"

#include <QImage>
#include <QPointer>
#include <QSGTexture>
#include <QQuickWindow>

#include <cmath>
#include <utility>

using namespace TrevSDK::Rendering;

namespace
{
constexpr std::array<float, 4> kBackground{0.9607f, 0.9607f, 0.9607f, 1.0f};
constexpr AntiAliasing kAntiAliasing = AntiAliasing::Samples4;
}

/// What a node renders with: the renderer, its queue and the target whose texture the node shows.
class RenderNode::RenderContext
{
public:
    RenderContext(QQuickWindow& window, RenderNode& node, std::string const& directory, Size size)
        : _renderer(CreateQtQuickRenderer(CreationParameters{directory + "/shaders/", {}})), _node(node), _window(window)
    {
        Resize(size);
        _queue = _renderer->CreateRenderQueue();
    }

    void Resize(Size size)
    {
        QtQuickRenderTargetInfo made = _renderer->CreateQtQuickRenderTarget(&_window, size, kAntiAliasing);
        if (!made.texture)
            return; // the device could not make it; the old target stays
        _node.setTexture(made.texture.get());
        _node.setTextureCoordinatesTransform(
            static_cast<QSGSimpleTextureNode::TextureCoordinatesTransformMode>(made.textureTransform));
        _target = std::move(made.renderTarget);
        _texture = std::move(made.texture);
    }

    std::shared_ptr<IQtQuickRenderer> const& GetRenderer() const { return _renderer; }
    std::shared_ptr<IRenderQueue> const& GetQueue() const { return _queue; }
    IRenderTarget* GetTarget() const { return _target.get(); }

private:
    std::shared_ptr<IQtQuickRenderer> _renderer;
    std::shared_ptr<IRenderQueue> _queue;
    std::shared_ptr<IRenderTarget> _target;
    RenderNode& _node;
    std::shared_ptr<QSGTexture> _texture;
    QQuickWindow& _window;
};

RenderNode::RenderNode(QQuickWindow* window, IScene3D* scene, std::string directory)
    : _window(window), _scene(scene), _directory(std::move(directory))
{
    // Qt Quick's texture material needs a texture; until the first frame has made the target (or when it
    // cannot be made) the node shows one pixel of the background.
    QImage background(1, 1, QImage::Format_RGBA8888);
    background.fill(QColor::fromRgbF(kBackground[0], kBackground[1], kBackground[2], kBackground[3]));
    _placeholder.reset(_window->createTextureFromImage(background));
    if (_placeholder)
        setTexture(_placeholder.get());
}

RenderNode::~RenderNode() = default;

int RenderNode::RoundedSide(double side)
{
    return static_cast<int>(std::floor(side + 0.5));
}

void RenderNode::Render(bool multisampled)
{
    int const width = RoundedSide(rect().width()), height = RoundedSide(rect().height());
    if (width < 1 || height < 1)
        return;
    Size const size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    if (!_context)
    {
        ThreadManager::RegisterThread(ThreadManager::Render);
        _context = std::make_unique<RenderContext>(*_window, *this, _directory, size);
        QPointer<QQuickWindow> window(_window);
        _scene->SetRenderer(_context->GetRenderer(), [window] {
            if (window)
                window->update();
        });
    }
    IQtQuickRenderer& renderer = *_context->GetRenderer();
    renderer.EnterCustomRenderFunction();
    _context->GetQueue()->Clear();
    _scene->Render(size, _context->GetQueue());
    if (IRenderTarget* target = _context->GetTarget())
    {
        TrevSDK::Common::Color const background(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
        if (multisampled)
            target->Draw(*_context->GetQueue(), background);
        else
            target->DrawSingleSampled(*_context->GetQueue(), background);
    }
    renderer.ExitCustomRenderFunction();
    _window->resetOpenGLState();
}

void RenderNode::ResizeRenderTarget()
{
    if (!_context)
        return;
    int const width = RoundedSide(rect().width()), height = RoundedSide(rect().height());
    if (width > 0 && height > 0)
        _context->Resize(Size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
}
