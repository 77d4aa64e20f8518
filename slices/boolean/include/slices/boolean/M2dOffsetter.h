#pragma once
// Offsets a border by a signed distance: every contour becomes its raw
// offset (per-point offsets), and the raw contours are unified by the
// boolean engine into clean result contours.

#include "slices/boolean/M2dPointOffsets.h"
#include "slices/boolean/M3dBorder.h"

class M2dBoolean;

class M2dOffsetter
{
public:
    M2dOffsetter();
    virtual ~M2dOffsetter();
    M2dOffsetter(const M2dOffsetter&) = delete;
    M2dOffsetter& operator=(const M2dOffsetter&) = delete;

    /// Copies every non-empty contour of `border` into `input` (replacing it).
    void SetInputBorder(const MLongBorder* border);
    void SetLimbWidth(double w) { limbWidth = w; }
    /// Offsets `input` by `distance` (internal units; positive into the
    /// material) into the border behind `result`. With `doubleSided`, a closed
    /// contour is taken as a line and becomes the band of half-width
    /// |distance| around it (the bands of all closed contours united); open
    /// contours are offset as without it, each on its own.
    void CreateOffset(long distance);
    /// Empties input, intermediate and own result; `result` points at the own result again.
    virtual void Clear();

    /// Debug dump of `input` as text; nothing happens when the file cannot be opened.
    void _WriteInput(const char* path) const;
    /// Reloads a dump into `input`; false (and nothing changed) on an unreadable or malformed file.
    bool _ReadInput(const char* path);

    long distance = 0;
    long roundingTolerance = 1000;
    bool perPointDistances = false;
    bool withHeights = false;
    bool rounded = false;
    /// Offsets both sides of every closed contour's line (see CreateOffset).
    bool doubleSided = false;
    bool pairWithInput = false;
    bool intermediateNeeded = false;
    bool openContours = false;
    bool noSimplification = false;
    double simplifyFactor = 0.05;
    MLongBorder input;
    MLongBorder intermediate;
    MLongBorder ownResult;
    MLongBorder* result = &ownResult;
    M2dBoolean* externalBoolean = nullptr;
    double maxDistanceFraction = 2.0;
    bool removeSpikes = false;
    bool dropInfo = false;
    bool markedOnly = false;
    bool convertResult = true;
    double limbWidth = 3.0;
    M2dOffsetContourHandler contourHandler;

protected:
    /// Called after a contour's positions are final, before it is rewritten.
    virtual void _OnEndContourOffsetForUnify(MLongBorderContour&) {}
    void _UpdateIntermediateNeeded();
    void _FilterInput();
    void _OffsetBorderForUnify();
    void _OffsetContourForUnify(MLongBorderContour& contour);
    void _DoUnify();
    /// Reduces the result contours and drops closed ones left with at most 2 points.
    void _ReduceResult();

    uint64_t _intermediateBase = 0;
    /// Set by an owner that does not look at `input` after CreateOffset: closed contours then go to
    /// the boolean as their raw offsets straight from the positions, and `input` keeps the simplified
    /// contours unrewritten. The result is the same.
    bool _unifyWithoutRewriting = false;
    /// Set by an owner that makes one offsetter per small call: the first input contour is this
    /// thread's kept one, with its pool, and goes back to the thread when the offsetter dies, so that
    /// the copy of a small input finds its contour and memory at hand.
    bool _keepInputContour = false;

private:
    /// CreateOffset with `doubleSided` on an input that holds a closed contour.
    void _CreateDoubleSidedOffset(long distance);
    /// The steps of _OffsetContourForUnify up to the rewriting; false when the contour got no positions.
    bool _CalculateContourOffset(MLongBorderContour& contour);
    /// _OffsetBorderForUnify and _DoUnify for closed contours offset on this thread's engine, each
    /// contour added right after its positions are known.
    void _OffsetAndUnifyWithoutRewriting();
};

/// Rounds the corners of a border with four offsets.
class M2dRounder : public M2dOffsetter
{
public:
    /// Convex and concave corners become arcs of radius `radius`.
    void Round(long radius);
};

/// Adds a contour's edges to a boolean as lines of type `kind & 3`.
void _AddContourToBoolean(const MLongBorderContour& c, unsigned char kind, M2dBoolean* b, bool invert,
                          bool addShell);
/// Adds a contour and its offset as one loop (closing open ones with two lines).
void _AddContourPairToBoolean(const MLongBorderContour& c, const MLongBorderContour& c2, unsigned char kind1,
                              unsigned char kind2, M2dBoolean* b, bool invert);
/// _AddContourToBoolean for every contour of a border.
void _AddBorderToBoolean(const MLongBorder& border, unsigned char kind, M2dBoolean* b, bool invert,
                         bool addShell);
