#include "app/scene/PartMeshItem.h"

#include "ApplicationThread.h"

#include "app/core/Part.h"
#include "app/scene/PartSelection.h"
#include "app/scene/PartThumbnailRendering.h"
#include "app/scene/Picking.h"
#include "app/scene/RenderContext.h"

#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/EdgeGeometries.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"
#include "triangles/data/mesh/MStlBase.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace R = TrevSDK::Rendering;
using TrevSDK::Common::Color;

namespace
{

constexpr unsigned kShadedSortingKey = 15;

R::TriangleGeometryConfiguration ShadedConfiguration(bool smooth)
{
    R::TriangleGeometryConfiguration c;
    c.useNormals = true;
    c.streaming = false;
    c.thresholdAngle = smooth ? 0.2617993877991494 : 0.0;
    c.showVisibleOnly = true;
    c.showMarkedOnly = false;
    c.useTriangleColors = true;
    c.defaultTriangleColor = Color(1, 0, 0, 1);
    c.useInternalUnits = false;
    return c;
}

/// The lit material of a part; with colour masks the colours weigh the vertex colours instead.
R::PhongMaterialData PartMaterial(Color const& colour, bool colourMasks)
{
    Color const grey1(0.1f, 0.1f, 0.1f, 1.0f), grey2(0.2f, 0.2f, 0.2f, 1.0f), black(0, 0, 0, 1);
    R::PhongMaterialData m(grey1, colour, grey2, 20.0f);
    if (colourMasks)
    {
        m = R::PhongMaterialData(black, black, black, 20.0f);
        m.ambientModulation = grey1;
        m.diffuseModulation = colour;
        m.specularModulation = grey2;
        m.useVertexColors = true;
    }
    return m;
}

/// A line mesh drawn in one unlit colour with the part's transform.
void DrawLines(RenderContext& context, R::IMesh& mesh, Color const& colour, MMTransformMatrix const& transform,
               std::shared_ptr<R::IMesh> const& shared)
{
    auto material = context.renderer->CreateConstantMaterial();
    material->SetFront(R::ConstantMaterialData(colour));
    mesh.SetMaterial(material);
    mesh.SetTransformationToWorld(transform);
    context.queue->Append(shared);
}

/// Whether the part's last analysis found at least one shell and neither a bad edge nor an inverted normal.
bool IsClosedAndOutward(Part const& part)
{
    std::optional<PartInfo::Quality> const quality = part.GetPartInfo().quality;
    return quality && quality->IsBuildable();
}

class MissResult final : public IPickResult
{
public:
    bool IsSuccess() const override { return false; }
    Vector3 GetPoint() const override { return {}; }
};

/// What a frame draws of a part, copied from it.
struct PartLook
{
    bool visible = true;
    bool printPreview = false;
    bool selected = false;
    Color color;
    VisualizationMode mode;
    MMTransformMatrix transform;
    std::array<double, 6> box{}; ///< world box: minimum x, y, z, then maximum x, y, z, millimetres
};

PartLook LookOf(Part const& part)
{
    PartLook look;
    look.visible = part.GetIsVisible();
    look.printPreview = part.GetIsPrintPreview();
    look.selected = part.GetIsSelected();
    look.color = part.GetColor();
    look.mode = part.GetVisualizationMode();
    look.transform = part.GetTransformToWorld();
    std::vector<double> const box = part.GetBoundingBox();
    std::copy(box.begin(), box.end(), look.box.begin());
    return look;
}

} // namespace

struct Mesh::Flags
{
    std::atomic<bool> geometryDirty{true};
    std::atomic<bool> thumbnailDirty{true};
    /// What the part's analysis says.
    std::atomic<bool> closedAndOutward{false};

