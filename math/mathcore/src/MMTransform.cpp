/*
 * Supplies the public point conversions of a transform on top of two virtual methods, _Transform
 * and _InverseTransform, which work on double points. Overloads for float points, arrays and loose
 * coordinates are funnelled through _ThroughTemporary, while double points go to the virtual
 * methods directly. A derived class therefore implements the mathematics once per direction of
 * mapping and gets the overloads with it. The flag named direction is handed through untouched;
 * the matrix transform uses it to leave out the translation. The identity transform at the end is
 * the simplest implementation.
 */
#include "math/mathcore/MMTransform.h"

#include <cfloat>
#include <new>

// The array form is used here, so the matching delete below must use the array form as well. A
// failed allocation throws std::bad_alloc rather than returning null.
void* MMTransformAllocator::operator new(std::size_t size)
{
    return ::operator new[](size);
}

void MMTransformAllocator::operator delete(void* memory) noexcept
{
    if (memory != nullptr)
        ::operator delete[](memory);
}

MMTransform::~MMTransform() = default;

bool MMTransform::ConvertToDouble16(double* matrix16) const
{
    float values[16] = {};
    if (!ConvertToFloat16(values))
        return false;
    for (int i = 0; i < 16; ++i)
        matrix16[i] = values[i];
    return true;
}

// Returns the point by value, so there is no room for a success flag and failure is reported by an
// exception instead.
MMPoint3d<double> MMTransform::operator()(MMPoint3d<double> const& p, bool direction) const
{
    MMPoint3d<double> result;
    if (!_Transform(result, p, direction))
        throw MMTransformException(MMTransformException::TransformFailed);
    return result;
}

// The calculation runs in double and is rounded to float once, at the end.
MMPoint3d<float> MMTransform::operator()(MMPoint3d<float> const& p, bool direction) const
{
    const MMPoint3d<double> in(p);
    MMPoint3d<double> result;
    if (!_Transform(result, in, direction))
        throw MMTransformException(MMTransformException::TransformFailed);
    return MMPoint3d<float>(result);
}

bool MMTransform::Transform(std::vector<MMPoint3d<double>>& points) const
{
    const std::size_t count = points.size();
    // The same element serves as output and input. An implementation of _Transform must therefore
    // read x, y and z before it writes the first of them.
    for (std::size_t i = 0; i < count; ++i)
        _Transform(points.at(i), points.at(i), false);
    return true;
}

// Stops at the first point that fails. By then out has its full size, with the points before the
// failure converted and the rest still as resize created them.
bool MMTransform::Transform(std::vector<MMPoint3d<double>>& out,
                            std::vector<MMPoint3d<double>> const& in) const
{
    if (&out == &in)
    {
        // Clearing out would lose the input; transform a copy instead.
        const std::vector<MMPoint3d<double>> copy(in);
        // Recurses one level at most, since the copy has an address of its own.
        return Transform(out, copy);
    }
    out.clear();
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        if (!_Transform(out[i], in[i], false))
            return false;
    }
    return true;
}

// Takes the coordinates by value and writes out3 after the calculation, so out3 may be the very
// array they came from. It is written on failure too, so callers must check the returned flag
// before using the numbers.
template <typename Real>
bool MMTransform::_ThroughTemporary(Real* out3, Real x, Real y, Real z, bool direction, bool inverse) const
{
    const MMPoint3d<double> in(x, y, z);
    MMPoint3d<double> result;
    const bool ok = inverse ? _InverseTransform(result, in, direction) : _Transform(result, in, direction);
    out3[0] = static_cast<Real>(result.x);
    out3[1] = static_cast<Real>(result.y);
    out3[2] = static_cast<Real>(result.z);
    return ok;
}

bool MMTransform::Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const
{
    return _Transform(out, in, direction);
}

// Works in place and relies on _Transform accepting one object as both output and input.
bool MMTransform::Transform(MMPoint3d<double>& p, bool direction) const
{
    return _Transform(p, p, direction);
}

