/*
 * Sends synthetic mouse, wheel and key events to the fixture's window, or calls the view's camera
 * methods directly, and compares the calls noted by the recording scene with the expected ones. In
 * the table test a Sender turns each case's steps into Qt events and tracks the held buttons
 * between them. The scene keeps one record of calls, so a test empties it just before the part it
 * checks. The last test also counts the scene's rendered frames against the window's own frames,
 * and there the order of waiting, counting and moving matters.
 */
#include "View3DFixture.h"

#include <QHoverEvent>
#include <QQuickItem>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// One kind of input step QTest can send to the window.
struct Step
{
    enum Kind
    {
        Press,
        Move,
        Release,
        Wheel,
        Escape
    } kind;
    Qt::MouseButton button = Qt::NoButton; // for a move: the button held
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // In window coordinates. The expected calls carry the same numbers because the view starts at
    // the window's top left corner.
    QPointF at;
};

struct InputCase
{
    char const* name;
    bool rotation;
    std::vector<Step> steps;
    // The whole record in order, so an extra call fails the case too. The last number of the
    // OnMouse calls is a bit mask of the modifiers: Shift gives 2, Control with Alt gives 5.
    std::vector<std::string> calls;
};

// Sends the steps as the window system would: mouse events carry the buttons held and the
// modifiers; a move without a button reaches the item as a hover move.
class Sender
{
public:
    explicit Sender(QQuickView& window) : _window(window) {}

    void Send(Step const& step)
    {
        switch (step.kind)
        {
        case Step::Press:
            // Updated before the event is built, since Qt's buttons() includes the button just
            // pressed; a release likewise leaves out the one let go.
            _held |= step.button;
            Mouse(QEvent::MouseButtonPress, step.button, step);
            break;
        // A move changes no button, so what it reports as held comes from the earlier Press and
        // Release steps; a drag must start with its Press.
        case Step::Move: Mouse(QEvent::MouseMove, Qt::NoButton, step); break;
        case Step::Release:
            _held &= ~Qt::MouseButtons(step.button);
            Mouse(QEvent::MouseButtonRelease, step.button, step);
            break;
        case Step::Wheel:
        {
            // The angle delta of 120 is one notch of a common wheel and comes back as the last
            // argument of Zoom. The pixel delta stays null.
            QWheelEvent wheel(step.at, Global(step.at), QPoint(), QPoint(0, 120), _held, step.modifiers,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&_window, &wheel);
            break;
        }
        // Goes to the item with active focus, so the view must have been given the focus first;
        // the step's position and button play no part.
        case Step::Escape: QTest::keyClick(&_window, Qt::Key_Escape); break;
        }
    }

private:
    // Rounds to whole pixels; the fraction that the rounding cases depend on survives only in the
    // local position.
    QPointF Global(QPointF at) const { return QPointF(_window.mapToGlobal(at.toPoint())); }

    void Mouse(QEvent::Type type, Qt::MouseButton button, Step const& step)
    {
        QMouseEvent event(type, step.at, step.at, Global(step.at), button, _held, step.modifiers);
        QCoreApplication::sendEvent(&_window, &event);
    }

    QQuickView& _window;
    Qt::MouseButtons _held;
};

Step Press(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Step::Press, button, modifiers, at};
}
Step Move(QPointF at, Qt::MouseButton held, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Step::Move, held, modifiers, at};
}
Step Release(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Step::Release, button, modifiers, at};
}
} // namespace

TEST_F(View3DFixture, MouseWheelAndKeyInputMakeTheCameraAndStateCalls)
{
    Qt::KeyboardModifiers const shift = Qt::ShiftModifier;
    // Hover positions are rounded, so (10.5, 20.4) arrives as 11,20, while the wheel's are
    // truncated, so (10.7, 20.7) arrives as 10,20. Rotate and Pan start with 1 for a press and 0
    // for a move. A second button pressed during a drag starts again with 1, yet the whole drag
    // ends with one EndInteraction.
    std::vector<InputCase> const cases = {
        {"hover moves reach the states at whole pixels",
         true,
         // The first move over the item enters it; the next ones are hover moves.
         {Move({1, 1}, Qt::NoButton), Move({10.5, 20.4}, Qt::NoButton),
          Move({30.2, 40.6}, Qt::NoButton, Qt::ShiftModifier)},
         {"OnMouseMove(11,20,0)", "OnMouseMove(30,41,2)"}},
        {"right drag rotates",
         true,
         {Press(Qt::RightButton, {10, 20}), Move({30, 40}, Qt::RightButton), Release(Qt::RightButton, {30, 40})},
         {"Rotate(1,10,20)", "Rotate(0,30,40)", "EndInteraction"}},
        {"right drag without 3D rotation goes to the states as moves",
         false,
         {Press(Qt::RightButton, {10, 20}), Move({30, 40}, Qt::RightButton), Release(Qt::RightButton, {30, 40})},
         {"OnMouseMove(30,40,0)", "OnMouseUp(30,40,0)"}},
        {"right drag with Shift pans",
         true,
         {Press(Qt::RightButton, {10, 20}, shift), Move({30, 40}, Qt::RightButton, shift), Release(Qt::RightButton, {30, 40}, shift)},
         {"Pan(1,10,20)", "Pan(0,30,40)", "EndInteraction"}},
        {"middle drag pans",
         true,
         {Press(Qt::MiddleButton, {10, 20}), Move({30, 40}, Qt::MiddleButton), Release(Qt::MiddleButton, {30, 40})},
         {"Pan(1,10,20)", "Pan(0,30,40)", "EndInteraction"}},
        {"left press while right is held is a camera press",
         true,
         {Press(Qt::RightButton, {10, 20}), Press(Qt::LeftButton, {10, 20}), Release(Qt::LeftButton, {10, 20}),
          Release(Qt::RightButton, {10, 20})},
         {"Rotate(1,10,20)", "Rotate(1,10,20)", "EndInteraction"}},
        {"left press while right is held with Shift pans",
         true,
         {Press(Qt::RightButton, {10, 20}, shift), Press(Qt::LeftButton, {10, 20}, shift),
          Release(Qt::LeftButton, {10, 20}, shift), Release(Qt::RightButton, {10, 20}, shift)},
         {"Pan(1,10,20)", "Pan(1,10,20)", "EndInteraction"}},
        {"left press alone goes to the states with its modifiers",
         true,
         {Press(Qt::LeftButton, {10, 20}, Qt::ControlModifier | Qt::AltModifier),
          Release(Qt::LeftButton, {10, 20}, Qt::ShiftModifier)},
         {"OnMouseDown(10,20,5)", "OnMouseUp(10,20,2)"}},
        {"wheel zooms at the truncated position",
         true,
         {{Step::Wheel, Qt::NoButton, Qt::NoModifier, {10.7, 20.7}}},
         {"Zoom(10,20,120)"}},
        {"Escape goes to the states", true, {{Step::Escape, Qt::NoButton, Qt::NoModifier, {}}}, {"OnEscape"}},
    };
    _view->forceActiveFocus();
    for (InputCase const& input : cases)
    {
        // Set for each case, because one of them turns rotation off.
        _view->setProperty("m_3drotation", input.rotation);
        _scene->calls.Take();
        // A new Sender starts with no button held, whatever the case before did.
        Sender sender(*_window);
        for (Step const& step : input.steps)
            sender.Send(step);
        EXPECT_EQ(_scene->calls.Take(), input.calls) << input.name;
        // Every case leaves the camera idle for the next one.
        EXPECT_EQ(_scene->GetCameraInteraction().GetState(), 0) << input.name;
        EXPECT_TRUE(_scene->IsRedrawRequested() || _scene->GetFrames().rendered > 0) << input.name;
    }
}

