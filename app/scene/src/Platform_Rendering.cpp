/*
 * Draws the platform as a wired box, a grid plate and a labelled band, appended to the context's
 * render queue in that order. Each is built on the first Render() call that has a renderer and
 * reused afterwards. The shapes come from the Platform copy held by the implementation, so later
 * changes to the caller's object do not reach them. Picking takes no part in this and reports a
 * miss.
 */
#include "app/scene/Platform.h"

#include "app/core/OEM.h"
#include "app/scene/BufferedVertexSource.h"
#include "app/scene/RenderContext.h"
#include "app/scene/TextureResourceLoader.h"
#include "app/scene/WiredBox3D.h"

#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"

using namespace TrevSDK::Rendering;
using TrevSDK::Common::Color;

namespace
{

// Callers have to check IsSuccess() first: the point returned here is just a value-initialised
// vector, not a position on the platform.
class MissResult final : public IPickResult
{
public:
    bool IsSuccess() const override { return false; }
    Vector3 GetPoint() const override { return {}; }
};

std::wstring const kLabelTexture = L"resources/images/platform_text.png";

} // namespace

class Platform_Rendering::Implementation
{
public:
    explicit Implementation(Platform const& platform) : _platform(platform) {}

    void Render(RenderContext& context)
    {
        IRenderer& renderer = *context.renderer;
        // Creation waits until here because the renderer arrives with the context. The cached
        // objects stay tied to that first renderer, so later calls have to bring the same one.
        if (!_wiredBox)
            _wiredBox = std::make_unique<WiredBox3D>(_platform.GetOrigin(), _platform.GetSize(), context.renderer,
                                                     OEM::_PlatformEdgesColour());
        // The origin is already part of the geometry, so no further placement is needed.
        MMTransformMatrix identity;
        identity.MakeIdentity();
        _wiredBox->Render(*context.queue, identity, 2.5f);
        if (!_grid)
            _grid = _MakeGrid(renderer);
        context.queue->Append(_grid);
        if (!_border)
            _border = _MakeBorder(renderer);
        context.queue->Append(_border);
    }

private:
    std::shared_ptr<IMesh> _MakeGrid(IRenderer& renderer) const
    {
        std::vector<VertexPNC> const vertices = MakePlatformGrid(_platform);
        detail::BufferedVertexSource<VertexPNC> source;
        source.CopyIn(vertices.data(), vertices.size());
        auto mesh = renderer.CreateMesh();
        mesh->SetGeometry(renderer.CreateStaticGeometry(source));
        auto material = renderer.CreateConstantMaterial();
        // The plate's white and the lines' grey come from the vertices. Front and back share the
        // material, which keeps the plate visible from below.
        ConstantMaterialData const white = ConstantMaterialData::CreateVertexColorMaterial(Color(1, 1, 1, 1));
        material->SetFront(white);
        material->SetBack(white);
        mesh->SetMaterial(material);
        return mesh;
    }

    std::shared_ptr<IMesh> _MakeBorder(IRenderer& renderer) const
    {
        // For one vendor name the labels trade places, front with back and left with right; the
        // band's shape stays the same.
        std::vector<VertexPNT> const vertices =
            MakePlatformBorder(_platform, OEM::_GetApplicationInfoVendorName() == "vantrel");
        detail::BufferedVertexSource<VertexPNT> source;
        source.CopyIn(vertices.data(), vertices.size());
        auto mesh = renderer.CreateMesh();
        mesh->SetGeometry(renderer.CreateStaticGeometry(source));

        Color const grey(0.1f, 0.1f, 0.1f, 1.0f);
        PhongMaterialData front(grey, OEM::_PlatformEdgesColour(), Color(0, 0, 0, 1), 20.0f);
        front.ambientModulation = grey;
        front.diffuseModulation = Color(1, 1, 1, 1);
        front.texturing.filtering = 1;
        // Copied before the label image is attached, so the text stays on the outer faces. When
        // the label loads, the back gets an image of its own without a source.
        PhongMaterialData back = front;
        std::shared_ptr<IPixelRgbaSource2d> pixels = CreateTextureResourceLoader()->Load(kLabelTexture);
        // A label image that cannot be loaded leaves the band without text.
        if (pixels->GetSize().width > 0 && pixels->GetSize().height > 0)
        {
            auto image = renderer.CreateImage2d();
            image->SetSource(pixels);
            front.texturing.image = image;
            back.texturing.image = renderer.CreateImage2d();
        }
        auto material = renderer.CreatePhongMaterial();
        material->SetFront(front);
        material->SetBack(back);
        mesh->SetMaterial(material);
        return mesh;
    }

    Platform const _platform;
    std::unique_ptr<WiredBox3D> _wiredBox;
    std::shared_ptr<IMesh> _grid;
    std::shared_ptr<IMesh> _border;
};

Platform_Rendering::Platform_Rendering(Platform const& platform)
    : _implementation(std::make_unique<Implementation>(platform)), _box(platform.GetBoundingBox())
{
}

// Defaulted here rather than in the header because the unique_ptr can only delete Implementation
// where that type is complete.
Platform_Rendering::~Platform_Rendering() = default;

void Platform_Rendering::Render(RenderContext& context)
{
    // Without a renderer nothing is built or drawn, and a later call can still do both. The queue
    // is not checked, so it must be set whenever the renderer is.
    if (context.renderer)
        _implementation->Render(context);
}

std::unique_ptr<IPickResult> Platform_Rendering::Pick(IPickingParameters const&)
{
    return std::make_unique<MissResult>();
}
