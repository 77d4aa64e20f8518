#include "app/frameworkqt/View3D.h"

#include "PerformanceMeasurer.h"
#include "RenderNode.h"

#include "app/core/ApplicationState.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/IScene3D.h"
#include "app/frameworkqt/ILoggingContext.h"

#include <QPixmap>
#include <QQuickWindow>

namespace
{
// A cursor with its hot spot in the middle; the arrow when the program has no such resource.
QCursor ResourceCursor(char const* path)
{
    QPixmap const pixmap(QString::fromLatin1(path));
    return pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap);
}

template <typename T> T* FindService(IApplicationContext const& context)
{
    for (IService* service : context._GetServices())
        if (auto* found = dynamic_cast<T*>(service))
            return found;
    return nullptr;
}
} // namespace

View3D::View3D(QQuickItem* parent)
    : QQuickItem(parent), _rotateIn(ResourceCursor(":/resources/cursors/rotate_i.png")),
      _rotateOut(ResourceCursor(":/resources/cursors/rotate_o.png")),
      _zoom(ResourceCursor(":/resources/cursors/zooming.png")), _pan(ResourceCursor(":/resources/cursors/pan.png")),
      _measurer(std::make_unique<PerformanceMeasurer>()), _gate(std::make_shared<RenderGate>())
{
    _gate->view = this;
    setFlag(ItemHasContents, true);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    _interimPause.setSingleShot(true);
    _interimPause.setInterval(kInterimPause);
    connect(&_interimPause, &QTimer::timeout, this, &View3D::EndInterimFrames);
}

View3D::~View3D()
{
    // Qt deletes items while the render thread may be drawing a frame; the gate keeps RenderFBO off a
    // deleted item.
    {
        std::lock_guard<std::mutex> guard(_gate->lock);
        _gate->view = nullptr;
    }
    disconnect(_beforeRendering);
}

void View3D::ConnectRendering(QQuickWindow* window)
{
    // One connection per window: a node made again must not render twice a frame.
    if (window == _renderingWindow)
        return;
    disconnect(_beforeRendering);
    _renderingWindow = window;
    _beforeRendering = connect(
        window, &QQuickWindow::beforeRendering, window,
        [gate = _gate] {
            std::lock_guard<std::mutex> guard(gate->lock);
            if (gate->view != nullptr)
                gate->view->RenderFBO();
        },
        Qt::DirectConnection);
}

void View3D::setApplicationContext(ApplicationContextBaseQt* context)
{
    if (context == nullptr || context->GetApplicationContext() == nullptr)
        return;
    IApplicationContext const& application = *context->GetApplicationContext();
    auto state = std::make_unique<ViewState>();
    if (auto* logging = FindService<ILoggingContext>(application))
        state->log = &logging->GetLog();
    state->scene = FindService<IScene3D>(application);
    state->states = FindService<IApplicationStateManager>(application);
    if (state->scene != nullptr)
        state->camera = &state->scene->GetCameraInteraction();
    state->directory = application.GetApplicationDirectory();
    _state = std::move(state);
    _applicationContext = context;
    Trace("3D View has the app context");
}

void View3D::Trace(char const* text) const
{
    if (_state && _state->log != nullptr)
        _state->log->_Log(&TrevSDK::Common::Logging::ILogger::Trace, text);
}

QSGNode* View3D::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    if (!_state || _state->scene == nullptr)
        return nullptr;
    auto* node = dynamic_cast<RenderNode*>(old);
    // A view without a size draws nothing but keeps its node: the node's renderer holds what the scene's
    // items made on its device, and a node made again would start a renderer on which they draw nothing.
    if (node == nullptr && (width() <= 0 || height() <= 0))
        return nullptr;
    if (node == nullptr)
    {
        Trace("new node");
        Trace("deleted node");
        delete old;
        node = new RenderNode(window(), _state->scene, _state->directory);
        node->setRect(boundingRect());
        ConnectRendering(window());
        // Unique: a node made again (after the scene graph was invalidated) must not resize twice.
        auto const direct = static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection);
        connect(this, &QQuickItem::widthChanged, this, &View3D::onSizeChanged, direct);
        connect(this, &QQuickItem::heightChanged, this, &View3D::onSizeChanged, direct);
        if (_state->camera != nullptr)
            _state->camera->SetViewportSize(static_cast<float>(width()), static_cast<float>(height()));
        _state->scene->RequestRedraw();
    }
    if (node->rect() != boundingRect()) // QRectF compares fuzzily
    {
        Trace("rect changed");
        node->setRect(boundingRect());
        node->ResizeRenderTarget();
    }
    _state->node = node;
    return node;
}

void View3D::onSizeChanged()
{
    if (!_state || _state->scene == nullptr)
        return;
    if (_state->camera != nullptr)
        _state->camera->SetViewportSize(static_cast<float>(width()), static_cast<float>(height()));
    _state->scene->RequestRedraw();
}

void View3D::RenderFBO()
{
    if (!_state || _state->node == nullptr || _state->scene == nullptr || !_state->scene->IsRedrawRequested())
        return;
    bool const interim = _state->scene->TakeInterimRedraw();
    if (interim)
    {
        _interim = true;
        std::uint64_t const frame = ++_interimFrames;
        // The pause is timed on the UI thread; the call is dropped if the item goes first.
        QMetaObject::invokeMethod(this, [this, frame] { RestartInterimPause(frame); }, Qt::QueuedConnection);
    }
    _measurer->Start();
    // A pause that ends while this frame starts may clear `_interim`; the frame asked for stays interim.
    _state->node->Render(!_cameraDragged.load() && !interim && !_interim.load());
    _fps.store(_measurer->Stop());
    emit fpsChanged();
}

void View3D::RestartInterimPause(std::uint64_t frame)
{
    _pauseAfter = frame;
    _interimPause.start();
}

void View3D::EndInterimFrames()
{
    // An interim frame drawn since the pause started restarts it when its call arrives.
    if (_interimFrames.load() != _pauseAfter)
        return;
    _interim = false;
    if (_state && _state->scene != nullptr)
        _state->scene->RequestRedraw();
}

void View3D::Camera_MouseMove(float x, float y, bool flag1, bool, bool flag3, bool flag4, bool flag5)
{
    if (!_state || _state->camera == nullptr)
        return;
    if ((flag1 && flag4) || flag5)
        _state->camera->Pan(flag3, x, y);
    else if (_rotation)
        _state->camera->Rotate(flag3, x, y);
}

void View3D::Camera_MouseWheel(float x, float y, float delta)
{
    if (_state && _state->camera != nullptr)
        _state->camera->Zoom(x, y, delta);
}

void View3D::InvalidateView()
{
    if (_state && _state->scene != nullptr)
        _state->scene->RequestRedraw();
}
