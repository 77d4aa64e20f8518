/*
 * Makes a part's thumbnail from the mesh that the scene itself draws. _CreateThumbnail lends that
 * mesh a plain grey material and a centred transform, draws it offscreen on a magenta background,
 * reads the pixels back and puts the mesh's own state back. ReduceThumbnail halves the picture and
 * turns the background transparent. The result is stored in the part on the application's thread,
 * not on the one that renders.
 */
#include "app/scene/PartThumbnailRendering.h"

#include "ApplicationThread.h"

#include "app/core/Part.h"
#include "app/core/ThumbnailImage.h"
#include "app/scene/Camera.h"
#include "app/scene/CameraHelpers.h"

#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"

using namespace TrevSDK::Rendering;
using TrevSDK::Common::Color;

// Each pixel of the result comes from a block of 2 x 2, so the picture must hold 2 * side rows of
// 2 * side pixels, four bytes each. The caller's render side therefore has to be twice the
// thumbnail side.
std::vector<std::uint8_t> ReduceThumbnail(std::vector<std::uint8_t> const& picture, int side, bool& covered)
{
    covered = false;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(side) * side * 4);
    int const source = 2 * side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            unsigned sum[4] = {0, 0, 0, 0}, counted = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    std::uint8_t const* p =
                        &picture[(static_cast<std::size_t>(2 * y + dy) * source + (2 * x + dx)) * 4];
                    // Background pixels are left out of the sum, otherwise the outline of the part
                    // would get a magenta tinge.
                    if (p[0] == 255 && p[1] == 0 && p[2] == 255)
                        continue;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                    ++counted;
                }
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * side + x) * 4];
            if (counted == 0)
            {
                o[0] = 255, o[1] = 0, o[2] = 255, o[3] = 0;
                continue;
            }
            covered = true;
            // Colour is averaged over the covered pixels, alpha over all four. Three pixels of
            // grey 200 with alpha 255 beside one of background give 600 / 3 = 200 and alpha 765 /
            // 4 = 191, which softens the outline.
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<std::uint8_t>(sum[c] / counted);
            o[3] = static_cast<std::uint8_t>(sum[3] / 4);
        }
    return out;
}

void _CreateThumbnail(std::shared_ptr<Part> const& shared, std::shared_ptr<IMesh> const& mesh,
                      std::shared_ptr<IRenderer> const& renderer, std::array<double, 6> const& box,
                      MMTransformMatrix const& transform)
{
    auto phong = std::dynamic_pointer_cast<IPhongMaterial>(mesh->GetMaterial());
    if (!phong || !renderer)
        return;
    Size const size{ThumbnailRenderSide, ThumbnailRenderSide};
    // Without anti-aliasing no pixel mixes the part with the background, and ReduceThumbnail can
    // recognise the background by its exact colour.
    auto target = renderer->CreateOffscreenRenderTarget(size, AntiAliasing::None);
    auto queue = renderer->CreateRenderQueue();
    if (!target || !queue)
        return; // the device could not make them; the part keeps its thumbnail
    // Saved only after the early returns: from here on the function runs through to the lines that
    // restore this state.
    PhongMaterialData const savedFront = phong->GetFront(), savedBack = phong->GetBack();
    float const savedTransparency = mesh->GetTransparency();
    MMTransformMatrix const savedTransform = mesh->GetTransformationToWorld();

    mesh->SetTransparency(0.0f);
    PhongMaterialData thumbnail(Color(0, 0, 0, 1), Color(0.9f, 0.9f, 0.9f, 1), Color(0, 0, 0, 1), 20.0f);
    thumbnail.useVertexColors = false;
    phong->SetFront(thumbnail);
    phong->SetBack(thumbnail);

    std::array<double, 6> const& b = box;
    double const cx = (b[0] + b[3]) / 2, cy = (b[1] + b[4]) / 2, cz = (b[2] + b[5]) / 2;
    // 0.6 of the size instead of half leaves a border: a box 100 wide is framed as 120.
    double const hx = (b[3] - b[0]) * 0.6, hy = (b[4] - b[1]) * 0.6, hz = (b[5] - b[2]) * 0.6;
    auto camera = CreateCamera();
    camera->SetViewportSize(ThumbnailRenderSide, ThumbnailRenderSide);
    CameraHelpers::SetDefaultCamera(*camera, Isometric);
    CameraHelpers::UnzoomCamera(*camera, BoundingBox{-hx, -hy, -hz, hx, hy, hz});

    ViewContext context;
    context.viewTransformation = camera->GetProjectionMatrix() * camera->GetViewMatrix();
    context.projection = ProjectionDescription{0.0f, FLT_MAX, FLT_MAX, 2.0f, 2.0f};
    DirectionalLightData light;
    MMPoint3d<double> direction(0, 0, -1);
    // The view direction is taken back into world space, so the light shines from the viewer
    // whatever the camera's position.
    camera->GetViewMatrix().InverseTransform(direction, true);
    light.direction[0] = static_cast<float>(direction.x);
    light.direction[1] = static_cast<float>(direction.y);
    light.direction[2] = static_cast<float>(direction.z);
    context.directionalLights.push_back(light);
    queue->SetContext(context);

    MMTransformMatrix centre;
    centre.MakeTranslation(MMPoint3d<double>(-cx, -cy, -cz));
    MMTransformMatrix placed = transform;
    // The box is in world coordinates, so the shift to the origin has to follow the part's own
    // transform. The camera was framed on a box around the origin.
    placed.PreMultiply(centre);
    mesh->SetTransformationToWorld(placed);
    queue->Append(mesh);
    // This clear colour is the one ReduceThumbnail skips; the two must change together.
    target->Draw(*queue, Color(1, 0, 1, 0));

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ThumbnailRenderSide) * ThumbnailRenderSide * 4);
    ImageDescription read;
    read.size = size;
    read.format = PixelFormats::R8G8B8A8;
    read.rowOrder = 1; // bottom row first, as the part keeps its thumbnail
    read.data = pixels.data();
    bool covered = false;
    if (target->ExtractImageData(read))
    {
        std::vector<std::uint8_t> reduced = ReduceThumbnail(pixels, ThumbnailSide, covered);
        // When the read fails or no pixel shows the part, nothing is stored and the part keeps the
        // picture it had. The task owns the pixels and shares the part, so both last until it
        // runs.
        if (covered)
            RunOnApplicationThread([shared, reduced = std::move(reduced)] {
                shared->SetThumbnail(ThumbnailImage{ThumbnailSide, ThumbnailSide, reduced.data()});
            });
    }

    phong->SetFront(savedFront);
    phong->SetBack(savedBack);
    mesh->SetTransparency(savedTransparency);
    mesh->SetTransformationToWorld(savedTransform);
}
