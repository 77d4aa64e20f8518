/*
 * Owns the items of a 3D view, draws them frame by frame, picks the nearest one and positions the
 * camera. A change is stored under its lock and followed by RequestRedraw, whose callback leads to
 * a later Render on the render thread. Separate mutexes cover the camera, the item lists and the
 * renderer with its callback. Pick takes the camera lock while it holds the item lock, so code
 * that needs both must keep that order.
 */
#include "app/scene/Scene3D.h"

#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/scene/Camera.h"
#include "app/scene/CameraHelpers.h"
#include "app/scene/RenderContext.h"

#include "common/logging/ILogger.h"
#include "rendering/qtquickrenderer/IQtQuickRenderer.h"
#include "rendering/qtquickrenderer/IRenderQueue.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

using namespace TrevSDK::Rendering;

namespace
{

/// Identifiers of scene items, counted over the whole process so that none is ever reused.
std::atomic<unsigned long> g_nextItemId{0};

// Render later replaces the view transformation of the scene and flat contexts only; the screen
// context keeps the identity set here.
ViewContext MakeDefaultViewContext()
{
    ViewContext context;
    context.viewTransformation.MakeIdentity();
    context.projection = ProjectionDescription{0.0f, FLT_MAX, FLT_MAX, 2.0f, 2.0f};
    return context;
}

class Scene3D final : public IScene3D
{
public:
    // Members are initialised in the order of their declaration, not of this list. _cameraLock and
    // _camera must stay declared before _interaction, which is built from both.
    explicit Scene3D(TrevSDK::Common::Logging::ILogger& logger)
        : _sceneContext(MakeDefaultViewContext()), _flatContext(MakeDefaultViewContext()),
          _screenContext(MakeDefaultViewContext()), _camera(CreateCamera()),
          _interaction(CreateCameraInteraction(*_camera, _cameraLock)), _logger(logger)
    {
    }

    // The order matters: the items go first, and the interaction goes before the camera it was
    // created with.
    ~Scene3D() override
    {
        _redraw = nullptr;
        _retired.clear();
        _items.clear();
        _interaction.reset();
        _camera.reset();
        _renderer.reset();
    }

    // Only a weak reference to the renderer is kept, so the caller must hold on to it. Once it is
    // gone, Render passes a null renderer to its context.
    void SetRenderer(std::shared_ptr<IQtQuickRenderer> renderer, std::function<void()> redraw) override
    {
        std::lock_guard guard(_redrawLock);
        _renderer = std::move(renderer);
        _redraw = std::move(redraw);
    }

    // The flag is set first, so it already reads true when the callback runs. The callback is
    // copied under the lock but called after its release; it can thus enter SetRenderer or
    // RequestRedraw without blocking on _redrawLock. Without a callback only the flag changes.
    void RequestRedraw() override
    {
        _redrawRequested = true;
        std::function<void()> redraw;
        {
            std::lock_guard guard(_redrawLock);
            redraw = _redraw;
        }
        if (redraw)
            redraw();
    }

    bool IsRedrawRequested() const override { return _redrawRequested; }

    // The mark is set before the redraw is requested, so that a frame started by the callback
    // already finds it.
    void InvalidateInterim() override
    {
        _interimRequested = true;
        RequestRedraw();
    }

    // Reading and clearing are one atomic step: a mark is handed out once, and one set in the
    // meantime is kept for the next call.
    bool TakeInterimRedraw() override { return _interimRequested.exchange(false); }
    void Render(Size const& size, std::shared_ptr<IRenderQueue> const& queue) override;
    ICameraInteraction& GetCameraInteraction() override { return *_interaction; }

    // Takes ownership and returns the id needed by RemoveItem. Ids start at 1 because the counter
    // is incremented before use.
    unsigned long AddItem(std::unique_ptr<ISceneItem> item, bool fitCamera) override
    {
        unsigned long id = 0;
        {
            std::lock_guard guard(_itemLock);
            id = ++g_nextItemId;
            _ids[id] = item.get();
            _items.push_back(Entry{id, std::move(item)});
        }
        // Must come before FitCamera, which returns at once when no fit is pending. The item lock
        // is already released here, since FitCamera locks the same non-recursive mutex again
        // through _SceneBox.
        _fitPending = true;
        if (fitCamera)
            FitCamera(true, false);
        RequestRedraw();
        return id;
    }

