#pragma once
// Exact geometry of the line graph: crossings as fractions of integers, exact
// fraction comparison, ray crossings and the angular order of directions.
// Products that could leave the 64-bit range are formed in 128 bits.

#include <cstdint>

#include "slices/boolean/M2dGraph.h"

using MInt128 = __int128;
using MUInt128 = unsigned __int128;

/// A fraction of two signed 64-bit integers; every fraction made here has a
/// positive denominator.
struct M64Fraction
{
    int64_t numerator = 0;
    int64_t denominator = 0;

    /// a + numerator * (b - a) / denominator in double, truncated toward zero.
    int64_t GetValueBetween(int64_t a, int64_t b) const;
    /// a + (length * numerator) / denominator in integers, truncated toward zero.
    int64_t GetValueOn(int64_t a, int64_t length) const;
    /// numerator * (b - a) + denominator * a in double, truncated toward zero.
    int64_t GetNominatorBetween(int64_t a, int64_t b) const;
    /// Divides numerator and denominator by their (positive) GCD.
    void OptimiseDenominator();
};

/// Greatest common divisor of the absolute values (0 only when both are 0).
int64_t MGcd64(int64_t a, int64_t b);

/// Exact comparison of two non-negative fractions by a continued-fraction walk.
struct M64FractionComparor
{
    uint64_t numA = 0, numB = 0, denA = 0, denB = 0, quotA = 0, quotB = 0, remA = 0, remB = 0;
    /// -1, 0 or +1 as numA/denA is smaller, equal or greater than numB/denB;
    /// a zero denominator counts as infinite.
    int8_t COMPARE(uint64_t numeratorA, uint64_t denominatorA, uint64_t numeratorB, uint64_t denominatorB);
};

/// A piece of a graph line between two fractions.
struct M2dGraphSegmentOnLine
{
    M2dGraphLineElement* line = nullptr;
    M64Fraction first;
    M64Fraction second;

    /// Writes the exact point of end `index` (0 or 1) on `line` into `point`.
    void GetPoint(int index, M2dGraphPoint& point, const M2dGraphLine& l) const;
    /// Height of end `index` between the line's two heights (owned pair).
    int64_t GetZ(int index, const M2dGraphLine& l) const;
};

/// A line met by a ray line, or a line leaving (key -1) or reaching (key +1)
/// a point in the angular sort.
struct M2dGraphRayCastIntersection
{
    M2dGraphLineElement* line = nullptr;
    int64_t a = 0;           ///< direction, first component
    int64_t b = 0;           ///< direction, second component
    MInt128 key = 0;         ///< crossing numerator (ray cast) or -1/+1 (sorter)
    int64_t denominator = 1; ///< crossing denominator (positive)
    uint32_t order = 0;      ///< position in the start point's array (tie break)

    /// Writes the exact point at key / denominator between the line's points.
    void GetPoint(M2dGraphPoint& point) const;
    /// Angle order counter-clockwise from straight down; true when this comes first.
    bool HasSmallerAngleThan(const M2dGraphRayCastIntersection& other) const;
    /// False when both IDs are equal; else true when lineA's ID is the greater.
    static bool CompareSegmentsAdditionalInformation(const M2dGraphLineElement* lineA,
                                                     const M2dGraphLineElement* lineB);
};

/// One calculator per pass of its owner; not shared between threads.
class M2dGraphLineIntersectionCalculator
{
public:
    explicit M2dGraphLineIntersectionCalculator(M64FractionComparor& comparor) : _comparor(comparor) {}

    /// True when the lines cross or overlap; the results are the number of
    /// crossings, the two fractions and the index of the line each lies on.
    bool CalculateIntersectionPointsOnLines(M2dGraphLineElement* lineA, M2dGraphLineElement* lineB);
    /// True when a piece of A of positive length lies over the triangle's
    /// projection with the triangle not below the line; see GetIntersectionSegment.
    bool CalculateIntersectionPointsOnLineWithTriangle(M2dGraphLineElement* lineA, const int64_t* X,
                                                       const int64_t* Y, const int64_t* Z);
    const M2dGraphSegmentOnLine& GetIntersectionSegment() const { return _segment; }
    /// Height of the triangle's plane above (x, y); 2147483647 for an edge-on triangle.
    static int64_t _GetHeightInTriangle(int64_t x, int64_t y, const int64_t* X, const int64_t* Y,
                                        const int64_t* Z);

    /// Chooses the ray through the line's parent; returns its start point.
    M2dGraphPoint* INPUT_LINE_SEGMENT(M2dGraphLineElement* line);
    /// True when the point lies strictly on the far side of the ray line.
    bool POSITION_TO_LINE(const M2dGraphPoint& point) const;
    /// True and the record filled (not its line) when the line crosses the ray.
    bool CALCULATE_INTERSECTION_OFFSET(M2dGraphLineElement* line, M2dGraphRayCastIntersection& record) const;

    uint8_t GetNumIntersections() const { return _count; }
    const M64Fraction& GetFraction(int i) const { return i == 0 ? _f0 : _f1; }
    uint8_t GetLineIndex(int i) const { return i == 0 ? _idx0 : _idx1; }
    /// True when the two results are one crossing point, on A and on B, whose
    /// fractions are exact (not scaled down to fit).
    bool IsExactCrossing() const { return _exactCrossing; }
    /// True once two lines given to CalculateIntersectionPointsOnLines lay
    /// on one straight line and shared a stretch of positive length.
    bool MetCollinearOverlap() const { return _metCollinearOverlap; }
    bool IsHorizontalRay() const { return _horizontalRay; }
    int64_t GetRayCoordinate() const { return _rayCoordinate; }

private:
    /// The end points of collinear lines that lie strictly inside the other line.
    bool _CollinearOverlap(M2dGraphLineElement* lineA, M2dGraphLineElement* lineB);
    /// _CollinearOverlap, noting whether the lines share a stretch.
    bool _CollinearResults(M2dGraphLineElement* lineA, M2dGraphLineElement* lineB);

    M2dGraphLineElement* _a = nullptr;
    M2dGraphLineElement* _b = nullptr;
    M64Fraction _f0, _f1;
    uint8_t _count = 0;
    uint8_t _idx0 = 0, _idx1 = 1;
    bool _exactCrossing = false;
    bool _metCollinearOverlap = false;
    M64FractionComparor& _comparor;
    M2dGraphSegmentOnLine _segment;
    bool _horizontalRay = false;
    int64_t _rayCoordinate = 0;
};

/// Compares two exact values q1 + r1/d1 style: a / b against c / d for
/// positive b, d with 128-bit numerators; -1, 0, 1.
int MCompareRational128(MInt128 a, int64_t b, MInt128 c, int64_t d);
/// Floor division of a 128-bit value by a positive 64-bit value.
MInt128 MFloorDiv128(MInt128 a, int64_t d);
