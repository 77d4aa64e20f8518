#pragma once

#include <QSGSimpleTextureNode>

#include <memory>
#include <string>

class IScene3D;
class QQuickWindow;
class QSGTexture;

/// The scene-graph node of the 3D view: on the render thread it renders the
/// scene into an offscreen target and shows the target's texture. Its render
/// context is made on the first frame with a positive size.
class RenderNode : public QSGSimpleTextureNode
{
public:
    RenderNode(QQuickWindow* window, IScene3D* scene, std::string directory);
    ~RenderNode() override;

    /// One frame: the scene fills the queue, the target is cleared with the
    /// view's background and draws it (with one sample per pixel unless
    /// `multisampled`), Qt's GL state is put back.
    void Render(bool multisampled = true);
    /// Remakes the target for the node's rectangle (once there is a context).
    void ResizeRenderTarget();

    /// The node's rectangle in whole pixels (halves up).
    static int RoundedSide(double side);

private:
    class RenderContext;

    std::unique_ptr<QSGTexture> _placeholder;
    std::unique_ptr<RenderContext> _context;
    QQuickWindow* _window;
    IScene3D* _scene;
    std::string _directory;
};
