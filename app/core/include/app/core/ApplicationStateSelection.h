#pragma once

#include "app/core/ApplicationState.h"

#include <functional>
#include <memory>

class ApplicationContext;
class Part;

/// The default mode of the 3-D view: a click selects the part under the pointer. Without Shift or Control
/// that part becomes the only selected one of the visible parts (a click on empty space deselects them;
/// hidden parts keep their selection); with either the picked part's selection is toggled, and a click on
/// empty space changes nothing.
class ApplicationStateSelection final : public IApplicationState, public IMouseListener
{
public:
    /// The part under a point of the 3-D view, or null.
    using Picker = std::function<std::shared_ptr<Part>(Vector2)>;

    /// Picks with the context's scene (nothing is hit while the context has no scene).
    explicit ApplicationStateSelection(ApplicationContext& context);
    ApplicationStateSelection(ApplicationContext& context, Picker picker);

    void OnEnter() override {}
    void OnExit() override {}
    void OnSuspend() override {}
    void OnResume() override {}
    void OnMouseDown(Vector2, IApplicationStateManager::EKeyModifiers) override {}
    void OnMouseMove(Vector2, IApplicationStateManager::EKeyModifiers) override {}
    void OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) override;

private:
    ApplicationContext& _context;
    Picker _picker;
};