bool MMTransform::Transform(MMPoint3d<float>& out, MMPoint3d<float> const& in, bool direction) const
{
    return _ThroughTemporary<float>(out.Data(), in.x, in.y, in.z, direction, false);
}

bool MMTransform::Transform(MMPoint3d<float>& p, bool direction) const
{
    return _ThroughTemporary<float>(p.Data(), p.x, p.y, p.z, direction, false);
}

// out3 and in3 may be the same array, because in3 is read in full while the arguments are built.
bool MMTransform::Transform(float* out3, float const* in3, bool direction) const
{
    return _ThroughTemporary<float>(out3, in3[0], in3[1], in3[2], direction, false);
}

bool MMTransform::Transform(float* p3, bool direction) const
{
    return _ThroughTemporary<float>(p3, p3[0], p3[1], p3[2], direction, false);
}

bool MMTransform::Transform(float* out3, float x, float y, float z, bool direction) const
{
    return _ThroughTemporary<float>(out3, x, y, z, direction, false);
}

// Three separate references need not lie next to each other in memory, so the result is collected
// in an array and then handed out.
bool MMTransform::Transform(float& x, float& y, float& z, bool direction) const
{
    float result[3];
    const bool ok = _ThroughTemporary<float>(result, x, y, z, direction, false);
    x = result[0];
    y = result[1];
    z = result[2];
    return ok;
}

bool MMTransform::Transform(double* out3, double const* in3, bool direction) const
{
    return _ThroughTemporary<double>(out3, in3[0], in3[1], in3[2], direction, false);
}

bool MMTransform::Transform(double* p3, bool direction) const
{
    return _ThroughTemporary<double>(p3, p3[0], p3[1], p3[2], direction, false);
}

bool MMTransform::Transform(double* out3, double x, double y, double z, bool direction) const
{
    return _ThroughTemporary<double>(out3, x, y, z, direction, false);
}

bool MMTransform::Transform(double& x, double& y, double& z, bool direction) const
{
    double result[3];
    const bool ok = _ThroughTemporary<double>(result, x, y, z, direction, false);
    x = result[0];
    y = result[1];
    z = result[2];
    return ok;
}

bool MMTransform::InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const
{
    return _InverseTransform(out, in, direction);
}

// A failing inverse that writes nothing, as with a singular matrix, leaves p as it was. The float
// and array overloads overwrite their output in that case.
bool MMTransform::InverseTransform(MMPoint3d<double>& p, bool direction) const
{
    return _InverseTransform(p, p, direction);
}

bool MMTransform::InverseTransform(MMPoint3d<float>& out, MMPoint3d<float> const& in, bool direction) const
{
    return _ThroughTemporary<float>(out.Data(), in.x, in.y, in.z, direction, true);
}

bool MMTransform::InverseTransform(MMPoint3d<float>& p, bool direction) const
{
    return _ThroughTemporary<float>(p.Data(), p.x, p.y, p.z, direction, true);
}

bool MMTransform::InverseTransform(float* out3, float const* in3, bool direction) const
{
    return _ThroughTemporary<float>(out3, in3[0], in3[1], in3[2], direction, true);
}

bool MMTransform::InverseTransform(float* p3, bool direction) const
{
    return _ThroughTemporary<float>(p3, p3[0], p3[1], p3[2], direction, true);
}

bool MMTransform::InverseTransform(float* out3, float x, float y, float z, bool direction) const
{
    return _ThroughTemporary<float>(out3, x, y, z, direction, true);
}

bool MMTransform::InverseTransform(float& x, float& y, float& z, bool direction) const
{
    float result[3];
    const bool ok = _ThroughTemporary<float>(result, x, y, z, direction, true);
    x = result[0];
    y = result[1];
    z = result[2];
    return ok;
}

