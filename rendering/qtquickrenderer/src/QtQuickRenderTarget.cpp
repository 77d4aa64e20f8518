/*
 * Shows the output of a user-supplied render function as an item in a Qt Quick scene. The item
 * keeps its settings in Private; updatePaintNode, which Qt calls while the GUI thread is blocked,
 * copies them to a scene graph node. The node owns the render target and its texture, and redraws
 * them each time the window signals beforeRendering. The image is remade when the sample count
 * changes, and on a new size only if it follows the item's size.
 */
#include "rendering/qtquickrenderer/QtQuickRenderTarget.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <cmath>

namespace TrevSDK::Rendering
{

struct QtQuickRenderTarget::Private
{
    int multiSampling = 1;
    // When false, a resize keeps the old image and stretches it over the new rectangle.
    bool imageFollowsItemSize = true;
    RenderFunction renderFunction;
    // Keeps this value until updatePaintNode makes a node and asks its renderer.
    int api = 1;
};

namespace
{

/// Shows the item's render target and draws it before every frame of the window.
class SGRenderTargetNode : public QObject, public QSGSimpleTextureNode
{
public:
    SGRenderTargetNode(std::shared_ptr<IQtQuickRenderer> renderer, QtQuickRenderTarget& item)
        : _renderer(std::move(renderer)), _item(&item)
    {
    }
    ~SGRenderTargetNode() override
    {
        // The texture and the target go while the node still holds the renderer they came from.
        renderFunction = nullptr;
        _qsgTexture.reset();
        renderTarget.reset();
        _renderer.reset();
    }

    void Set(float width, float height, int sampleCount)
    {
        _width = width;
        _height = height;
        _sampleCount = sampleCount;
        // Lets go of the old target before the new one is made, so the node does not hold two sets
        // of images at once.
        renderTarget.reset();
        // The casts cut off fractions, so a width of 100.7 gives an image 100 pixels wide, while
        // the untruncated size is what SizeDiffers compares with.
        QtQuickRenderTargetInfo made = _renderer->CreateQtQuickRenderTarget(
            _item->window(), Size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}, sampleCount);
        renderTarget = made.renderTarget;
        // The node does not own a texture set this way, so _qsgTexture has to keep it alive.
        setTexture(made.texture.get());
        _qsgTexture = made.texture; // the old texture goes after the node shows the new one
        setTextureCoordinatesTransform(static_cast<TextureCoordinatesTransformMode>(made.textureTransform));
    }

    void render()
    {
        // The target is null when it could not be made; such frames are skipped.
        if (!_renderer || !renderTarget || !renderFunction)
            return;
        _renderer->EnterCustomRenderFunction();
        renderFunction(*_renderer, *renderTarget, *_item);
        _renderer->ExitCustomRenderFunction();
        // Puts GL back to the defaults the scene graph expects before it draws its own items.
        _item->window()->resetOpenGLState();
    }

    IQtQuickRenderer& Renderer() const { return *_renderer; }
    bool SizeDiffers(float width, float height) const { return !(_width == width) || !(_height == height); }
    int SampleCount() const { return _sampleCount; }

    std::shared_ptr<IRenderTarget> renderTarget;
    QtQuickRenderTarget::RenderFunction renderFunction;

private:
    std::shared_ptr<IQtQuickRenderer> _renderer;
    QtQuickRenderTarget* _item;
    std::shared_ptr<QSGTexture> _qsgTexture;
    float _width = 0;
    float _height = 0;
    int _sampleCount = 0;
};

} // namespace

QtQuickRenderTarget::QtQuickRenderTarget(QQuickItem* parent) : QQuickItem(parent), _private(std::make_unique<Private>())
{
    // Without this flag Qt does not call updatePaintNode for the item.
    setFlag(ItemHasContents);
}

QtQuickRenderTarget::~QtQuickRenderTarget() = default;

int QtQuickRenderTarget::multiSampling() const
{
    return _private->multiSampling;
}

void QtQuickRenderTarget::setMultiSampling(int samples)
{
    // An unchanged value emits nothing, which also ends loops between two-way bindings.
    if (samples == _private->multiSampling)
        return;
    _private->multiSampling = samples;
    emit multiSamplingChanged(samples);
    onMultiSamplingChanged(samples);
    // The item has no window until it is put into a scene.
    if (window())
        window()->update();
    update();
}

bool QtQuickRenderTarget::imageFollowsItemSize() const
{
    return _private->imageFollowsItemSize;
}

void QtQuickRenderTarget::setImageFollowsItemSize(bool follows)
{
    if (follows == _private->imageFollowsItemSize)
        return;
    _private->imageFollowsItemSize = follows;
    emit imageFollowsItemSizeChanged(follows);
    onImageFollowsItemSizeChanged(follows);
    if (window())
        window()->update();
    update();
}

void QtQuickRenderTarget::setRenderFunctionImp(RenderFunction function)
{
    // The node draws with its own copy, which is replaced at the next updatePaintNode.
    _private->renderFunction = std::move(function);
}

int QtQuickRenderTarget::api() const
{
    return _private->api;
}

void QtQuickRenderTarget::geometryChanged(QRectF const& newGeometry, QRectF const& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // A move alone changes neither side, so it does not ask for an update.
    if (_private->imageFollowsItemSize && (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()) ||
                                           !qFuzzyCompare(newGeometry.height(), oldGeometry.height())))
        update();
}

QSGNode* QtQuickRenderTarget::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto const w = static_cast<float>(width()), h = static_cast<float>(height());
    SGRenderTargetNode* node = dynamic_cast<SGRenderTargetNode*>(old);
    if (node)
    {
        bool const sizeChanged = node->SizeDiffers(w, h);
        bool const samplesChanged = node->SampleCount() != _private->multiSampling;
        if (sizeChanged || samplesChanged)
        {
            // A new sample count needs a new image even when the image does not follow the item's
            // size.
            if (samplesChanged || _private->imageFollowsItemSize)
                node->Set(w, h, _private->multiSampling);
            if (samplesChanged)
                node->markDirty(QSGNode::DirtyMaterial);
            if (sizeChanged)
                node->markDirty(QSGNode::DirtyGeometry);
        }
    }
    else
    {
        // No node is made until the item has an area; Qt asks again after a later update.
        if (w <= 0 || h <= 0)
            return nullptr;
        node = new SGRenderTargetNode(GetWindowRenderer(window()), *this);
        node->Set(w, h, _private->multiSampling);
        // Read after Set, because making the target is what gives the renderer its device.
        _private->api = static_cast<int>(node->Renderer().GetApi());
        // With node as the context object, the connection ends when the node is destroyed, so
        // render cannot be called on a dead node.
        QObject::connect(window(), &QQuickWindow::beforeRendering, node, [node] { node->render(); });
    }
    // Copied on every update, so that render does not read the item's settings while the GUI
    // thread may be changing them.
    node->renderFunction = _private->renderFunction;
    node->setRect(boundingRect());
    node->markDirty(QSGNode::DirtyMaterial);
    window()->update();
    return node;
}

} // namespace TrevSDK::Rendering
