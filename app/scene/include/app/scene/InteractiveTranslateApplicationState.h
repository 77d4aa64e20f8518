#pragma once

#include "app/core/ApplicationState.h"
#include "app/core/SceneTypes.h"

#include <memory>

class IResourceLoader;
class IScene3D;
class InteractiveTranslateData;
class PartDatabase;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The move tool of the 3-D view: three arrows at the bottom centre of the selection and a rectangle under
/// it. Dragging an arrow moves the selected parts along its axis, dragging the rectangle moves them in the
/// platform's plane; a click elsewhere selects as usual.
class InteractiveTranslateApplicationState final : public IApplicationState, public IMouseListener
{
public:
    struct Context
    {
        IScene3D& scene;
        PartDatabase& parts;
        IResourceLoader& resources;
        InteractiveTranslateData& data;
        TrevSDK::Common::Logging::ILogger& logger;
    };

    /// What the pointer is over or drags.
    enum EElement
    {
        ArrowX = 0,
        ArrowY = 1,
        ArrowZ = 2,
        PlatformPlane = 3,
        None = 4
    };

    explicit InteractiveTranslateApplicationState(Context& context);
    ~InteractiveTranslateApplicationState() override;

    void OnEnter() override;
    void OnExit() override;
    void OnSuspend() override;
    void OnResume() override;
    void OnMouseDown(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) override;
    void OnMouseMove(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) override;
    void OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) override;
    void OnBoundingBoxUpdate() {}

    EElement GetActiveElement() const;
    bool IsDragging() const;

    class Implementation;

private:
    std::unique_ptr<Implementation> _implementation;
};
