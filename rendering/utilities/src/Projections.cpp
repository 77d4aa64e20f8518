/*
 * Builds orthographic and perspective projections for two depth conventions, 0 to 1 in the D3d
 * functions and -1 to 1 in the Ogl ones, for a view that looks along negative z. Near and far
 * distances are either given or fitted to a bounding box seen through a view matrix. A value of
 * RenderingApis other than OpenGL selects the D3d form. The depth offset functions take a finished
 * projection by value and change one element of that copy.
 */
#include "rendering/utilities/MathUtilities.h"

#include "MatrixBuilding.h"

#include <algorithm>
#include <cmath>

namespace TrevSDK::Rendering
{
namespace
{

using detail::Finish;
using detail::kDepthMargin;
using detail::LowerByMargin;
using detail::RaiseByMargin;

// The depth step of one offset level.
double DepthStep(RenderingApis api)
{
    return api == RenderingApis::OpenGL ? 4.8e-07 : 5.96e-08;
}

} // namespace

MMTransformMatrix GetOrthographicProjectionMatrixD3d(double w, double h, double n, double f)
{
    // Maps z = -n to depth 0 and z = -f to 1: for n = 1 and f = 3 both depth elements are -0.5, so
    // z = -1 gives 0 and z = -3 gives 1. The extents must not be zero, nor n equal to f.
    MMTransformMatrix m;
    m.SetElement(0, 0, 2 / w, false);
    m.SetElement(1, 1, 2 / h, false);
    m.SetElement(2, 2, 1 / (n - f), false);
    m.SetElement(2, 3, n / (n - f), false);
    return Finish(m);
}

MMTransformMatrix GetOrthographicProjectionMatrixOgl(double w, double h, double n, double f)
{
    // For n = 1 and f = 3 the depth elements are -1 and -2, so z = -1 gives -1 and z = -3 gives 1.
    MMTransformMatrix m;
    m.SetElement(0, 0, 2 / w, false);
    m.SetElement(1, 1, 2 / h, false);
    m.SetElement(2, 2, 2 / (n - f), false);
    m.SetElement(2, 3, (n + f) / (n - f), false);
    return Finish(m);
}

MMTransformMatrix GetOrthographicProjectionMatrix(double w, double h, double n, double f, RenderingApis api)
{
    return api == RenderingApis::OpenGL ? GetOrthographicProjectionMatrixOgl(w, h, n, f)
                                        : GetOrthographicProjectionMatrixD3d(w, h, n, f);
}

MMTransformMatrix GetOrthographicProjectionMatrix(double w, double h, MBoundingBox3D<float> const& box,
                                                  MMTransformMatrix const& view, RenderingApis api)
{
    if (!IsInitialized(box))
        return MMTransformMatrix();
    MBoundingBox3D<float> const seen = Transform(box, view);
    // Visible points have negative z, so the largest z is the nearest: a box from z = -5 to -2
    // gives n just below 2 and f just above 5. The margins keep faces lying exactly on a plane
    // from being clipped.
    double const n = LowerByMargin(-static_cast<double>(seen.GetMax(2)));
    double f = RaiseByMargin(-static_cast<double>(seen.GetMin(2)));
    // Equal distances would make the divisor n - f zero.
    if (n == f)
        f = RaiseByMargin(n);
    return GetOrthographicProjectionMatrix(w, h, n, f, api);
}

// The matrix starts as the identity: every element not listed is cleared, (3, 3) included.
MMTransformMatrix GetPerspectiveProjectionMatrixD3d(double w, double h, double n, double f)
{
    MMTransformMatrix m;
    m.SetElement(0, 0, 2 * n / w, false);
    m.SetElement(1, 1, 2 * n / h, false);
    m.SetElement(2, 2, -f / (f - n), false);
    m.SetElement(2, 3, -(n * f) / (f - n), false);
    // Puts -z into w, so the later division shrinks distant points. For n = 1 and f = 3, z = -3
    // gives 4.5 - 1.5 = 3, and divided by w = 3 the depth is 1.
    m.SetElement(3, 2, -1, false);
    m.SetElement(3, 3, 0, false);
    return Finish(m);
}

MMTransformMatrix GetPerspectiveProjectionMatrixOgl(double w, double h, double n, double f)
{
    MMTransformMatrix m;
    m.SetElement(0, 0, 2 * n / w, false);
    m.SetElement(1, 1, 2 * n / h, false);
    m.SetElement(2, 2, (n + f) / (n - f), false);
    m.SetElement(2, 3, 2 * f * n / (n - f), false);
    m.SetElement(3, 2, -1, false);
    m.SetElement(3, 3, 0, false);
    return Finish(m);
}

MMTransformMatrix GetPerspectiveProjectionMatrix(double w, double h, double n, double f, RenderingApis api)
{
    return api == RenderingApis::OpenGL ? GetPerspectiveProjectionMatrixOgl(w, h, n, f)
                                        : GetPerspectiveProjectionMatrixD3d(w, h, n, f);
}

MMTransformMatrix GetPerspectiveProjectionMatrix(double minNear, double fov, double width, double height,
                                                 MBoundingBox3D<float> const& box, MMTransformMatrix const& view,
                                                 RenderingApis api)
{
    if (!IsInitialized(box))
        return MMTransformMatrix();
    MBoundingBox3D<float> const seen = Transform(box, view);
    // A box that reaches behind the eye would give a negative near distance, so minNear is the
    // floor: for z from -10 to 2 and minNear 0.1, n is just below 0.1 and f just above 10. The
    // floor for f lies slightly higher, which keeps it beyond n when the whole box is behind the
    // eye.
    double n = LowerByMargin(std::max(-static_cast<double>(seen.GetMax(2)), minNear));
    double f = RaiseByMargin(std::max(-static_cast<double>(seen.GetMin(2)), 1.01 * minNear));
    // Still possible when minNear is zero or negative; a perspective needs a positive near
    // distance.
    if (!(n > 0))
        n = kDepthMargin;
    if (!(n < f))
        f = n * (1 + kDepthMargin);
    // fov is the horizontal angle in radians, and the height follows from the aspect ratio: a
    // right angle at n = 1 with 800 by 600 gives 2 by 1.5.
    double const nearWidth = 2 * n * std::tan(fov / 2);
    double const nearHeight = nearWidth * height / width;
    return GetPerspectiveProjectionMatrix(nearWidth, nearHeight, n, f, api);
}

MMTransformMatrix GetOrthographicDepthOffsetProjectionMatrix(MMTransformMatrix p, unsigned int k, RenderingApis api)
{
    // In an orthographic matrix w stays 1, so a change of this element shifts the depth equally
    // everywhere.
    p.SetElement(2, 3, p.GetElement(2, 3, false) + static_cast<double>(k) * DepthStep(api), false);
    return Finish(p);
}

MMTransformMatrix GetPerspectiveDepthOffsetProjectionMatrix(MMTransformMatrix p, unsigned int k, RenderingApis api)
{
    // This element is multiplied by z and later divided by w = -z, so the shift has the same size
    // at every distance. Changing (2, 3) instead would make it fade with distance.
    p.SetElement(2, 2, p.GetElement(2, 2, false) + static_cast<double>(k) * DepthStep(api), false);
    return Finish(p);
}

} // namespace TrevSDK::Rendering
