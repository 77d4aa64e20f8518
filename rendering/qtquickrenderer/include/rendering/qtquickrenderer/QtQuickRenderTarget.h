#pragma once

#include "rendering/qtquickrenderer/IQtQuickRenderer.h"

#include <QQuickItem>

#include <functional>
#include <memory>

namespace TrevSDK::Rendering
{

/// A Qt Quick item showing a picture the rendering core draws. Its scene-graph node takes the renderer of
/// the item's window, makes a render target as large as the item and, before every frame of the window,
/// calls the render function on the render thread.
class QtQuickRenderTarget : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int multiSampling READ multiSampling WRITE setMultiSampling NOTIFY multiSamplingChanged)
    Q_PROPERTY(bool imageFollowsItemSize READ imageFollowsItemSize WRITE setImageFollowsItemSize NOTIFY
                   imageFollowsItemSizeChanged)

public:
    using RenderFunction = std::function<void(IRenderer&, IRenderTarget&, QtQuickRenderTarget&)>;

    explicit QtQuickRenderTarget(QQuickItem* parent = nullptr);
    ~QtQuickRenderTarget() override;

    /// Samples per pixel asked for the render target; 1 at first.
    int multiSampling() const;
    void setMultiSampling(int samples);
    /// Whether the render target is remade when the item's size changes; true at first.
    bool imageFollowsItemSize() const;
    void setImageFollowsItemSize(bool follows);
    /// Reaches the node at its next update; called on the render thread with the window's renderer.
    void setRenderFunctionImp(RenderFunction function);
    /// The rendering API of the window's renderer once the item has a node; 1 before.
    int api() const;

signals:
    void multiSamplingChanged(int newMultiSampling);
    void imageFollowsItemSizeChanged(bool newImageFollowsItemSize);

protected:
    virtual void onMultiSamplingChanged(int) {}
    virtual void onImageFollowsItemSizeChanged(bool) {}
    void geometryChanged(QRectF const& newGeometry, QRectF const& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    struct Private;
    std::unique_ptr<Private> _private;
};

} // namespace TrevSDK::Rendering
