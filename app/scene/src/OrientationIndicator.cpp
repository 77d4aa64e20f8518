/*
 * Builds and draws a set of three axis arrows with a ball at their origin and letters beyond the
 * tips, and uses it for the small orientation view in a corner of the scene. Axis3D makes its
 * shapes in the constructor, so they can be picked without being drawn, and creates its render
 * meshes on the first Render. The orientation item has a camera of its own that copies only the
 * main camera's orientation, and it draws into a separate layer.
 */
#include "app/scene/OrientationIndicator.h"

#include "app/core/CameraInfo.h"
#include "app/frameworkqt/IResourceLoader.h"
#include "app/scene/Camera.h"
#include "app/scene/Picking.h"
#include "app/scene/RenderContext.h"

#include "common/shared/MInternalUnits.h"
#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlFileReader.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/Spheres.h"

using namespace TrevSDK::Rendering;
using TrevSDK::Common::Color;
namespace Primitives = TrevSDK::Triangles::Primitives;

namespace
{

constexpr double kTolerance = 0.01;
// Lengths before scaling. The cone starts where the shaft ends, at 10, and is wider than the
// shaft, 0.8 against 0.25.
constexpr double kShaftRadius = 0.25, kShaftStart = 0.25, kShaftEnd = 10.0;
constexpr double kTipEnd = 13.333333333333334, kTipRadius = 0.8;

MMPoint3d<double> Along(int axis, double length)
{
    MMPoint3d<double> p(0, 0, 0);
    p[axis] = length;
    return p;
}

// Indexed by axis: X is green, Y yellow and Z red. The letters use the same colours as their
// arrows.
Color const kAxisColours[3] = {Color(0, 0.8f, 0, 1), Color(0.8f, 0.8f, 0, 1), Color(0.8f, 0, 0, 1)};

/// A letter mesh from its STL resource; empty when the resource cannot be opened or read.
std::unique_ptr<MStlBase> ReadLetter(IResourceLoader& resources, char letter)
{
    // The result is never null. On a failure the caller gets a mesh without triangles, and the
    // axes are still drawn, without that letter.
    auto mesh = std::make_unique<MStlBase>();
    std::unique_ptr<std::istream> in = resources.Load(std::string("resources/data/") + letter + ".stl");
    if (!in)
        return mesh;
    double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    MStlFileReader reader(MStlReadOptions(units, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>()));
    reader.SetInputStream(in.get());
    reader.SetTargetStl(mesh.get());
    // A failed read may have left some triangles in the target, so a fresh mesh is returned
    // instead.
    if (!reader.Read(nullptr))
        return std::make_unique<MStlBase>();
    return mesh;
}

// The scale comes before the translation, so `origin` is where the mesh's own zero point ends up,
// whatever the scale.
MMTransformMatrix Placement(Vector3 const& origin, double sx, double sy, double sz)
{
    MMTransformMatrix m;
    m.MakeScale3D(sx, sy, sz);
    m.AddTranslation(MMPoint3d<double>(origin.x, origin.y, origin.z));
    return m;
}

class OrientationIndicator final : public ISceneItem
{
public:
    explicit OrientationIndicator(IResourceLoader& resources)
        : _axis(1, RenderContext::OrientationIndicatorLayer), _camera(CreateCamera()), _resources(resources)
    {
        _camera->SetViewportSize(100, 100);
        // A fixed window of 100 to each side, so zooming the main view does not change the
        // indicator's size.
        _camera->SetWindow(CameraWindow{-100, 100, -100, 100, -100, 100});
    }

    void Render(RenderContext& context) override
    {
        float const width = context.camera.viewportWidth, height = context.camera.viewportHeight;
        if (width < 120.0f || height < 160.0f || !context.renderer)
            return;
        // Position and zoom are not taken over, so the arrows turn with the scene but stay in
        // place.
        _camera->SetOrientation(context.camera.view);

        ViewContext view;
        // A square of 200 that ends 10 short of the viewport's width and height: at a width of 800
        // it spans 590 to 790.
        view.viewPort = ViewPort::CreateAbsoluteViewPort(width - 210.0, height - 210.0, 200.0, 200.0);
        view.viewTransformation = _camera->GetProjectionMatrix() * _camera->GetViewMatrix();
        view.projection = ProjectionDescription{0.0f, FLT_MAX, FLT_MAX, 2.0f, 2.0f};
        DirectionalLightData light;
        // The light points along the main view direction, so the sides facing the viewer are lit
        // however the scene is turned.
        light.direction[0] = static_cast<float>(context.camera.viewDirection.x);
        light.direction[1] = static_cast<float>(context.camera.viewDirection.y);
        light.direction[2] = static_cast<float>(context.camera.viewDirection.z);
        view.directionalLights.push_back(light);
        context.queue->SetContext(view, RenderContext::OrientationIndicatorLayer);

        // Axis3D draws through this context, which carries the indicator's camera in place of the
        // scene's but shares the renderer and the queue. At a scale of 5.5 the letters sit 82.5
        // from the origin, inside the window of 100.
        RenderContext own(context.renderer, context.queue, CameraInfo(*_camera), context.logger);
        _axis.Render(own, _resources, {false, false, false}, Vector3{}, 5.5);
    }