TEST_F(View3DFixture, OtherCallersMoveTheCameraThroughTheFlags)
{
    _scene->calls.Take();
    // The first flag comes back as the first number of the recorded call: true gives Pan(1,1,2),
    // false below gives Pan(0,3,4).
    _view->Camera_MouseMove(1, 2, true, false, true, true, false);  // flag1 and flag4: pan
    _view->Camera_MouseMove(3, 4, false, false, false, false, true); // flag5: pan
    _view->Camera_MouseMove(5, 6, true, true, true, false, false);   // otherwise rotate; flag2 ignored
    _view->Set3dRotationEnabled(false);
    // Unlike a right drag with the mouse, which then goes to the states, this direct call leaves
    // no record at all.
    _view->Camera_MouseMove(7, 8, false, false, true, false, false); // no rotation: nothing
    // Zooming still works with rotation off, and the delta keeps its sign.
    _view->Camera_MouseWheel(9, 10, -120);
    EXPECT_EQ(_scene->calls.Take(),
              (std::vector<std::string>{"Pan(1,1,2)", "Pan(0,3,4)", "Rotate(1,5,6)", "Zoom(9,10,-120)"}));
}

TEST_F(View3DFixture, APointerRestingOrMovingOverTheViewDrawsNoFrameUntilSomethingShownChanges)
{
    Sender sender(*_window);
    sender.Send(Move({1, 1}, Qt::NoButton));
    sender.Send(Move({30, 40}, Qt::NoButton));
    // A redraw still pending from the moves above would otherwise be drawn later and raise the
    // count taken next.
    ASSERT_TRUE(WaitFor([&] { return !_scene->IsRedrawRequested(); }));
    int const before = _scene->GetFrames().rendered;
    _scene->calls.Take();

    // Frames of the window in which another item changes: after each one Qt Quick repeats the resting
    // pointer's position to the item under it.
    QQuickItem* const other = _window->rootObject()->childItems().at(1);
    int swapped = 0;
    // The signal comes from the render thread under Qt's threaded render loop; with the window as
    // context the counter is raised on the window's thread, while WaitFor runs the event loop.
    QObject::connect(_window.get(), &QQuickWindow::frameSwapped, _window.get(), [&] { ++swapped; });
    for (int i = 0; i < 6; ++i)
    {
        int const frame = swapped;
        // Two nearly equal colours take turns because setting the same one again would cause no
        // frame. The loop ends on a0, so the a1 set after it is a change as well.
        other->setProperty("color", i % 2 == 0 ? QColor("#2060a1") : QColor("#2060a0"));
        ASSERT_TRUE(WaitFor([&] { return swapped > frame; }));
    }
    // Moves that change nothing the states show.
    for (QPointF const at : {QPointF(31, 40), QPointF(60, 70), QPointF(30, 40)})
        sender.Send(Move(at, Qt::NoButton));
    int const frame = swapped;
    other->setProperty("color", QColor("#2060a1"));
    // One more window frame, so that a redraw wrongly asked for by the moves has had its chance to
    // show in the count.
    ASSERT_TRUE(WaitFor([&] { return swapped > frame; }));

    std::vector<std::string> const calls = _scene->calls.Take();
    // Only one of these comes from the moves sent since the record was emptied, the last one; a
    // second must be Qt Quick's repeat.
    EXPECT_GE(std::count(calls.begin(), calls.end(), "OnMouseMove(30,40,0)"), 2) << "the repeated position reached the states";
    EXPECT_EQ(_scene->GetFrames().rendered, before);

    // Something shown changes: a frame.
    _view->InvalidateView();
    // Shows that the count stood still for lack of a change and not because the scene had stopped
    // rendering.
    EXPECT_TRUE(WaitFor([&] { return _scene->GetFrames().rendered > before; }));
}
