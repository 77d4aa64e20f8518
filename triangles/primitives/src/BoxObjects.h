#pragma once

#include "triangles/primitives/CStlPrimitiveCreatorContour.h"
#include "triangles/primitives/PrimitiveRecords.h"

#include <cstdint>
#include <vector>

class MStlBase;
class MStlPoint;

// The box records and the functions that build them into a mesh (internal units; the mesh is not
// emptied first).
namespace TrevSDK::Triangles::Primitives
{

// An axis-aligned box.
struct CStlPrimitiveBox : CStlPrimitivePosition
{
    double SizeX = 0.0, SizeY = 0.0, SizeZ = 0.0; // full edge lengths, internal units
};
// A box with rounded vertical edges.
struct CStlPrimitiveRoundedBox : CStlPrimitiveBox
{
    double CornerRadius = 0.0; // radius of the four vertical roundings
    double Tolerance = 0.0;    // chordal tolerance of the roundings
};
// A box with chamfered vertical edges.
struct CStlPrimitiveCutBox : CStlPrimitiveBox
{
    double CutX = 0.0; // how far a chamfer reaches along x
    double CutY = 0.0; // how far a chamfer reaches along y
};

// Face subdivision: ceil(size/edge) per axis with a positive edge length (at least 1), else 1.
std::uint64_t BoxFaceCount(double size, double edgeLength);
// The six faces, sharing the points of the twelve edges.
void CreateBoxObject(CStlPrimitiveBox const& box, MStlBase& mesh, double edgeLength);
// One face of n rows by m columns; empty border vectors are filled by this face, others are shared.
void CreateBoxFace(MStlBase& mesh, std::vector<MStlPoint*>& firstRow, std::vector<MStlPoint*>& lastRow,
                   std::vector<MStlPoint*>& startColumn, std::vector<MStlPoint*>& endColumn, int rowAxis,
                   std::uint64_t n, double r0, double r1, int columnAxis, std::uint64_t m, double c0,
                   double c1, int fixedAxis, double fixedValue, char const* name);
// One row of a face (see CreateBoxFace); corners come from or go to the columns.
void AddBoxFaceRowPoints(MStlBase& mesh, std::vector<MStlPoint*>& row, std::vector<MStlPoint*>& startColumn,
                         std::vector<MStlPoint*>& endColumn, bool startShared, bool endShared,
                         std::uint64_t rowIndex, int rowAxis, double rowValue, int columnAxis, double c0,
                         double c1, int fixedAxis, double fixedValue);
// The band triangles between two rows of m + 1 points.
void AddBoxFaceRowTriangles(MStlBase& mesh, std::uint64_t m, std::vector<MStlPoint*> const& previous,
                            std::vector<MStlPoint*> const& row, MStlSurface* surface);

// Points per quarter circle of a rounded box's corners.
std::uint64_t RoundedCornerSegments(CStlPrimitiveRoundedBox const& box);
// Outline rings in the plane of the bottom or top face, walked clockwise seen from +z.
void MakeRectangleContour(CStlPrimitiveBox const& box, CStlPrimitiveCreatorContour& ring, MStlBase& mesh);
void MakeRoundedRectangleContour(CStlPrimitiveRoundedBox const& box, bool bottom,
                                 CStlPrimitiveCreatorContour& ring, MStlBase& mesh);
void MakeCutRectangleContour(CStlPrimitiveCutBox const& box, bool bottom, CStlPrimitiveCreatorContour& ring,
                             MStlBase& mesh);
// False, with nothing added, for parameters outside the limits of each shape.
bool CreateRoundedBoxObject(CStlPrimitiveRoundedBox const& box, MStlBase& mesh);
bool CreateCutBoxObject(CStlPrimitiveCutBox const& box, MStlBase& mesh);
// The trays; true.
bool CreateRectangularPlatformObject(CStlPrimitiveBox const& box, MStlBase& mesh);
bool CreateCylindricalPlatformObject(CStlPrimitiveCylinder const& cylinder, MStlBase& mesh);

// A size in millimetres as whole internal units (halves away from zero), through 64 bits.
double RoundSizeToUnits(double millimetres, double unitsPerMm);

} // namespace TrevSDK::Triangles::Primitives