    /// The marks one frame acts on, taken from the flags before the frame copies the look: a change stores
    /// its look before it marks the item, so a frame that sees a mark also sees a look at least as new. A
    /// change that comes while the frame draws marks the flags again for the next frame, and what the frame
    /// did not act on goes back to them when it ends.
    class Taken
    {
    public:
        explicit Taken(Flags& flags)
            : geometry(flags.geometryDirty.exchange(false)), thumbnail(flags.thumbnailDirty.exchange(false)),
              _flags(flags)
        {
        }
        ~Taken()
        {
            if (geometry)
                _flags.geometryDirty = true;
            if (thumbnail)
                _flags.thumbnailDirty = true;
        }
        Taken(Taken const&) = delete;
        Taken& operator=(Taken const&) = delete;

        bool geometry;
        bool thumbnail;

    private:
        Flags& _flags;
    };

    void SetLook(PartLook look)
    {
        std::lock_guard guard(_lock);
        _look = std::move(look);
    }
    PartLook GetLook() const
    {
        std::lock_guard guard(_lock);
        return _look;
    }

private:
    mutable std::mutex _lock;
    PartLook _look;
};

Mesh::Mesh(std::shared_ptr<Part> part) : _keep(std::move(part)), _part(*_keep), _flags(std::make_shared<Flags>())
{
    _flags->closedAndOutward = IsClosedAndOutward(_part);
    _flags->SetLook(LookOf(_part));
    // The handler reaches only the flags and the part that calls it, never the item. It stores the look
    // before it marks what must be made again, the order a frame relies on when it takes the marks.
    _handler = _part.AddDataChangedHandler([flags = _flags, owner = &_part](Part::DataChanged const& change) {
        if (!change.removing)
            flags->SetLook(LookOf(*owner));
        if (change.info_changed)
            flags->closedAndOutward = IsClosedAndOutward(*owner);
        if (change.geometry_changed)
            flags->geometryDirty = true;
        else if (change.thumbnail_invalidated)
            flags->thumbnailDirty = true;
        else if (change.visualization_mode_changed)
            flags->geometryDirty = true;
    });
}

Mesh::~Mesh()
{
    // A removed item is freed on the render thread, while the part's handlers are added, removed and called
    // on the application's thread: the removal goes there.
    RunOnApplicationThread([part = _keep, handler = _handler] { part->RemoveDataChangedHandler(handler); });
    _selection.reset();
    _shaded.reset();
    _triangleEdges.reset();
    _wireframe.reset();
    _badEdges.reset();
}

BoundingBox Mesh::GetBoundingBox() const
{
    std::vector<double> const b = _part.GetBoundingBox();
    return BoundingBox{b[0], b[1], b[2], b[3], b[4], b[5]};
}

std::unique_ptr<IPickResult> Mesh::Pick(IPickingParameters const& parameters)
{
    if (!_part.GetIsVisible())
        return std::make_unique<MissResult>();
    return _Pick(_part, parameters.GetDirection(), parameters.GetOrigin());
}

