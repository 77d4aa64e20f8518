/*
 * Marks a selected box with three short line pieces at each of its eight corners.
 * PartSelectionViewObject owns one mesh and, on Render, compares the box and the camera scale with
 * those it last built for; only a difference, or a mesh without geometry, leads to new lines.
 * PartSelectionVertexSource works out the line ends in Update and hands them to the renderer
 * through ExtractVertices, so Update has to come before the geometry is made from it.
 */
#include "app/scene/PartSelection.h"

#include "app/core/OEM.h"
#include "app/scene/RenderContext.h"

#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace TrevSDK::Rendering;

double SmallestExtent(double x, double y, double z)
{
    if (std::min(x, y) > z)
        return z;
    return x > y ? y : x;
}

MBoundingBox3D<float> PartSelectionVertexSource::GetBoundingBox() const
{
    std::array<double, 6> const& b = _box;
    MBoundingBox3D<float> box;
    box.AddPoint(static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]));
    box.AddPoint(static_cast<float>(b[3]), static_cast<float>(b[4]), static_cast<float>(b[5]));
    return box;
}

void PartSelectionVertexSource::Update(std::array<double, 6> const& box, float margin)
{
    _box = box;
    _vertices.clear();
    // 8 corners with 3 axes each and 2 ends per line make 48 vertices.
    _vertices.reserve(48);
    std::array<double, 6> const& b = _box;
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i)
    {
        lo[i] = static_cast<float>(b[i]);
        hi[i] = static_cast<float>(b[i + 3]);
    }
    // The length is taken before the margin widens the box. A box of 30 x 60 x 90 gets pieces of
    // 10, so the two pieces on a shortest edge leave a gap between them.
    float const length = static_cast<float>(SmallestExtent(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) / 3.0);
    for (int i = 0; i < 3; ++i)
    {
        lo[i] -= margin;
        hi[i] += margin;
    }
    for (int ix = 0; ix < 2; ++ix)
        for (int iy = 0; iy < 2; ++iy)
            for (int iz = 0; iz < 2; ++iz)
            {
                float const corner[3] = {ix ? hi[0] : lo[0], iy ? hi[1] : lo[1], iz ? hi[2] : lo[2]};
                int const side[3] = {ix, iy, iz};
                for (int axis = 0; axis < 3; ++axis)
                {
                    float end[3] = {corner[0], corner[1], corner[2]};
                    // A corner on the maximum side runs back towards the minimum and the other way
                    // round, so each piece lies along an edge of the widened box.
                    end[axis] += side[axis] ? -length : length;
                    _vertices.emplace_back(corner[0], corner[1], corner[2]);
                    _vertices.emplace_back(end[0], end[1], end[2]);
                }
            }
}

std::uint64_t PartSelectionVertexSource::ExtractVertices(void* destination, unsigned long maximum)
{
    // The maximum counts vertices, not bytes. A call goes on where the last one ended and returns
    // 0 when nothing is left.
    std::size_t const n = std::min<std::size_t>(maximum, _vertices.size() - _cursor);
    if (n != 0)
        std::memcpy(destination, _vertices.data() + _cursor, n * sizeof(VertexP));
    _cursor += n;
    return n;
}

PartSelectionViewObject::PartSelectionViewObject(std::shared_ptr<IRenderer> const& renderer)
    : _source(std::make_shared<PartSelectionVertexSource>())
{
    _mesh = renderer->CreateMesh();
    _mesh->SetType(MeshType::Triangles);
    ConstantMaterialData const edges(OEM::_PlatformEdgesColour());
    auto material = renderer->CreateConstantMaterial();
    material->SetFront(edges);
    material->SetBack(edges);
    _mesh->SetMaterial(material);
}

PartSelectionViewObject::~PartSelectionViewObject() = default;

void PartSelectionViewObject::Render(RenderContext& context, std::array<double, 6> const& box)
{
    double const scale = context.camera.GetWindowToWorldScale();
    // The scale is part of the test because the line width is worked out from it: zooming alone
    // makes the geometry again.
    if (box != _builtBox || scale != _builtScale || !_mesh->GetGeometry())
        _UpdateGeometry(context, box, scale);
    context.queue->Append(_mesh);
}

void PartSelectionViewObject::_UpdateGeometry(RenderContext& context, std::array<double, 6> const& box, double scale)
{
    std::array<double, 6> const& b = box;
    double const extent = SmallestExtent(b[3] - b[0], b[4] - b[1], b[5] - b[2]);
    // The fourth root lets the margin grow much more slowly than the part: an extent of 16 gives
    // 0.5, one of 256 gives 1.
    float const margin = static_cast<float>(std::pow(extent, 0.25)) * 0.25f;
    _source->Update(box, margin);
    // Without a usable scale (no viewport yet) the lines get the width of one pixel.
    float const width = scale > 0.0 && std::isfinite(scale) ? static_cast<float>(margin / scale) : 1.0f;
    _mesh->SetGeometry(context.renderer->CreateStaticWideLineGeometry(*_source, width, true));
    _builtBox = box;
    _builtScale = scale;
}
