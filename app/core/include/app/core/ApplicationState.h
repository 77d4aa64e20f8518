#pragma once
// The modes of the 3-D view: a stack of states whose top receives the view's mouse and keyboard events,
// with a default state (part selection in the main program) when the stack is empty.

#include "app/core/IService.h"

#include <memory>

/// A point in the pixel coordinates of the 3-D view.
struct Vector2
{
    double x = 0.0;
    double y = 0.0;
};

class IApplicationState
{
public:
    virtual ~IApplicationState() = default;
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
    virtual void OnSuspend() = 0;
    virtual void OnResume() = 0;
};

class IApplicationStateManager : public IService
{
public:
    /// A bit set of the keys held with a mouse event.
    enum EKeyModifiers : int
    {
        None = 0,
        Control = 1,
        Shift = 2,
        Alt = 4
    };

    ~IApplicationStateManager() override = default;
    /// Forwarded to the current state when it listens to the mouse.
    virtual void OnMouseDown(Vector2 position, EKeyModifiers modifiers) = 0;
    virtual void OnMouseMove(Vector2 position, EKeyModifiers modifiers) = 0;
    virtual void OnMouseUp(Vector2 position, EKeyModifiers modifiers) = 0;
    /// Forwarded to the current state when it listens to the keyboard.
    virtual void OnEscapeReleased() = 0;
    /// Takes the state as the default one (no enter or exit hook runs); the previous default goes.
    virtual void SetDefaultState(std::unique_ptr<IApplicationState>& state) = 0;
    /// Suspends the current state, enters the new one and puts it on top.
    virtual void PushState(std::unique_ptr<IApplicationState>& state) = 0;
    /// Exits and removes the top state and resumes the one below (or the default); nothing when empty.
    virtual void PopState() = 0;

    template <class State, class Context> void Push(Context& context)
    {
        std::unique_ptr<IApplicationState> state = std::make_unique<State>(context);
        PushState(state);
    }
};

class IMouseListener
{
public:
    virtual ~IMouseListener() = default;
    virtual void OnMouseDown(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) = 0;
    virtual void OnMouseMove(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) = 0;
    virtual void OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) = 0;
};

class IKeyboardListener
{
public:
    virtual ~IKeyboardListener() = default;
    virtual void OnEscapeReleased() = 0;
};

/// A new manager with an empty stack and no default state. UI thread only.
std::unique_ptr<IApplicationStateManager> CreateApplicationStateManager();