    BoundingBox GetBoundingBox() const override { return BoundingBox{0, 0, 0, 0, 0, 0}; }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override
    {
        return std::make_unique<PickResultNoSucces>();
    }

private:
    Axis3D _axis;
    std::unique_ptr<ICamera> _camera;
    IResourceLoader& _resources;
};

} // namespace

// Shapes that need no renderer and exist from construction on; GetAxis hands them out for picking.
struct Axis3D::Data
{
    MStlBase ball;
    MStlBase arrow[3]; // shaft and head of each axis in one mesh
};

// Meshes tied to a renderer, filled together by the first Render. An empty `shapes` marks that
// this has not happened yet.
struct Axis3D::RenderData
{
    RenderHelpers::Shading shading = 1;
    std::vector<std::shared_ptr<IMesh>> shapes; // the X, Y and Z arrows, then the ball
    std::vector<std::shared_ptr<IMesh>> letters;
};

Axis3D::Axis3D(RenderHelpers::Shading shading, std::uint32_t layer)
    : _data(std::make_unique<Data>()), _render(std::make_unique<RenderData>()), _layer(layer)
{
    _render->shading = shading;
    double const edge = 0.0;
    Primitives::CreateSphere(_data->ball, MMPoint3d<double>(0, 0, 0), 0.5, kTolerance);
    for (int axis = 0; axis < 3; ++axis)
    {
        Primitives::CreateCylinder(_data->arrow[axis], Along(axis, kShaftStart), Along(axis, kShaftEnd), kShaftRadius,
                                   kTolerance, edge);
        MStlBase head;
        Primitives::CreateCone(head, Along(axis, kShaftEnd), Along(axis, kTipEnd), kTipRadius, 0.0, kTolerance, edge);
        // Merging the head into the shaft's mesh lets one pick test and one render mesh cover the
        // whole arrow.
        _data->arrow[axis].AddStl(head, false);
    }
}

Axis3D::~Axis3D() = default;

// The index must be 0, 1 or 2 and is not checked. The reference is valid as long as this Axis3D
// lives.
MStlBase& Axis3D::GetAxis(int index) const
{
    return _data->arrow[index];
}

void Axis3D::Render(RenderContext& context, IResourceLoader& resources, std::array<bool, 3> const& highlighted,
                    Vector3 const& origin, double scale)
{
    // `resources` is used in this first call only; later calls reuse the meshes and change just
    // their placement.
    if (_render->shapes.empty())
    {
        for (int axis = 0; axis < 3; ++axis)
            _render->shapes.push_back(RenderHelpers::CreateMesh(_data->arrow[axis], context.renderer, kAxisColours[axis], _render->shading));
        _render->shapes.push_back(RenderHelpers::CreateMesh(_data->ball, context.renderer, Color(0, 0, 0.8f, 1), _render->shading));
        for (int axis = 0; axis < 3; ++axis)
        {
            std::unique_ptr<MStlBase> letter = ReadLetter(resources, "xyz"[axis]);
            // A letter that could not be read still gets its entry, so the index of a letter
            // always matches its axis.
            _render->letters.push_back(RenderHelpers::CreateMesh(*letter, context.renderer, kAxisColours[axis], 1));
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        int const axis = i;
        // A highlighted arrow grows 1.5 times thicker but not longer, so its tip stays put and
        // does not run into the letter.
        double across = highlighted[static_cast<std::size_t>(axis)] ? 1.5 * scale : scale;
        double s[3] = {across, across, across};
        s[axis] = scale;
        _render->shapes[static_cast<std::size_t>(i)]->SetTransformationToWorld(Placement(origin, s[0], s[1], s[2]));
        context.queue->Append(_render->shapes[static_cast<std::size_t>(i)], _layer);
    }
    // Entry 3 is the ball, pushed after the three arrows. It is scaled evenly and has no
    // highlight.
    _render->shapes[3]->SetTransformationToWorld(Placement(origin, scale, scale, scale));
    context.queue->Append(_render->shapes[3], _layer);
    for (int axis = 0; axis < 3; ++axis)
    {
        Vector3 at = origin;
        (axis == 0 ? at.x : axis == 1 ? at.y : at.z) += 15.0 * scale;
        _render->letters[static_cast<std::size_t>(axis)]->SetTransformationToWorld(
            Placement(at, 0.6 * scale, 0.6 * scale, 0.6 * scale));
        context.queue->Append(_render->letters[static_cast<std::size_t>(axis)], _layer);
    }
}

std::unique_ptr<ISceneItem> CreateOrientationIndicator(IResourceLoader& resources)
{
    return std::make_unique<OrientationIndicator>(resources);
}
