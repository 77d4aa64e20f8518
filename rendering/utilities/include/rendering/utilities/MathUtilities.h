#pragma once

#include "rendering/utilities/RenderingApis.h"

#include "math/mathcore/MBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

// Matrices and boxes of the rendering core. Points are columns (p' = M p), element (r, c) is row r,
// column c, the translation is column 3. View space is right-handed, the camera looks along -z, and near
// and far are positive distances in front of it. Every built matrix is reclassified and its inverse
// recomputed, so class and cached inverse match the elements.

namespace TrevSDK::Rendering
{

/// The unit vector of `v`, computed in double precision; a zero vector stays zero.
MMPoint3d<float> Normalized(MMPoint3d<float> const& v);

/// All six floats equal (a NaN makes the boxes unequal).
bool operator==(MBoundingBox3D<float> const& a, MBoundingBox3D<float> const& b);
bool operator!=(MBoundingBox3D<float> const& a, MBoundingBox3D<float> const& b);
/// True when the box differs from the empty box.
bool IsInitialized(MBoundingBox3D<float> const& box);
/// An initialised box grown by `d` on every side; the empty box unchanged.
MBoundingBox3D<float> AddOffset(MBoundingBox3D<float> const& box, float d);
/// The box around the eight corners of an initialised box transformed as points by `m` (a projective
/// `m` divides by w); the empty box unchanged. Throws MMTransformException for a corner with w = 0.
MBoundingBox3D<float> Transform(MBoundingBox3D<float> const& box, MMTransformMatrix const& m);
/// The box from (-1, -1, -1) to (1, 1, 1).
MBoundingBox3D<float> GetUnitBoundingBox();
/// Whether the box projected by `m` overlaps the square [-1, 1] x [-1, 1] (depth not tested; touching
/// counts). Throws MMTransformException as Transform does.
bool DoesProjectedBoundingBoxIntersectUnitSquare(MBoundingBox3D<float> box, MMTransformMatrix const& m);

/// The view matrix of a camera at `eye` looking along `direction`, `up` giving the roll. An up vector
/// parallel to the direction gives zero first two rows; a zero direction three zero rows.
MMTransformMatrix GetViewMatrix(MMPoint3d<float> const& eye, MMPoint3d<float> const& direction,
                                MMPoint3d<float> const& up);
/// The view matrix of a camera at `eye` looking at `target`.
MMTransformMatrix GetLookAtMatrix(MMPoint3d<float> const& eye, MMPoint3d<float> const& target,
                                  MMPoint3d<float> const& up);

/// Orthographic projections of width `w`, height `h`, near `n` and far `f`: depth to [0, 1] (Direct3D)
/// or [-1, 1] (OpenGL).
MMTransformMatrix GetOrthographicProjectionMatrixD3d(double w, double h, double n, double f);
MMTransformMatrix GetOrthographicProjectionMatrixOgl(double w, double h, double n, double f);
MMTransformMatrix GetOrthographicProjectionMatrix(double w, double h, double n, double f, RenderingApis api);
/// The orthographic projection whose depth range fits `box` seen through `view` (with a small margin);
/// the identity for the empty box.
MMTransformMatrix GetOrthographicProjectionMatrix(double w, double h, MBoundingBox3D<float> const& box,
                                                  MMTransformMatrix const& view, RenderingApis api);

/// Perspective projections of width `w` and height `h` at the near plane, near `n` and far `f`.
MMTransformMatrix GetPerspectiveProjectionMatrixD3d(double w, double h, double n, double f);
MMTransformMatrix GetPerspectiveProjectionMatrixOgl(double w, double h, double n, double f);
MMTransformMatrix GetPerspectiveProjectionMatrix(double w, double h, double n, double f, RenderingApis api);
/// The perspective projection of horizontal field of view `fov` (radians) and the aspect ratio of
/// `width` and `height` whose depth range fits `box` seen through `view`, near at least `minNear`; the
/// identity for the empty box.
MMTransformMatrix GetPerspectiveProjectionMatrix(double minNear, double fov, double width, double height,
                                                 MBoundingBox3D<float> const& box, MMTransformMatrix const& view,
                                                 RenderingApis api);

/// `p` with element (2, 3) raised by `k` depth steps of the API (4.8e-07 OpenGL, 5.96e-08 otherwise).
MMTransformMatrix GetOrthographicDepthOffsetProjectionMatrix(MMTransformMatrix p, unsigned int k, RenderingApis api);
/// `p` with element (2, 2) raised by `k` depth steps of the API.
MMTransformMatrix GetPerspectiveDepthOffsetProjectionMatrix(MMTransformMatrix p, unsigned int k, RenderingApis api);

/// The matrix from a local frame (origin and axes, made orthonormal from z and y) to its parent.
MMTransformMatrix GetTransformationToParent(MMPoint3d<float> const& origin, MMPoint3d<float> const& x,
                                            MMPoint3d<float> const& y, MMPoint3d<float> const& z);
/// The inverse: from the parent to the local frame.
MMTransformMatrix GetTransformationFromParent(MMPoint3d<float> const& origin, MMPoint3d<float> const& x,
                                              MMPoint3d<float> const& y, MMPoint3d<float> const& z);

MMTransformMatrix GetIdentityMatrix();
MMTransformMatrix GetTranslationMatrix(double x, double y, double z);
/// `p` transformed by `m` in double precision (as a direction without the translation), narrowed to
/// float. Throws MMTransformException for a point with w = 0.
MMPoint3d<float> Transform(MMTransformMatrix const& m, MMPoint3d<float> const& p, bool asDirection);
/// The normal matrix of `m`: the inverse transpose of its upper-left 3x3 block with unit columns, in an
/// otherwise identity matrix.
MMTransformMatrix ToNormalMatrix(MMTransformMatrix const& m);

/// True when no element differs by more than `tolerance`; a NaN element makes the matrices not close.
bool IsClose(MMTransformMatrix const& a, MMTransformMatrix const& b, double tolerance);
/// All 16 elements exactly equal (a NaN makes the matrices unequal).
bool operator==(MMTransformMatrix const& a, MMTransformMatrix const& b);
bool operator!=(MMTransformMatrix const& a, MMTransformMatrix const& b);

} // namespace TrevSDK::Rendering
