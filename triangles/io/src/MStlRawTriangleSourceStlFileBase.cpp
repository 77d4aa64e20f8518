/*
 * Works out the offset and scale that turn file coordinates into internal ones, and reports the
 * resulting box to the context. CalculateReadTransformation has to run first, since
 * _ProcessReadTransformation only converts the extremes it finds.
 */
#include "triangles/io/MStlRawTriangleSourceStlFile.h"
#include "triangles/io/StlFileUtilities.h"

#include <cmath>

void MStlRawTriangleSourceStlFileBase::_ProcessReadTransformation(MStlRawTrianglesContext& context)
{
    context.box.valid = _options.scan || _options.position == MStlReadOptions::eCenterAtPoint ||
                        _options.position == MStlReadOptions::eCenterWhenOverflow;
    MMPoint3dIntegerTypes<long> minimum;
    MMPoint3dIntegerTypes<long> maximum;
    _transformation.Transform(_transformation.minimumExtremes, minimum);
    _transformation.Transform(_transformation.maximumExtremes, maximum);
    for (int axis = 0; axis < 3; ++axis)
    {
        context.box.min[axis] = minimum[axis];
        context.box.max[axis] = maximum[axis];
    }
}

template <typename Stream>
void CalculateReadTransformation(MStlReadResults& results, Stream& in, MStlReadTransformation& transformation,
                                 MStlReadOptions const& options)
{
    transformation.scale = options.scale;
    if (options.position == MStlReadOptions::eKeepCoordinates)
    {
        transformation.offset = MMPoint3d<double>();
        return;
    }
    bool const centring = options.position == MStlReadOptions::eCenterAtPoint ||
                          options.position == MStlReadOptions::eCenterWhenOverflow;
    if (!options.scan && !centring)
        return;

    auto& lo3 = transformation.minimumExtremes;
    auto& hi3 = transformation.maximumExtremes;
    TrevSDK::Triangles::IO::StlFileUtilities::ScanFileForExtremes(in, lo3.x, hi3.x, lo3.y, hi3.y, lo3.z,
                                                                  hi3.z);
    // The signed 64-bit range, 2^63 either way, is divided by the scale and so becomes a limit in
    // file units: a scale of 1000 leaves about 9.22e15. The scale must be positive for the two
    // limits to keep their order.
    double const lo = -9223372036854775808.0 / options.scale;
    double const hi = 9223372036854775808.0 / options.scale;

    auto centre = [&]() {
        // The middle of the box goes to the chosen point: extremes 10 and 30 with point 5 give 5 -
        // 20 = -15, so the model then spans -5 to 15.
        for (int axis = 0; axis < 3; ++axis)
            transformation.offset[axis] = options.point[axis] - (lo3[axis] + hi3[axis]) / 2.0;
    };
    if (options.position == MStlReadOptions::eCenterAtPoint)
        centre();
    else
    {
        bool outside = false;
        for (int axis = 0; axis < 3; ++axis)
            outside = outside || lo3[axis] < lo || hi3[axis] > hi;
        if (outside && options.position == MStlReadOptions::eCenterWhenOverflow)
            centre();
        else
            transformation.offset = MMPoint3d<double>();
    }
    // Checked after the offset is chosen, as centring can bring a far-off model into range or push
    // one out. Only the flag is set here; nothing is stopped.
    for (int axis = 0; axis < 3; ++axis)
    {
        double const offset = transformation.offset[axis];
        if (lo3[axis] + offset < lo || hi3[axis] + offset > hi)
            results.overflow = true;
    }
}

// The template is defined in a source file, so a stream type used from other source files needs
// its instantiation here.
template void CalculateReadTransformation<std::istream>(MStlReadResults&, std::istream&,
                                                        MStlReadTransformation&, MStlReadOptions const&);
