#include "app/scene/PrintPreviewSceneItem.h"

#include "app/scene/Picking.h"
#include "app/scene/PrintPreviewModel.h"
#include "app/scene/RenderContext.h"
#include "app/scene/SlicesTubesVertexSource.h"

#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/qtquickrenderer/IRenderer.h"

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

std::shared_ptr<R::IPhongMaterial> PathMaterial(R::IRenderer& renderer)
{
    Color const grey(0.1f, 0.1f, 0.1f, 1.0f);
    R::PhongMaterialData data(grey, grey, Color(0.0f, 0.0f, 0.0f, 1.0f), 20.0f);
    data.ambientModulation = grey;
    data.diffuseModulation = Color(1.0f, 1.0f, 1.0f, 1.0f);
    data.useVertexColors = true;
    // Front faces only: the tubes are wound outwards, so the back faces they would add are hidden inside
    // them, and a material without a back culls them before the rasteriser, which halves its work.
    auto material = renderer.CreatePhongMaterial();
    material->SetFront(data);
    return material;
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
    SlicesTubesVertexSource source(_model.layers[layer], TubesBox(_model.box), maxVectors);
    _meshes[layer]->SetGeometry(context.renderer->CreateStaticGeometry(source));
    ++_geometryBuilds;
}

void PrintPreviewSceneItem::Render(RenderContext& context)
{
    auto const& layers = _model.layers;
    if (layers.empty())
        return;
    if (_meshes.empty())
    {
        auto const material = PathMaterial(*context.renderer);
        for (std::size_t i = 0; i < layers.size(); ++i)
        {
            _meshes.push_back(context.renderer->CreateMesh());
            _meshes.back()->SetType(R::MeshType::Triangles);
            _meshes.back()->SetMaterial(material);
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
        context.queue->Append(_meshes[i]);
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
