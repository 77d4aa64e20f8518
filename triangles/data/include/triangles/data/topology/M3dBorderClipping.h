#pragma once

#include "math/mathcore/MFrame.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/topology/M3dBorderPoint3d.h"

// Clipping and joining of borders with coordinates of type T and a value of type V per point (built for
// float, float). Contours made here are open and have a pool of their own. The functions change the
// border in place and take no lock: a border and its contours belong to one thread at a time. They
// throw std::bad_alloc only.

// Replaces every contour by its pieces inside the slab a <= x <= b: the border then holds the pieces,
// contour by contour in the input order. Copies of inside points keep their value; crossing points take
// the value of the nearer end of their segment. A contour with no points yields no piece.
template <class T, class V> void ClipBorderInX(M3dBorder3d<T, V>& border, T a, T b);

// Clips to the frame's X extent (0 up to the length of its X axis) in the frame's coordinates; Y and Z
// are not clipped. A frame whose axes cannot be inverted leaves the border unchanged.
template <class T, class V> void ClipBorderInFrame(M3dBorder3d<T, V>& border, MFrame<T> const& frame);

// Transforms every point in place as a position.
template <class T, class V> void TransformBorder(M3dBorder3d<T, V>& border, MMTransformMatrix const& matrix);

// Two points meet when each coordinate differs by less than 0.003452669770922512.
//
// Appends c2 to the end of c1 when c1's last point meets c2's first (that point is dropped) or, c2
// reversed, c2's last; c2 is emptied. With c1 = c2 (and at least two points) a contour whose ends meet
// closes on itself, losing its first point. False, nothing changed, for closed or empty contours or
// when the ends do not meet.
template <class T, class V> bool MergeAtEnd(M3dBorderContour3d<T, V>& c1, M3dBorderContour3d<T, V>& c2);
// Puts c2 in front of c1 when c1's first point meets c2's last (c1's first point is dropped) or, c2
// reversed, c2's first; c2 is emptied. With c1 = c2 the contour closes on itself. False as MergeAtEnd.
template <class T, class V> bool MergeAtFront(M3dBorderContour3d<T, V>& c1, M3dBorderContour3d<T, V>& c2);
// Moves every contour of source into target, joining it to target's contours where ends meet; source
// is left empty.
template <class T, class V> void MergeBorder(M3dBorder3d<T, V>& target, M3dBorder3d<T, V>& source);

extern template void ClipBorderInX<float, float>(M3dFloatBorder&, float, float);
extern template void ClipBorderInFrame<float, float>(M3dFloatBorder&, MFrame<float> const&);
extern template void TransformBorder<float, float>(M3dFloatBorder&, MMTransformMatrix const&);
extern template bool MergeAtEnd<float, float>(M3dFloatBorderContour&, M3dFloatBorderContour&);
extern template bool MergeAtFront<float, float>(M3dFloatBorderContour&, M3dFloatBorderContour&);
extern template void MergeBorder<float, float>(M3dFloatBorder&, M3dFloatBorder&);
