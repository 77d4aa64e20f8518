/*
 * Draws the twelve edges of an axis-aligned box as wide lines in one colour. The constructor
 * computes the edge end points once, stores them in a Source and sets up the mesh and its
 * material; Render turns the stored points into geometry of the wanted width and queues the mesh.
 */
#include "app/scene/WiredBox3D.h"

#include "app/scene/BufferedVertexSource.h"

#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"

using namespace TrevSDK::Rendering;

std::array<VertexP, 24> MakeWiredBoxVertices(Vector3 const& corner, Vector3 const& extent)
{
    // The bits of i choose the corner: 1 moves along x, 2 along y and 4 along z. Corner 5 is
    // therefore offset in x and z but not in y.
    auto const at = [&](int i) {
        return VertexP(static_cast<float>(corner.x + ((i & 1) ? extent.x : 0.0)),
                       static_cast<float>(corner.y + ((i & 2) ? extent.y : 0.0)),
                       static_cast<float>(corner.z + ((i & 4) ? extent.z : 0.0)));
    };
    std::array<VertexP, 24> lines{};
    std::size_t n = 0;
    // Every pair of corners that differ in exactly one axis bit is an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if ((i & bit) == 0)
            {
                // Starting from the corner whose bit is clear takes each edge once: 8 corners
                // times 3 axes, halved, is 12 edges, and their 24 end points fill the array
                // exactly.
                lines[n++] = at(i);
                lines[n++] = at(i | bit);
            }
    return lines;
}

class WiredBox3D::Source final : public IVertexSource
{
public:
    explicit Source(std::array<VertexP, 24> const& vertices) { _buffer.CopyIn(vertices.data(), vertices.size()); }
    VertexDescription GetVertexDescription() const override { return _buffer.GetVertexDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return _buffer.GetBoundingBox(); }
    std::uint64_t GetVertexCountUpperBound() const override { return 24; }
    void PrepareForExtraction() override { _buffer.PrepareForExtraction(); }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        return _buffer.ExtractVertices(buffer, maxCount);
    }

private:
    detail::BufferedVertexSource<VertexP> _buffer;
};

WiredBox3D::WiredBox3D(Vector3 const& corner, Vector3 const& extent, std::shared_ptr<IRenderer> const& renderer,
                       TrevSDK::Common::Color const& colour)
    : _source(std::make_shared<Source>(MakeWiredBoxVertices(corner, extent))), _renderer(renderer)
{
    _mesh = _renderer->CreateMesh();
    // The source's line end points are not given to the mesh directly; it gets the wide-line
    // geometry made in Render.
    _mesh->SetType(MeshType::Triangles);
    auto material = _renderer->CreateConstantMaterial();
    material->SetFront(ConstantMaterialData(colour));
    material->SetBack(ConstantMaterialData(colour));
    _mesh->SetMaterial(material);
}

WiredBox3D::~WiredBox3D() = default;

void WiredBox3D::Render(IRenderQueue& queue, MMTransformMatrix const& transform, float lineWidth)
{
    // The geometry depends on lineWidth, so it is made anew on each call. The one mesh is reused,
    // and a later call replaces its geometry and transform.
    _mesh->SetGeometry(_renderer->CreateStaticWideLineGeometry(*_source, lineWidth, true));
    _mesh->SetTransformationToWorld(transform);
    queue.Append(_mesh);
}
