/*
 * Writes triangles as binary or ASCII STL to a file that is kept only when Close commits it. The
 * state runs from 0 (not opened) through 1 (opened) and 2 (header done) to 3 (closed or failed to
 * open), and Write moves it forward as far as needed. Triangles come from a mesh or, without one,
 * from a source, and end in the _Write for MStlFileTriangle, which scales, transforms and stores
 * them. Failures gather in _failed, which keeps Close from committing.
 */
#include "triangles/io/MStlFileWriter.h"

#include "MStlAtomicOutputFile.h"
#include "common/progress/ProgressReporters.h"
#include "common/string/StringConversion.h"
#include "math/mathcore/MMScaledLength.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <cstring>
#include <limits>

namespace
{

// A zero vector stays as it is, so a facet without area does not divide by zero. (0, 3, 4) has
// length 5 and becomes (0, 0.6, 0.8).
void _Normalize(MMPoint3d<double>& v)
{
    double const length = MMScaledLength(v.x, v.y, v.z);
    if (length > 0.0)
        v.Set(v.x / length, v.y / length, v.z / length);
}

// Binary STL is little-endian, so the bytes are taken by shifts and do not depend on the host's
// byte order: 300 gives 44, 1, 0, 0.
void _Put32(unsigned char* out, unsigned int value)
{
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

} // namespace

MStlFileWriter::MStlFileWriter(MStlWriteOptions const& options) : _options(options) {}

// A file still open is finished as by Close, but the result is lost; a caller that must know
// whether the file was kept calls Close first.
MStlFileWriter::~MStlFileWriter()
{
    if (_state != 0 && _file)
        Close();
}

// A null path becomes the empty name, which OpenWrite refuses.
void MStlFileWriter::SetFileName(char const* path)
{
    _fileName = path ? path : "";
}

// The source is used only while no mesh is set, since Write prefers _mesh.
void MStlFileWriter::SetSourceToWrite(std::shared_ptr<IStlRawTriangleSource> source,
                                      MStlFileWriterSolidInfo const& solid)
{
    _source = std::move(source);
    _solid = solid;
}

// A clone is kept, so the caller's object need not outlive the call. Null and identity both leave
// no transformation, and _Write then skips that step.
void MStlFileWriter::SetWriteTransformation(MMTransform const* transformation)
{
    _transformation.reset();
    if (transformation != nullptr && !transformation->IsIdentity())
        _transformation.reset(transformation->Clone());
}

// Starts a fresh file from any state, also after Close. A file still open from before is discarded
// uncommitted when _file is replaced.
bool MStlFileWriter::OpenWrite()
{
    _file = std::make_unique<MStlAtomicOutputFile>(
        StringConversion::ConvertTrevStringToMultiByteString(_fileName));
    if (_fileName.empty() || !_file->Open(!_options.binary))
    {
        _file.reset();
        _state = 3;
        return false;
    }
    _numTriangles = 0;
    _failed = false;
    _state = 1;
    return true;
}

bool MStlFileWriter::WriteHeader(MStlFileWriterSolidInfo const& solid)
{
    if (!_file)
        return false;
    // ASCII has no header block; its solid lines come with the triangles, so only the state moves
    // on.
    if (_options.binary)
    {
        // The texts and values take at most 49 bytes (36 for colour and material, 6 for ISSUP, 6
        // for SOLID or FACES, 1 for the zero), well inside the 80 of a binary STL header. A longer
        // text added here has to respect that limit, as nothing checks it.
        unsigned char header[StlBinaryDataOffset];
        std::memset(header, ' ', StlBinaryHeaderSize);
        std::size_t at = 0;
        auto text = [&](char const* s) {
            std::size_t const n = std::strlen(s);
            std::memcpy(header + at, s, n);
            at += n;
        };
        if (_options.color)
        {
            MStlMaterial const& m = solid.material;
            text("COLOR=");
            _Put32(header + at, m.m_diffuse);
            at += 4;
            text(",MATERIAL=");
            _Put32(header + at, m.m_ambient);
            _Put32(header + at + 4, m.m_specular);
            _Put32(header + at + 8, m.m_emissive);
            unsigned int shininess;
            // The bit pattern is stored, not a number converted to an integer.
            std::memcpy(&shininess, &m.m_shininess, 4);
            _Put32(header + at + 12, shininess);
            at += 16;
        }
        if (solid.support)
            text(";ISSUP");
        text(solid.supposedSolid ? ";SOLID" : ";FACES");
        header[at++] = 0;
        // The count is still 0 after OpenWrite; Close writes the final one over it.
        _Put32(header + StlBinaryHeaderSize, _numTriangles);
        if (_file->File().WRITE(header, StlBinaryDataOffset) != StlBinaryDataOffset)
            _failed = true;
    }
    _state = 2;
    return _CheckResult();
}

bool MStlFileWriter::_InitForWritingTriangles()
{
    if (_mesh != nullptr)
        return _InitForWritingTriangles(_mesh);
    // State 3 is not reopened implicitly, so writing after Close fails until OpenWrite is called.
    if (_state == 3)
        return false;
    if (_state == 0 && !OpenWrite())
        return false;
    if (_state == 1 && !WriteHeader(_solid))
        return false;
    return _file && _CheckResult() && _state == 2;
}

bool MStlFileWriter::_WriteSolidLine(char const* keyword, std::string const& name)
{
    std::string const text = StringConversion::ConvertTrevStringToMultiByteString(name);
    // An empty name still leaves the blank after the keyword.
    return _file->File().FPRINTF("%s %s\n", keyword, text.c_str()) && _CheckResult();
}

bool MStlFileWriter::Write(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (!_InitForWritingTriangles())
        return false;
    if (_mesh != nullptr)
    {
        bool const ok = _WriteMesh(progress);
        if (!ok)
            _failed = true;
        return ok;
    }
    if (!_source)
    {
        // Marking the run as failed makes a later Close discard the file, which already has its
        // header.
        _failed = true;
        return false;
    }
    MStlRawTrianglesContext context;
    if (!_source->StartGeneratingTriangles(context))
    {
        _failed = true;
        return false;
    }
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, "TrevSDK.Triangles.Data.MStlFileWriter.WriteStlBase",
        context.countKnown ? context.numberOfTriangles : 0, false);
    bool const ascii = !_options.binary;
    bool const perSurface = ascii && _options.solidPerSurface;
    std::string surfaceName;
    // A source without surfaces still gets one pass of the loop below, under the name of the
    // solid.
    bool hasSurface = _source->GenerateSurface(surfaceName);
    bool ok = true;
    if (ascii && !perSurface)
        ok = _WriteSolidLine("solid", _solid.name);
    while (ok)
    {
        std::string const blockName = hasSurface ? surfaceName : _solid.name;
        if (perSurface)
            ok = _WriteSolidLine("solid", blockName);
        MStlRawTriangle raw;
        MStlFileTriangle file;
        while (ok && _source->GenerateTriangle(raw, file))
        {
            ++reporter;
            ok = _Write(raw);
            // Both are reset so that no value of the last triangle, such as its colour, carries
            // over into the next.
            raw = MStlRawTriangle();
            file = MStlFileTriangle();
        }
        if (ok && perSurface)
            ok = _WriteSolidLine("endsolid", blockName);
        if (!ok || !hasSurface || !(hasSurface = _source->GenerateSurface(surfaceName)))
            break;
    }
    _source->StopGeneratingTriangles();
    // A mesh source ends early, as if its triangles were all given, when its storage cannot be read.
    if (auto const* meshSource = dynamic_cast<MStlRawTriangleSourceStlBase const*>(_source.get()))
        ok = ok && meshSource->GetStorageError().empty();
    if (ok && ascii && !perSurface)
        ok = _WriteSolidLine("endsolid", _solid.name);
    // Flushing brings out errors of buffered output before success is reported. The file stays
    // open and is not yet committed.
    ok = ok && _FlushAndCheckResult();
    if (!ok)
        _failed = true;
    return ok;
}

