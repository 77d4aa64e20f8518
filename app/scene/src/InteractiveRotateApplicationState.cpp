// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Spheres.h"
#include "triangles/primitives/Tori.h"

#include "app/scene/InteractiveRotateApplicationState.h"

#include "app/core/CameraInfo.h"
#include "app/core/IScene3D.h"
#include "app/core/Selection.h"
#include "app/scene/InteractiveRotateData.h"
#include "app/scene/Picking.h"
#include "app/scene/Polyline3D.h"
#include "app/scene/RenderContext.h"
#include "app/scene/RenderHelpers.h"

#include "rendering/primitivesimplementation/IMesh.h"
#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"

#include "PageLog.h"
#include "SelectionGeometry.h"

#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

using namespace SelectionGeometry;
using TrevSDK::Common::Color;
using ERing = InteractiveRotateApplicationState::ERing;
namespace Primitives = TrevSDK::Triangles::Primitives;

namespace
{

// Indexed by axis: x, y, z. The ring values serve as the same index.
std::array<Color, 3> const kRingColours = {Color(0, 0.8f, 0, 1), Color(0.8f, 0.8f, 0, 1),
                                           Color(0.8f, 0, 0, 1)};
Color const kSphereColour(0, 0, 0.8f, 1);
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

/// Scale `s`, then `turn`, then the move to `centre`.
MMTransformMatrix RingPlacement(double s, MMTransformMatrix const& turn, Vector3 const& centre)
{
    MMTransformMatrix m;
    m.MakeScale1D(s);
    m.PreMultiply(turn);
    m.AddTranslation(ToPoint(centre));
    return m;
}

/// The counter-clockwise angle about `n` from `a` to `b`, in [0, 2 pi).
double CounterClockwise(Vector3 const& a, Vector3 const& b, Vector3 const& n)
{
    // The angle between two vectors has no direction, so the side of `n` on which the cross
    // product falls decides. About +Z from +X to -Y the angle is 90 degrees and the cross product
    // is -Z, which gives 360 - 90 = 270 degrees.
    double const alpha = ToPoint(a).Angle(ToPoint(b));
    return Dot(Cross(a, b), n) < 0.0 ? 2.0 * std::numbers::pi - alpha : alpha;
}

} // namespace

/// The gizmo's meshes, in millimetres before scaling: a unit sphere and a thin and a thick ring of radius
/// 20 about +Z, with the turns that put a ring about each axis.
struct InteractiveSphere
{
    InteractiveSphere()
    {
        MMPoint3d<double> const origin(0, 0, 0);
        Primitives::CreateSphere(sphere, origin, 1.0, 0.01);
        Primitives::CreateTorus(thinRing, origin, 20.0, 0.3, 0.01);
        Primitives::CreateTorus(thickRing, origin, 20.0, 0.6, 0.01);
        // The torus is built about +Z: 90 degrees about y brings its axis onto x, 90 degrees about
        // x brings it onto y. turns[2] stays as constructed because the z ring needs no turn.
        turns[0].MakeRotationXYZ(0, 90, 0);
        turns[1].MakeRotationXYZ(90, 0, 0);
    }
    MStlBase sphere;
    MStlBase thinRing;
    MStlBase thickRing;
    MMTransformMatrix turns[3];
};

// Holds the drag logic and the state it shares with drawing. Mouse handlers pick a ring, find the
// mouse position in that ring's plane and turn the parts through InteractiveRotateData. What the
// scene item needs goes into `shared` under the mutex, and the item draws from a Snapshot. A drag
// runs MouseDown, MouseMove, MouseUp; a MouseMove outside a drag just updates the highlighted
// ring.
class InteractiveRotateApplicationState::Implementation
{
public:
    explicit Implementation(Context& context)
        : scene(context.scene), parts(context.parts), data(context.data), logger(context.logger)
    {
    }

    class SceneItem;

    /// What the render thread reads of a drag, copied under the lock.
    struct DrawState
    {
        ERing ring = NoRing;
        bool dragging = false;
        Vector3 start;
        Vector3 current;
    };
    DrawState Snapshot() const
    {
        std::lock_guard lock(mutex);
        return shared;
    }

