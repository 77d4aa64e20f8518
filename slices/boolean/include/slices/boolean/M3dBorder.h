#pragma once
// Contour sets of the 2D polygon code: the mesh core's border templates over
// integer and double points.
//
// A contour is a ring of points (each knows its successor and predecessor);
// an open contour is the same ring whose last point is the predecessor of the
// first. A border is a doubly linked list of contours and owns them. A point's
// `value` is the mark that travels with it; a contour's group byte, turning
// direction and value are free for the polygon code.
//
// The templates are header-only: this library sees the mesh core's headers
// and links no mesh library.

#include "triangles/data/topology/M3dBorderContourBase.h"

using MLongBorderPoint = M3dBorderPoint<long, void*>;
using MLongBorderContour = M3dBorderContour<long, void*, MLongBorderPoint>;
using MLongBorder = M3dBorder<long, void*, MLongBorderContour>;
using MDoubleBorderPoint = M3dBorderPoint<double, void*>;
using MDoubleBorderContour = M3dBorderContour<double, void*, MDoubleBorderPoint>;
using MDoubleBorder = M3dBorder<double, void*, MDoubleBorderContour>;