// The normal is the cross product of the edges from corner 0, so it follows the corner order:
// (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Corners become double before the subtraction, which
// keeps large integer coordinates from overflowing.
MStlFileTriangle MStlFileWriter::_FacetOf(MStlRawTriangle const& raw)
{
    MStlFileTriangle triangle;
    for (int i = 0; i < 3; ++i)
        triangle.corners[i].Set(static_cast<double>(raw.corners[i].x), static_cast<double>(raw.corners[i].y),
                                static_cast<double>(raw.corners[i].z));
    MMPoint3d<double> const a = triangle.corners[1] - triangle.corners[0];
    MMPoint3d<double> const b = triangle.corners[2] - triangle.corners[0];
    triangle.normal.Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    _Normalize(triangle.normal);
    return triangle;
}

bool MStlFileWriter::_Write(MStlRawTriangle const& raw)
{
    // A collapsed triangle is skipped without an error and is not counted.
    if (raw.IsCollapsed())
        return _CheckResult();
    if (_options.binary && _numTriangles == std::numeric_limits<unsigned int>::max())
        return false; // the binary count cannot hold more
    MStlFileTriangle triangle = _FacetOf(raw);
    triangle.attribute = _options.color ? ConvertTo16BitValue(raw.color) : 0;
    if (!_Write(triangle))
        return false;
    ++_numTriangles;
    return _CheckResult();
}

