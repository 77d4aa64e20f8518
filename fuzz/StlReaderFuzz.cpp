// Reads the input as an STL file (ASCII or binary, as the reader decides) into a target that keeps a
// count, through both the stream reader and the extent scan.
#include "triangles/io/MStlFileReader.h"
#include "triangles/io/MStlRawTrianglePipeline.h"
#include "triangles/io/StlFileUtilities.h"

#include <memory>
#include <sstream>
#include <string>

namespace
{

class CountingTarget : public IStlRawTriangleTarget
{
public:
    void StartAddingTriangles(MStlRawTrianglesContext const&) override {}
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const&) override
    {
        ++triangles;
        sum += static_cast<unsigned long>(raw.corners[0].x);
        return true;
    }
    bool AddSurface(std::string const&) override { return true; }
    void StopAddingTriangles() override {}

    unsigned long long triangles = 0;
    unsigned long sum = 0; // keeps the corners in use
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    for (bool scan : {false, true})
    {
        std::istringstream in(bytes);
        MStlFileReader reader(MStlReadOptions(
            10000.0, scan, scan ? MStlReadOptions::eCenterWhenOverflow : MStlReadOptions::eKeepCoordinates,
            MMPoint3d<double>()));
        reader.SetInputStream(&in);
        auto target = std::make_shared<CountingTarget>();
        reader.SetTarget(target);
        bool const ok = reader.Read(nullptr);
        if (ok != reader.GetResults().error.empty())
            __builtin_trap(); // success and an error message never come together
    }
    std::istringstream in(bytes);
    double xMin, xMax, yMin, yMax, zMin, zMax;
    TrevSDK::Triangles::IO::StlFileUtilities::ScanFileForExtremes(in, xMin, xMax, yMin, yMax, zMin, zMax);
    return 0;
}