    // Finds the ring under the mouse by casting a ray along the view direction at the thick rings,
    // which give a wider target than the thin ones drawn when idle. The hit nearest to the ray's
    // origin wins.
    ERing PickCircle(Vector2 const& p)
    {
        CameraInfo const camera = scene.GetCameraInfo();
        // Must stay the same factor as in Render, or the rings picked would not be the rings
        // drawn. It follows the window scale: at a scale of 0.01, s is 0.2 and the ring radius is
        // 20 * 0.2 = 4 mm.
        double const s = 20.0 * camera.GetWindowToWorldScale();
        Vector3 const o = camera.ConvertMouseToWorldSpace(p.x, p.y);
        Vector3 const d = camera.viewDirection;
        Vector3 const c = data.GetRotationCenter();
        double distance[3];
        for (int i = 0; i < 3; ++i)
        {
            // The largest double stands for "not hit", and a locked ring keeps it, so it can never
            // be chosen.
            distance[i] = std::numeric_limits<double>::max();
            if (data.IsLocked(i))
                continue;
            PickResultStl const hit = _PickStl(gizmo.thickRing, RingPlacement(s, gizmo.turns[i], c), d, o);
            if (hit.success)
                distance[i] = Length(Sub(hit.point, o));
        }
        if (distance[1] < std::numeric_limits<double>::max())
            TraceLine(logger, "success_Y");
        if (distance[2] < std::numeric_limits<double>::max())
            TraceLine(logger, "success_Z");
        // The strict comparisons make a tie go to the later axis: x and y both at 5 with z not hit
        // gives RingY. With no hit at all, the three tests fail in turn and NoRing is left.
        if (distance[0] < distance[1] && distance[0] < distance[2])
            return RingX;
        if (distance[1] < distance[2])
            return RingY;
        if (distance[2] < std::numeric_limits<double>::max())
            return RingZ;
        return NoRing;
    }

    void SetRing(ERing ring)
    {
        bool changed = false;
        {
            std::lock_guard lock(mutex);
            changed = shared.ring != ring;
            shared.ring = ring;
        }
        // The redraw is requested after the lock is released, so scene code does not run while the
        // drag state is held.
        if (changed)
            scene.RequestRedraw();
    }

    /// Where the mouse ray meets the plane of the active ring (or, seen edge-on, the ring's near side).
    Vector3 RingPlanePoint(Vector2 const& p, int ring) const
    {
        CameraInfo const camera = scene.GetCameraInfo();
        Vector3 const o = camera.ConvertMouseToWorldSpace(p.x, p.y);
        Vector3 const d = camera.viewDirection;
        Vector3 const c = data.GetRotationCenter();
        Vector3 const n = AxisVector(ring);
        double const a = Dot(n, d);
        // Plain ray and plane intersection. For the z ring about the origin, a ray from (3, 4, 10)
        // along (0, 0, -1) has a = -1 and travels -10 / -1 = 10, to (3, 4, 0).
        if (std::abs(a) >= ParallelLimit)
            return Add(o, Scale(d, Dot(n, Sub(c, o)) / a));
        // Seen edge-on, the division above would blow up, so the point is built per axis. Of the
        // two axes in the ring's plane, r is the one read from the mouse position and e the one
        // that runs along the view.
        static int const others[3][2] = {{2, 1}, {2, 0}, {1, 0}};
        int const u = others[ring][0], w = others[ring][1];
        int const r = Component(d, u) == 0.0 ? u : w;
        int const e = r == u ? w : u;
        Vector3 point;
        Component(point, ring) = Component(c, ring);
        Component(point, r) = Component(o, r);
        double const radius = 20.0 * 20.0 * camera.GetWindowToWorldScale();
        // The mouse offset along r as a fraction of the ring radius; a zero radius is given 2.0 to
        // force the out-of-range case below. With radius 5 and offset 3, x = 0.6 and the cosine is
        // 0.8, so the point lies 4 from the centre against the view direction, on the near side.
        // Beyond the ring's ends the centre's own coordinate is used.
        double const x = radius > 0.0 ? (Component(o, r) - Component(c, r)) / radius : 2.0;
        Component(point, e) = x >= -1.0 && x <= 1.0
                                  ? Component(c, e) - radius * std::cos(std::asin(x)) * Component(d, e)
                                  : Component(c, e);
        return point;
    }

    // Starts a drag if a ring is hit. The ring must be set before the drag flag, because MouseMove
    // takes the axis from the shared state once dragging is true.
    void MouseDown(Vector2 const& p)
    {
        ERing const ring = PickCircle(p);
        SetRing(ring);
        if (ring == NoRing)
            return;
        Vector3 const start = RingPlanePoint(p, ring);
        {
            std::lock_guard lock(mutex);
            shared.dragging = true;
            shared.start = start;
            shared.current = start;
        }
        // The start point counts as angle zero, so nothing has been turned yet in this drag.
        applied = 0.0;
    }

