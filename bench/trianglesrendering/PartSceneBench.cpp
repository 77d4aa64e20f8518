// A scene of 200 flat-shaded parts of 10,000 triangles each (2 million triangles) drawn through the
// render queue into a 1280 x 800 offscreen target of four samples (Xvfb, llvmpipe), the way the 3-D view
// draws a build platform full of parts: every part's geometry made as before, three vertices per
// triangle, and as the static triangle geometry now makes it, against each other in the same run. Frames
// of the two alternate, so a machine that gets busier or quieter during the run weighs on both alike; the
// benchmark prints the median frame of each, their ratio, the vertices each stores and the number of
// cores. Two part shapes: a flat grid (neighbouring faces share their corners) and a torus (every face
// has its own normal). The torus is a closed solid as imported parts are, so it is also drawn as the
// 3-D view draws a closed part facing outwards, its back faces culled; the grid also with its front faces
// culled, which leaves the vertex stage alone (the grid faces the camera, so nothing is drawn).
//   xvfb-run -a build/bin/TrevSDK.Rendering.TrianglesRendering.PartSceneBench [rounds]
#include "../triangles/BenchTorus.h"
#include "DeviceRenderer.h"

#include "rendering/primitivesimplementation/StaticGeometry.h"
#include "rendering/primitivesimplementation/SurfaceMaterial.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"
#include "rendering/utilities/MathUtilities.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace TrevSDK::Rendering;
using TrevSDK::Common::Color;

namespace
{

constexpr unsigned kWidth = 1280, kHeight = 800;
constexpr int kParts = 200;

/// A binary STL grid of 2 x 50 x 100 facets over 20 x 20 mm, 2 mm above the bed.
bool WriteGridStl(std::string const& path)
{
    int const columns = 50, rows = 100;
    std::uint32_t const count = 2u * columns * rows;
    std::vector<char> bytes(84 + 50 * std::size_t{count}, 0);
    std::memcpy(bytes.data() + 80, &count, 4);
    char* p = bytes.data() + 84;
    auto facet = [&p](float const(&c)[3][2]) {
        float f[12] = {0, 0, 1};
        for (int k = 0; k < 3; ++k)
        {
            f[3 + 3 * k] = c[k][0];
            f[4 + 3 * k] = c[k][1];
            f[5 + 3 * k] = 2.0f;
        }
        std::memcpy(p, f, 48);
        p += 50;
    };
    float const dx = 20.0f / columns, dy = 20.0f / rows;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            float const x0 = float(i) * dx, x1 = x0 + dx, y0 = float(j) * dy, y1 = y0 + dy;
            facet({{x0, y0}, {x1, y0}, {x1, y1}});
            facet({{x0, y0}, {x1, y1}, {x0, y1}});
        }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

/// What the 3-D view asks of a part's shaded geometry: flat normals and triangle colours.
TriangleGeometryConfiguration PartConfiguration()
{
    TriangleGeometryConfiguration c;
    c.thresholdAngle = 0.0;
    c.useTriangleColors = true;
    return c;
}

using TrevTrianglesRenderingBench::DeviceRenderer;

/// The vertices a geometry stores (the distinct ones where it draws by index).
std::uint64_t StoredVertices(IGeometry const& geometry)
{
    std::uint64_t n = 0;
    if (auto const* s = dynamic_cast<StaticGeometry const*>(&geometry))
        for (auto const& call : s->GetDrawCalls())
            n += call.vertexCount;
    return n;
}

/// Which faces of the parts are left out.
enum class Culled
{
    None,
    Back,
    Front
};

/// 200 parts of one mesh in rows over the bed, lit as the view lights them, seen from above at an angle.
struct PartScene
{
    std::shared_ptr<IRenderQueue> queue;
    std::uint64_t vertices = 0;

