// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"

#include "app/scene/InteractiveTranslateApplicationState.h"

#include "app/core/CameraInfo.h"
#include "app/core/IScene3D.h"
#include "app/core/Selection.h"
#include "app/scene/InteractiveTranslateData.h"
#include "app/scene/OrientationIndicator.h"
#include "app/scene/Picking.h"
#include "app/scene/Polyline3D.h"
#include "app/scene/RenderContext.h"
#include "app/scene/RenderHelpers.h"

#include "rendering/primitivesimplementation/IMesh.h"
#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"

#include "SelectionGeometry.h"

#include <cmath>
#include <limits>
#include <mutex>

using namespace SelectionGeometry;
using TrevSDK::Common::Color;
using EElement = InteractiveTranslateApplicationState::EElement;

namespace
{

// Shared by the outline of the box's bottom and the filled rectangle inside it.
Color const kOutlineColour(0.5f, 0.5f, 0.9f, 1.0f);
// Mesh coordinates are whole numbers, 10000 to the millimetre, so 12.5 mm becomes 125000.
constexpr double kUnitsPerMm = 10000.0;

/// The rectangle under the box's bottom, 0.01 mm above it, facing +Z (mesh units).
std::shared_ptr<MStlBase> MakeRectangle(BoundingBox const& box)
{
    auto mesh = std::make_shared<MStlBase>();
    auto units = [](double mm) { return std::lround(mm * kUnitsPerMm); };
    // The 100 units lift the rectangle off the bottom face; for a box standing at z = 0 it lies at
    // z = 100, which is 0.01 mm.
    long const z = units(box.minZ) + 100;
    long const x0 = units(box.minX), x1 = units(box.maxX), y0 = units(box.minY), y1 = units(box.maxY);
    // P0 (min, min), P1 (min, max), P2 (max, max), P3 (max, min): triangles P0 P2 P1 and P0 P3 P2.
    mesh->AddTriangle(x0, y0, z, x1, y1, z, x0, y1, z, nullptr);
    mesh->AddTriangle(x0, y0, z, x1, y0, z, x1, y1, z, nullptr);
    return mesh;
}

// Scales first and translates second, so the origin itself is not scaled: with a scale of 2 and an
// origin at x = 30, a mesh point at x = 5 lands at 40.
MMTransformMatrix Placement(Vector3 const& origin, double sx, double sy, double sz)
{
    MMTransformMatrix m;
    m.MakeScale3D(sx, sy, sz);
    m.AddTranslation(ToPoint(origin));
    return m;
}

/// Where the ray from `origin` along `direction` meets z = 0; false when it runs (nearly) parallel to it.
bool OnPlatform(Vector3 const& origin, Vector3 const& direction, Vector3& point)
{
    double const c = direction.z;
    if (std::abs(c) < ParallelLimit)
        return false;
    // Solves origin.z + t * direction.z = 0. From (0, 0, 100) along (0.6, 0, -0.8), t is 125 and
    // the point is (75, 0, 0). A negative t is accepted too, so a plane behind the ray's origin
    // still counts as met.
    double const t = -origin.z / c;
    point = {origin.x + t * direction.x, origin.y + t * direction.y, 0.0};
    return true;
}

} // namespace

// Holds the tool's state and turns mouse positions into moves of the selected parts. A press picks
// an element and records where the drag began, moves translate the selection through `data`, and
// the release is handled by OnMouseUp. SceneItem draws from the same object, so `element` and
// `rectangle` are shared with the render thread and go through `mutex`.
class InteractiveTranslateApplicationState::Implementation
{
public:
    explicit Implementation(Context& context)
        : scene(context.scene), parts(context.parts), data(context.data), resources(context.resources),
          pickAxes(3, RenderContext::Overlay), logger(context.logger)
    {
    }

    class SceneItem;

    EElement Element() const
    {
        std::lock_guard lock(mutex);
        return element;
    }
    void SetElement(EElement value)
    {
        bool changed = false;
        {
            std::lock_guard lock(mutex);
            changed = element != value;
            element = value;
        }
        // The redraw is requested after the lock is released, because Render takes the same mutex.
        // Asking only on a change keeps plain mouse moves from causing redraws.
        if (changed)
            scene.RequestRedraw();
    }

