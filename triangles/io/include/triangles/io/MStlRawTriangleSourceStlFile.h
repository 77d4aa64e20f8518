#pragma once

#include "triangles/io/MStlRawTrianglePipeline.h"
#include "triangles/io/MStlReadOptions.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::Triangles::Data
{
class MeshWorkerGroup;
}

// Base of the STL file sources: the read options and the read transformation.
class MStlRawTriangleSourceStlFileBase : public IStlRawTriangleReader
{
public:
    // The transformation of this source (valid once StartGeneratingTriangles ran).
    virtual MStlReadTransformation const* GetReadTransformation() const { return &_transformation; }

protected:
    explicit MStlRawTriangleSourceStlFileBase(MStlReadOptions const& options) : _options(options) {}
    // Fills the context's box from the transformation's extremes (valid when a scan was asked for).
    void _ProcessReadTransformation(MStlRawTrianglesContext& context);

    MStlReadOptions _options;
    MStlReadTransformation _transformation;
};

// The source of an ASCII STL stream. Each solid is one surface; a malformed facet, a facet with a
// non-finite coordinate and a facet outside any solid end the run with an error in the results that
// names the line.
class MStlRawTriangleSourceAsciiStlStream : public MStlRawTriangleSourceStlFileBase
{
public:
    // Reads the caller's stream (not owned; must outlive the source).
    MStlRawTriangleSourceAsciiStlStream(std::istream* in, MStlReadOptions const& options);
    // Opens the file of the path in binary mode and owns it; a file that cannot be opened leaves the
    // stream failed, so the run does not start.
    MStlRawTriangleSourceAsciiStlStream(std::string const& path, MStlReadOptions const& options);
    ~MStlRawTriangleSourceAsciiStlStream() override;

    bool StartGeneratingTriangles(MStlRawTrianglesContext& context) override;
    bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) override;
    void StopGeneratingTriangles() override {}
    // Moves to the next "solid"; its first word becomes the name (none when "facet" follows).
    bool GenerateSurface(std::string& name) override;
    // The stream's length divided by 206; the largest value when the length cannot be had.
    unsigned long long GetNumberOfTrianglesEstimate() const override;

    // Calculates the read transformation on the stream, as StartGeneratingTriangles does.
    void _GetReadTransformation();

private:
    std::unique_ptr<std::istream> _owned;
    std::istream* _in;
    std::string _solidName;
    unsigned long long _line = 1;     // line of the stream's position
    unsigned long long _nameLine = 0; // line of the last "solid" or "endsolid" (its words are names)
};

// Binary STL sources: the header, its colour, material and flags, and the records.
class MStlRawTriangleSourceBinaryBase : public MStlRawTriangleSourceStlFileBase
{
public:
    // The one surface: true the first time (name untouched), false afterwards.
    bool GenerateSurface(std::string& name) override;
    // The header's count before the header was processed, the number to read afterwards.
    unsigned long long GetNumberOfTrianglesEstimate() const override { return _numberOfTriangles; }

protected:
    explicit MStlRawTriangleSourceBinaryBase(MStlReadOptions const& options)
        : MStlRawTriangleSourceStlFileBase(options)
    {
    }
    // Calculates the read transformation where the source can; nothing here.
    virtual void _GetReadTransformation() {}
    // Reads colour, material and flags from the header and fixes the number to read.
    void _ProcessHeaderData(MStlRawTrianglesContext& context);

    long long _size = 0;
    unsigned long long _numberOfTriangles = 0;
    unsigned char _header[StlBinaryHeaderSize] = {};
    bool _surfaceGenerated = false;
    unsigned long long _recordIndex = 0; // records read so far, for error messages
};

// The source of a binary STL stream.
class MStlRawTriangleSourceBinaryStlStream : public MStlRawTriangleSourceBinaryBase
{
public:
    // Reads the caller's stream (not owned; must outlive the source).
    MStlRawTriangleSourceBinaryStlStream(std::istream* in, MStlReadOptions const& options);
    // Opens the file of the path in binary mode and owns it (failed when it cannot be opened).
    MStlRawTriangleSourceBinaryStlStream(std::string const& path, MStlReadOptions const& options);
    ~MStlRawTriangleSourceBinaryStlStream() override;

    // False for a failed stream and for one shorter than 85 bytes (with an error in the results).
    bool StartGeneratingTriangles(MStlRawTrianglesContext& context) override;
    // The next record; false when it cannot be read or has a non-finite corner (then the results
    // carry an error and the record is consumed, so the next one starts at the right place).
    bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) override;
    // As GenerateTriangle call by call; the records of a block are converted by several threads of the
    // thread settings.
    void GenerateTriangles(MStlRawTriangleBatch& batch, std::size_t attempts) override;
    // Gives the memory of the records read ahead back.
    void StopGeneratingTriangles() override;

protected:
    void _GetReadTransformation() override;

private:
    // Reads the next block of records (the one of record `index`); false with an error when none is left.
    bool _ReadChunk(unsigned long long index);
    // Converts n records of the block from the current one on into the batch after its first `filled`
    // triangles (the batch's vectors keep at least that many); returns the triangles it holds then.
    std::size_t _ConvertRecords(std::size_t n, MStlRawTriangleBatch& batch, std::size_t filled);

    static constexpr std::size_t _chunkRecords = 32768;
    std::unique_ptr<std::istream> _owned;
    std::istream* _in;
    std::vector<unsigned char> _chunk; // records read ahead
    std::size_t _chunkAt = 0;          // the next record's offset in the chunk
    std::vector<unsigned char> _status; // of each record converted at once
    // The threads that convert the blocks, kept from the first block to the end of the run.
    std::unique_ptr<TrevSDK::Triangles::Data::MeshWorkerGroup> _workers;
};

// Sets the transformation's scale and, as the position mode and scan flag ask, scans the stream for
// the extremes, computes the offset and OR-s the overflow result. The stream is left where it was.
template <typename Stream>
void CalculateReadTransformation(MStlReadResults& results, Stream& in, MStlReadTransformation& transformation,
                                 MStlReadOptions const& options);