    // An unknown id removes nothing, though a redraw and a fit are still marked. _ids has an entry
    // for exactly the ids in _items, so the search below needs no test for a missing result.
    void RemoveItem(unsigned long id) override
    {
        std::lock_guard guard(_itemLock);
        if (_ids.erase(id) != 0)
        {
            // The item's render objects belong to the render thread's context: the next frame frees them
            // there. Until then the item is neither drawn nor picked.
            auto const found = std::find_if(_items.begin(), _items.end(), [id](Entry const& e) { return e.id == id; });
            _retired.push_back(std::move(found->item));
            _items.erase(found);
        }
        RequestRedraw();
        _fitPending = true;
    }

    // Unless forced, moves the camera only if items were added or removed since it was last
    // positioned. The box is computed before the camera lock is taken: holding the camera lock
    // while waiting for the item lock would reverse the order used by Pick and could deadlock.
    void FitCamera(bool resetOrientation, bool force) override
    {
        if (!_fitPending && !force)
            return;
        BoundingBox const box = _SceneBox();
        {
            std::lock_guard guard(_cameraLock);
            if (resetOrientation)
                CameraHelpers::SetDefaultCamera(*_camera, Isometric);
            CameraHelpers::UnzoomCamera(*_camera, box);
        }
        _fitPending = false;
        RequestRedraw();
    }

    // Unlike FitCamera this moves the camera even when no fit is pending. It also uses up a
    // pending fit, so a later unforced FitCamera does not override the chosen view.
    void SetCameraPosition(ECameraPosition position) override
    {
        BoundingBox const box = _SceneBox();
        {
            std::lock_guard guard(_cameraLock);
            CameraHelpers::SetDefaultCamera(*_camera, position);
            CameraHelpers::UnzoomCamera(*_camera, box);
        }
        _fitPending = false;
        RequestRedraw();
    }

    // Passes the box on as given; a margin around it is up to the caller. A pending fit is dropped
    // here too, so the zoom is not undone by the next unforced fit.
    void ZoomToBox(BoundingBox const& box) override
    {
        {
            std::lock_guard guard(_cameraLock);
            CameraHelpers::UnzoomCamera(*_camera, box);
        }
        _fitPending = false;
        RequestRedraw();
    }

    // The lock covers only the construction. Render and Pick read the result afterwards without
    // it, so CameraInfo must not depend on the live camera.
    CameraInfo GetCameraInfo() const override
    {
        std::lock_guard guard(_cameraLock);
        return CameraInfo(*_camera);
    }

    std::unique_ptr<IPickResult> Pick(double x, double y) override
    {
        CameraInfo const camera = GetCameraInfo();
        DefaultPickParams const parameters(camera.viewDirection, camera.ConvertMouseToWorldSpace(x, y));
        return Pick(parameters);
    }

    std::unique_ptr<IPickResult> Pick(IPickingParameters const& parameters) override;

private:
    struct Entry
    {
        unsigned long id;
        std::unique_ptr<ISceneItem> item;
    };

    // Takes the item lock itself, so a caller must not hold it. An empty scene yields a cube of
    // side 100 around the origin, which gives the camera something to fit.
    BoundingBox _SceneBox() const
    {
        std::lock_guard guard(_itemLock);
        if (_items.empty())
            return BoundingBox{-50.0, -50.0, -50.0, 50.0, 50.0, 50.0};
        BoundingBox box;
        for (Entry const& entry : _items)
            box.Unite(entry.item->GetBoundingBox());
        return box;
    }

