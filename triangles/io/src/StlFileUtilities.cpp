/*
 * Inspects STL files without building a mesh: tells text from binary, finds the coordinate
 * extremes, checks a binary header against the file size, estimates the triangle count and
 * suggests a scale. Most entry points first look for text keywords near the read position and then
 * take one of two paths: text goes through MStlFileReader with a small collecting target, while
 * binary data is handled by record arithmetic on the file size. The stream scans note the read
 * position at the start and seek back to it at the end.
 */
#include "triangles/io/StlFileUtilities.h"

#include "common/filesystem/MFile.h"
#include "common/string/StringConversion.h"
#include "triangles/io/MStlFileReader.h"
#include "triangles/io/MStlRawTriangleTargets.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace TrevSDK::Triangles::IO
{

namespace
{

constexpr double _largest = std::numeric_limits<double>::max();

bool _Contains(char const* bytes, unsigned long size, char const* phrase)
{
    std::size_t const length = std::strlen(phrase);
    if (size < length)
        return false;
    // The search is bounded by the size because the bytes carry no terminator and may contain
    // zeros.
    return std::search(bytes, bytes + size, phrase, phrase + length) != bytes + size;
}

void _ResetExtremes(double& xMin, double& xMax, double& yMin, double& yMax, double& zMin, double& zMax)
{
    // The range starts inverted so that the first corner replaces both ends; without any record
    // the minimum stays above the maximum.
    xMin = yMin = zMin = _largest;
    xMax = yMax = zMax = -_largest;
}

// Widens the extremes by the corners; a NaN leaves them unchanged (the comparisons are false).
void _Widen(MStlFileTriangle const& triangle, double* minimum[3], double* maximum[3])
{
    for (auto const& corner : triangle.corners)
        for (int axis = 0; axis < 3; ++axis)
        {
            if (corner[axis] < *minimum[axis])
                *minimum[axis] = corner[axis];
            if (corner[axis] > *maximum[axis])
                *maximum[axis] = corner[axis];
        }
}

} // namespace

bool StlFileUtilities::IsAscii(char* buffer, unsigned long const& size)
{
    // Lowercases the caller's buffer in place, so its contents are changed afterwards. The cast to
    // unsigned char is needed because tolower is undefined for negative values other than EOF.
    for (unsigned long i = 0; i < size; ++i)
        buffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(buffer[i])));
    // The decision rests on facet keywords and not on a leading "solid", which a binary header may
    // contain as well.
    return _Contains(buffer, size, "facet normal") || _Contains(buffer, size, "outer loop");
}

bool StlFileUtilities::IsAscii(std::istream& in)
{
    std::streampos const here = in.tellg();
    if (here == std::streampos(-1))
        return false;
    in.seekg(0, std::ios::end);
    std::streampos const end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1))
        return false;
    long long const available = static_cast<long long>(end);
    // Caps the sample at the array's 300 bytes: a 120-byte file gives 120, a 5000-byte file gives
    // 300.
    unsigned long const n = static_cast<unsigned long>(std::clamp<long long>(available, 0, 300));
    char bytes[300];
    if (!in.read(bytes, static_cast<std::streamsize>(n)))
        return false;
    // Goes back so that the scan chosen from the answer starts where this one did.
    in.seekg(here);
    if (n == 0)
        return false;
    return IsAscii(bytes, n);
}

bool StlFileUtilities::IsAscii(std::string const& path)
{
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in)
        return false;
    return IsAscii(in);
}

bool StlFileUtilities::ScanFileForExtremes(std::istream& in, double& xMin, double& xMax, double& yMin,
                                           double& yMax, double& zMin, double& zMax)
{
    if (IsAscii(in))
        return ScanFileForExtremesAscii(in, xMin, xMax, yMin, yMax, zMin, zMax);
    return ScanFileForExtremesBinary(in, xMin, xMax, yMin, yMax, zMin, zMax);
}