void Mesh::Render(RenderContext& context)
{
    Flags::Taken marks(*_flags);
    PartLook const look = _flags->GetLook();
    if (!look.visible || look.printPreview || !context.renderer)
        return;
    R::IRenderer& renderer = *context.renderer;
    std::unique_ptr<LockedResource<MStlBase>> lock = _part.TryGetLockedStlBase();
    MStlBase* const mesh = lock ? lock->Get() : nullptr;
    if (mesh == nullptr)
        lock.reset();
    if (!_shaded)
    {
        if (!lock)
            return; // nothing drawn before the first geometry
        marks.geometry = true;
        marks.thumbnail = true;
        _shaded = renderer.CreateMesh();
        _shaded->SetMaterial(renderer.CreatePhongMaterial());
    }
    VisualizationMode const& mode = look.mode;
    // A geometry change drops the line geometries once; they are made again from the mesh when next locked
    // and kept while their flag stays on. The shaded geometry is made again when it is next drawn.
    bool const geometryDirty = std::exchange(marks.geometry, false);
    _shadedStale = _shadedStale || geometryDirty;
    if (geometryDirty || !mode.BadEdgesEnabled())
        _badEdges.reset();
    if (geometryDirty || !mode.TrianglesEnabled())
        _triangleEdges.reset();
    if (geometryDirty || (!mode.WireframeEnabled() && !mode.ShadingAndWireframeEnabled()))
        _wireframe.reset();

    MMTransformMatrix const& transform = look.transform;
    auto* material = dynamic_cast<R::IPhongMaterial*>(_shaded->GetMaterial().get());
    if (mode.ShadingEnabled() || mode.ShadingAndWireframeEnabled() || mode.TrianglesEnabled())
    {
        if (lock && (_shadedStale || marks.thumbnail))
        {
            _shaded->SetGeometry(nullptr);
            _shaded->SetGeometry(R::MakeStaticTriangleGeometry(*mesh, ShadedConfiguration(mode.SmoothShadingEnabled()),
                                                               context.renderer));
            _shaded->SetType(R::MeshType::Triangles);
            // The picture is framed by the box of the very mesh and transform it shows, made here under the
            // mesh lock: the look's box can be older than the mesh (a mesh attached before its notification)
            // or than the transform (a box made again only when the mesh is next locked).
            _CreateThumbnail(_keep, _shaded, context.renderer, Part::BoxOf(*mesh, transform), transform);
            _shadedStale = false;
            marks.thumbnail = false;
            // The triangle edges show the shaded geometry: they take the new one.
            _triangleEdges.reset();
        }
        R::PhongMaterialData const front =
            PartMaterial(look.color, lock && mesh->GetColorMasks().HasColorMasks());
        // A mirroring transform turns the outer faces into back faces; such a part keeps both sides.
        bool const cullBack = _flags->closedAndOutward.load() && transform.Determinant() > 0.0;
        R::PhongMaterialData back = front;
        if (cullBack)
            back = R::PhongMaterialData(); // a back face without any colour is culled
        else if (mode.FlippedTrianglesEnabled())
        {
            back.ambient = Color(1, 0, 0, 1);
            back.specular = Color(0.6f, 0.6f, 0.6f, 1);
            back.shininess = 20.0f;
        }
        if (material != nullptr)
        {
            material->SetFront(front);
            material->SetBack(back);
        }
        _shaded->SetTransformationToWorld(transform);
        context.queue->Append(_shaded);
    }

    if (lock)
    {
        if (mode.WireframeEnabled() || mode.ShadingAndWireframeEnabled() || mode.BadEdgesEnabled())
            mesh->EnableWireframe();
        else
            mesh->DisableWireframe();
    }

    Color const black(0, 0, 0, 1);
    R::EdgeGeometryConfiguration const edges;
    if (mode.TrianglesEnabled())
    {
        if (!_triangleEdges)
            _triangleEdges = renderer.CreateMesh();
        if (!_triangleEdges->GetGeometry())
        {
            _triangleEdges->SetGeometry(_shaded->GetGeometry());
            _triangleEdges->SetType(R::MeshType::Wireframe);
        }
        DrawLines(context, *_triangleEdges, black, transform, _triangleEdges);
    }
    else if ((mode.WireframeEnabled() || mode.ShadingAndWireframeEnabled()) && lock)
    {
        if (!_wireframe)
            _wireframe = renderer.CreateMesh();
        if (!_wireframe->GetGeometry())
        {
            _wireframe->SetGeometry(R::MakeStaticWireframeGeometry(*mesh, edges, context.renderer));
            _wireframe->SetType(R::MeshType::Lines);
        }
        DrawLines(context, *_wireframe, black, transform, _wireframe);
    }
    if (mode.BadEdgesEnabled() && lock)
    {
        if (!_badEdges)
            _badEdges = renderer.CreateMesh();
        if (!_badEdges->GetGeometry())
        {
            _badEdges->SetGeometry(R::MakeStaticBadEdgeGeometry(*mesh, edges, context.renderer));
            _badEdges->SetType(R::MeshType::Lines);
        }
        DrawLines(context, *_badEdges, Color(1, 1, 0, 1), transform, _badEdges);
    }
    _shaded->SetSortingKey(kShadedSortingKey);

    if (look.selected)
    {
        if (!_selection)
            _selection = std::make_unique<PartSelectionViewObject>(context.renderer);
        _selection->Render(context, look.box);
    }
}
