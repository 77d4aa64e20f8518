#include "triangles/data/mesh/MeshConstruction.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <vector>

namespace TrevSDK::Triangles::Data::Conversions
{
bool ConstructStl(MStlBase& mesh, unsigned long const& vertex_count, double const* vertices,
                  unsigned long const& triangle_count, unsigned long const* indices)
{
    // Checked before anything changes, so that a bad array leaves the mesh as it was.
    if ((vertex_count != 0 && vertices == nullptr) || (triangle_count != 0 && indices == nullptr))
        return false;
    for (unsigned long i = 0; i < 3 * triangle_count; ++i)
        if (indices[i] >= vertex_count)
            return false;

    mesh.ClearStl(true);
    mesh.Reserve(vertex_count, triangle_count);
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::vector<MStlPoint*> table(vertex_count, nullptr);
    {
        // Appended in order, sorted once at the end; equal vertices stay separate points.
        TemporarySortModeSwitcher append(&mesh, 0, false);
        for (unsigned long i = 0; i < vertex_count; ++i)
            table[i] = mesh.AddPoint(
                MMPoint3d<double>(vertices[3 * i] * f, vertices[3 * i + 1] * f, vertices[3 * i + 2] * f),
                false);
    }
    MStlSurface* surface = mesh.GetMainSurface();
    for (unsigned long t = 0; t < triangle_count; ++t)
        mesh.AddTriangle(table[indices[3 * t]], table[indices[3 * t + 1]], table[indices[3 * t + 2]],
                         surface);
    return true;
}
} // namespace TrevSDK::Triangles::Data::Conversions
