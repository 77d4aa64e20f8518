#pragma once

#include "triangles/data/editing/MStlGrowBorder.h"
#include "triangles/data/mesh/MBlockArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class MSAXStreamBinaryOut;
class MSAXStreamBinaryIn;
class MStlSurface;
class MStlTriangleList;
template <class T> struct DLIST_ELEMENT;

namespace TrevSDK::Common
{
class IProgressDelegate;
class IncrementalProgressReporter;
} // namespace TrevSDK::Common

// The header of a compressed mesh stream (18 bytes: version as signed 32-bit, the two flags as one byte
// each, the three index widths as unsigned 32-bit values, little-endian).
struct MStlCompressedStreamerParameters
{
    // The version the current writer produces; readers refuse newer streams.
    static constexpr long m_last_version = 200;

    long m_version = m_last_version;        // stream version
    bool m_withStructure = false;           // a structure block follows; triangle records carry numbers
    bool m_withSurfaces = false;            // surface numbers were asked for
    unsigned long m_pointIndexBytes = 4;    // width of point numbers, 1 to 4
    unsigned long m_triangleIndexBytes = 4; // width of triangle numbers, 1 to 4
    unsigned long m_surfaceIndexBytes = 4;  // width of surface numbers, 0 (none) to 4
};

// Writes the header. A short write throws TrevSDK::FileIO::MSAXError::MGenericWrite.
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& out, MStlCompressedStreamerParameters& parameters);
// Reads the header (the version sign-extended). A short read throws MSAXError::MGenericRead.
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& in, MStlCompressedStreamerParameters& parameters);

// The writer and the reader of the compressed mesh stream over a binary blob stream.
template <class Stream> class MStlCompressedStreamerOut;
template <class Stream> class MStlCompressedStreamerIn;

// Writes the triangles and points of a mesh's main feature (optionally with surface numbers or the
// surface structure) as the transcript of a region-growing traversal. One writer serves one Save.
template <> class MStlCompressedStreamerOut<MSAXStreamBinaryOut> : public MStlGrowBorder
{
public:
    // Keeps the mesh and the stream (neither owned; both outlive the writer); clears the border counts
    // and the status byte of every triangle of the main feature.
    MStlCompressedStreamerOut(MStlBase* mesh, MSAXStreamBinaryOut& out);
    ~MStlCompressedStreamerOut() override;

    // The version written (200 unless changed; 199 and below write the older record form).
    void SetVersion(long version) { _parameters.m_version = version; }
    long GetVersion() const { return _parameters.m_version; }

    // Writes the whole stream and answers true. The mesh keeps neighbour arrays for the duration (they
    // are made when it had none). Triangle and point tables the caller keeps open on the mesh receive the
    // triangles and the written points in stream order (with the structure block, in its order). Throws
    // TrevSDK::FileIO::MSAXError::MGenericWrite when a coordinate does not fit 32 bits, a coordinate
    // difference does not fit four bytes, or the stream refuses bytes.
    bool Save(bool withSurfaces, bool withStructure,
              std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr);

    // The width rules: bytes(u) is 1 below 256, 2 below 65536, 3 below 16777216, else 4; a signed value
    // takes bytes(2 |v|).
    static unsigned long RequiredBytes(unsigned long value);
    static unsigned long RequiredBytes(long value);

    // The parameters of the last Save.
    MStlCompressedStreamerParameters const& GetParameters() const { return _parameters; }

protected:
    void _SaveStructure();
    void _SaveExpansion();
    void _SaveCommonTriangleInfo(unsigned char typeByte);
    void _DetermineExpandType();
    void _SaveUnsignedLong(unsigned long value, int bytes);
    void _SaveSignedLong(long value, int bytes);
    // A seed corner's coordinate: its low 32 bits, two's complement, little-endian.
    void _SaveCoordinate(long value);
    // Hands the buffered bytes to the stream.
    void _Flush();

private:
    void _SaveByte(unsigned char byte);
    bool _IsWritten(MStlPoint const* point) const;
    void _MarkWritten(MStlPoint* point);
    unsigned long _PointNumber(MStlPoint const* point) const;
    int _ExpansionCorner() const;

    MSAXStreamBinaryOut& _out;
    MStlCompressedStreamerParameters _parameters;
    unsigned char _writtenFlag = 32;
    std::unique_ptr<MDataMask<MStlPoint, std::uint32_t>> _pointNumbers;
    std::unique_ptr<MDataMask<MStlTriangle, std::uint32_t>> _triangleNumbers;
    std::unique_ptr<MDataMask<MStlSurface, std::uint32_t>> _surfaceNumbers;
    std::uint32_t _numWritten = 0;
    std::vector<char> _buffer;
    // The mesh's triangle and point tables when a caller keeps them open: they receive the triangles and
    // written points in stream order (null otherwise).
    MBlockArray<MStlTriangle*>* _triangleTable = nullptr;
    MBlockArray<MStlPoint*>* _pointTable = nullptr;
};