    PartScene(DeviceRenderer& d, MStlBase& mesh, bool before, Culled culled)
    {
        queue = d.factory->CreateRenderQueue();
        ViewContext c;
        c.viewTransformation = GetLookAtMatrix({150, -250, 300}, {150, 150, 0}, {0, 0, 1});
        c.projection.width = 420;
        c.projection.height = 262;
        c.projection.nearPlane = 10;
        c.projection.farPlane = 1500;
        DirectionalLightData light;
        light.color = Color(0.4f, 0.4f, 0.4f, 1);
        c.directionalLights = {light};
        queue->SetContext(c);
        for (int i = 0; i < kParts; ++i)
        {
            std::shared_ptr<IGeometry> geometry;
            if (before)
            {
                std::shared_ptr<IVertexSource> source = MakeTriangleVertexSource(mesh, PartConfiguration());
                geometry = d.renderer->CreateStaticGeometry(*source);
            }
            else
                geometry = MakeStaticTriangleGeometry(mesh, PartConfiguration(), d.renderer);
            vertices += StoredVertices(*geometry);
            auto material = d.renderer->CreatePhongMaterial();
            material->SetFront(PhongMaterialData(Color(0.1f, 0.1f, 0.1f, 1), Color(0.2f, 0.5f, 0.9f, 1),
                                                 Color(0.2f, 0.2f, 0.2f, 1), 20.0f));
            material->SetBack(material->GetFront());
            // A face without any colour is culled.
            if (culled == Culled::Front)
                material->SetFront(PhongMaterialData());
            else if (culled == Culled::Back)
                material->SetBack(PhongMaterialData());
            auto part = d.renderer->CreateMesh();
            part->SetMaterial(material);
            part->SetGeometry(geometry);
            part->SetType(MeshType::Triangles);
            part->SetTransformationToWorld(GetTranslationMatrix(22.0 * (i % 14), 22.0 * (i / 14), 0.0));
            queue->Append(part);
        }
    }
};

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

/// Draws both scenes `rounds` times each, alternating, and prints their medians and ratio.
void Compare(DeviceRenderer& d, char const* name, MStlBase& mesh, int rounds, Culled culled = Culled::None)
{
    PartScene before(d, mesh, true, culled), after(d, mesh, false, culled);
    auto target = d.factory->CreateOffscreenRenderTarget({kWidth, kHeight}, AntiAliasing::Samples4);
    auto frame = [&](PartScene& scene) {
        auto const start = std::chrono::steady_clock::now();
        target->Draw(*scene.queue, Color(1, 1, 1, 1));
        glFinish();
        return Milliseconds(std::chrono::steady_clock::now() - start);
    };
    frame(before); // compiles the programs
    frame(after);
    std::vector<double> old, now;
    // Each goes first in every other round, so neither gains from following the other.
    for (int r = 0; r < rounds; ++r)
    {
        if (r % 2 == 0)
            old.push_back(frame(before));
        now.push_back(frame(after));
        if (r % 2 == 1)
            old.push_back(frame(before));
    }
    double const a = Median(old), b = Median(now);
    std::printf(
        "%-18s %d parts: before %.1f ms a frame (%.1f frames a second, %llu vertices), now %.1f ms (%.1f "
        "frames a second, %llu vertices): %.2f times as fast\n",
        name, kParts, a, 1000.0 / a, static_cast<unsigned long long>(before.vertices), b, 1000.0 / b,
        static_cast<unsigned long long>(after.vertices), a / b);
}

bool Read(MStlBase& mesh, std::string const& path)
{
    if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path))
        return false;
    mesh.UpdateExtremes(true);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    DeviceRenderer d;
    if (!d.renderer)
    {
        std::fprintf(stderr, "no OpenGL context: %s\n", d.gl->Problem().c_str());
        return 1;
    }
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() / ("trev-part-scene-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string const grid = (folder / "grid.stl").string(), torus = (folder / "torus.stl").string();
    MStlBase gridMesh, torusMesh;
    bool const read = WriteGridStl(grid) && TrevBench::WriteTorusStl(torus, 100, 50, 8.0, 3.0, 3.0) &&
                      Read(gridMesh, grid) && Read(torusMesh, torus);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!read)
    {
        std::fprintf(stderr, "the part meshes could not be written or read\n");
        return 1;
    }
    std::printf("%u cores, %d rounds\n", std::thread::hardware_concurrency(), rounds);
    Compare(d, "grid", gridMesh, rounds);
    Compare(d, "torus", torusMesh, rounds);
    Compare(d, "torus back culled", torusMesh, rounds, Culled::Back);
    Compare(d, "grid culled", gridMesh, rounds, Culled::Front);
    return 0;
}
