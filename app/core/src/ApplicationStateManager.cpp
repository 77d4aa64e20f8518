/*
 * Routes mouse and escape input to one current state: the top of a stack, or the default state
 * while the stack is empty. A push suspends the current state before the new one is entered; a pop
 * exits the top state and resumes the one beneath. The manager owns the states handed to it.
 */
#include "app/core/ApplicationState.h"

#include <deque>

namespace
{

class ApplicationStateManager final : public IApplicationStateManager
{
public:
    ~ApplicationStateManager() override
    {
        _default.reset();
        // Bottom to top, without OnExit or OnResume: the states are only destroyed here.
        while (!_stack.empty())
            _stack.pop_front();
    }

    void OnMouseDown(Vector2 position, EKeyModifiers modifiers) override
    {
        if (auto* listener = _Mouse())
            listener->OnMouseDown(position, modifiers);
    }
    void OnMouseMove(Vector2 position, EKeyModifiers modifiers) override
    {
        if (auto* listener = _Mouse())
            listener->OnMouseMove(position, modifiers);
    }
    void OnMouseUp(Vector2 position, EKeyModifiers modifiers) override
    {
        if (auto* listener = _Mouse())
            listener->OnMouseUp(position, modifiers);
    }
    void OnEscapeReleased() override
    {
        if (auto* listener = dynamic_cast<IKeyboardListener*>(_Current()))
            listener->OnEscapeReleased();
    }
    // Takes ownership and leaves `state` null; no enter, exit or suspend call is made on either
    // default state.
    void SetDefaultState(std::unique_ptr<IApplicationState>& state) override { _default = std::move(state); }
    void PushState(std::unique_ptr<IApplicationState>& state) override
    {
        if (!state)
            return;
        // Without a default state there is nobody to suspend.
        if (IApplicationState* current = _Current())
            current->OnSuspend();
        // Entered before it is stacked, so during OnEnter the previous state is still the current
        // one.
        state->OnEnter();
        _stack.push_back(std::move(state));
    }
    void PopState() override
    {
        if (_stack.empty())
            return;
        _stack.back()->OnExit();
        _stack.pop_back();
        if (IApplicationState* current = _Current())
            current->OnResume();
    }

private:
    IApplicationState* _Current() const { return _stack.empty() ? _default.get() : _stack.back().get(); }
    // Null when there is no current state or it takes no mouse input; the event is then dropped,
    // not offered further down the stack.
    IMouseListener* _Mouse() const { return dynamic_cast<IMouseListener*>(_Current()); }

    std::deque<std::unique_ptr<IApplicationState>> _stack;
    std::unique_ptr<IApplicationState> _default;
};

} // namespace

std::unique_ptr<IApplicationStateManager> CreateApplicationStateManager()
{
    return std::make_unique<ApplicationStateManager>();
}