bool StlFileUtilities::ScanFileForExtremesBinary(std::istream& in, double& xMin, double& xMax, double& yMin,
                                                 double& yMax, double& zMin, double& zMax)
{
    _ResetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    std::streampos const here = in.tellg();
    in.seekg(0, std::ios::end);
    long long const size = static_cast<long long>(in.tellg());
    // Records are found from the start of the stream, whatever the position was on entry.
    in.seekg(static_cast<std::streamoff>(StlBinaryDataOffset));
    double* minimum[3] = {&xMin, &yMin, &zMin};
    double* maximum[3] = {&xMax, &yMax, &zMax};
    // The comparison is signed: a stream shorter than the header gives a negative difference and
    // skips the loop.
    if (size - static_cast<long long>(StlBinaryDataOffset) >= static_cast<long long>(StlBinaryRecordSize))
    {
        // The count comes from the size, not from the header, and an incomplete last record is
        // dropped: 204 bytes give (204 - 84) / 50 = 2.
        long long const records = (size - static_cast<long long>(StlBinaryDataOffset)) /
                                  static_cast<long long>(StlBinaryRecordSize);
        unsigned char record[StlBinaryRecordSize];
        MStlFileTriangle triangle;
        for (long long i = 0; i < records; ++i)
        {
            if (!in.read(reinterpret_cast<char*>(record), sizeof(record)))
                break;
            triangle.FromBinaryRecord(record); // records that fail the check still count
            _Widen(triangle, minimum, maximum);
        }
    }
    // After a read cut short the stream is in a failed state, so this seek has no effect and the
    // result is false.
    in.seekg(here);
    return in.good();
}

bool StlFileUtilities::ScanFileForExtremesAscii(std::istream& in, double& xMin, double& xMax, double& yMin,
                                                double& yMax, double& zMin, double& zMax)
{
    std::streampos const here = in.tellg();
    auto box = std::make_shared<MStlRawTriangleTargetBoundingBox>();
    MStlFileReader reader(
        MStlReadOptions(10000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>()));
    reader.SetInputStream(&in);
    // The box is shared with the reader, so it can still be queried here once reading is done.
    reader.SetTarget(box);
    reader.Read(nullptr);
    MBoundingBox3D<double> const& b = box->GetBoundingBox();
    xMin = b.GetMin(0);
    xMax = b.GetMax(0);
    yMin = b.GetMin(1);
    yMax = b.GetMax(1);
    zMin = b.GetMin(2);
    zMax = b.GetMax(2);
    // Reading up to the end can leave eofbit and failbit set, and seekg does nothing while failbit
    // is set; the flags are cleared first so that the position can be restored.
    if (in.eof())
        in.clear();
    in.seekg(here);
    return in.good();
}

bool StlFileUtilities::ScanFileForExtremes(MFile& file, double& xMin, double& xMax, double& yMin,
                                           double& yMax, double& zMin, double& zMax)
{
    long long const here = file.TELL();
    file.SEEK(static_cast<long long>(StlBinaryDataOffset), 0);
    long long const size = file.SIZE();
    _ResetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    double* minimum[3] = {&xMin, &yMin, &zMin};
    double* maximum[3] = {&xMax, &yMax, &zMax};
    if (size >= static_cast<long long>(StlBinaryDataOffset + StlBinaryRecordSize))
    {
        long long const records = (size - static_cast<long long>(StlBinaryDataOffset)) /
                                  static_cast<long long>(StlBinaryRecordSize);
        MStlFileTriangle triangle;
        for (long long i = 0; i < records; ++i)
        {
            triangle.Read(file); // records that fail the check still count
            _Widen(triangle, minimum, maximum);
        }
    }
    // Puts the caller's file back to the position noted on entry.
    file.SEEK(here, 0);
    return true;
}

bool StlFileUtilities::ScanFileForExtremes(char const* path, double& xMin, double& xMax, double& yMin,
                                           double& yMax, double& zMin, double& zMax)
{
    // A null path is replaced before the conversion, which therefore gets a valid string in either
    // case.
    std::string const name = StringConversion::ConvertTrevStringToMultiByteString(path ? path : "");
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in)
        return false;
    if (IsAscii(in))
        return ScanFileForExtremesAscii(in, xMin, xMax, yMin, yMax, zMin, zMax);
    return ScanFileForExtremesBinary(in, xMin, xMax, yMin, yMax, zMin, zMax);
}

bool StlFileUtilities::ScanFileForExtremes(MBoundingBox3D<double>& box, char const* path)
{
    double xMin, xMax, yMin, yMax, zMin, zMax;
    if (!ScanFileForExtremes(path, xMin, xMax, yMin, yMax, zMin, zMax))
        return false;
    // Two opposite corners are enough to span the extremes. The box is not reset here, so whatever
    // it held before still counts.
    box.AddPoint(xMin, yMin, zMin);
    box.AddPoint(xMax, yMax, zMax);
    return true;
}

bool StlFileUtilities::VerifyHeaderConsistency(std::string const& path)
{
    // An empty text means that no inconsistency was found.
    return HeaderInconsistency(path).empty();
}

