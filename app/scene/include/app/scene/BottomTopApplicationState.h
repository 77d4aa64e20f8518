#pragma once

#include "app/core/ApplicationState.h"

#include <memory>

class BottomTopData;
class IScene3D;

/// The lay-flat tool of the 3-D view: a click on a part finds the flat face around the clicked triangle,
/// marks it, shows it in green and keeps it as the data's picked plane. Clicks never change the
/// selection otherwise (the clicked part is added to it).
class BottomTopApplicationState final : public IApplicationState, public IMouseListener
{
public:
    struct Context
    {
        BottomTopData& data;
        IScene3D& scene;
    };

    explicit BottomTopApplicationState(Context& context);
    ~BottomTopApplicationState() override;

    void OnEnter() override;
    void OnExit() override;
    void OnSuspend() override;
    void OnResume() override;
    void OnMouseDown(Vector2, IApplicationStateManager::EKeyModifiers) override {}
    void OnMouseMove(Vector2, IApplicationStateManager::EKeyModifiers) override {}
    void OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) override;
    /// A mesh changed or parts came: the picked plane is forgotten.
    void OnPartsChanged();

    class Implementation;

private:
    std::unique_ptr<Implementation> _implementation;
};
