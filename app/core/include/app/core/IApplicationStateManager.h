#pragma once

#include "app/core/IService.h"

/// Hands the view's mouse and key input to the current interaction state
/// (selecting, moving, rotating parts ...) when that state listens to it.
class IApplicationStateManager : public IService
{
public:
    enum EKeyModifiers
    {
        NoModifier = 0,
        Control = 1,
        Shift = 2,
        Alt = 4,
    };

    ~IApplicationStateManager() override = default;
    /// `modifiers` is a set of EKeyModifiers bits.
    virtual void OnMouseDown(double x, double y, int modifiers) = 0;
    virtual void OnMouseMove(double x, double y, int modifiers) = 0;
    virtual void OnMouseUp(double x, double y, int modifiers) = 0;
    virtual void OnEscape() = 0;
};