    /// The rectangle for the current box (null without a selection); the caller holds the lock.
    void _RefreshRectangle()
    {
        rectangle = data.HasSelection() ? MakeRectangle(data.GetBoundingBox()) : nullptr;
    }

    // Hit-tests the three arrows and returns the nearest, or falls back to the rectangle under the
    // box when no arrow is hit. A miss counts as the largest double, so it loses to a real hit.
    EElement PickAxis(Vector2 const& p)
    {
        CameraInfo const camera = scene.GetCameraInfo();
        // SceneItem::Render uses the same factor of 20 for the arrows it draws. Change both
        // together, or the arrows react beside where they are seen.
        double const s = 20.0 * camera.GetWindowToWorldScale();
        Vector3 const o = camera.ConvertMouseToWorldSpace(p.x, p.y);
        Vector3 const d = camera.viewDirection;
        Vector3 const a = data.GetAxisOrigin();
        double distance[3];
        for (int i = 0; i < 3; ++i)
        {
            // The arrow is picked 1.5 times as thick as it is drawn at rest, but at its normal
            // length. That equals its highlighted shape in Axis3D::Render, so highlighting an
            // arrow does not change the area that reacts.
            double scale[3] = {1.5 * s, 1.5 * s, 1.5 * s};
            scale[i] = s;
            PickResultStl const hit =
                _PickStl(pickAxes.GetAxis(i), Placement(a, scale[0], scale[1], scale[2]), d, o);
            distance[i] = hit.success ? Length(Sub(hit.point, o)) : std::numeric_limits<double>::max();
        }
        // The strict comparisons settle ties in favour of the later axis: distances 5, 5, 9 give
        // ArrowY, and 5, 9, 5 give ArrowZ. With three misses none of the tests holds and the plane
        // is tried.
        if (distance[0] < distance[1] && distance[0] < distance[2])
            return ArrowX;
        if (distance[1] < distance[2])
            return ArrowY;
        if (distance[2] < std::numeric_limits<double>::max())
            return ArrowZ;
        return PickPlaneMode(p, o, d);
    }

    // Returns PlatformPlane when the ray hits the rectangle before it hits a part, so a part
    // standing in front of the rectangle keeps the click for itself.
    EElement PickPlaneMode(Vector2 const& p, Vector3 const& o, Vector3 const& d)
    {
        PickResultStl hit;
        {
            // The lock covers the rebuild and the use of the rectangle, since Render may replace
            // it meanwhile. The scene is queried below with the lock released.
            std::lock_guard lock(mutex);
            _RefreshRectangle();
            if (rectangle)
                hit = _PickStl(*rectangle, MMTransformMatrix(), d, o);
        }
        if (!hit.success)
            return None;
        std::unique_ptr<IPickResult> const onPart = scene.Pick(p.x, p.y);
        auto const* part = dynamic_cast<PickResultPart const*>(onPart.get());
        if (part == nullptr || !part->IsSuccess())
            return PlatformPlane;
        // Both distances are measured from the ray's origin. At an equal distance the part wins.
        return Length(Sub(hit.point, o)) < Length(Sub(part->GetPoint(), o)) ? PlatformPlane : None;
    }

    // Starts a drag if an element lies under the cursor. Otherwise `dragging` stays false, and
    // OnMouseUp then treats the click as a part selection.
    void MouseDown(Vector2 const& p)
    {
        EElement const picked = PickAxis(p);
        SetElement(picked);
        dragging = false;
        if (picked == None)
            return;
        dragging = true;
        // The moves are computed from this fixed origin, not from the previous mouse position, so
        // rounding does not add up during a drag.
        originAtStart = data.GetAxisOrigin();
        CameraInfo const camera = scene.GetCameraInfo();
        Vector3 const o = camera.ConvertMouseToWorldSpace(p.x, p.y);
        // `start` has two meanings: for the plane it is a point on z = 0, for an arrow it is the
        // cursor's world position. MouseMove must subtract the same kind of point.
        if (picked == PlatformPlane)
        {
            if (!OnPlatform(o, camera.viewDirection, start))
            {
                // Seen edge-on, the platform gives no starting point, so there is no drag,
                // although the element stays highlighted.
                dragging = false;
                start = {};
            }
        }
        else
            start = o;
    }

