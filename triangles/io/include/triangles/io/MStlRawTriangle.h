#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/attributes/MStlColor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iosfwd>
#include <string>

class MFile;

// Size in bytes of one binary STL facet record and of the binary file's header with its count.
inline constexpr unsigned long StlBinaryRecordSize = 50;
inline constexpr unsigned long StlBinaryHeaderSize = 80;
inline constexpr unsigned long StlBinaryDataOffset = 84;

// A triangle as it travels between raw-triangle sources and targets: corners in internal units
// (MInternalUnits) and a colour (undefined when the triangle has none).
class MStlRawTriangle
{
public:
    MMPoint3dIntegerTypes<long> corners[3]; ///< the corners in stored order, internal units
    MStlColor color;                        ///< the triangle's colour; undefined white by default

    // True when two corners are equal in all three coordinates.
    bool IsCollapsed() const;
};

// A triangle in the form of an STL file: double corners in file units, a normal and the 16-bit
// attribute word of the binary record. Default construction zeroes everything.
class MStlFileTriangle
{
public:
    MMPoint3d<double> corners[3]; ///< the corners in stored order, file units
    MMPoint3d<double> normal;     ///< the facet normal as stored (not checked)
    std::uint16_t attribute = 0;  ///< the attribute word of the binary record

    // True when all nine corner coordinates are finite; the normal and attribute are not looked at.
    bool Check() const
    {
        for (auto const& corner : corners)
            if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z))
                return false;
        return true;
    }

    // One binary record (binary true) or one ASCII facet of an unnamed solid. False at the end of the
    // input, for a malformed facet or when Check() fails (the record is consumed in every case).
    bool Read(std::istream& in, bool binary);
    // One 50-byte record from the stream; false when it is short or Check() fails.
    bool ReadBinary(std::istream& in);
    // One 50-byte record from the file through its typed reads; false as ReadBinary.
    bool Read(MFile& file);
    // One ASCII facet of the solid named solidName (empty: unnamed, "endsolid" never ends it). False at
    // the end of the solid or the stream, for a malformed facet, or when Check() fails.
    bool ReadAscii(std::istream& in, std::string const& solidName);

    // One binary record (binary true; corners and normal narrowed to float) or one ASCII facet.
    // True when the output reports no error afterwards.
    bool Write(FILE* out, bool binary) const;
    bool Write(MFile& out, bool binary) const;
    bool Write(std::ostream& out, bool binary) const;

    // Fills the 50-byte binary record of this triangle into record (50 bytes, little-endian).
    void ToBinaryRecord(unsigned char* record) const;
    // Sets this triangle from a 50-byte binary record and answers Check().
    bool FromBinaryRecord(unsigned char const* record)
    {
        float values[12]; // normal and corners, little-endian as the machine's
        std::memcpy(values, record, sizeof(values));
        normal.Set(values[0], values[1], values[2]);
        for (int i = 0; i < 3; ++i)
            corners[i].Set(values[3 + 3 * i], values[4 + 3 * i], values[5 + 3 * i]);
        attribute = static_cast<std::uint16_t>(record[48] | (record[49] << 8));
        return Check();
    }
};

// True when the value is finite (not NaN, not an infinity).
bool CheckFloat(double value);

// Converts one ASCII STL number word strictly as a C-locale double that uses every character (nan,
// inf and infinity in any case, with optional sign, included). False, value untouched, for any other
// word ("abc", "1.5mm", "2,5").
bool _TryLexicalCastFloat(std::string const& word, double& value);

// The shared knowledge of one run, filled by the source before the target starts.
class MStlRawTrianglesContext
{
public:
    // The extent of what a source is going to produce, in internal units.
    struct BBox
    {
        bool valid = false;                                       ///< the corners hold an extent
        long min[3] = {2147483647L, 2147483647L, 2147483647L};    ///< minimum corner x, y, z
        long max[3] = {-2147483648L, -2147483648L, -2147483648L}; ///< maximum corner x, y, z
    };

    bool withColors = true;                   ///< the target should keep per-triangle colours
    bool countKnown = false;                  ///< numberOfTriangles is exact
    unsigned long long numberOfTriangles = 0; ///< the number of triangles when countKnown
    BBox box;                                 ///< the extent of the triangles to come
};