std::string StlFileUtilities::HeaderInconsistency(std::string const& path)
{
    try
    {
        // Text files have no count to compare and pass at once. A file that cannot be opened also
        // yields false here and is reported by the open below.
        if (IsAscii(path))
            return {};
        std::ifstream in(path, std::ios::in | std::ios::binary);
        if (!in)
            return "the file cannot be opened";
        in.seekg(0, std::ios::end);
        long long const size = static_cast<long long>(in.tellg());
        in.seekg(0);
        if (size < static_cast<long long>(StlBinaryDataOffset + StlBinaryRecordSize))
            return "a binary STL file needs at least " + std::to_string(StlBinaryDataOffset + StlBinaryRecordSize) +
                   " bytes (its header and one triangle), this one has " + std::to_string(size);
        unsigned char header[StlBinaryDataOffset];
        if (!in.read(reinterpret_cast<char*>(header), sizeof(header)))
            return "the file's header cannot be read";
        // The count is stored lowest byte first: 2C 01 00 00 gives 44 + 256 = 300. The top byte is
        // widened before its shift, as a value of 128 or more shifted by 24 would not fit a signed
        // 32-bit int.
        unsigned long long const n = static_cast<unsigned long long>(header[80]) | header[81] << 8 |
                                     header[82] << 16 | static_cast<unsigned long long>(header[83]) << 24;
        if (n == 0)
            return "its header counts no triangles";
        // Computed in 64 bits, since a large count times the record size exceeds 32 bits. A count
        // of 300 expects 84 + 50 * 300 = 15084 bytes, and the file must match exactly, so trailing
        // bytes are reported too.
        unsigned long long const expected = StlBinaryDataOffset + StlBinaryRecordSize * n;
        if (static_cast<unsigned long long>(size) != expected)
            return "its header counts " + std::to_string(n) + " triangles (" + std::to_string(expected) +
                   " bytes), but the file has " + std::to_string(size) + " bytes";
        return {};
    }
    catch (...)
    {
        return "the file cannot be read";
    }
}

long long StlFileUtilities::NumberOfTrianglesFromFileSize(long long const& size)
{
    // Division truncates towards zero: 15084 bytes give 300 and 40 bytes give 0, but an empty file
    // gives -84 / 50 = -1, so callers have to allow for a negative result.
    return (size - static_cast<long long>(StlBinaryDataOffset)) / static_cast<long long>(StlBinaryRecordSize);
}

unsigned long long StlFileUtilities::EstimateNumberOfTriangles(std::string const& path,
                                                               unsigned long const& limit)
{
    if (IsAscii(path))
    {
        std::ifstream in(path, std::ios::in | std::ios::binary);
        if (!in)
            return 0;
        // Text has no fixed record size, so the triangles are counted by parsing; the counter
        // answers false once the limit is reached.
        auto counter = std::make_shared<MStlRawTriangleTargetNumberOfTrianglesEstimate>(limit);
        MStlFileReader reader(
            MStlReadOptions(10000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>()));
        reader.SetInputStream(&in);
        reader.SetTarget(counter);
        reader.Read(nullptr);
        return counter->GetNumberOfTrianglesEstimate();
    }
    // This overload of file_size throws when the size cannot be determined, for instance for a
    // missing path, which IsAscii has answered with false.
    long long const size = static_cast<long long>(boost::filesystem::file_size(path));
    // A file shorter than one record holds none (never a negative count turned huge).
    return static_cast<unsigned long long>(std::max<long long>(0, NumberOfTrianglesFromFileSize(size)));
}

double StlFileUtilities::SuggestScaleFactor(double const& xMin, double const& xMax, double const& yMin,
                                            double const& yMax, double const& zMin, double const& zMax)
{
    double m = std::fabs(xMin);
    for (double v : {xMax, yMin, yMax, zMin, zMax})
        m = std::max(m, std::fabs(v));
    constexpr double limit = 2147483647.0;
    // Written as a negation so that a NaN in m also ends here with 1.0 and does not reach the
    // loop.
    if (!(m > limit))
        return 1.0;
    if (std::isinf(m))
        return 0.0; // no power of ten brings an infinity into range
    double f = 1.0;
    // Finds the first power of ten that brings the largest magnitude into the signed 32-bit range:
    // 5e10 becomes 5e9 and then 5e8, so the factor is about 0.01.
    while (m * f > limit)
        f /= 10.0;
    return f;
}

} // namespace TrevSDK::Triangles::IO
