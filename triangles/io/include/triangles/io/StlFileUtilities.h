#pragma once

#include "math/mathcore/MBoundingBox.h"

#include <istream>
#include <string>

class MFile;

namespace TrevSDK::Triangles::IO
{

// Checks and measurements of STL files and streams. None of them throws unless stated.
class StlFileUtilities
{
public:
    // ASCII detection: true when "facet normal" or "outer loop" occurs (any case) in the first 300
    // bytes. The path form is false for a file that cannot be opened. The stream form leaves the
    // stream at its position, except after a failed read. The buffer form lower-cases the buffer.
    static bool IsAscii(std::string const& path);
    static bool IsAscii(std::istream& in);
    static bool IsAscii(char* buffer, unsigned long const& size);

    // The extremes (file units) of an ASCII or binary stream: minimum x, maximum x, minimum y, maximum
    // y, minimum z, maximum z. Without triangles the minima are +DBL_MAX and the maxima -DBL_MAX. The
    // stream is left where it was; the answer is whether the stream state is good afterwards.
    static bool ScanFileForExtremes(std::istream& in, double& xMin, double& xMax, double& yMin, double& yMax,
                                    double& zMin, double& zMax);
    static bool ScanFileForExtremesAscii(std::istream& in, double& xMin, double& xMax, double& yMin,
                                         double& yMax, double& zMin, double& zMax);
    static bool ScanFileForExtremesBinary(std::istream& in, double& xMin, double& xMax, double& yMin,
                                          double& yMax, double& zMin, double& zMax);
    // The binary scan over an open file (the position is restored); true.
    static bool ScanFileForExtremes(MFile& file, double& xMin, double& xMax, double& yMin, double& yMax,
                                    double& zMin, double& zMax);
    // The scan of the file of the path (SDK string form); false when it cannot be opened.
    static bool ScanFileForExtremes(char const* path, double& xMin, double& xMax, double& yMin, double& yMax,
                                    double& zMin, double& zMax);
    // Widens the box by the file's extremes; false (box untouched) when the path scan fails.
    static bool ScanFileForExtremes(MBoundingBox3D<double>& box, char const* path);

    // True for an ASCII file, and for a binary file of at least 134 bytes whose non-zero count n
    // gives exactly 84 + 50 n bytes. Never throws.
    static bool VerifyHeaderConsistency(std::string const& path);
    // Why VerifyHeaderConsistency refuses the file, in words for the user ("its header counts 12
    // triangles (684 bytes), but the file has 500 bytes"); empty when it accepts it. Never throws.
    static std::string HeaderInconsistency(std::string const& path);
    // (size - 84) / 50, rounded toward zero.
    static long long NumberOfTrianglesFromFileSize(long long const& size);
    // The facets accepted in an ASCII file (0 when it cannot be opened), or the record count that a
    // binary file's size gives. Throws boost::filesystem::filesystem_error when a binary file's size
    // cannot be read.
    static unsigned long long EstimateNumberOfTriangles(std::string const& path, unsigned long const& limit);
    // 1 when the largest absolute extreme fits 2^31 - 1 (or is NaN); else the power of ten 0.1, 0.01,
    // ... that brings it within.
    static double SuggestScaleFactor(double const& xMin, double const& xMax, double const& yMin,
                                     double const& yMax, double const& zMin, double const& zMax);
};

} // namespace TrevSDK::Triangles::IO
