#pragma once

#include "triangles/data/topology/M3dBorderContourBase.h"
#include "triangles/primitives/CStlPrimitiveCreatorContour.h"
#include "triangles/primitives/PrimitiveRecords.h"

#include <cstdint>

class MStlBase;

// The torus record and the sweep of a profile circle along a path (internal units).
namespace TrevSDK::Triangles::Primitives
{

// A torus about the axis parallel to +z through Center.
struct CStlPrimitiveTorus : CStlPrimitivePosition
{
    double MajorRadius = 0.0; // radius of the circle the profile is swept along
    double MinorRadius = 0.0; // radius of the profile circle
    double Tolerance = 0.0;   // chordal tolerance of both circles
};

// A sweep path: x and y of each point, its z in the data field.
using CStlSweepPathPoint = M3dBorderPoint<double, double>;
using CStlSweepPath = M3dBorderContour<double, double, CStlSweepPathPoint>;

// The sweep frame of one path point: a profile point (a, b) lies at Position + a column 0 + b column 1.
struct CStlPrimitivePositionDirection
{
    // Computes the frame of the path point from its neighbours on the path: column 0 the mitre
    // direction scaled by 1/cos(theta/2) (theta the bend angle), column 1 the bend normal. Both stay zero
    // for a lone point, a zero-length neighbour step or a mitre that has no horizontal part.
    void CalculateMode1(CStlSweepPathPoint const& p, CStlSweepPath const& path);
    // Column c of the directions.
    MMPoint3d<double> Column(int c) const { return {Directions[0][c], Directions[1][c], Directions[2][c]}; }

    MMPoint3d<double> Position;   // the path point
    double Directions[3][3] = {}; // by rows: row i holds component i of the three columns
};

using CStlSweepFramePoint = M3dBorderPoint<double, CStlPrimitivePositionDirection>;
using CStlSweepFrames = M3dBorderContour<double, CStlPrimitivePositionDirection, CStlSweepFramePoint>;

// The major circle of N = 4 NumEdgesForAngle(pi/2, R, t) points, counterclockwise from the +x side, swept
// with the minor radius.
void CreateTorusObject(CStlPrimitiveTorus& torus, MStlBase& mesh);
// Sweeps a profile circle of radius r (4 NumEdgesForAngle(pi/2, r, t) + 4 points) along the path; an open
// path gets flat end caps. Updates the mesh at the end.
void SweepContour(double r, double t, CStlSweepPath& path, MStlBase& mesh);
// Places the profile rings of the frames and joins them band by band (caps for an open path).
void FollowDirectionContour(double r, std::uint64_t n, CStlSweepPath const& path, CStlSweepFrames& frames,
                            MStlBase& mesh);
// Fills the ring with the n profile points of the frame (mesh points truncated, shared with equal ones).
void MakeConnectContour(CStlPrimitiveCreatorContour& ring, CStlPrimitivePositionDirection const& frame,
                        double r, std::uint64_t n, MStlBase& mesh);
// Removes points equal to their successor (a bounded single pass: long runs may keep some members).
void RemoveDoublePointsInPolyline(CStlSweepPath& path);

} // namespace TrevSDK::Triangles::Primitives
