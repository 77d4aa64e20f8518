#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cstdint>

// The plain records that describe primitive solids, and the rules that turn a radius, a chordal
// tolerance and an edge length into edge and subdivision counts. All lengths are internal units.
namespace TrevSDK::Triangles::Primitives
{

// The position of a primitive: the base of every primitive record.
class CStlPrimitivePosition
{
public:
    CStlPrimitivePosition() = default;
    explicit CStlPrimitivePosition(MMPoint3d<double> const& center) : Center(center) {}

    MMPoint3d<double> GetCenter() const { return Center; }
    void SetPosition(double x, double y, double z) { Center.Set(x, y, z); }

    MMPoint3d<double> Center{0.0, 0.0, 0.0}; // centre point of the primitive, internal units
};

// A regular polygon in the plane z = Center.z, the cross-section of circular solids. Vertex i lies at
// the angle 2*pi*i/NumEdges from +x around +z.
class CStlPrimitiveRegularPolygon : public CStlPrimitivePosition
{
public:
    // Centre at the origin, both segment counts 1; radius and edge count are the caller's to set.
    CStlPrimitiveRegularPolygon() = default;
    // A polygon of the given edge count (a radius of exactly 0 makes it a point: 0 edges). With a
    // positive edge length the segment counts follow from it (AdjustForEdgeLength), else they are 1.
    CStlPrimitiveRegularPolygon(MMPoint3d<double> const& center, double radius, std::uint64_t numEdges,
                                double& edgeLength);

    // Stores centre and radius and takes the edge count from the chordal tolerance: odd, at least 3,
    // 0 for a radius that is not positive and finite. A tolerance above the radius becomes radius/10;
    // 0, a negative or a non-finite tolerance becomes one internal unit. A positive edge length then
    // sets both segment counts; otherwise they keep their values.
    void CreateFromRadiusAndTolerance(MMPoint3d<double> const& center, double radius, double tolerance,
                                      double& edgeLength);
    // Recomputes NumRadialSegments = ceil(radius/edge) and NumEdgeSegments =
    // ceil(2*radius*sin(pi/NumEdges)/edge). Nothing for an edge length that is not positive and finite,
    // and the edge segments stay as they are for a polygon without edges.
    void AdjustForEdgeLength(double& edgeLength);

    double Radius = 0.0;                 // circumradius, internal units
    std::uint64_t NumEdges = 0;          // polygon edges; 0 = shrunk to its centre (an apex)
    std::uint64_t NumEdgeSegments = 1;   // equal segments per polygon edge; 1 = undivided
    std::uint64_t NumRadialSegments = 1; // bands of a cap fan between rim and centre; 1 = plain fan
};

// How the band operations put their triangles into surfaces of the mesh's main feature.
enum ESurfaceType : std::uint32_t
{
    eSurfaceTypeMain = 0,    // no new surface: the mesh's main surface
    eSurfaceTypeSingle = 1,  // one new surface for the whole band
    eSurfaceTypeGrouped = 2, // a new surface at the start and after every group of quads
};

// The record of solids that join two polygons (cones, cylinders, prisms, pyramids).
class CStlPrimitiveConeLike : public CStlPrimitivePosition
{
public:
    // Both polygons copied; position at the origin.
    CStlPrimitiveConeLike(CStlPrimitiveRegularPolygon const& top, CStlPrimitiveRegularPolygon const& bottom,
                          std::uint64_t numSideSegments)
        : TopFace(top), BottomFace(bottom), NumSideSegments(numSideSegments)
    {
    }
    // Position and polygon centres at the origin, segment counts 1; radii and edge counts left to set.
    explicit CStlPrimitiveConeLike(std::uint64_t numSideSegments) : NumSideSegments(numSideSegments) {}

    CStlPrimitiveRegularPolygon GetTopFace() const { return TopFace; }
    CStlPrimitiveRegularPolygon GetBottomFace() const { return BottomFace; }

    CStlPrimitiveRegularPolygon TopFace;    // polygon of the upper end
    CStlPrimitiveRegularPolygon BottomFace; // polygon of the lower end
    std::uint64_t NumSideSegments = 1;      // bands of the side between the end rings; 1 = undivided
};

// A cylinder: two polygons of one radius from the tolerance, height/2 above and below the centre; the
// side gets ceil(height/edge) bands with a positive edge length, else 1.
class CStlPrimitiveCylinder : public CStlPrimitiveConeLike
{
public:
    CStlPrimitiveCylinder(MMPoint3d<double> const& center, double radius, double height, double tolerance,
                          double& edgeLength);
};

// Number of edges of an arc of the angle (radians) at the chordal tolerance: trunc(|angle|/(2a) + 0.5)
// with a = arccos((radius - tolerance)/radius), which may be 0. A radius of 0 (or one that is not
// positive and finite) gives 1; the tolerance rules are those of CreateFromRadiusAndTolerance. A result
// beyond the 64-bit range saturates; a non-finite angle gives 0.
std::uint64_t NumEdgesForAngle(double angle, double radius, double tolerance);

// The chordal tolerance whose circle edges are no longer than the edge length: with s = edge/(2 radius)
// (taken as 1 outside 0 < s <= 1, so also for an edge length of 0 or a radius of 0) and
// n = ceil(pi/arcsin(s)) + 2, the sagitta radius*(1 - cos(pi/n)).
double ToleranceByCircleEdgeLength(double& radius, double& edgeLength);

// A double truncated toward zero into a count: 0 for NaN and for values below 1, saturated at the
// largest 64-bit value above it. Every count of the kit goes through this.
std::uint64_t ToCount(double value);
// ceil(value) as a count, with the rules of ToCount.
std::uint64_t CeilToCount(double value);

} // namespace TrevSDK::Triangles::Primitives