    // While nothing is dragged this updates the highlight. During a drag it works out the whole
    // offset since the press and moves the parts by what is still missing from it.
    void MouseMove(Vector2 const& p)
    {
        if (!dragging)
        {
            SetElement(PickAxis(p));
            return;
        }
        CameraInfo const camera = scene.GetCameraInfo();
        Vector3 const m = camera.ConvertMouseToWorldSpace(p.x, p.y);
        Vector3 const d = camera.viewDirection;
        Vector3 e = Sub(m, start);
        EElement const active = Element();
        if (active <= ArrowZ)
        {
            // The arrow's enumerator doubles as the component index, so ArrowX, ArrowY and ArrowZ
            // must stay 0, 1 and 2.
            int const i = active;
            Vector3 const v = Unit(d);
            // An axis seen at an angle looks shortened, and a shift of L along it shows up as L *
            // (1 - v_i * v_i) in its own component of the mouse offset. With v_i = 0.6, k is 0.64,
            // and an offset of 3.2 means a shift of 5. Looking straight along the axis makes k
            // zero, and the offset is then taken undivided.
            double const k = 1.0 - Component(v, i) * Component(v, i);
            double const along = k != 0.0 ? Component(e, i) / k : Component(e, i);
            e = Scale(AxisVector(i), along);
        }
        else if (active == PlatformPlane)
        {
            Vector3 hit;
            // Z stays 0, so the parts slide parallel to the platform. If the view has become
            // parallel to it, the offset is zero and the parts head back to where the drag began.
            e = OnPlatform(m, d, hit) ? Vector3{hit.x - start.x, hit.y - start.y, 0.0} : Vector3{};
        }
        else
            e = {};
        // The part of the offset not yet applied, as GetAxisOrigin already includes the earlier
        // moves of this drag.
        Vector3 w = Sub(Add(originAtStart, e), data.GetAxisOrigin());
        double const q = data.GetSnap();
        if (q != 0.0)
            for (int i = 0; i < 3; ++i)
                Component(w, i) = std::floor(Component(w, i) / q + 0.5) * q;
        // The page is told to refresh its fields; the state is not, since the move comes from the
        // state itself.
        data.TranslateSelectedParts(w, true, false);
    }

    IScene3D& scene;
    PartDatabase& parts;
    InteractiveTranslateData& data;
    IResourceLoader& resources;
    // Zero means that no item is in the scene; OnEnter and OnExit rely on this.
    unsigned long itemId = 0;
    bool dragging = false;
    Vector3 start;
    Vector3 originAtStart;
    /// The arrows as picked; never drawn (the scene item draws its own on the render thread).
    Axis3D pickAxes;
    TrevSDK::Common::Logging::ILogger& logger;

    /// Guards what the render thread reads or rebuilds: the active element and the pick rectangle.
    mutable std::mutex mutex;
    EElement element = None;
    std::shared_ptr<MStlBase> rectangle;
};

// Draws the arrows, the outline and the rectangle for the current selection. It keeps a reference
// to the Implementation, so the item must leave the scene before that object is destroyed.
class InteractiveTranslateApplicationState::Implementation::SceneItem final : public ISceneItem
{
public:
    explicit SceneItem(Implementation& implementation)
        : _implementation(implementation), _axes(3, RenderContext::Overlay)
    {
    }

