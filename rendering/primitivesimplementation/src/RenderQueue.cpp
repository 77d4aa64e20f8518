/*
 * Draws layers of renderables into a target, in ascending layer index. Append and SetContext fill
 * the layers; RenderTo or RecordTile then validates the context, prepares the pipeline for the
 * target, and takes each layer through culling, constant buffer updates and command collection.
 * RenderTo processes the commands at once, while RecordTile hands them back unprocessed. Each
 * layer keeps its own view context and buffers, whose sizes follow from the numbers of clip planes
 * and lights in that context. BalancedBands uses the same projections and culling test to split
 * the target into bands holding similar numbers of boxes.
 */
#include "rendering/primitivesimplementation/RenderQueue.h"

#include "rendering/pipeline/CommandQueue.h"
#include "rendering/pipeline/ConfiguredPipeline.h"
#include "rendering/pipeline/StandardDescriptions.h"
#include "rendering/utilities/MathUtilities.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>

namespace TrevSDK::Rendering
{
namespace
{

// Planes and lights beyond these limits are ignored without an error, both in the buffers and in
// the shader flags.
constexpr std::size_t kMaximumPlanes = 8;
constexpr std::size_t kMaximumLights = 4;

std::size_t PlaneCount(ViewContext const& c)
{
    return std::min(c.clipPlanes.size(), kMaximumPlanes);
}

std::size_t LightCount(ViewContext const& c)
{
    return std::min(c.directionalLights.size(), kMaximumLights);
}

// Whether the layer's camera maps onto the whole target, so that a part of the target is the same part
// of the camera's picture. A layer drawn into a corner of its own keeps all it shows in every tile.
bool FillsTarget(ViewPort const& v, Size target)
{
    if (v.IsNormalized())
        return v.GetLeft() == 0 && v.GetBottom() == 0 && v.GetWidth() == 1 && v.GetHeight() == 1;
    return v.GetLeft() == 0 && v.GetBottom() == 0 && v.GetWidth() == target.width && v.GetHeight() == target.height;
}

} // namespace

RenderQueue::RenderQueue(std::shared_ptr<IGpuContext> const& context, std::shared_ptr<IShaderFlagRepository> const& flags,
                         DebugConfiguration const& debug)
    : _gpuContext(context), _shaderFlagRepository(flags), _commandQueue(Pipeline::CreateCommandQueue(context)),
      _debugConfiguration(debug)
{
    // Entry j gathers the bits of lights 0 to j, so three lights need only _lightFlags[2]. The
    // clip plane flags below are built the same way.
    for (std::size_t k = 0; k < _lightFlags.size(); ++k)
    {
        std::uint64_t const bits =
            _shaderFlagRepository->FindFlag(StringId("USE_GLOBAL_DIRECTIONAL_LIGHT" + std::to_string(k))).second;
        for (std::size_t j = k; j < _lightFlags.size(); ++j)
            _lightFlags[j] |= bits;
    }
    for (std::size_t k = 0; k < _clipPlaneFlags.size(); ++k)
    {
        std::uint64_t const bits =
            _shaderFlagRepository->FindFlag(StringId("USE_GLOBAL_CLIPPLANE" + std::to_string(k))).second;
        for (std::size_t j = k; j < _clipPlaneFlags.size(); ++j)
            _clipPlaneFlags[j] |= bits;
    }
}

RenderQueue::~RenderQueue()
{
    for (auto& layer : _layers)
        DestroyBuffers(layer);
}

void RenderQueue::DestroyBuffers(LayerData& layer)
{
    if (!layer.vertexConstantBuffer.IsAbsent())
        _gpuContext->DestroyConstantBuffer(layer.vertexConstantBuffer);
    if (!layer.pixelConstantBuffer.IsAbsent())
        _gpuContext->DestroyConstantBuffer(layer.pixelConstantBuffer);
    layer.vertexConstantBuffer = ConstantBufferId();
    layer.pixelConstantBuffer = ConstantBufferId();
}

bool RenderQueue::Validate()
{
    return _gpuContext->Validate();
}

// Keeps _layers sorted by index, which the binary search relies on and which fixes the drawing
// order. A layer asked for the first time is inserted with the queue's common context.
RenderQueue::LayerData& RenderQueue::GetLayer(unsigned int index)
{
    auto const found = std::lower_bound(_layers.begin(), _layers.end(), index,
                                        [](LayerData const& layer, unsigned int i) { return layer.index < i; });
    if (found != _layers.end() && found->index == index)
        return *found;
    LayerData layer;
    layer.index = index;
    layer.context = _context;
    return *_layers.insert(found, std::move(layer));
}

void RenderQueue::GiveContext(LayerData& layer, ViewContext const& context)
{
    // The buffer size depends on the number of planes: 2 planes take 8 + 4 * 2 = 16 floats, 3 take
    // 20. A changed count therefore drops the buffer, and the next update creates one that fits.
    // The comparison needs the old context, so the assignment comes last.
    if (!layer.vertexConstantBuffer.IsAbsent() && context.clipPlanes.size() != layer.context.clipPlanes.size())
    {
        _gpuContext->DestroyConstantBuffer(layer.vertexConstantBuffer);
        layer.vertexConstantBuffer = ConstantBufferId();
    }
    if (!layer.pixelConstantBuffer.IsAbsent() &&
        context.directionalLights.size() != layer.context.directionalLights.size())
    {
        _gpuContext->DestroyConstantBuffer(layer.pixelConstantBuffer);
        layer.pixelConstantBuffer = ConstantBufferId();
    }
    layer.context = context;
}

void RenderQueue::Append(std::shared_ptr<IRenderable> const& renderable, unsigned int index)
{
    if (!renderable)
        return;
    LayerData& layer = GetLayer(index);
    // Transformables are kept twice, as owner and as interface pointer, at the same position in
    // both lists; CullAndUpdateTransformables relies on that pairing. Other renderables are never
    // culled and come first in the render list.
    if (auto* transformable = dynamic_cast<ITransformable*>(renderable.get()))
    {
        layer.transformableRenderables.push_back(renderable);
        layer.transformables.push_back(transformable);
    }
    else
        layer.renderables.push_back(renderable);
}

void RenderQueue::SetContext(ViewContext const& context)
{
    // Replaces contexts given to single layers too, and becomes the start value for layers created
    // later.
    _context = context;
    for (auto& layer : _layers)
        GiveContext(layer, _context);
}

void RenderQueue::SetContext(ViewContext const& context, unsigned int index)
{
    GiveContext(GetLayer(index), context);
}

bool RenderQueue::PrepareTarget(ImageResourceId target)
{
    if (!Validate())
        return false;
    // The first target may be the invalid id the queue starts with; the pipeline is made for it too.
    if (target != _target || !_pipeline)
    {
        _target = target;
        _targetSize = _gpuContext->GetResourceDescription(target).size;
        RebuildPipeline();
    }
    return true;
}

// The tile only narrows the culling; the clear, the viewport and the camera matrices are the same
// as for the whole target, so nothing here confines pixels to the tile.
void RenderQueue::Record(ICommandQueue& queue, ImageResourceId target, Common::Color const& clearColor,
                         TargetTile const* tile)
{
    float r, g, b, a;
    clearColor.Get(r, g, b, a);
    queue.Clear(target, r, g, b, a);
    for (auto& layer : _layers)
        ProcessLayer(layer, queue, tile);
}

void RenderQueue::RenderTo(ImageResourceId target, Common::Color const& clearColor)
{
    if (!PrepareTarget(target))
        return;
    _gpuContext->BeginDrawing();
    Record(*_commandQueue, target, clearColor, nullptr);
    _commandQueue->Process();
    _gpuContext->EndDrawing();
}

// Returns null when the context fails validation. Recording refills the render lists and constant
// buffers that the layers use for every tile, so calls on one queue must not overlap.
std::unique_ptr<CommandQueue> RenderQueue::RecordTile(ImageResourceId target, Common::Color const& clearColor,
                                                      TargetTile const& tile)
{
    if (!PrepareTarget(target))
        return nullptr;
    auto recording = std::make_unique<CommandQueue>(_gpuContext);
    Record(*recording, target, clearColor, &tile);
    return recording;
}

void RenderQueue::RebuildPipeline()
{
    _pipeline.reset();
    _pipeline = Pipeline::Create(*Pipeline::CreateStandardDescription(), *_gpuContext, _debugConfiguration);
    _pipeline->Set("$color_target", _target);
}

void RenderQueue::ProcessLayer(LayerData& layer, ICommandQueue& queue, TargetTile const* tile)
{
    layer.renderList.clear();
    for (auto const& renderable : layer.renderables)
        layer.renderList.push_back(renderable.get());
    CullAndUpdateTransformables(layer, tile);
    // An empty layer needs neither buffers nor commands. Otherwise both buffers must be updated
    // first, since CollectCommands binds their ids.
    if (layer.renderList.empty())
        return;
    UpdateConstantBufferVs(layer);
    UpdateConstantBufferPs(layer);
    CollectCommands(layer, queue);
}

// Fills projections[0] with the camera's projection and entries 1 to 3 with depth-offset variants
// of it. Equal near and far planes ask for a depth range fitted to the boxes of the layer's
// transformables. Every initialised box counts, culled or not, so all tiles of a layer get the
// same depth range.
void RenderQueue::MakeProjections(LayerData const& layer, MMTransformMatrix (&projections)[4]) const
{
    ProjectionDescription const& p = layer.context.projection;
    MMTransformMatrix const& view = layer.context.viewTransformation;
    bool const fitted = p.nearPlane == p.farPlane; // false for NaN
    MBoundingBox3D<float> scene;
    if (fitted)
        for (auto* transformable : layer.transformables)
        {
            MBoundingBox3D<float> const box = transformable->GetBoundingBoxInWorld();
            if (IsInitialized(box))
                scene.Union(box);
        }
    RenderingApis const api = _gpuContext->GetApi();
    bool const perspective = p.fieldOfView > 0.0f;
    if (perspective)
        projections[0] = fitted && IsInitialized(scene)
                             ? GetPerspectiveProjectionMatrix(p.nearPlane, p.fieldOfView, p.width, p.height, scene,
                                                              view, api)
                             : GetPerspectiveProjectionMatrix(p.width, p.height, p.nearPlane, p.farPlane, api);
    else
        projections[0] = fitted ? GetOrthographicProjectionMatrix(p.width, p.height, scene, view, api)
                                : GetOrthographicProjectionMatrix(p.width, p.height, p.nearPlane, p.farPlane, api);
    for (unsigned k = 1; k < 4; ++k)
        projections[k] = perspective ? GetPerspectiveDepthOffsetProjectionMatrix(projections[0], k, api)
                                     : GetOrthographicDepthOffsetProjectionMatrix(projections[0], k, api);
}

// For a count of at least 1, returns count + 1 bounds from -1 to 1 along the better axis. Boxes
// that are not initialised are left out here, although the culling keeps them in every tile.
// Absolute viewports are judged by the target size that PrepareTarget last read.
RenderQueue::Bands RenderQueue::BalancedBands(unsigned count) const
{
    // The extents (normalised device coordinates) of the projected boxes of every layer's transformables
    // that the culling keeps, across and up the target.
    struct Extent
    {
        double low, high;
    };
    std::vector<Extent> extents[2];
    for (LayerData const& layer : _layers)
    {
        if (!FillsTarget(layer.context.viewPort, _targetSize))
            continue;
        MMTransformMatrix projections[4];
        MakeProjections(layer, projections);
        MMTransformMatrix const viewProjection = projections[0] * layer.context.viewTransformation;
        for (ITransformable* transformable : layer.transformables)
        {
            MBoundingBox3D<float> const box = transformable->GetBoundingBoxInWorld();
            if (!IsInitialized(box) || !DoesProjectedBoundingBoxIntersectUnitSquare(box, viewProjection))
                continue;
            MBoundingBox3D<float> const projected = Transform(box, viewProjection);
            // Clipping to the visible range makes the centre that of the visible part: a box from
            // -3 to 0 counts as -1 to 0 with centre -0.5. It also keeps every cut within the
            // target.
            for (short axis = 0; axis < 2; ++axis)
                extents[axis].push_back({std::max<double>(projected.GetMin(axis), -1.0),
                                         std::min<double>(projected.GetMax(axis), 1.0)});
        }
    }
    // Per axis, cuts at the quantiles of the centres; the axis whose cuts cross fewer boxes wins (a box
    // in two bands is drawn twice).
    Bands best;
    std::size_t bestDrawn = SIZE_MAX;
    // The vertical axis is tried first and only a strictly smaller sum replaces it, so a tie gives
    // bands stacked up the target.
    for (int axis = 1; axis >= 0; --axis)
    {
        std::vector<double> centres;
        for (Extent const& e : extents[axis])
            centres.push_back((e.low + e.high) / 2);
        std::sort(centres.begin(), centres.end());
        Bands bands;
        bands.across = axis == 0;
        bands.bounds.assign(count + 1, 1.0);
        bands.bounds[0] = -1;
        // With centres -0.8, -0.6, 0.1 and 0.7 and two bands, the cut is element 4 * 1 / 2 = 2, at
        // 0.1. With no boxes the bands are equal: four bands are cut at -0.5, 0 and 0.5.
        for (unsigned k = 1; k < count; ++k)
            bands.bounds[k] = centres.empty() ? -1.0 + 2.0 * k / count : centres[centres.size() * k / count];
        std::size_t drawn = 0;
        for (Extent const& e : extents[axis])
            for (unsigned k = 0; k < count; ++k)
                drawn += e.high >= bands.bounds[k] && e.low <= bands.bounds[k + 1] ? 1 : 0;
        if (drawn < bestDrawn)
        {
            bestDrawn = drawn;
            best = std::move(bands);
        }
    }
    return best;
}

void RenderQueue::CullAndUpdateTransformables(LayerData& layer, TargetTile const* tile)
{
    MMTransformMatrix const& view = layer.context.viewTransformation;
    MMTransformMatrix projections[4];
    MakeProjections(layer, projections);
    MMTransformMatrix const viewProjection = projections[0] * view;
    // A tile is culled against as the whole target is: its rectangle mapped onto the unit square.
    MMTransformMatrix cullProjection = viewProjection;
    if (tile != nullptr && FillsTarget(layer.context.viewPort, _targetSize))
    {
        // Maps the tile onto -1 to 1: for left 0 and right 1, sx is 2 and the offset -1, so 0 goes
        // to -1 and 1 to 1. The offsets stand in the column multiplied by w, so they still hold
        // after the perspective division.
        double const sx = 2.0 / (tile->right - tile->left), sy = 2.0 / (tile->top - tile->bottom);
        double const toTile[16] = {sx, 0, 0, -sx * (tile->right + tile->left) / 2, 0, sy, 0,
                                   -sy * (tile->top + tile->bottom) / 2, 0, 0, 1, 0, 0, 0, 0, 1};
        MMTransformMatrix tileMatrix;
        tileMatrix.MakeFromDouble16(toTile);
        cullProjection = tileMatrix * viewProjection;
    }
    for (std::size_t i = 0; i < layer.transformables.size(); ++i)
    {
        ITransformable* transformable = layer.transformables[i];
        MBoundingBox3D<float> const box = transformable->GetBoundingBoxInWorld();
        // A transformable without an initialised box cannot be judged and is always kept. A culled
        // one is skipped before its camera update.
        if (IsInitialized(box) && !DoesProjectedBoundingBoxIntersectUnitSquare(box, cullProjection))
            continue;
        transformable->SetCameraTransformations(view, {projections, 4});
        layer.renderList.push_back(layer.transformableRenderables[i].get());
    }
}

void RenderQueue::UpdateConstantBufferVs(LayerData& layer)
{
    ViewPort const& given = layer.context.viewPort;
    double const w = _targetSize.width, h = _targetSize.height;
    ViewPort const normalized =
        given.IsNormalized() ? given
                             : ViewPort::CreateNormalizedViewPort(given.GetLeft() / w, given.GetBottom() / h,
                                                                  given.GetWidth() / w, given.GetHeight() / h);
    ViewPort const absolute =
        given.IsAbsolute() ? given
                           : ViewPort::CreateAbsoluteViewPort(given.GetLeft() * w, given.GetBottom() * h,
                                                              given.GetWidth() * w, given.GetHeight() * h);
    std::size_t const c = PlaneCount(layer.context);
    std::vector<float> data(8 + 4 * c);
    // Target size and viewport size in pixels come first, then the viewport's centre and half size
    // as fractions of the target, then four floats per clip plane. The left half of an 800 by 600
    // target gives 800, 600, 400, 600, 0.25, 0.5, 0.25, 0.5.
    data[0] = static_cast<float>(w);
    data[1] = static_cast<float>(h);
    data[2] = static_cast<float>(absolute.GetWidth());
    data[3] = static_cast<float>(absolute.GetHeight());
    data[4] = static_cast<float>(normalized.GetLeft() + normalized.GetWidth() / 2.0);
    data[5] = static_cast<float>(normalized.GetBottom() + normalized.GetHeight() / 2.0);
    data[6] = static_cast<float>(normalized.GetWidth() / 2.0);
    data[7] = static_cast<float>(normalized.GetHeight() / 2.0);
    for (std::size_t i = 0; i < c; ++i)
    {
        MMPlaneEq<float> const& plane = layer.context.clipPlanes[i];
        data[8 + 4 * i] = plane.A();
        data[9 + 4 * i] = plane.B();
        data[10 + 4 * i] = plane.C();
        data[11 + 4 * i] = plane.D();
    }
    auto const size = static_cast<unsigned>(data.size() * sizeof(float));
    // An existing buffer already has this size, because GiveContext drops it when the number of
    // planes changes and Clear drops it in any case.
    if (layer.vertexConstantBuffer.IsAbsent())
        layer.vertexConstantBuffer = _gpuContext->CreateConstantBuffer(size);
    _gpuContext->UpdateConstantBuffer(layer.vertexConstantBuffer, data.data(), size);
}

void RenderQueue::UpdateConstantBufferPs(LayerData& layer)
{
    // Works on a copy because Invert changes the matrix in place and the context must keep its
    // view. The result is the view space axis (0, 0, -1) carried back through the inverse.
    MMTransformMatrix inverse = layer.context.viewTransformation;
    inverse.Invert();
    MMPoint3d<float> const direction = Transform(inverse, MMPoint3d<float>(0, 0, -1), true);
    std::size_t const n = LightCount(layer.context);
    // Four floats for the viewing direction, then eight per light: colour, direction and a closing
    // 1. Two lights make 20 floats, the second starting at index 12.
    std::vector<float> data(4 + 8 * n);
    data[0] = direction.x;
    data[1] = direction.y;
    data[2] = direction.z;
    data[3] = 1.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        DirectionalLightData const& light = layer.context.directionalLights[i];
        float* out = data.data() + 4 + 8 * i;
        light.color.Get(out[0], out[1], out[2], out[3]);
        out[4] = light.direction[0];
        out[5] = light.direction[1];
        out[6] = light.direction[2];
        out[7] = 1.0f;
    }
    auto const size = static_cast<unsigned>(data.size() * sizeof(float));
    if (layer.pixelConstantBuffer.IsAbsent())
        layer.pixelConstantBuffer = _gpuContext->CreateConstantBuffer(size);
    _gpuContext->UpdateConstantBuffer(layer.pixelConstantBuffer, data.data(), size);
}

