/*
 * Reads the triangles of a text STL stream word by word, from a caller's stream or from a file it
 * opens itself. Starting works out the coordinate transformation; after that GenerateSurface moves
 * to the next solid and GenerateTriangle takes one facet per call. The two share the stream
 * position, the line count and the solid's name, so each carries on where the other stopped. An
 * error recorded in the results makes both answer false from then on.
 */
#include "MStlAsciiParser.h"
#include "common/string/StringConversion.h"
#include "triangles/io/MStlRawTriangleSourceStlFile.h"

#include <fstream>
#include <limits>

namespace
{

// Converts a file triangle's corners into the raw triangle; false when one does not fit.
bool _TransformCorners(MStlReadTransformation const& transformation, MStlFileTriangle const& file,
                       MStlRawTriangle& raw)
{
    bool fits = true;
    // Transform stands left of && so that it runs for all three corners; the other way round,
    // corners after the first misfit would stay unconverted.
    for (int i = 0; i < 3; ++i)
        fits = transformation.Transform(file.corners[i], raw.corners[i]) && fits;
    return fits;
}

} // namespace

MStlRawTriangleSourceAsciiStlStream::MStlRawTriangleSourceAsciiStlStream(std::istream* in,
                                                                         MStlReadOptions const& options)
    : MStlRawTriangleSourceStlFileBase(options), _in(in)
{
}

// Binary mode keeps stream positions equal to byte offsets, which the seeking below relies on. A
// path that cannot be opened shows only in StartGeneratingTriangles, as a stream that is not good.
// _in is taken from _owned, so _owned has to be declared before it.
MStlRawTriangleSourceAsciiStlStream::MStlRawTriangleSourceAsciiStlStream(std::string const& path,
                                                                         MStlReadOptions const& options)
    : MStlRawTriangleSourceStlFileBase(options),
      _owned(std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary)), _in(_owned.get())
{
}

MStlRawTriangleSourceAsciiStlStream::~MStlRawTriangleSourceAsciiStlStream() = default;

void MStlRawTriangleSourceAsciiStlStream::_GetReadTransformation()
{
    CalculateReadTransformation(_results, *_in, _transformation, _options);
}

bool MStlRawTriangleSourceAsciiStlStream::StartGeneratingTriangles(MStlRawTrianglesContext& context)
{
    if (_in == nullptr || !_in->good())
    {
        _results.SetError("the ASCII STL input cannot be read");
        return false;
    }
    context.countKnown = false;
    _GetReadTransformation();
    _ProcessReadTransformation(context);
    return true;
}

bool MStlRawTriangleSourceAsciiStlStream::GenerateSurface(std::string& name)
{
    if (_in == nullptr || !_in->good() || !_results.error.empty())
        return false;
    MStlAsciiWordReader reader(*_in, _line, _nameLine);
    std::string word;
    while (reader.Next(word))
    {
        if (StlKeywordEquals(word, "facet"))
        {
            _results.SetError("line " + std::to_string(reader.WordLine()) + ": a facet outside of any solid");
            return false;
        }
        if (!StlKeywordEquals(word, "solid"))
            continue;
        _nameLine = reader.WordLine();
        // The word after "solid" may be a name or already the first facet, so the place and line
        // number are kept for stepping back.
        std::streampos const position = _in->tellg();
        unsigned long long const line = _line;
        if (!reader.Next(word))
            return true; // "solid" ends the stream: an empty surface
        if (StlKeywordEquals(word, "facet"))
        {
            // A solid without a name: give the facet back.
            _in->clear();
            // Reading that word may have run into the end of the stream; the flags are cleared
            // first because seekg does nothing on a failed stream.
            _in->seekg(position);
            _line = line;
            return true;
        }
        _solidName = word;
        name = StringConversion::ConvertMultiByteStringToTrevString(word);
        return true;
    }
    return false;
}

bool MStlRawTriangleSourceAsciiStlStream::GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file)
{
    if (_in == nullptr || !_in->good() || !_results.error.empty())
        return false;
    MStlAsciiWordReader reader(*_in, _line, _nameLine);
    std::string error;
    switch (ReadStlAsciiFacet(reader, _solidName, file, error))
    {
    case EStlAsciiFacet::Facet:
        if (!_TransformCorners(_transformation, file, raw))
        {
            // The triangle is still handed out by this call; the recorded error stops the next
            // one.
            _results.overflow = true;
            _results.SetError("line " + std::to_string(reader.WordLine()) +
                              ": a corner coordinate does not fit the internal coordinate range");
        }
        return true;
    case EStlAsciiFacet::Error:
        _results.SetError(error);
        return false;
    default:
        return false;
    }
}

// Answers the largest value when the size cannot be found, and puts the read position back. A file
// of 20600 bytes is estimated at 20600 / 206 = 100 triangles.
unsigned long long MStlRawTriangleSourceAsciiStlStream::GetNumberOfTrianglesEstimate() const
{
    if (_in == nullptr)
        return std::numeric_limits<unsigned long long>::max();
    std::streampos const here = _in->tellg();
    if (here == std::streampos(-1))
        return std::numeric_limits<unsigned long long>::max();
    _in->seekg(0, std::ios::end);
    std::streampos const end = _in->tellg();
    _in->seekg(here);
    if (end == std::streampos(-1))
        return std::numeric_limits<unsigned long long>::max();
    return static_cast<unsigned long long>(static_cast<long long>(end)) / 206;
}
