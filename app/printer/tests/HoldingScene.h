#pragma once
// Scenes that show nothing: the stand-in base, whose added items are dropped, and one that keeps them.

#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/IScene3D.h"
#include "app/core/ISceneItem.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace PrinterTest
{

/// Draws nothing and has no camera; an added item is dropped and gets the next identity from 1. Tests that
/// watch items override AddItem and RemoveItem.
class StandInScene : public IScene3D
{
public:
    void SetRenderer(std::shared_ptr<TrevSDK::Rendering::IQtQuickRenderer>, std::function<void()>) override {}
    void RequestRedraw() override {}
    bool IsRedrawRequested() const override { return false; }
    void Render(TrevSDK::Rendering::Size const&, std::shared_ptr<TrevSDK::Rendering::IRenderQueue> const&) override {}
    ICameraInteraction& GetCameraInteraction() override { throw std::logic_error("no camera"); }
    unsigned long AddItem(std::unique_ptr<ISceneItem>, bool) override { return ++_next; }
    void RemoveItem(unsigned long) override {}
    void FitCamera(bool, bool) override {}
    void SetCameraPosition(ECameraPosition) override {}
    void ZoomToBox(BoundingBox const&) override {}
    CameraInfo GetCameraInfo() const override { return {}; }
    std::unique_ptr<IPickResult> Pick(double, double) override { return nullptr; }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override { return nullptr; }

private:
    unsigned long _next = 0;
};

/// Keeps the items it is given.
class HoldingScene final : public StandInScene
{
public:
    unsigned long AddItem(std::unique_ptr<ISceneItem> item, bool) override
    {
        _items.push_back(std::move(item));
        return _items.size();
    }

private:
    std::vector<std::unique_ptr<ISceneItem>> _items;
};

} // namespace PrinterTest
