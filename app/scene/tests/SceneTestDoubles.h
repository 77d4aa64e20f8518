#pragma once
// A logger that keeps its lines, a render queue that records its contexts, and scene items with a fixed box
// and a fixed pick answer.

#include "app/core/ISceneItem.h"
#include "app/scene/RenderContext.h"

#include "common/logging/ILogger.h"
#include "rendering/qtquickrenderer/IRenderQueue.h"

#include <string>
#include <utility>
#include <vector>

namespace SceneTest
{

class TestLogger final : public TrevSDK::Common::Logging::ILogger
{
public:
    using LogMessage = TrevSDK::Common::Logging::LogMessage;
    void Trace(LogMessage const& m) override { lines.push_back("trace: " + m.ToString()); }
    void Info(LogMessage const& m) override { lines.push_back("info: " + m.ToString()); }
    void Warning(LogMessage const& m) override { lines.push_back("warning: " + m.ToString()); }
    void Error(LogMessage const& m) override { lines.push_back("error: " + m.ToString()); }
    void Flush() override {}
    std::vector<std::string> lines;
};

/// Records the layer of every context set (-1 for the default one) with its matrix and light count.
class RecordingQueue final : public TrevSDK::Rendering::IRenderQueue
{
public:
    struct ContextCall
    {
        long layer;
        TrevSDK::Rendering::ViewContext context;
    };
    bool Validate() override { return true; }
    void Append(std::shared_ptr<TrevSDK::Rendering::IRenderable> const& r, unsigned int layer) override
    {
        appended.emplace_back(r, layer);
    }
    void Append(std::shared_ptr<TrevSDK::Rendering::IRenderable> const& r) override { appended.emplace_back(r, 0); }
    void SetContext(TrevSDK::Rendering::ViewContext const& c) override { contexts.push_back({-1, c}); }
    void SetContext(TrevSDK::Rendering::ViewContext const& c, unsigned int layer) override
    {
        contexts.push_back({static_cast<long>(layer), c});
    }
    void RenderTo(TrevSDK::Rendering::ImageResourceId, TrevSDK::Common::Color const&) override {}
    void Clear() override
    {
        contexts.clear();
        appended.clear();
    }

    std::vector<ContextCall> contexts;
    std::vector<std::pair<std::shared_ptr<TrevSDK::Rendering::IRenderable>, unsigned int>> appended;
};

class FixedPickResult final : public IPickResult
{
public:
    FixedPickResult(bool success, Vector3 point) : _success(success), _point(point) {}
    bool IsSuccess() const override { return _success; }
    Vector3 GetPoint() const override { return _point; }

private:
    bool _success;
    Vector3 _point;
};

/// An item with a fixed box that answers every pick with `hit` (or a miss) and records its renders.
class FixedItem final : public ISceneItem
{
public:
    FixedItem(std::string name, BoundingBox box, std::vector<std::string>& journal)
        : _name(std::move(name)), _box(box), _journal(journal)
    {
    }
    void Render(RenderContext& context) override
    {
        _journal.push_back("render " + _name);
        context.needsRedraw = context.needsRedraw || askRedraw;
    }
    BoundingBox GetBoundingBox() const override { return _box; }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override
    {
        _journal.push_back("pick " + _name);
        return std::make_unique<FixedPickResult>(hit, hitPoint);
    }

    bool hit = false;
    Vector3 hitPoint;
    bool askRedraw = false;

private:
    std::string _name;
    BoundingBox _box;
    std::vector<std::string>& _journal;
};

} // namespace SceneTest