// Does not touch _numTriangles; each caller counts after a successful return, so the binary count
// matches the facets written.
bool MStlFileWriter::_Write(MStlFileTriangle const& input)
{
    MStlFileTriangle triangle = input;
    try
    {
        if (_transformation)
        {
            if (!_transformation->Transform(triangle.normal, true))
                return false;
            auto const* matrix = dynamic_cast<MMTransformMatrix const*>(_transformation.get());
            // Only an orthonormal matrix is known to keep the length of the normal at 1.
            if (matrix == nullptr || !matrix->IsOrthoNormal())
                _Normalize(triangle.normal);
        }
        for (auto& corner : triangle.corners)
        {
            // Scaling comes first, so a translation acts in scaled units: with scale 0.5 and a
            // shift of 3, x = 10 becomes 8, not 6.5.
            corner.Set(corner.x * _options.scale, corner.y * _options.scale, corner.z * _options.scale);
            if (_transformation && !_transformation->Transform(corner, false))
                return false;
        }
    }
    catch (...)
    {
        return false; // a transformation that cannot be applied
    }
    return triangle.Write(_file->File(), _options.binary);
}

bool MStlFileWriter::_CheckResult()
{
    return _file && _file->File().GET_RESULT() == 0;
}

bool MStlFileWriter::_FlushAndCheckResult()
{
    return _file && _file->File().FLUSH() && _CheckResult();
}

bool MStlFileWriter::_ReleaseFile()
{
    // Commit runs last and only if nothing failed before it.
    bool const ok = !_failed && _CheckResult() && _file->Commit();
    _file.reset(); // an uncommitted file is discarded with its object
    _state = 3;
    return ok;
}

bool MStlFileWriter::Close()
{
    if (!_file)
        return false;
    if (_options.binary && !_failed && _CheckResult())
    {
        // The number of triangles is known only now, so it replaces the count right behind the
        // header text.
        unsigned char count[4];
        _Put32(count, _numTriangles);
        if (!_file->File().SEEK(StlBinaryHeaderSize, 0) || _file->File().WRITE(count, 4) != 4)
            _failed = true;
    }
    return _ReleaseFile();
}
