#pragma once

#include "app/core/ApplicationState.h"
#include "app/core/SceneTypes.h"

#include <memory>

class IScene3D;
class InteractiveRotateData;
class PartDatabase;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The rotate tool of the 3-D view: three rings about the centre of the selection. Dragging a ring turns
/// the selected parts about its axis (in snap steps when the data has one); a click elsewhere selects.
class InteractiveRotateApplicationState final : public IApplicationState, public IMouseListener
{
public:
    struct Context
    {
        IScene3D& scene;
        PartDatabase& parts;
        InteractiveRotateData& data;
        TrevSDK::Common::Logging::ILogger& logger;
    };

    enum ERing
    {
        RingX = 0,
        RingY = 1,
        RingZ = 2,
        NoRing = 3
    };

    explicit InteractiveRotateApplicationState(Context& context);
    ~InteractiveRotateApplicationState() override;

    void OnEnter() override;
    void OnExit() override;
    void OnSuspend() override;
    void OnResume() override;
    void OnMouseDown(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) override;
    void OnMouseMove(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) override;
    void OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers) override;
    void OnRotationUpdate() {}

    ERing GetActiveRing() const;
    bool IsDragging() const;

    class Implementation;

private:
    std::unique_ptr<Implementation> _implementation;
};