// Reads a compressed mesh stream into a mesh (normally empty; with a structure block its surfaces must
// already exist). Every count, width and number read is checked against the stream and the tables; a
// damaged stream throws TrevSDK::FileIO::MSAXError::MGenericRead, and the mesh keeps what was read.
template <> class MStlCompressedStreamerIn<MSAXStreamBinaryIn> : public MStlGrowBorder
{
public:
    // Keeps the mesh and the stream (neither owned); clears the border counts and the status byte of
    // every triangle of the main feature.
    MStlCompressedStreamerIn(MStlBase* mesh, MSAXStreamBinaryIn& in);
    ~MStlCompressedStreamerIn() override;

    // Reports the read over the delegate: maximum the blob's size, value the bytes read so far.
    void SetReporterDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);

    // Reads the whole stream; triangle and point tables the caller keeps open on the mesh receive the new
    // triangles and points in stream order (with a structure block, in its order). False when the
    // version is newer than 200, when the structure block's surface
    // count differs from the mesh's, or when the progress was cancelled (after the whole read); true
    // otherwise. Throws MSAXError::MGenericRead for a truncated or inconsistent stream. The mesh's
    // neighbour-array setting is restored in every case.
    bool Load();

    // The parameters read from the header.
    MStlCompressedStreamerParameters const& GetParameters() const { return _parameters; }

protected:
    bool _LoadStructure();
    // One record; false at the end record.
    bool _LoadExpansion();
    // The type byte and the triangle info (number, or surface) of a record.
    void _LoadCommonTriangleInfo(unsigned char& typeByte, unsigned long& triangleNumber,
                                 MStlSurface*& surface);
    void _LoadUnsignedLong(unsigned long& value, int bytes);
    void _LoadSignedLong(long& value, int bytes);
    // A seed corner's coordinate: a 32-bit two's complement value, sign-extended.
    void _LoadCoordinate(long& value);
    void _ReportProgress();

private:
    void _Read(void* data, int size);
    unsigned long _Remaining() const;
    MStlPoint* _TablePoint(unsigned long number) const;
    MStlPoint* _NewPoint(long x, long y, long z);
    MStlTriangle* _MakeTriangle(MStlPoint* c0, MStlPoint* c1, MStlPoint* c2, unsigned long number,
                                MStlSurface* surface);
    [[noreturn]] static void _Corrupt(char const* what);

    MSAXStreamBinaryIn& _in;
    MStlCompressedStreamerParameters _parameters;
    unsigned char _writtenFlag = 32;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _delegate;
    std::unique_ptr<TrevSDK::Common::IncrementalProgressReporter> _reporter;
    std::int32_t _lastReported = 0;
    unsigned long _blobSize = 0;
    unsigned long _consumed = 0;
    std::vector<MStlPoint*> _points;
    std::vector<MStlSurface*> _surfaces;
    // With the structure: the placeholders by triangle number, their lists, and which are filled.
    std::vector<DLIST_ELEMENT<MStlTriangle>*> _placeholders;
    std::vector<MStlTriangleList*> _placeholderLists;
    std::vector<bool> _filled;
    unsigned long _numFilled = 0;
    // The mesh's triangle and point tables when a caller keeps them open: they receive the new triangles
    // and points in stream order (null otherwise).
    MBlockArray<MStlTriangle*>* _triangleTable = nullptr;
    MBlockArray<MStlPoint*>* _pointTable = nullptr;
};

using MStlCompressedStreamerOutSAX = MStlCompressedStreamerOut<MSAXStreamBinaryOut>;
using MStlCompressedStreamerInSAX = MStlCompressedStreamerIn<MSAXStreamBinaryIn>;