void RenderQueue::CollectCommands(LayerData& layer, ICommandQueue& queue)
{
    static StringId const name("RenderQueue");
    GpuContextConfiguration configuration;
    std::size_t const c = PlaneCount(layer.context), n = LightCount(layer.context);
    // The flags are cumulative, so the entry for the last plane or light switches on those before
    // it as well. The check for zero is needed because c - 1 would wrap around.
    if (c > 0)
        configuration.shaderKey.flags |= _clipPlaneFlags[c - 1];
    if (n > 0)
        configuration.shaderKey.flags |= _lightFlags[n - 1];
    configuration.vertexShaderMapping.constantBuffers.push_back({name, layer.vertexConstantBuffer});
    configuration.pixelShaderMapping.constantBuffers.push_back({name, layer.pixelConstantBuffer});
    configuration.viewPort = layer.context.viewPort;
    _pipeline->SetDefaultPipelineConfiguration(configuration);
    _pipeline->Process(queue, layer.renderList.data(), static_cast<unsigned>(layer.renderList.size()));
}

// Empties the layers but keeps them under their index, along with the pipeline and target. The
// buffers go because their sizes belonged to the old contexts, and the raw pointers in renderList
// must go together with the owners of the renderables.
void RenderQueue::Clear()
{
    _context = ViewContext();
    for (auto& layer : _layers)
    {
        layer.renderList.clear();
        layer.renderables.clear();
        layer.transformableRenderables.clear();
        layer.transformables.clear();
        layer.context = _context;
        DestroyBuffers(layer);
    }
}

} // namespace TrevSDK::Rendering
