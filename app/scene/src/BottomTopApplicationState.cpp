// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/editing/MStlFlatRegion.h"
#include "triangles/data/mesh/MStlBase.h"

#include "app/scene/BottomTopApplicationState.h"

#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/scene/BottomTopData.h"
#include "app/scene/Picking.h"
#include "app/scene/RenderContext.h"
#include "app/scene/RenderHelpers.h"

#include "common/shared/MInternalUnits.h"
#include "rendering/primitivesimplementation/IMesh.h"
#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"

#include <numbers>

class BottomTopApplicationState::Implementation
{
public:
    explicit Implementation(Context& context) : data(context.data), scene(context.scene) {}

    class SceneItem;

    void OnMouseUp(Vector2 const& p)
    {
        Part* selected = nullptr;
        std::uint64_t otherPart = 0;
        {
            std::unique_ptr<IPickResult> const result = scene.Pick(p.x, p.y);
            auto const* hit = dynamic_cast<PickResultPart const*>(result.get());
            if (hit == nullptr || !hit->IsSuccess() || hit->GetMesh() == nullptr ||
                hit->GetTriangle() == nullptr)
                return;
            Part& part = hit->GetPart();
            MStlBase* const mesh = hit->GetMesh();
            if (auto const previous = data.GetPickedPlane())
            {
                if (previous->partId == part.GetID())
                    mesh->UnMark();
                else
                    otherPart = previous->partId;
            }
            auto* const triangle = const_cast<MStlTriangle*>(hit->GetTriangle());
            long const tolerance = static_cast<long>(
                10.0 * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
            MMPlaneEq<double> const plane = ZOEK_VLAK(mesh, triangle, tolerance, 0.9848077f, 1, true, false);
            data.PickPlane(part.GetID(), plane, triangle);
            selected = &part; // the database keeps it: nothing leaves it during this call
        }
        // Selected once the pick result let go of the mesh, so that no selection handler meets it locked.
        selected->SetIsSelected(true);
        if (otherPart != 0)
            data.UnMark(otherPart);
        scene.RequestRedraw();
    }

    BottomTopData& data;
    IScene3D& scene;
    unsigned long itemId = 0;
};

/// The green patch over the picked face, rebuilt when a new face is picked and moved with its part.
class BottomTopApplicationState::Implementation::SceneItem final : public ISceneItem
{
public:
    explicit SceneItem(Implementation& implementation) : _implementation(implementation) {}

    void Render(RenderContext& context) override
    {
        std::shared_ptr<BottomTopData::PickedPlane const> const plane = _implementation.data.GetPickedPlane();
        if (!plane)
        {
            _mesh.reset();
            _remembered.reset();
            _meshPart.reset();
            return;
        }
        if (plane != _remembered)
        {
            std::shared_ptr<Part> const part = plane->part.lock();
            if (!part)
            {
                _remembered = plane;
                _mesh.reset();
                _meshPart.reset();
            }
            else if (std::unique_ptr<LockedResource<MStlBase>> const lock = part->TryGetLockedStlBase();
                     lock && lock->Get() != nullptr)
            {
                TrevSDK::Rendering::TriangleGeometryConfiguration configuration;
                configuration.thresholdAngle = std::numbers::pi / 4.0;
                auto geometry = TrevSDK::Rendering::MakeStaticMarkedTriangleGeometry(**lock, configuration,
                                                                                     context.renderer);
                _mesh = RenderHelpers::CreateMesh(geometry, *context.renderer,
                                                  TrevSDK::Common::Color(0, 1, 0, 1), 3);
                _mesh->SetSortingKey(20);
                _remembered = plane;
                _meshPart = part;
            }
            else
                context.needsRedraw = true; // the mesh is busy: the last patch stays until it is free
        }
        std::shared_ptr<Part> const owner = _meshPart.lock();
        if (_mesh && owner)
        {
            _mesh->SetTransformationToWorld(owner->GetTransformToWorld());
            context.queue->Append(_mesh);
        }
    }

    BoundingBox GetBoundingBox() const override { return BoundingBox{-1, -1, -1, 1, 1, 1}; }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override
    {
        return std::make_unique<PickResultNoSucces>();
    }

    bool HasPatch() const { return _mesh != nullptr; }

private:
    Implementation& _implementation;
    std::shared_ptr<BottomTopData::PickedPlane const> _remembered;
    std::shared_ptr<TrevSDK::Rendering::IMesh> _mesh;
    std::weak_ptr<Part> _meshPart;
};

BottomTopApplicationState::BottomTopApplicationState(Context& context)
    : _implementation(std::make_unique<Implementation>(context))
{
}

// No exit hook here: the manager runs OnExit when it pops the state, and when it drops its states at the
// end of the run the scene (made after it) is already gone with the tool's item.
BottomTopApplicationState::~BottomTopApplicationState() = default;

void BottomTopApplicationState::OnEnter()
{
    if (_implementation->itemId == 0)
        _implementation->itemId = _implementation->scene.AddItem(
            std::make_unique<Implementation::SceneItem>(*_implementation), false);
    _implementation->data.Activate(this);
}

void BottomTopApplicationState::OnExit()
{
    if (_implementation->itemId != 0)
        _implementation->scene.RemoveItem(_implementation->itemId);
    _implementation->itemId = 0;
    _implementation->data.Deactivate();
}

void BottomTopApplicationState::OnSuspend()
{
    OnExit();
}
void BottomTopApplicationState::OnResume()
{
    OnEnter();
}

void BottomTopApplicationState::OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers)
{
    _implementation->OnMouseUp(position);
}

void BottomTopApplicationState::OnPartsChanged()
{
    _implementation->data.ResetPickedPlane();
}