    void MouseMove(Vector2 const& p)
    {
        DrawState state = Snapshot();
        if (!state.dragging)
        {
            // Without a drag, a move just highlights the ring under the mouse.
            SetRing(PickCircle(p));
            return;
        }
        int const ring = state.ring;
        Vector3 current = RingPlanePoint(p, ring);
        Vector3 const c = data.GetRotationCenter();
        Vector3 const a = Sub(state.start, c);
        Vector3 const n = AxisVector(ring);
        double const alpha = CounterClockwise(a, Sub(current, c), n);
        double delta = 0.0;
        double const q = data.GetSnap();
        if (q == 0.0)
        {
            // alpha is measured from the start of the drag, so just the part not yet applied is
            // turned. Going from 30 to 50 degrees gives 20; passing zero from 350 to 10 gives
            // -340, which leaves the parts in the same place as +20.
            delta = alpha - applied;
            applied = alpha;
        }
        else
        {
            TraceValue(logger, "delta 1 ", (alpha - applied) * kRadToDeg);
            // Rounds the remaining angle to the nearest whole number of snap steps. With a 45
            // degree snap and nothing applied, 20 degrees gives k = 0 and no turn, while 70 gives
            // floor(1.56 + 0.5) = 2, so 90 degrees are applied.
            double const k = std::floor((alpha - applied) / q + 0.5);
            TraceValue(logger, "delta 2 ", q * k * kRadToDeg);
            delta = q * k;
            applied += delta;
            TraceValue(logger, "delta 3 ", applied * kRadToDeg);
            MMTransformMatrix turn;
            // While snapping, the drawn arc ends at the applied angle instead of at the mouse: the
            // start vector is turned by `applied`. If no rotation can be made, it stays at the
            // start.
            MMPoint3d<double> turned = ToPoint(a);
            if (turn.MakeRotation(MMPoint3d<double>(0, 0, 0), ToPoint(n), applied))
                turn.Transform(turned, false);
            current = Add(c, ToVector(turned));
        }
        bool moved = false;
        {
            std::lock_guard lock(mutex);
            moved = shared.current.x != current.x || shared.current.y != current.y || shared.current.z != current.z;
            shared.current = current;
        }
        // The drawn arc follows the pointer also where no part turns (nothing selected, a snap not reached).
        if (moved)
            scene.RequestRedraw();
        TraceValue(logger, "delta ", delta * kRadToDeg);
        // The page is told of each step but the state is not: notifying the state would also run
        // DoneRotatingPart, which belongs to the end of the drag.
        data.RotateSelectedParts(n, delta, true, false);
        data.UpdateTotalRotation(n, applied * kRadToDeg);
    }

    /// True when a drag ended.
    bool MouseUp()
    {
        std::lock_guard lock(mutex);
        bool const wasDragging = shared.dragging;
        // The ring is left set, so it stays highlighted until the next move picks again.
        shared.dragging = false;
        return wasDragging;
    }

    IScene3D& scene;
    PartDatabase& parts;
    InteractiveRotateData& data;
    TrevSDK::Common::Logging::ILogger& logger;
    // Zero means that no scene item is registered.
    unsigned long itemId = 0;
    // Radians already turned in the current drag, in the same direction as the ring's axis.
    // Drawing does not read it, so it stays outside the mutex.
    double applied = 0.0;
    /// Picked on the UI thread; the scene item keeps its own copy to draw from.
    InteractiveSphere gizmo;

    /// Guards the drag state the render thread draws.
    mutable std::mutex mutex;
    DrawState shared;
};

// Draws the gizmo over the selection: three rings, the centre sphere and, during a drag, two lines
// that show the angle. It has its own copy of the meshes and takes one Snapshot per frame, so the
// ring and both points come from the same moment.
class InteractiveRotateApplicationState::Implementation::SceneItem final : public ISceneItem
{
public:
    explicit SceneItem(Implementation& implementation) : _implementation(implementation) {}

    void Render(RenderContext& context) override
    {
        InteractiveRotateData& data = _implementation.data;
        if (!data.HasSelection())
            return;
        // Meshes need the renderer, which first becomes available through the context, so they are
        // built on the first frame with a selection.
        if (_meshes.empty())
            _CreateMeshes(context);
        Implementation::DrawState const state = _implementation.Snapshot();
        Vector3 const c = data.GetRotationCenter();
        double const s = 20.0 * context.camera.GetWindowToWorldScale();
        // Meshes 0 to 2 are the thin rings, 3 to 5 the thick ones and 6 the sphere. An unlocked
        // ring is drawn once, thick if active and thin otherwise; a locked one not at all. With
        // the y ring active and no locks, meshes 0, 2, 4 and 6 are drawn.
        for (int i = 0; i < 7; ++i)
        {
            int const axis = i % 3;
            bool draw = true;
            if (i < 3)
                draw = state.ring != axis && !data.IsLocked(axis);
            else if (i < 6)
                draw = state.ring == axis && !data.IsLocked(axis);
            if (!draw)
                continue;
            MMTransformMatrix placement;
            if (i < 6)
                placement = RingPlacement(s, _gizmo.turns[axis], c);
            else
                placement = RingPlacement(s, MMTransformMatrix(), c);
            _meshes[static_cast<std::size_t>(i)]->SetTransformationToWorld(placement);
            context.queue->Append(_meshes[static_cast<std::size_t>(i)]);
        }
        if (state.dragging && state.ring != NoRing)
        {
            // Both ends are put on the ring itself, however far the mouse is from it: start,
            // centre, current.
            double const radius = 20.0 * s;
            _angle->SetPoint(0, Add(c, Scale(Unit(Sub(state.start, c)), radius)));
            _angle->SetPoint(1, c);
            _angle->SetPoint(2, Add(c, Scale(Unit(Sub(state.current, c)), radius)));
            _angle->SetColor(kRingColours[static_cast<std::size_t>(state.ring)]);
            _angle->Render(*context.queue, MMTransformMatrix(), s * 0.5);
        }
    }

