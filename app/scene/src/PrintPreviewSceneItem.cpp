#include "app/scene/PrintPreviewSceneItem.h"

#include "app/scene/BufferedVertexSource.h"
#include "app/scene/Picking.h"
#include "app/scene/PrintPreviewModel.h"
#include "app/scene/RenderContext.h"
#include "app/scene/SlicesTubesVertexSource.h"

#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace R = TrevSDK::Rendering;
using TrevSDK::Common::Color;

namespace
{

/// The box of the paths' centre lines widened by the tubes around them: the view fits its depth range to
/// the boxes it is given, and a box of the centre lines alone lets the near and far planes cut the
/// outermost tubes.
MBoundingBox3D<float> TubesBox(BoundingBox const& box)
{
    MBoundingBox3D<float> out;
    out.AddPoint(static_cast<float>(box.minX) - TubeHalfWidth, static_cast<float>(box.minY) - TubeHalfWidth,
                 static_cast<float>(box.minZ) - TubeHalfHeight);
    out.AddPoint(static_cast<float>(box.maxX) + TubeHalfWidth, static_cast<float>(box.maxY) + TubeHalfWidth,
                 static_cast<float>(box.maxZ) + TubeHalfHeight);
    return out;
}

/// One material for the tubes' outer faces (`front`) or one for their inner faces only; the faces of the
/// other side are culled before the rasteriser.
std::shared_ptr<R::IPhongMaterial> PathMaterial(R::IRenderer& renderer, bool front)
{
    Color const grey(0.1f, 0.1f, 0.1f, 1.0f);
    R::PhongMaterialData data(grey, grey, Color(0.0f, 0.0f, 0.0f, 1.0f), 20.0f);
    data.ambientModulation = grey;
    data.diffuseModulation = Color(1.0f, 1.0f, 1.0f, 1.0f);
    data.useVertexColors = true;
    auto material = renderer.CreatePhongMaterial();
    if (front)
        material->SetFront(data);
    else
        material->SetBack(data);
    return material;
}

/// How far into an open tube its inside is drawn: seen from 22 degrees off its axis or more, one looks
/// no deeper through the 0.4 mm opening.
constexpr float OpenEndDepth = 1.0f;

/// Which of a piece's 24 vertices lie on its end section (the others on its start section), in the
/// order the tubes are built.
constexpr bool AtPieceEnd[24] = {false, true,  true,  false, false, true,  true,  false,
                                 true,  false, false, true,  true,  false, true,  false,
                                 false, true,  true,  false, true,  false, false, true};

/// The first `OpenEndDepth` millimetres of the pieces' tubes behind their open ends.
std::vector<R::VertexPNC> OpenEndStubs(SlicesTubesVertexSource const& source)
{
    auto const& all = source.GetVertices();
    std::vector<R::VertexPNC> stubs;
    for (SlicesTubesVertexSource::OpenEnd const& open : source.GetOpenEnds())
    {
        R::VertexPNC const* piece = all.data() + open.firstVertex;
        // Start top to end top: the piece's length and direction.
        float const dx = piece[2].x - piece[0].x, dy = piece[2].y - piece[0].y;
        float const length = std::sqrt(dx * dx + dy * dy);
        float const cut = length > OpenEndDepth ? 1.0f - OpenEndDepth / length : 0.0f;
        bool const whole = cut == 0.0f || (open.atStart && open.atEnd && length <= 2.0f * OpenEndDepth);
        for (bool const atStart : {true, false})
        {
            if (!(atStart ? open.atStart : open.atEnd) || (whole && !atStart && open.atStart))
                continue;
            for (std::size_t i = 0; i < 24; ++i)
            {
                R::VertexPNC v = piece[i];
                // The section away from the open end moves towards it.
                if (!whole && AtPieceEnd[i] == atStart)
                {
                    float const sign = atStart ? -1.0f : 1.0f;
                    v.x += sign * cut * dx;
                    v.y += sign * cut * dy;
                }
                stubs.push_back(v);
            }
        }
    }
    return stubs;
}

} // namespace

PrintPreviewSceneItem::PrintPreviewSceneItem(PrintPreviewModel const& model,
                                             std::shared_ptr<PrintPreviewCut> cut)
    : _model(model), _cut(std::move(cut))
{
}

PrintPreviewSceneItem::~PrintPreviewSceneItem() = default;

void PrintPreviewSceneItem::_SetGeometry(RenderContext& context, std::size_t layer, std::uint64_t maxVectors)
{
    MBoundingBox3D<float> const box = TubesBox(_model.box);
    SlicesTubesVertexSource source(_model.layers[layer], box, maxVectors);
    _meshes[layer]->SetGeometry(context.renderer->CreateStaticGeometry(source));
    R::detail::BufferedVertexSource<R::VertexPNC> stubs;
    stubs.TakeIn(OpenEndStubs(source), box);
    _openEndMeshes[layer]->SetGeometry(context.renderer->CreateStaticGeometry(stubs));
    ++_geometryBuilds;
}

void PrintPreviewSceneItem::Render(RenderContext& context)
{
    auto const& layers = _model.layers;
    if (layers.empty())
        return;
    if (_meshes.empty())
    {
        // The tubes are wound outwards and their back faces lie inside them, so culling those halves
        // the rasteriser's work; only behind an open path end does the inside show, and is drawn.
        auto const outside = PathMaterial(*context.renderer, true);
        auto const inside = PathMaterial(*context.renderer, false);
        for (std::size_t i = 0; i < layers.size(); ++i)
        {
            for (auto [meshes, material] : {std::pair(&_meshes, outside), std::pair(&_openEndMeshes, inside)})
            {
                meshes->push_back(context.renderer->CreateMesh());
                meshes->back()->SetType(R::MeshType::Triangles);
                meshes->back()->SetMaterial(material);
            }
            _SetGeometry(context, i, layers[i].GetTotalVectors());
        }
        _appliedVectors = layers[0].GetTotalVectors();
    }
    std::size_t const wantedLayer =
        static_cast<std::size_t>(std::min<std::uint64_t>(_cut->wantedLayer.load(), layers.size() - 1));
    if (_cutLayer != wantedLayer)
    {
        // The layer left is whole again.
        if (_appliedVectors != layers[_cutLayer].GetTotalVectors())
            _SetGeometry(context, _cutLayer, layers[_cutLayer].GetTotalVectors());
        _cutLayer = wantedLayer;
        _appliedVectors = layers[_cutLayer].GetTotalVectors();
    }
    std::uint64_t const wantedVectors = _cut->wantedVectors.load();
    if (_appliedVectors != wantedVectors)
    {
        _SetGeometry(context, _cutLayer, wantedVectors);
        _appliedVectors = wantedVectors;
    }
    for (std::size_t i = _cutLayer + 1; i-- > 0;)
    {
        context.queue->Append(_meshes[i]);
        context.queue->Append(_openEndMeshes[i]);
    }
}

BoundingBox PrintPreviewSceneItem::GetBoundingBox() const
{
    return _model.box;
}

std::unique_ptr<IPickResult> PrintPreviewSceneItem::Pick(IPickingParameters const&)
{
    BoundingBox const& b = _model.box;
    return std::make_unique<PickResultSimple>(
        Vector3{(b.minX + b.maxX) / 2.0, (b.minY + b.maxY) / 2.0, (b.minZ + b.maxZ) / 2.0});
}