    void Render(RenderContext& context) override
    {
        InteractiveTranslateData& data = _implementation.data;
        if (!data.HasSelection())
            return;
        BoundingBox const box = data.GetBoundingBox();
        Vector3 const origin = data.GetAxisOrigin();
        double const s = 20.0 * context.camera.GetWindowToWorldScale();
        std::shared_ptr<MStlBase> rectangle;
        EElement element = None;
        {
            // Copies the shared pointer and the element under one lock. The copy keeps this mesh
            // alive for the rest of the frame even if a mouse event replaces the member.
            std::lock_guard lock(_implementation.mutex);
            _implementation._RefreshRectangle();
            rectangle = _implementation.rectangle;
            element = _implementation.element;
        }
        // Created on the first drawn frame, because the renderer comes with the context. The four
        // points are placeholders that are set again in each drawn frame.
        if (!_outline)
        {
            _outline = CreatePolyLine3D();
            _outline->Create({{}, {}, {}, {}}, true, context.renderer, kOutlineColour, 0);
        }
        _axes.Render(context, _implementation.resources,
                     {element == ArrowX, element == ArrowY, element == ArrowZ}, origin, s);
        _outline->SetPoint(0, {box.minX, box.minY, box.minZ});
        _outline->SetPoint(1, {box.minX, box.maxY, box.minZ});
        _outline->SetPoint(2, {box.maxX, box.maxY, box.minZ});
        _outline->SetPoint(3, {box.maxX, box.minY, box.minZ});
        TrevSDK::Rendering::TriangleGeometryConfiguration configuration;
        configuration.thresholdAngle = 0.2617993877991494;
        auto geometry =
            TrevSDK::Rendering::MakeStaticTriangleGeometry(*rectangle, configuration, context.renderer);
        // The mesh object is made once; later frames only swap its geometry to follow the box.
        if (!_rectangleMesh)
            _rectangleMesh = RenderHelpers::CreateMesh(geometry, *context.renderer, kOutlineColour, 2);
        else
            _rectangleMesh->SetGeometry(geometry);
        _outline->Render(*context.queue, MMTransformMatrix(), element == PlatformPlane ? 2.0 : 1.0);
        context.queue->Append(_rectangleMesh);
    }

    BoundingBox GetBoundingBox() const override { return {}; }
    // The item never answers a pick, so the scene query in PickPlaneMode cannot hit the tool's own
    // shapes.
    std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override
    {
        return std::make_unique<PickResultNoSucces>();
    }

private:
    Implementation& _implementation;
    Axis3D _axes;
    std::unique_ptr<IPolyline3D> _outline;
    std::shared_ptr<TrevSDK::Rendering::IMesh> _rectangleMesh;
};

InteractiveTranslateApplicationState::InteractiveTranslateApplicationState(Context& context)
    : _implementation(std::make_unique<Implementation>(context))
{
}

// No exit hook here: the manager runs OnExit when it pops the state, and when it drops its states at the
// end of the run the scene (made after it) is already gone with the tool's item.
InteractiveTranslateApplicationState::~InteractiveTranslateApplicationState() = default;

void InteractiveTranslateApplicationState::OnEnter()
{
    // The test keeps a repeated call from adding a second item, whose predecessor's identifier
    // would be lost.
    if (_implementation->itemId == 0)
        _implementation->itemId = _implementation->scene.AddItem(
            std::make_unique<Implementation::SceneItem>(*_implementation), false);
    _implementation->data.Activate(this);
}

void InteractiveTranslateApplicationState::OnExit()
{
    if (_implementation->itemId != 0)
        _implementation->scene.RemoveItem(_implementation->itemId);
    // Clearing the identifier makes a second OnExit harmless to the scene, for instance after
    // OnSuspend, and lets OnEnter add a new item.
    _implementation->itemId = 0;
    _implementation->data.Deactivate();
}

void InteractiveTranslateApplicationState::OnSuspend()
{
    OnExit();
}
void InteractiveTranslateApplicationState::OnResume()
{
    OnEnter();
}

void InteractiveTranslateApplicationState::OnMouseDown(Vector2 position,
                                                       IApplicationStateManager::EKeyModifiers)
{
    _implementation->MouseDown(position);
}

void InteractiveTranslateApplicationState::OnMouseMove(Vector2 position,
                                                       IApplicationStateManager::EKeyModifiers)
{
    _implementation->MouseMove(position);
}

void InteractiveTranslateApplicationState::OnMouseUp(Vector2 position,
                                                     IApplicationStateManager::EKeyModifiers modifiers)
{
    // No drag means that the press hit no usable element, so the release selects a part instead.
    // After a drag the selection is left as it is.
    if (!_implementation->dragging)
    {
        Selection::SelectPart(position, modifiers, _implementation->parts, _implementation->scene);
        return;
    }
    _implementation->dragging = false;
    _implementation->start = {};
}

EElement InteractiveTranslateApplicationState::GetActiveElement() const
{
    return _implementation->Element();
}
bool InteractiveTranslateApplicationState::IsDragging() const
{
    return _implementation->dragging;
}
