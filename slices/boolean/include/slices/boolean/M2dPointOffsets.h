#pragma once
// Per-point offsets: every contour point gets the offset positions of its
// corner (mitre, arc, bevel or inside corner) and the contour is rewritten
// as its raw offset, which the border offsetter then unifies.
//
// Geometry is computed in double precision; every computed coordinate is
// truncated toward zero. A positive distance moves an edge to its right.

#include <cstdint>
#include <vector>

#include "slices/boolean/M3dBorder.h"

/// Corner geometry and its settings.
class M2dOffsetPointOffsetter
{
public:
    M2dOffsetPointOffsetter();

    /// Stores max(1.1, f) and derives the bevel angle threshold from it.
    void SetMaxDistanceFraction(double f);
    /// Switches arcs on convex corners and sets their chord tolerance (internal units).
    void SetRounded(bool rounded, long tolerance)
    {
        this->rounded = rounded;
        roundingTolerance = tolerance;
    }
    void SetLimbWidth(double w) { limbWidth = w; }

    /// Mitre position (incoming offset line meets the corner bisector).
    bool OFFSET_POINT(const MLongBorderPoint* p, long& x, long& y, long d);
    /// Intersection of the incoming offset line (d1) with the outgoing one (d2).
    bool OFFSET_POINT(const MLongBorderPoint* p, long& x, long& y, long d1, long d2);
    /// Edge line through P meets the other edge's offset line (see documentation).
    bool OFFSET_POINT(const MLongBorderPoint* p, long& x, long& y, long d, bool prolongIncoming);
    /// P + d * n_out.
    bool OFFSET_POINT_AS_BEGIN(const MLongBorderPoint* p, long& x, long& y, long d);
    /// P + d * n_in.
    bool OFFSET_POINT_AS_END(const MLongBorderPoint* p, long& x, long& y, long d);
    /// backwards: P - d * e_out; else P + d * e_in.
    bool OFFSET_POINT_PROLONG(const MLongBorderPoint* p, long& x, long& y, long d, bool backwards);
    /// The point at distance d along the normal of the mean direction.
    bool OFFSET_POINT_SHARP(const MLongBorderPoint* p, long& x, long& y, long d);
    /// The two bevel positions for interior angle `angle`.
    bool OFFSET_POINT_SHARP(const MLongBorderPoint* p, long& x1, long& y1, long& x2, long& y2, long d,
                            double angle);
    /// n >= 2 arc positions from P + d n_in to P + d n_out; always true.
    bool OFFSET_POINT_CIRCLE(const MLongBorderPoint* p, long* xs, long* ys, long n, long d);

    double maxSharpAngle;          ///< corners above get a bevel or an arc
    double sharpInsideAngle;       ///< corners at or below get the complex inside offset
    double straightTolerance;      ///< corners within it of pi are straight
    double maxDistanceFraction;    ///< mitre limit in multiples of the distance
    bool rounded = false;          ///< arcs on convex corners
    long roundingTolerance = 1000; ///< chord tolerance of arcs, internal units
    double limbWidth = 3.0;        ///< bevel reach at the tip of a limb
};

class M2dOffsetContourHandler;

/// The offset record of one contour point.
class M2dSinglePointOffset
{
public:
    uint8_t kind = 0;             ///< 0 plain, 1 straight, 2 rounded, 3 sharp, 4 complex inside
    bool inverted = false;        ///< the outgoing edge's offset runs against the edge
    long distance = 0;            ///< distance of the outgoing edge
    void* originalInfo = nullptr; ///< the point's info before the record replaced it
    uint32_t first = 0;           ///< first position in the handler's value store
    uint32_t numOffsets = 0;      ///< number of positions
    uint32_t capacity = 0;        ///< room reserved in the value store

    /// Sets n positions, all at (x, y); reserves fresh room when n exceeds the room held.
    void _AllocateNumOffsets(M2dOffsetContourHandler& h, uint32_t n, long x, long y);
    /// The corner angle at the point (radians, [0, 2 pi)).
    static double _GetAngle(const MLongBorderPoint* p);
    /// Kind and positions of the corner.
    void CalculateInitialOffsets(M2dOffsetContourHandler& h, MLongBorderPoint* p, const MLongBorderContour& c,
                                 M2dOffsetPointOffsetter& o);
    /// Turns a plain corner next to an inverted edge into a complex inside corner.
    void ReplaceByComplexInsideOffsetIfInverted(M2dOffsetContourHandler& h, MLongBorderPoint* p,
                                                M2dOffsetPointOffsetter& o);
    /// Sets and returns the inverted flag of the edge from the point to its successor.
    bool CalculateInvertedFlag(M2dOffsetContourHandler& h, MLongBorderPoint* p);
};

/// Walks one contour, simplifies it, computes the offset positions and
/// rewrites the contour.
class M2dOffsetContourHandler
{
public:
    M2dOffsetContourHandler() = default;
    M2dOffsetContourHandler(const M2dOffsetContourHandler&) = default;
    M2dOffsetContourHandler& operator=(const M2dOffsetContourHandler&) = default;
    /// Leaves the room of its arrays to the next handler on this thread.
    ~M2dOffsetContourHandler();

    MLongBorderContour* contour = nullptr; ///< contour being offset (not owned)
    long distance = 0;                     ///< uniform distance
    bool perPointDistances = false;        ///< each point's info is its edge's distance
    int keepInfo = 1;                      ///< 0: inserted positions carry an empty info
    bool markedOnly = false;               ///< move only points with a non-zero auxiliary value
    M2dOffsetPointOffsetter pointOffsetter;

    void SetLimbWidth(double w) { pointOffsetter.SetLimbWidth(w); }
    /// Removes repeated points (and, with `removeSpikes`, reversal spikes).
    void SimplifyMode1(long distance, bool removeSpikes);
    /// Removes nearly collinear forward-moving points (closed contours).
    void SimplifyMode3(long tolerance);
    /// Inert step kept for callers: never changes a contour (records are never shared).
    void SimplifyMode2(long) {}
    /// Removes every point whose successor has the same coordinates.
    void RemoveDoublePoints();
    /// Gives every point a fresh record.
    void AllocateSinglePointOffsets();
    void CalculateInitialOffsets();
    void CalculateInvertedFlags();
    void ReplaceInvertedEdgesByComplexInsideOffsets();
    /// Rewrites the contour with its positions and restores the info values.
    void ConvertToOffsettedContour();

    /// The record of a point after AllocateSinglePointOffsets.
    M2dSinglePointOffset* RecordOf(const MLongBorderPoint* p) const
    {
        return static_cast<M2dSinglePointOffset*>(p->data);
    }
    long& X(const M2dSinglePointOffset& r, uint32_t i) { return xs[r.first + i]; }
    long& Y(const M2dSinglePointOffset& r, uint32_t i) { return ys[r.first + i]; }

    std::vector<M2dSinglePointOffset> records; ///< records of the current contour, in ring order
    std::vector<long> xs, ys;                  ///< value store of the positions
};
