/*
 * Turns Qt pointer, wheel and key events into camera moves or into calls on the application's
 * state manager. A press with the right or middle button down starts a camera move; other presses
 * go to the state manager. After that the camera's own state decides who gets moves and releases,
 * so a move event never reaches both. Without a scene, presses, moves, releases and wheel turns go
 * to the QQuickItem handlers. The camera-drag flag is shared with RenderFBO, which lowers the
 * quality of frames while it is set.
 */
#include "app/frameworkqt/View3D.h"

#include "app/core/ApplicationState.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/IScene3D.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

// Mouse, wheel and key input of the 3D view (UI thread).

namespace
{
IApplicationStateManager::EKeyModifiers Modifiers(Qt::KeyboardModifiers modifiers)
{
    // Collected in an int because or-ing the enumerators gives an int; Ctrl+Shift yields both
    // bits. Other modifiers, such as the keypad one, are dropped.
    int bits = IApplicationStateManager::None;
    if (modifiers & Qt::ControlModifier)
        bits |= IApplicationStateManager::Control;
    if (modifiers & Qt::ShiftModifier)
        bits |= IApplicationStateManager::Shift;
    if (modifiers & Qt::AltModifier)
        bits |= IApplicationStateManager::Alt;
    return static_cast<IApplicationStateManager::EKeyModifiers>(bits);
}

bool IsCameraButton(Qt::MouseButtons buttons)
{
    // Tests the buttons still held down. A release event no longer lists the released button,
    // which is why the release handler asks the camera's state instead.
    return (buttons & (Qt::RightButton | Qt::MiddleButton)) != 0;
}
} // namespace

QCursor const& View3D::CursorForMode(int mode) const
{
    switch (mode)
    {
    case ICameraInteraction::Panning: return _pan;
    case ICameraInteraction::Rotating: return _rotateIn;
    case 2: return _rotateOut;
    default: return _default;
    }
}

void View3D::StartOrContinueCameraMove(bool start, Qt::MouseButtons buttons, bool shift, QPointF position)
{
    auto const x = static_cast<float>(position.x()), y = static_cast<float>(position.y());
    // Panning is tested first, so right with Shift pans even when rotation is allowed. A plain
    // right drag rotates, or does nothing when `_rotation` is off.
    if ((buttons & Qt::MiddleButton) || ((buttons & Qt::RightButton) && shift))
        _state->camera->Pan(start, x, y);
    else if (_rotation)
        _state->camera->Rotate(start, x, y);
}

void View3D::mousePressEvent(QMouseEvent* event)
{
    // This check covers the camera too: setApplicationContext sets it whenever it finds a scene.
    if (!_state || _state->scene == nullptr)
        return QQuickItem::mousePressEvent(event);
    if (IsCameraButton(event->buttons()))
    {
        // Set before the redraw is requested, so the first frame of the drag is already drawn as a
        // drag frame.
        _cameraDragged = true;
        StartOrContinueCameraMove(true, event->buttons(), event->modifiers() & Qt::ShiftModifier, event->localPos());
        // Read after the move has started, so the cursor shows the state the camera has just
        // entered.
        setCursor(CursorForMode(_state->camera->GetState()));
    }
    else if (_state->states != nullptr)
        _state->states->OnMouseDown(Vector2{event->localPos().x(), event->localPos().y()}, Modifiers(event->modifiers()));
    _state->scene->RequestRedraw();
    grabMouse();
}

void View3D::mouseMoveEvent(QMouseEvent* event)
{
    if (!_state || _state->scene == nullptr)
        return QQuickItem::mouseMoveEvent(event);
    // A camera move asks for the frame itself; a state asks for one when what it shows changes (a
    // highlight, a dragged part), so a move that changes nothing draws nothing.
    if (_state->camera->GetState() != ICameraInteraction::None)
    {
        if (IsCameraButton(event->buttons()))
        {
            StartOrContinueCameraMove(false, event->buttons(), event->modifiers() & Qt::ShiftModifier,
                                      event->localPos());
            _state->scene->RequestRedraw();
        }
    }
    else if (_state->states != nullptr)
        _state->states->OnMouseMove(Vector2{event->localPos().x(), event->localPos().y()}, Modifiers(event->modifiers()));
    event->accept();
}

void View3D::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_state || _state->scene == nullptr)
        return QQuickItem::mouseReleaseEvent(event);
    Trace("mouse up");
    ungrabMouse();
    // Cleared before the redraw is requested below; otherwise the last frame could still be drawn
    // at drag quality and stay on screen.
    _cameraDragged = false;
    // The camera's state decides, not the button: releasing any button during a camera move ends
    // that move, and the state manager does not hear of it.
    if (_state->camera->GetState() != ICameraInteraction::None)
    {
        _state->camera->EndInteraction();
        _state->scene->RequestRedraw();
        setCursor(CursorForMode(_state->camera->GetState()));
    }
    else
    {
        if (_state->states != nullptr)
            _state->states->OnMouseUp(Vector2{event->localPos().x(), event->localPos().y()}, Modifiers(event->modifiers()));
        _state->scene->RequestRedraw();
    }
}

void View3D::mouseUngrabEvent()
{
    // A drag taken over by another item ends without a release; its last frame must not stay single-sampled.
    if (!_cameraDragged.exchange(false))
        return;
    if (_state && _state->scene != nullptr)
        _state->scene->RequestRedraw();
}

void View3D::hoverEnterEvent(QHoverEvent* event)
{
    event->accept();
}

void View3D::hoverLeaveEvent(QHoverEvent* event)
{
    event->accept();
}

void View3D::hoverMoveEvent(QHoverEvent* event)
{
    if (!_state || _state->scene == nullptr)
        return QQuickItem::hoverMoveEvent(event);
    // Rounding example: 10.4 becomes 10, 10.5 becomes 11 and -0.5 becomes 0.
    if (_state->camera->GetState() == ICameraInteraction::None)
    {
        // Whole pixels, halves up. Qt Quick repeats the last hover position after every frame in which an
        // item changed: such a move, and one that changes no highlight of a state, draws no frame.
        if (_state->states != nullptr)
            _state->states->OnMouseMove(Vector2{std::floor(event->posF().x() + 0.5), std::floor(event->posF().y() + 0.5)},
                                        Modifiers(event->modifiers()));
    }
    else
    {
        setCursor(CursorForMode(_state->camera->GetState()));
        event->accept();
    }
}

void View3D::wheelEvent(QWheelEvent* event)
{
    if (!_state || _state->scene == nullptr)
        return QQuickItem::wheelEvent(event);
    // The position is cut to whole pixels towards zero, 12.9 to 12, unlike the rounding in
    // hoverMoveEvent. The delta is passed on in Qt's unit, eighths of a degree, so a common wheel
    // notch arrives as 120 or -120.
    _state->camera->Zoom(std::trunc(static_cast<float>(event->position().x())),
                         std::trunc(static_cast<float>(event->position().y())),
                         static_cast<float>(event->angleDelta().y()));
    setCursor(_zoom);
    event->accept();
    _state->scene->RequestRedraw();
}

void View3D::keyReleaseEvent(QKeyEvent* event)
{
    if (!_state || _state->scene == nullptr || event->key() != Qt::Key_Escape)
        return QQuickItem::keyReleaseEvent(event);
    Trace("escape button up");
    if (_state->states != nullptr)
        _state->states->OnEscapeReleased();
    _state->scene->RequestRedraw();
}
