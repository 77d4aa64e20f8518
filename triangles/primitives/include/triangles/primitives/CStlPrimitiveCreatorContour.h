#pragma once

#include "triangles/data/topology/M3dBorderContourBase.h"
#include "triangles/primitives/PrimitiveRecords.h"

#include <cstdint>
#include <list>

class MStlBase;
class MStlPoint;
class MStlSurface;

namespace TrevSDK::Triangles::Primitives
{

using CStlPrimitiveBorderPoint = M3dBorderPoint<double, MStlPoint*>;
using CStlPrimitiveContourBase = M3dBorderContour<double, MStlPoint*, CStlPrimitiveBorderPoint>;

// A closed ring of mesh points that a generator builds one ring of its solid in. Each border point
// holds the x and y it was made from (internal units) and its mesh point (owned by the mesh). A walk
// starts at the head and follows the next links through all points; every kit operation walks that way.
// Appending links a point in before the head, so it is the last one a walk reaches.
class CStlPrimitiveCreatorContour : public CStlPrimitiveContourBase
{
public:
    // An empty closed ring on a point pool of its own.
    CStlPrimitiveCreatorContour();
    // A copy on a pool of its own: the same points (x, y, mesh point) in the same order from the same
    // head, and the same centre.
    CStlPrimitiveCreatorContour(CStlPrimitiveCreatorContour const& source);
    // Empties this ring, then copies the source's points, head and centre (self-assignment keeps it).
    CStlPrimitiveCreatorContour& operator=(CStlPrimitiveCreatorContour const& source);
    ~CStlPrimitiveCreatorContour() override = default;

    // Appends a point and makes it the head (a walk then visits points in reverse appending order).
    CStlPrimitiveBorderPoint* AppendAsHead(double x, double y, MStlPoint* point);
    // Moves the head one step backwards, to the point that a walk reaches last.
    void StepHeadBack();

    // Ear clipping of the ring in its x-y plane: stores the triangles (three mesh points each, in ring
    // order) into `triangles` (room for 3*(n - 2) entries; allocated with new[] when null and n > 2, the
    // caller then releases it with delete[]) and their number into `count`: n - 2 for n >= 3, else 0.
    // Consumes the ring down to 2 points. Returns the array (null stays null below 3 points).
    MStlPoint** FillWithTriangles(std::int64_t& count, MStlPoint** triangles);

    MMPoint3d<double> Center{0.0, 0.0, 0.0}; // the point caps are fanned to, internal units
};

// Creates the polygon's mesh points (vertex 0 on +x, each edge split into NumEdgeSegments) and fills the
// ring with them, walked from vertex 0 clockwise seen from +z; a polygon of 0 edges gives one point at
// its truncated centre. The ring's Center becomes the polygon's centre.
void MakeCircularContour(CStlPrimitiveRegularPolygon const& polygon, CStlPrimitiveCreatorContour& contour,
                         MStlBase& mesh);
// Creates the n - 1 inner points of the segment p -> q (equal steps) and appends each as the new head.
// Nothing for n < 2.
void AddContourPointsBetween(MStlBase& mesh, CStlPrimitiveCreatorContour& contour, MStlPoint const* p,
                             MStlPoint const* q, std::uint64_t n);

// Triangulates the band from ring a to ring b, both walked from their heads, with n bands along it. Rings
// of different sizes are joined only when one of them has a single point (a fan); otherwise nothing is
// added. With align set, b's walk starts at the point best in line with the direction from a's Center to
// b's. Triangles go to the surfaces that the type asks for; created surfaces are appended to `list` when
// it is given. A group size of 0 counts as 1. For two clockwise rings with a below b, normals point out.
void ConnectContours(CStlPrimitiveCreatorContour& a, CStlPrimitiveCreatorContour& b, MStlBase& mesh,
                     bool align, ESurfaceType type, std::list<MStlSurface*>* list, std::uint64_t n,
                     std::uint64_t group);
// Fans the ring to the apex's mesh point, the apex lying above the ring (apexAbove) or below it.
void ConnectContourToPoint(CStlPrimitiveCreatorContour& contour, CStlPrimitiveBorderPoint const* apex,
                           bool apexAbove, MStlBase& mesh, std::uint64_t n, ESurfaceType type,
                           std::list<MStlSurface*>* list, std::uint64_t group);
// Adds the n - 1 bands from the edge (pair[0], pair[1]) towards the edge (c, d) into the surface (main
// surface when null); on return the pair holds the last intermediate edge. Nothing for n < 2.
void FillSlice(MStlBase& mesh, MStlPoint** pair, MStlPoint* c, MStlPoint* d, MStlSurface* surface,
               std::uint64_t n);
// The triangle (a, apex, b) divided into n bands.
void FillConeSlice(MStlBase& mesh, MStlSurface* surface, MStlPoint* a, MStlPoint* b, MStlPoint* apex,
                   std::uint64_t n);
// The quad from edge (a, b) to edge (c, d) divided into n bands.
void FillCylinderSlice(MStlBase& mesh, MStlSurface* surface, MStlPoint* a, MStlPoint* b, MStlPoint* c,
                       MStlPoint* d, std::uint64_t n);
// Caps the ring by a fan of n bands to a point at its truncated Center: normals along +z for a clockwise
// ring when upward is set, along -z otherwise. Returns the new surface (when newSurface is set and the
// ring has at least 2 points) or null (main surface).
MStlSurface* FillContourToCenter(CStlPrimitiveCreatorContour& contour, MStlBase& mesh, bool upward,
                                 bool newSurface, std::uint64_t n);
// Caps the ring (unchanged) by ear clipping into the main surface: normals along +z for a clockwise ring
// when upward is set, along -z otherwise.
void FillContour(CStlPrimitiveCreatorContour const& contour, MStlBase& mesh, bool upward);
// Builds the closed solid between the polygons: the side with n bands (surfaces of the type, listed
// into `list`), the caps "Top" and "Bottom" (surfaces only for rings of 2 points or more), then updates
// normals, extremes and borders.
void CreateConeLikeObject(CStlPrimitiveRegularPolygon const& top, CStlPrimitiveRegularPolygon const& bottom,
                          MStlBase& mesh, std::uint64_t n, ESurfaceType type, std::list<MStlSurface*>* list);

} // namespace TrevSDK::Triangles::Primitives
