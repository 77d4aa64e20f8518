/*
 * Builds the transforms between a frame and its parent, view matrices and normal matrices, and
 * compares matrices element by element. GetLookAtMatrix reduces to GetViewMatrix, which reduces to
 * GetTransformationFromParent; that function and its counterpart GetTransformationToParent both
 * take their axes from OrthoNormalize. Matrices filled by SetElement go through Finish before they
 * are returned, since their class and cached inverse have to be brought up to date with the new
 * elements.
 */
#include "rendering/utilities/MathUtilities.h"

#include "MatrixBuilding.h"

#include "math/mathcore/MMatrix3x3.h"

#include <cmath>

namespace TrevSDK::Rendering
{
namespace
{

using detail::Finish;

struct Frame
{
    MMPoint3d<float> x, y, z;
};

// z made unit, x = y cross z, y = z cross x, both normalised; the x passed in is not used.
Frame OrthoNormalize(MMPoint3d<float> const& y, MMPoint3d<float> const& z)
{
    Frame frame;
    // z is fixed first and keeps its direction, while y gives way: y = (0, 1, 1) with z = (0, 0,
    // 2) yields z = (0, 0, 1), x = (1, 0, 0), y = (0, 1, 0). If y and z are parallel, x and y both
    // come out as zero vectors.
    frame.z = Normalized(z);
    frame.x = Normalized(y.Cross(frame.z));
    frame.y = Normalized(frame.z.Cross(frame.x));
    return frame;
}

} // namespace

MMPoint3d<float> Normalized(MMPoint3d<float> const& v)
{
    // Working in double keeps the squares of very large or very small floats from overflowing or
    // vanishing. A zero vector is returned unchanged.
    double const x = v.x, y = v.y, z = v.z;
    double const length = std::sqrt(((0.0 + x * x) + y * y) + z * z);
    if (length == 0.0)
        return v;
    return MMPoint3d<float>(static_cast<float>(x / length), static_cast<float>(y / length),
                            static_cast<float>(z / length));
}

MMTransformMatrix GetTransformationToParent(MMPoint3d<float> const& origin, MMPoint3d<float> const&,
                                            MMPoint3d<float> const& y, MMPoint3d<float> const& z)
{
    Frame const frame = OrthoNormalize(y, z);
    MMTransformMatrix m;
    // The axes and the origin become the columns, so frame coordinates are mapped to parent
    // coordinates.
    MMPoint3d<float> const* columns[4] = {&frame.x, &frame.y, &frame.z, &origin};
    for (unsigned short c = 0; c < 4; ++c)
        for (unsigned short r = 0; r < 3; ++r)
            m.SetElement(r, c, (*columns[c])[r], false);
    return Finish(m);
}

MMTransformMatrix GetTransformationFromParent(MMPoint3d<float> const& origin, MMPoint3d<float> const&,
                                              MMPoint3d<float> const& y, MMPoint3d<float> const& z)
{
    Frame const frame = OrthoNormalize(y, z);
    MMTransformMatrix m;
    MMPoint3d<float> const* rows[3] = {&frame.x, &frame.y, &frame.z};
    for (unsigned short r = 0; r < 3; ++r)
    {
        for (unsigned short c = 0; c < 3; ++c)
            m.SetElement(r, c, (*rows[r])[c], false);
        // The axes are the rows here, and the offset moves the origin to zero: with unit axes and
        // origin (1, 2, 3) the last column is -1, -2, -3.
        float const offset = -rows[r]->Dot(origin);
        m.SetElement(r, 3, offset, false);
    }
    return Finish(m);
}

MMTransformMatrix GetViewMatrix(MMPoint3d<float> const& eye, MMPoint3d<float> const& direction,
                                MMPoint3d<float> const& up)
{
    // The camera looks along its negative z axis, hence the negated direction. An up vector
    // parallel to the direction leaves x and y zero.
    MMPoint3d<float> const z = Normalized(-direction);
    MMPoint3d<float> const x = Normalized(up.Cross(z));
    MMPoint3d<float> const y = Normalized(z.Cross(x));
    return GetTransformationFromParent(eye, x, y, z);
}

MMTransformMatrix GetLookAtMatrix(MMPoint3d<float> const& eye, MMPoint3d<float> const& target,
                                  MMPoint3d<float> const& up)
{
    return GetViewMatrix(eye, target - eye, up);
}

MMTransformMatrix GetIdentityMatrix()
{
    return MMTransformMatrix();
}

MMTransformMatrix GetTranslationMatrix(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

MMPoint3d<float> Transform(MMTransformMatrix const& m, MMPoint3d<float> const& p, bool asDirection)
{
    MMPoint3d<double> const out = m(MMPoint3d<double>(p), asDirection);
    return MMPoint3d<float>(out);
}

MMTransformMatrix ToNormalMatrix(MMTransformMatrix const& m)
{
    MMatrix3x3 block;
    for (int c = 0; c < 3; ++c)
    {
        double const length = MMScaledLength(m.GetElement(0, c, false), m.GetElement(1, c, false), m.GetElement(2, c, false));
        for (int r = 0; r < 3; ++r)
        {
            double const v = m.GetElement(r, c, false);
            // A column of zero length is copied as it is, which avoids dividing by zero.
            block(r, c) = length > 0 ? v / length : v;
        }
    }
    MMatrix3x3 const inverse = block.Inverse();
    MMTransformMatrix normal;
    // Reading the inverse with swapped indices stores its transpose. The last column is not
    // written, so no translation is carried over.
    for (unsigned short r = 0; r < 3; ++r)
        for (unsigned short c = 0; c < 3; ++c)
            normal.SetElement(r, c, inverse(c, r), false);
    return Finish(normal);
}

bool IsClose(MMTransformMatrix const& a, MMTransformMatrix const& b, double tolerance)
{
    // The negated comparison makes a NaN difference count as not close; testing for greater than
    // the tolerance would let it through.
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
            if (!(std::fabs(a.GetElement(r, c, false) - b.GetElement(r, c, false)) <= tolerance))
                return false;
    return true;
}

bool operator==(MMTransformMatrix const& a, MMTransformMatrix const& b)
{
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
            if (!(a.GetElement(r, c, false) == b.GetElement(r, c, false)))
                return false;
    return true;
}

bool operator!=(MMTransformMatrix const& a, MMTransformMatrix const& b)
{
    return !(a == b);
}

} // namespace TrevSDK::Rendering