    ViewContext _sceneContext;
    ViewContext _flatContext;
    ViewContext _screenContext;
    mutable std::mutex _cameraLock;
    std::unique_ptr<ICamera> _camera;
    std::unique_ptr<ICameraInteraction> _interaction;
    mutable std::mutex _itemLock;
    std::vector<Entry> _items;
    std::vector<std::unique_ptr<ISceneItem>> _retired; // removed, freed by the next frame
    // Non-owning pointers to the items in _items. An entry must be erased together with its item,
    // as RemoveItem does.
    std::map<unsigned long, ISceneItem*> _ids;
    TrevSDK::Common::Logging::ILogger& _logger;
    // Set when an item is added or removed, cleared when FitCamera, SetCameraPosition or ZoomToBox
    // has placed the camera.
    std::atomic<bool> _fitPending{false};
    std::atomic<bool> _redrawRequested{false};
    std::atomic<bool> _interimRequested{false};
    // Guards the renderer and the callback, which the render thread sets while the UI thread redraws.
    std::mutex _redrawLock;
    // Weak: the renderer goes with the view's node on the render thread, where its GL objects live.
    std::weak_ptr<IQtQuickRenderer> _renderer;
    std::function<void()> _redraw;
};

void Scene3D::Render(Size const&, std::shared_ptr<IRenderQueue> const& queue)
{
    CameraInfo const camera = GetCameraInfo();

    _sceneContext.viewTransformation = camera.projection * camera.view;
    _sceneContext.directionalLights.clear();
    DirectionalLightData light;
    // The light follows the viewer: (0, 0, -1) in view space is taken back through the view matrix
    // for each frame. With an identity view it stays (0, 0, -1). The list is cleared above, so one
    // light remains however many frames are drawn.
    MMPoint3d<double> direction(0.0, 0.0, -1.0);
    camera.view.InverseTransform(direction, true);
    light.direction[0] = static_cast<float>(direction.x);
    light.direction[1] = static_cast<float>(direction.y);
    light.direction[2] = static_cast<float>(direction.z);
    _sceneContext.directionalLights.push_back(light);
    queue->SetContext(_sceneContext);
    queue->SetContext(_sceneContext, RenderContext::SliceViewer3DLayer);

    // Without the view matrix, the 2D and grid layers do not turn with the camera. The screen
    // layer takes neither matrix.
    _flatContext.viewTransformation = camera.projection;
    queue->SetContext(_screenContext, RenderContext::ScreenLayer);
    queue->SetContext(_flatContext, RenderContext::View2DLayer);
    queue->SetContext(_flatContext, RenderContext::GridLayer);

    // The strong reference keeps the renderer alive until this frame is done, even if its owner
    // lets go of it meanwhile.
    std::shared_ptr<IRenderer> renderer;
    {
        std::lock_guard guard(_redrawLock);
        renderer = _renderer.lock();
    }
    RenderContext context(renderer, queue, camera, _logger);
    {
        // Items are drawn with this lock held, so an item's Render must not call AddItem,
        // RemoveItem or Pick on the scene: they would wait for the same mutex.
        std::lock_guard guard(_itemLock);
        _retired.clear();
        for (Entry const& entry : _items)
            entry.item->Render(context);
    }
    // Cleared before needsRedraw is looked at; the other way round, the request made for an item
    // that wants another frame would be wiped out.
    _redrawRequested = false;
    if (context.needsRedraw)
        RequestRedraw();
}

// Squared distances suffice for finding the nearest hit: points 3 and 5 away compare as 9 and 25.
// The first hit is accepted through the test on best, as nothing is below the initial distance of
// 0; on a tie the earlier item wins. A hit also becomes the camera's rotation centre, while a miss
// leaves the centre alone.
std::unique_ptr<IPickResult> Scene3D::Pick(IPickingParameters const& parameters)
{
    std::lock_guard guard(_itemLock);
    Vector3 const origin = parameters.GetOrigin();
    std::unique_ptr<IPickResult> best;
    double bestDistance = 0.0;
    for (Entry const& entry : _items)
    {
        std::unique_ptr<IPickResult> result = entry.item->Pick(parameters);
        if (!result || !result->IsSuccess())
            continue;
        Vector3 const p = result->GetPoint();
        double const distance = (p.x - origin.x) * (p.x - origin.x) + (p.y - origin.y) * (p.y - origin.y) +
                                (p.z - origin.z) * (p.z - origin.z);
        if (!best || distance < bestDistance)
        {
            best = std::move(result);
            bestDistance = distance;
        }
    }
    if (best)
    {
        std::lock_guard cameraGuard(_cameraLock);
        _camera->SetRotationCenter(best->GetPoint());
    }
    return best;
}

} // namespace

// The scene keeps a reference to the logger, which must therefore outlive it.
std::unique_ptr<IScene3D> CreateScene3D(TrevSDK::Common::Logging::ILogger& logger)
{
    return std::make_unique<Scene3D>(logger);
}
