#pragma once

#include "app/frameworkqt/ApplicationContextBaseQt.h"

#include <QCursor>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ICameraInteraction;
class IApplicationStateManager;
class IScene3D;
class Logger;
class PerformanceMeasurer;
class RenderNode;

/// The Qt Quick item that shows the 3D scene: the scene is rendered on Qt
/// Quick's render thread into a texture the item shows; mouse, wheel and key
/// input moves the camera or goes to the current interaction state; "m_fps"
/// is the mean rate of the last ten frames. While a mouse button turns or
/// pans the camera the frames are drawn with one sample per pixel; the frame
/// after the button is released is multisampled again. So are the frames of a
/// run of interim redraws the scene asks for (a layer stepped, a slider
/// dragged), until no such frame was drawn for `kInterimPause`; then one
/// multisampled frame follows. Unusable until QML sets its
/// application context (once, before the item is shown).
class View3D : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(ApplicationContextBaseQt* applicationContext READ _GetApplicationContext WRITE setApplicationContext)
    Q_PROPERTY(bool m_3drotation READ _Is3dRotationEnabled WRITE Set3dRotationEnabled)
    Q_PROPERTY(double m_fps READ GetFPS NOTIFY fpsChanged)
public:
    /// How long after the last interim frame the view draws a multisampled one.
    static constexpr int kInterimPause = 200; // milliseconds

    explicit View3D(QQuickItem* parent = nullptr);
    ~View3D() override;

    /// Looks the scene, the interaction states and the logging context up
    /// among the context's services; a null context is ignored.
    void setApplicationContext(ApplicationContextBaseQt* context);
    void Set3dRotationEnabled(bool enabled) { _rotation = enabled; }
    double GetFPS() const { return _fps.load(); }

    /// Pans when flag1 and flag4 are set or flag5 is, otherwise rotates (when
    /// 3D rotation is enabled); flag3 is the start flag, flag2 has no effect.
    Q_INVOKABLE void Camera_MouseMove(float x, float y, bool flag1, bool flag2, bool flag3, bool flag4, bool flag5);
    Q_INVOKABLE void Camera_MouseWheel(float x, float y, float delta);
    Q_INVOKABLE void InvalidateView();

    ApplicationContextBaseQt* _GetApplicationContext() const { return _applicationContext; }
    bool _Is3dRotationEnabled() const { return _rotation; }

signals:
    void fpsChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void RenderFBO();
    void onSizeChanged();

private:
    struct ViewState
    {
        RenderNode* node = nullptr; // the scene graph owns it
        ICameraInteraction* camera = nullptr;
        IScene3D* scene = nullptr;
        Logger* log = nullptr;
        IApplicationStateManager* states = nullptr;
        std::string directory;
    };

    // What the window's render thread calls at the start of each frame: RenderFBO of the item while it
    // lives. The item's destructor waits for a running frame and closes the gate.
    struct RenderGate
    {
        std::mutex lock;
        View3D* view = nullptr;
    };

    void ConnectRendering(QQuickWindow* window);
    void Trace(char const* text) const;
    QCursor const& CursorForMode(int mode) const;
    void StartOrContinueCameraMove(bool start, Qt::MouseButtons buttons, bool shift, QPointF position);
    void RestartInterimPause(std::uint64_t frame);
    void EndInterimFrames();

    std::unique_ptr<ViewState> _state;
    QCursor _rotateIn, _rotateOut, _zoom, _pan, _default;
    bool _rotation = true;
    std::atomic<double> _fps{0.0};
    /// Set from a camera button's press to its release (UI thread), read by the render thread.
    std::atomic<bool> _cameraDragged{false};
    /// Set by the render thread at an interim frame; cleared on the UI thread once the pause after the
    /// last one has passed.
    std::atomic<bool> _interim{false};
    /// The interim frames drawn so far (render thread); the pause ends only after the latest of them.
    std::atomic<std::uint64_t> _interimFrames{0};
    std::uint64_t _pauseAfter = 0; ///< the interim frame the running pause follows (UI thread)
    QTimer _interimPause;
    std::unique_ptr<PerformanceMeasurer> _measurer;
    QPointer<ApplicationContextBaseQt> _applicationContext;
    std::shared_ptr<RenderGate> _gate;
    QQuickWindow* _renderingWindow = nullptr;
    QMetaObject::Connection _beforeRendering;
};
