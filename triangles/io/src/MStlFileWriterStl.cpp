// The mesh-typed half of MStlFileWriter: header, surfaces, features and triangles of an MStlBase.
#include "triangles/io/MStlFileWriter.h"

#include "MStlAtomicOutputFile.h"
#include "common/progress/ProgressReporters.h"
#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/mesh/MStlBase.h"

#include <limits>
#include <vector>

namespace
{

// A mesh without a name gives an empty string, as a std::string must not be built from null.
MStlFileWriterSolidInfo _SolidInfoOf(MStlBase const& mesh)
{
    MStlFileWriterSolidInfo solid;
    char const* name = mesh.GetName();
    solid.name = name != nullptr ? name : "";
    solid.material = mesh.GetMaterial();
    solid.support = mesh.GetProperties().GetIsSupport();
    solid.supposedSolid = mesh.GetProperties().GetIsSupposedSolid();
    return solid;
}

std::vector<MStlSurface*> _SurfacesOf(MStlFeature const& feature)
{
    std::vector<MStlSurface*> surfaces;
    feature._CollectSurfaces(surfaces);
    return surfaces;
}

} // namespace

// The mesh is not copied and must live until writing is done. Null goes back to the source given
// by SetSourceToWrite, but leaves _solid as it was.
void MStlFileWriter::SetStlToWrite(MStlBase const* mesh)
{
    _mesh = mesh;
    if (_mesh != nullptr)
        _solid = _SolidInfoOf(*_mesh);
}

bool MStlFileWriter::WriteHeader(MStlBase const* mesh, MStlMaterial const* material)
{
    if (mesh == nullptr)
        return false;
    // Remembered for _GetTriangleColor, which compares the colour of a mesh with it.
    if (_options.color)
        _headerMaterial = material != nullptr ? *material : mesh->GetMaterial();
    return WriteHeader(_SolidInfoOf(*mesh));
}

// Goes through the same states as the overload without a mesh, but takes the header from this
// mesh. A file already in state 2 gets no second header, so several surfaces or features can be
// written one after another into one file.
bool MStlFileWriter::_InitForWritingTriangles(MStlBase const* mesh)
{
    if (_state == 3 || mesh == nullptr)
        return false;
    if (_state == 0 && !OpenWrite())
        return false;
    if (_state == 1 && !WriteHeader(mesh, &mesh->GetMaterial()))
        return false;
    return _file && _CheckResult() && _state == 2;
}

// A triangle without its own colour takes that of its mesh only where this differs from the
// header's diffuse colour. The mask drops the top byte: a header value of 0xFF0000FF compares as
// 0x0000FF, so a mesh of RGB 0x0000FF leaves the colour undefined, while 0x00FF00 is set on the
// triangle.
std::uint16_t MStlFileWriter::_GetTriangleColor(MStlTriangle const& triangle) const
{
    MStlColor color = triangle.GetColor();
    MStlBase const* mesh = triangle.GetStl();
    if (!color.IsDefined() && mesh != nullptr && mesh->GetRGB() != (_headerMaterial.m_diffuse & 0xFFFFFFu))
        color.SetRGB(static_cast<unsigned int>(mesh->GetRGB()));
    return ConvertTo16BitValue(color);
}

// Uses the normal stored with the triangle instead of computing one from the corners as _FacetOf
// does.
bool MStlFileWriter::_Write(MStlTriangle const& t)
{
    if (t.IsCollapsed())
        return _CheckResult();
    // Tested before anything is written, so the 32-bit count cannot wrap to 0.
    if (_options.binary && _numTriangles == std::numeric_limits<unsigned int>::max())
        return false; // the binary count cannot hold more
    MStlFileTriangle triangle;
    for (int i = 0; i < 3; ++i)
        t.GetPoint(i)->Get(triangle.corners[i]);
    float const* n = t.GetNormal();
    triangle.normal.Set(n[0], n[1], n[2]);
    triangle.attribute = _options.color ? _GetTriangleColor(t) : 0;
    if (!_Write(triangle))
        return false;
    ++_numTriangles;
    return _CheckResult();
}

