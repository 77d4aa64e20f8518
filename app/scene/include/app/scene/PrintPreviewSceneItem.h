#pragma once
// The print preview in the 3D scene: every layer up to the current one as coloured tubes, the current
// layer cut after the chosen number of pieces.

#include "app/core/ISceneItem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class PrintPreviewModel;
namespace TrevSDK::Rendering
{
class IMesh;
class IPhongMaterial;
} // namespace TrevSDK::Rendering

/// The cut the user chose, written on the UI thread and read by the render thread.
struct PrintPreviewCut
{
    std::atomic<std::uint64_t> wantedVectors{0};
    std::atomic<std::uint64_t> wantedLayer{0};
};

class PrintPreviewSceneItem final : public ISceneItem
{
public:
    /// The model's layers and box must not change while the item is in the scene; `cut` starts at the
    /// model's current piece count of layer 0.
    PrintPreviewSceneItem(PrintPreviewModel const& model, std::shared_ptr<PrintPreviewCut> cut);
    ~PrintPreviewSceneItem() override;

    /// Render thread. Makes the meshes of every layer at the first frame; later frames rebuild only the
    /// meshes of the layers the cut left and entered. A layer's tubes are drawn with their outer faces
    /// only; a second mesh of the layer draws the inside of the tubes just behind open path ends, which
    /// shows through them.
    void Render(RenderContext& context) override;
    BoundingBox GetBoundingBox() const override;
    /// The centre of the preview's box, whatever the ray.
    std::unique_ptr<IPickResult> Pick(IPickingParameters const& parameters) override;

    /// How many times a layer's meshes were given new geometry so far (render thread).
    std::uint64_t GetGeometryBuilds() const { return _geometryBuilds; }

private:
    void _SetGeometry(RenderContext& context, std::size_t layer, std::uint64_t maxVectors);

    PrintPreviewModel const& _model;
    std::shared_ptr<PrintPreviewCut> _cut;
    std::vector<std::shared_ptr<TrevSDK::Rendering::IMesh>> _meshes;        ///< one per layer
    std::vector<std::shared_ptr<TrevSDK::Rendering::IMesh>> _openEndMeshes; ///< one per layer
    std::uint64_t _appliedVectors = 0;
    std::size_t _cutLayer = 0;
    std::uint64_t _geometryBuilds = 0;
};
