#pragma once

#include "app/core/ISceneItem.h"
#include "app/core/SceneTypes.h"

#include "rendering/utilities/Vertices.h"

#include <memory>
#include <vector>

/// The printer's build volume as the scene shows it.
class Platform
{
public:
    /// `size` the build volume's extent, `origin` its lowest corner (millimetres), `thickness` the plate's.
    Platform(Vector3 const& size, Vector3 const& origin, float thickness);

    Vector3 const& GetSize() const { return _size; }
    Vector3 const& GetOrigin() const { return _origin; }
    float GetThickness() const { return _thickness; }
    /// The build volume widened by a twentieth of its height above and by the plate plus a twentieth below.
    BoundingBox const& GetBoundingBox() const { return _box; }

private:
    Vector3 _size;
    Vector3 _origin;
    float _thickness;
    BoundingBox _box;
};

/// The plate's top face: a white rectangle with 0.5 mm grey lines every 25 mm from the origin edges, six
/// vertices per rectangle (the base first, then the lines parallel to X, then those parallel to Y).
std::vector<TrevSDK::Rendering::VertexPNC> MakePlatformGrid(Platform const& platform);

/// The band around the plate's edge, front, left, back, right, three quads of six vertices each: a
/// margin, the side's label (four band heights long, centred) and a margin. `oppositeLabels` gives the
/// label rows of the edition that names the sides from the other end.
std::vector<TrevSDK::Rendering::VertexPNT> MakePlatformBorder(Platform const& platform, bool oppositeLabels);

/// The platform as a scene item: wire box, grid and labelled band, made at the first frame. Never picked.
class Platform_Rendering final : public ISceneItem
{
public:
    explicit Platform_Rendering(Platform const& platform);
    ~Platform_Rendering() override;

    void Render(RenderContext& context) override;
    BoundingBox GetBoundingBox() const override { return _box; }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const& parameters) override;

private:
    class Implementation;
    std::unique_ptr<Implementation> _implementation;
    BoundingBox _box;
};