// Progress counts collapsed triangles too, although they are not written, so that it reaches the
// total of the surface. An empty surface succeeds.
bool MStlFileWriter::_WriteSurfaceTriangles(MStlSurface const& surface,
                                            TrevSDK::Common::IncrementalProgressReporter& reporter)
{
    for (auto const* node = surface.GetBeginTriangleConst(); node != nullptr; node = node->next)
    {
        ++reporter;
        if (!_Write(node->element))
            return false;
    }
    return true;
}

// An early return needs no cleanup here: Write sets _failed for it, and Close then discards the
// partial file.
bool MStlFileWriter::_WriteMesh(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    bool const ascii = !_options.binary;
    // Other storages are read by triangle index, not by surface, so ASCII output gets a single
    // solid block whatever solidPerSurface says.
    if (_mesh->GetHybrid().GetState() != MStlHybrid::Standard)
    {
        if (ascii && !_WriteSolidLine("solid", _solid.name))
            return false;
        if (!_WriteNonStandard())
            return false;
        if (ascii && !_WriteSolidLine("endsolid", _solid.name))
            return false;
        return _FlushAndCheckResult();
    }
    MStlFeature const& main = *_mesh->GetMainFeature();
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, "TrevSDK.Triangles.Data.MStlFileWriter.WriteStlBase", main.GetNumTriangles(), false);
    std::vector<MStlSurface*> const surfaces = _SurfacesOf(main);
    if (ascii && !_options.solidPerSurface)
    {
        if (!_WriteSolidLine("solid", _solid.name))
            return false;
        for (MStlSurface const* surface : surfaces)
            if (!_WriteSurfaceTriangles(*surface, reporter))
                return false;
        if (!_WriteSolidLine("endsolid", _solid.name))
            return false;
    }
    else
    {
        // Binary output comes here too, whatever solidPerSurface says; it has no solid lines, so
        // only the facets follow each other.
        for (MStlSurface const* surface : surfaces)
        {
            std::string const name = surface->GetName() != nullptr ? surface->GetName() : "";
            if (ascii && !_WriteSolidLine("solid", name))
                return false;
            if (!_WriteSurfaceTriangles(*surface, reporter))
                return false;
            if (ascii && !_WriteSolidLine("endsolid", name))
                return false;
        }
    }
    return _FlushAndCheckResult();
}

// Opens the file and writes the header if that is still to be done, then adds facets only, without
// solid lines. The file stays open for more until Close.
bool MStlFileWriter::_Write(MStlSurface const& surface,
                            std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (!_InitForWritingTriangles(surface.GetStl()))
        return false;
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, "TrevSDK.Triangles.Data.MStlFileWriter.WriteStlSurface", surface.GetNumTriangles(), false);
    bool const ok = _WriteSurfaceTriangles(surface, reporter) && _CheckResult();
    // Without this, Close could commit a file that lacks part of the surface, since a failed
    // transformation leaves no error in the file itself.
    if (!ok)
        _failed = true;
    return ok;
}

// Each surface goes through the overload above, which finds the header already written and sets
// _failed on an error.
bool MStlFileWriter::_Write(MStlFeature const& feature,
                            std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (!_InitForWritingTriangles(feature.GetStl()))
        return false;
    unsigned long const count = feature.GetNumSurfaces(true);
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, "TrevSDK.Triangles.Data.MStlFileWriter.WriteStlFeature", count, false);
    for (MStlSurface const* surface : _SurfacesOf(feature))
    {
        // Each surface gets an equal share of the progress, whatever its size: 0.25 with four
        // surfaces. The division stands inside the loop, so a feature without surfaces never
        // reaches it.
        if (!_Write(*surface, reporter.CreateNestedDelegate(1.0 / static_cast<double>(count))))
            return false;
        ++reporter;
    }
    return _CheckResult();
}