    // The item reports no extent and no hits of its own; the rings are picked by PickCircle
    // instead.
    BoundingBox GetBoundingBox() const override { return {}; }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override
    {
        return std::make_unique<PickResultNoSucces>();
    }

private:
    void _CreateMeshes(RenderContext& context)
    {
        TrevSDK::Rendering::TriangleGeometryConfiguration configuration;
        configuration.thresholdAngle = std::numbers::pi / 12.0;
        auto thin =
            TrevSDK::Rendering::MakeStaticTriangleGeometry(_gizmo.thinRing, configuration, context.renderer);
        auto thick =
            TrevSDK::Rendering::MakeStaticTriangleGeometry(_gizmo.thickRing, configuration, context.renderer);
        // The order of insertion is what Render's indices rely on: thin rings by axis, thick rings
        // by axis, then the sphere. Three colours share one geometry.
        for (auto const& geometry : {thin, thick})
            for (Color const& colour : kRingColours)
                _meshes.push_back(RenderHelpers::CreateMesh(geometry, *context.renderer, colour, 3));
        _meshes.push_back(RenderHelpers::CreateMesh(_gizmo.sphere, context.renderer, kSphereColour, 3));
        _angle = CreatePolyLine3D();
        // Three empty points reserve the slots that Render fills with SetPoint.
        _angle->Create({{}, {}, {}}, false, context.renderer, Color(0.5f, 0.5f, 0.9f, 1),
                       RenderContext::Overlay);
    }

    Implementation& _implementation;
    InteractiveSphere _gizmo;
    std::vector<std::shared_ptr<TrevSDK::Rendering::IMesh>> _meshes;
    std::unique_ptr<IPolyline3D> _angle;
};

InteractiveRotateApplicationState::InteractiveRotateApplicationState(Context& context)
    : _implementation(std::make_unique<Implementation>(context))
{
}

// No exit hook here: the manager runs OnExit when it pops the state, and when it drops its states at the
// end of the run the scene (made after it) is already gone with the tool's item.
InteractiveRotateApplicationState::~InteractiveRotateApplicationState() = default;

// Adds the drawing item unless one is already there, then lets the data follow this state.
void InteractiveRotateApplicationState::OnEnter()
{
    if (_implementation->itemId == 0)
        _implementation->itemId = _implementation->scene.AddItem(
            std::make_unique<Implementation::SceneItem>(*_implementation), false);
    _implementation->data.Activate(this);
}

// Undoes OnEnter. Resetting the id lets a later OnEnter add a new item and keeps a repeated exit
// from removing it twice.
void InteractiveRotateApplicationState::OnExit()
{
    if (_implementation->itemId != 0)
        _implementation->scene.RemoveItem(_implementation->itemId);
    _implementation->itemId = 0;
    _implementation->data.Deactivate();
}

// A suspended state gives up its item and its link to the data just as on exit; OnResume builds
// both again.
void InteractiveRotateApplicationState::OnSuspend()
{
    OnExit();
}
void InteractiveRotateApplicationState::OnResume()
{
    OnEnter();
}

void InteractiveRotateApplicationState::OnMouseDown(Vector2 position, IApplicationStateManager::EKeyModifiers)
{
    _implementation->MouseDown(position);
}

void InteractiveRotateApplicationState::OnMouseMove(Vector2 position, IApplicationStateManager::EKeyModifiers)
{
    _implementation->MouseMove(position);
}

void InteractiveRotateApplicationState::OnMouseUp(Vector2 position,
                                                  IApplicationStateManager::EKeyModifiers modifiers)
{
    // A release that ends no drag counts as a click and goes to part selection.
    if (_implementation->MouseUp())
        _implementation->data.DoneRotatingPart();
    else
        Selection::SelectPart(position, modifiers, _implementation->parts, _implementation->scene);
}

ERing InteractiveRotateApplicationState::GetActiveRing() const
{
    return _implementation->Snapshot().ring;
}
bool InteractiveRotateApplicationState::IsDragging() const
{
    return _implementation->Snapshot().dragging;
}
