/*
 * Draws a chain of points as tubes joined by balls. Create() builds one ball and one tube
 * geometry, which all meshes share along with one material, and must run before there is anything
 * to draw. Render() then stretches, turns and places these shapes anew on each call. SetPoint()
 * and SetColor() therefore only change stored values or the material, and no geometry is rebuilt.
 */
#include "app/scene/Polyline3D.h"

#include "app/scene/RenderHelpers.h"

#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/Spheres.h"

#include <cmath>

using namespace TrevSDK::Rendering;
using TrevSDK::Common::Color;

namespace
{

PhongMaterialData ChainMaterial(Color const& colour)
{
    return PhongMaterialData(Color(0.1f, 0.1f, 0.1f, 1), colour, Color(0, 0, 0, 1), 20.0f);
}

// Scaling comes first, about the shape's own centre; the other order would scale the position too.
MMTransformMatrix ScaledAt(Vector3 const& at, double sx, double sy, double sz)
{
    MMTransformMatrix m;
    m.MakeScale3D(sx, sy, sz);
    m.AddTranslation(MMPoint3d<double>(at.x, at.y, at.z));
    return m;
}

class Polyline3D final : public IPolyline3D
{
public:
    // A segment owns its tube and the ball at its end `b`. The ball at `a` belongs to the segment
    // before it, or is the start cap. Meshes are separate because each carries its own
    // transformation.
    struct Line
    {
        std::size_t a, b; // indices of the two points
        std::shared_ptr<IMesh> tube, ball;
    };

    // A repeated call replaces the whole chain. An open chain with a single point becomes one
    // ball; no points, or a single point marked closed, draw nothing.
    void Create(std::vector<Vector3> points, bool closed, std::shared_ptr<IRenderer> const& renderer,
                Color const& colour, std::uint32_t layer) override
    {
        _points = std::move(points);
        _layer = layer;
        _lines.clear();
        _startCap.reset();
        TriangleGeometryConfiguration configuration;
        configuration.thresholdAngle = 0.7853981633974483;
        configuration.useTriangleColors = true;
        MStlBase ball, tube;
        double const edge = 0.0;
        // Both shapes measure 1 across and the tube runs from x = 0 to x = 1, so Render() can use
        // thickness and segment length directly as scale factors.
        TrevSDK::Triangles::Primitives::CreateSphere(ball, MMPoint3d<double>(0, 0, 0), 0.5, 0.01);
        TrevSDK::Triangles::Primitives::CreateCylinder(tube, MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(1, 0, 0),
                                                       0.5, 0.01, edge);
        auto ballGeometry = MakeStaticTriangleGeometry(ball, configuration, renderer);
        auto tubeGeometry = MakeStaticTriangleGeometry(tube, configuration, renderer);
        _material = renderer->CreatePhongMaterial();
        _material->SetFront(ChainMaterial(colour));
        auto const mesh = [&](std::shared_ptr<IGeometry> const& geometry) {
            auto m = renderer->CreateMesh();
            m->SetGeometry(geometry);
            m->SetMaterial(_material);
            return m;
        };
        std::size_t const n = _points.size();
        // Written as `i + 1 < n` because `n - 1` would wrap around for an empty list.
        for (std::size_t i = 0; i + 1 < n; ++i)
            _lines.push_back(Line{i, i + 1, mesh(tubeGeometry), mesh(ballGeometry)});
        // The closing segment ends at point 0 and brings the ball there: three points give the
        // segments 0-1, 1-2 and 2-0, so no start cap is needed.
        if (closed && n > 1)
            _lines.push_back(Line{n - 1, 0, mesh(tubeGeometry), mesh(ballGeometry)});
        if (!closed && n > 0)
            _startCap = mesh(ballGeometry);
    }

    void Render(IRenderQueue& queue, MMTransformMatrix const& transform, double thickness) override
    {
        for (Line const& line : _lines)
        {
            Vector3 const& a = _points[line.a];
            Vector3 const& b = _points[line.b];
            MMPoint3d<double> const d(b.x - a.x, b.y - a.y, b.z - a.z);
            double const length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            MMTransformMatrix tube;
            // The order matters: stretch along x, turn x towards the segment, move to `a`, then
            // apply the caller's transform. From (1, 0, 0) to (1, 0, 5) with thickness 2, the tube
            // becomes 5 long and 2 wide, is turned to z and ends at (1, 0, 5). Stretching after
            // the turn would distort it.
            tube.MakeScale3D(length, thickness, thickness);
            MMTransformMatrix turn;
            turn.MakeIdentity();
            // A zero-length segment keeps the unturned tube (of length 0).
            if (length > 0.0)
                turn.MakeRotationInPlane(MMPoint3d<double>(1, 0, 0), d, MMPoint3d<double>(0, 0, 0));
            tube.PreMultiply(turn);
            tube.AddTranslation(MMPoint3d<double>(a.x, a.y, a.z));
            tube.PreMultiply(transform);
            line.tube->SetTransformationToWorld(tube);
            queue.Append(line.tube, _layer);
            MMTransformMatrix ball = ScaledAt(b, thickness, thickness, thickness);
            ball.PreMultiply(transform);
            line.ball->SetTransformationToWorld(ball);
            queue.Append(line.ball, _layer);
        }
        if (_startCap && !_points.empty())
        {
            MMTransformMatrix cap = ScaledAt(_points.front(), thickness, thickness, thickness);
            cap.PreMultiply(transform);
            _startCap->SetTransformationToWorld(cap);
            queue.Append(_startCap, _layer);
        }
    }

    // An index out of range is ignored, so the chain cannot grow here. Segments look points up by
    // index, so moving a joint moves both neighbours at the next Render().
    void SetPoint(std::size_t index, Vector3 const& point) override
    {
        if (index < _points.size())
            _points[index] = point;
    }

    void SetColor(Color const& colour) override
    {
        // The shared material recolours the entire chain at once. Before Create() there is none,
        // and the colour is dropped.
        if (_material)
            _material->SetFront(ChainMaterial(colour));
    }

private:
    std::vector<Vector3> _points;
    std::vector<Line> _lines;
    std::shared_ptr<IMesh> _startCap;
    std::shared_ptr<IPhongMaterial> _material;
    std::uint32_t _layer = 0;
};

} // namespace

std::unique_ptr<IPolyline3D> CreatePolyLine3D()
{
    return std::make_unique<Polyline3D>();
}
