#pragma once

// The writer and reader of a "slicestack" element.

#include "am/qrxfileio/SliceStackDefault.h"

#include <cstdint>
#include <vector>

class M2DSlice;
class M2DSliceContour;
class MFile;

namespace Format_3MF
{

/// Writes the children of a "slicestack" element that the model part opened. False when the range
/// starts past the slices or a coordinate lies outside the 32-bit range of the format.
class SliceStackDefaultWrite : public ISAXPersistHelper, public XMLWriteHandler
{
public:
    SliceStackDefaultWrite(SliceStackDefault const* stack, PackageWriteContext* ctx);
    bool Write(MSAXWriter& writer) const override;

private:
    bool _WriteReferences(MSAXWriter& writer, M2DSliceStack const& stack) const;
    bool _WriteSlice(MSAXWriter& writer, M2DSlice const& slice) const;
    std::string _Length(std::int64_t internal) const;
    MFile* _BinaryFile() const;

    SliceStackDefault const* _stack;
    std::string _prefix;
    double _perMm;
};

/// Reads a "slicestack" element into the resource's stack. Throws Exception for a length that is no
/// number or outside the coordinate range, a "ztop" not above the one before, binary points past the
/// binary part and a "sliceref" into its own part.
class SliceStackDefaultRead : public ISAXPersistHelper, public XMLReadHandler, public ISAXAttributeHandler
{
public:
    struct Vertex
    {
        double x = 0.0; ///< model units
        double y = 0.0;
    };

    SliceStackDefaultRead(SliceStackDefault* stack, PackageReadContext* ctx);
    void HandleAttributes(MSAXReader& reader) override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;

private:
    std::int64_t _Convert(double modelUnits) const;
    double _Number(MSAXReader& reader, char const* name, bool& present) const;
    void _AddVertex(std::int64_t index);
    void _ReadBinary(std::int64_t position, std::uint64_t count);
    void _EndPolygon();

    SliceStackDefault* _stack;
    std::string _prefix;
    M2DSlice* _slice = nullptr;
    M2DSliceContour* _contour = nullptr;
    std::vector<Vertex> _vertices;
    double _zBelow = 0.0;
    bool _haveSlice = false;
    double _lastTop = 0.0;
    double _scale;
    // The vertex indices of the open XML polygon: its start and the last one added (-1 for none).
    std::int64_t _startVertex = -1;
    std::int64_t _lastVertex = -1;
    std::uint64_t _polygonPoints = 0;
};

} // namespace Format_3MF