bool MMTransform::InverseTransform(double* out3, double const* in3, bool direction) const
{
    return _ThroughTemporary<double>(out3, in3[0], in3[1], in3[2], direction, true);
}

bool MMTransform::InverseTransform(double* p3, bool direction) const
{
    return _ThroughTemporary<double>(p3, p3[0], p3[1], p3[2], direction, true);
}

bool MMTransform::InverseTransform(double* out3, double x, double y, double z, bool direction) const
{
    return _ThroughTemporary<double>(out3, x, y, z, direction, true);
}

// Same detour through an array as in the forward version, with the inverse flag set.
bool MMTransform::InverseTransform(double& x, double& y, double& z, bool direction) const
{
    double result[3];
    const bool ok = _ThroughTemporary<double>(result, x, y, z, direction, true);
    x = result[0];
    y = result[1];
    z = result[2];
    return ok;
}

// Finds the axis-aligned box around the eight transformed corners. They are all needed, since
// after a rotation a different corner may be the extreme one. A unit square turned by 45 degrees
// gets a box 1.414 wide. The outputs are assigned after the last corner has succeeded, so on
// failure they keep their old values.
bool MMTransform::TransformBoundingBox(float& xMin, float& xMax, float& yMin, float& yMax, float& zMin,
                                       float& zMax, float x0, float x1, float y0, float y1, float z0,
                                       float z1) const
{
    const float xs[2] = {x0, x1};
    const float ys[2] = {y0, y1};
    const float zs[2] = {z0, z1};
    MMPoint3d<float> corners[8];
    // Corner order: x varies fastest, then y, then z.
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i choose the ends: i = 5 is binary 101 and picks x1, y0, z1.
        const MMPoint3d<double> in(xs[i & 1], ys[(i >> 1) & 1], zs[(i >> 2) & 1]);
        MMPoint3d<double> out;
        if (!_Transform(out, in, false))
            return false;
        corners[i] = MMPoint3d<float>(out);
    }
    // Starting from the opposite extremes lets the first corner replace them. The upper start must
    // be -FLT_MAX, as FLT_MIN is a small positive number.
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (MMPoint3d<float> const& c : corners)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            if (c[axis] < lo[axis])
                lo[axis] = c[axis];
            if (c[axis] > hi[axis])
                hi[axis] = c[axis];
        }
    }
    xMin = lo[0];
    xMax = hi[0];
    yMin = lo[1];
    yMax = hi[1];
    zMin = lo[2];
    zMax = hi[2];
    return true;
}

// The box is laid out as minimum and maximum of x, then of y, then of z, matching the parameter
// order. On failure it stays unchanged.
bool MMTransform::TransformBoundingBox(M3DBoundingBox<float>& box) const
{
    const M3DBoundingBox<float> in(box);
    return TransformBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5], in[0], in[1], in[2], in[3],
                                in[4], in[5]);
}

MMTransformIdentity* MMTransformIdentity::Clone() const
{
    return new MMTransformIdentity(*this);
}

bool MMTransformIdentity::ConvertToFloat16(float* matrix16) const
{
    // Indices 0, 5, 10 and 15 form the diagonal of a 4x4 matrix, and these are the multiples of 5
    // below 16.
    for (int i = 0; i < 16; ++i)
        matrix16[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return true;
}

// Overrides the base version and so skips its detour through float.
bool MMTransformIdentity::ConvertToDouble16(double* matrix16) const
{
    for (int i = 0; i < 16; ++i)
        matrix16[i] = (i % 5 == 0) ? 1.0 : 0.0;
    return true;
}

bool MMTransformIdentity::Invert()
{
    return true;
}

bool MMTransformIdentity::IsIdentity() const
{
    return true;
}

// No difference is made between points and directions, as there is no translation to leave out.
// Passing the same object twice is harmless.
bool MMTransformIdentity::_Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool) const
{
    out = in;
    return true;
}

bool MMTransformIdentity::_InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool) const
{
    out = in;
    return true;
}
