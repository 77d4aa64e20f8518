#pragma once
// The boolean engine: splits a set of directed contours at every crossing,
// classifies every line by the coverage count on its left and filters the
// lines that bound the wanted region.

#include <cstdint>
#include <string>
#include <vector>

#include "slices/boolean/M2dExactIntersection.h"
#include "slices/boolean/M2dGraph.h"
#include "slices/boolean/M3dBorder.h"

/// An intersection found on a line: at start + (end - start) * numerator / denominator.
struct M2dGraphIntersection
{
    M2dGraphLineElement* line = nullptr;
    int64_t numerator = 0;
    int64_t denominator = 0;
    M2dGraphIntersection* next = nullptr;
    /// The record of the same crossing on the other line, while both wait;
    /// the first of the two to get its point hands it over in `point`.
    M2dGraphIntersection* partner = nullptr;
    M2dGraphPoint* point = nullptr;
};

class M2dBoolean : public M2dGraph
{
public:
    struct MShell
    {
        uint8_t done = 0;
        int64_t yMin = 0;
        int64_t yMax = 0;
    };

    /// Classification value that no line receives; filtering with it removes all lines of a kind.
    static constexpr short NoClass = 32767;

    M2dBoolean();
    ~M2dBoolean() override;

    /// Removes parent lines and shells, then clears the graph.
    void Clear() override;
    /// Registers a shell with the y extent of the contour just added.
    void AddShell(long yMin, long yMax);
    /// Adds the contours of a border as lines; with `addShells` one shell per contour.
    void AddBorderLines(const MLongBorder& border, bool reverse, bool mirror, bool addShells);
    /// Intersection pass, double-segment removal and classification.
    void SplitAndClassify();
    /// SplitAndClassify, optional mirror conversion, filter and merge.
    void SplitClassifyAndFilter(short normalClass, short mirrorClass);
    /// Older name of SplitClassifyAndFilter.
    void DIVIDE(short normalClass, short mirrorClass) { SplitClassifyAndFilter(normalClass, mirrorClass); }
    /// Removes normal lines whose class differs from `normalClass` and mirror
    /// lines whose class differs from `mirrorClass`.
    void FilterLines(short normalClass, short mirrorClass);
    /// Intersection pass and double-segment removal; reports whether a line was cut.
    bool Split();
    /// Orders lines around points and gives every line its coverage count on the left.
    void ClassifyLines();
    /// Turns every mirror line into a pair of opposite normal lines.
    void ConvertMirrorLinesToNormalLines();
    /// Rounds crossings to integer points and re-splits until stable; keeps class-0 normal lines.
    void RemoveIntegerSelfIntersections();
    /// Cancels opposite line pairs (see the documentation).
    virtual void AvoidDoubleSegments(bool keepAsMirror);
    /// Counts pairs of lines that intersect, without changing the graph.
    bool HasIntersections(unsigned long* count);
    /// True when every point has as many normal lines arriving as leaving.
    bool GetIsClosed() const;
    /// Registers one shell per connected part of the graph's lines.
    void AddShellsOf(const M2dGraph& ignored);
    /// Rounds to integer points and prepares the lines for another pass.
    void ResetForNewCalculation();

    /// Extraction into a double border with (classification, closed only, no info check).
    void MakeBorder(MDoubleBorder& border, short classification);
    /// Extraction into an integer border with (first line's class, takeOpen, sameInfo).
    void MakeBorder(MLongBorder& border, bool takeOpen, bool sameInfo);
    /// Extraction with open chains; `orderLines` orders lines around points first.
    void MAKE_BORDER(MLongBorder& border, bool orderLines, bool clearTarget);

    /// The pieces that laying the connecting comb in full (as kept
    /// connecting lines are) would make for the lines added so far: teeth
    /// times maximal lengths across the bounding box; 0 when no comb is laid.
    /// `span` receives the box's larger extent. Leaves shells and lines as they are.
    double CountFullCombPieces(double& span);
    /// Most pieces that kept connecting lines may be laid in: beyond them the
    /// comb alone would take seconds and gigabytes.
    static constexpr double MaxKeptCombPieces = double(1 << 20);
    /// Whether the full comb for the lines added so far stays within
    /// MaxKeptCombPieces (CountFullCombPieces). When it does not, `why`
    /// receives a message naming the span and the pieces. Leaves shells and
    /// lines as they are.
    bool KeptCombFits(std::string& why);

    const std::vector<MShell>& GetShells() const { return _shells; }
    MLineList& GetParentLines() { return _parentLines; }

    bool mergeSameParent = true;      ///< merge pieces with the same parent after classification
    bool keepConnectingLines = false; ///< keep comb lines and turn mirror lines into normal pairs
    bool mergeSameID = true;          ///< merge pieces with the same ID after filtering
    /// Whether the classification of a small graph leaves the lines of every
    /// point in angular order. False spares ordering points of two lines
    /// where nothing reads their order, for a caller that only extracts
    /// contours or looks at line counts afterwards (the merges order the
    /// points they look at); the graph is then to be cleared after that.
    bool keepPointsOrdered = true;

protected:
    virtual M2dGraphPoint* _CreateIntersectionPoint(M2dGraphIntersection& record);
    bool _HasOtherLinkedLists() const override { return _parentLines.IsLinkedToPoints(); }
    virtual void _UpdateSegmentInfo(M2dGraphLine&, M2dGraphIntersection*, M2dGraphIntersection*) {}

    void _MoveToParentLines(M2dGraphLineElement* line);
    M2dGraphLineElement* _AddParentLine(M2dGraphPoint* from, M2dGraphPoint* to);
    void _AddShellConnectingLines();
    /// The comb heights in the order their teeth are laid (held until the
    /// next call); marks the shells done.
    const std::vector<int64_t>& _ChooseCombHeights();
    /// Where the comb's spine runs and the step count of every tooth.
    struct MCombExtent
    {
        int64_t x0 = 0;      ///< x of the spine
        int64_t steps = 0;   ///< pieces of a tooth laid in full
        int64_t xLast = 0;   ///< x of a tooth's last point
    };
    MCombExtent _CombExtent() const;
    /// Lays the teeth only where lines come near them (long stretches in between).
    void _LayFullComb(const std::vector<int64_t>& heights, const MCombExtent& extent);
    /// Throws std::length_error naming the span when the box leaves the range
    /// in which cuts can be chosen where needed.
    void _CheckCoordinateRange() const;
    void _AddCombSpine(const std::vector<int64_t>& heights, int64_t x0);
    void _AddSparseComb(const std::vector<int64_t>& heights, const MCombExtent& extent);
    /// Whether laying the comb in full and cutting every line to the maximal
    /// length would make more pieces than the input justifies.
    bool _SplitWouldBeCostly(const std::vector<int64_t>& heights, const MCombExtent& extent) const;
    /// Cuts long lines only where the exact arithmetic or the sweep needs it.
    void _SplitLongLinesWhereNeeded();
    /// The point at which a long line is cut in two there.
    M2dGraphPoint* _MiddlePointForCut(const M2dGraphLine& line);
    void _RemoveShellConnectingLines();
    /// ClassifyLines, removing the comb lines at its end only when asked.
    void _ClassifyLines(bool removeShellConnecting);
    /// FilterLines; with `shellConnecting` comb lines go as well, whatever their class.
    void _FilterLines(short normalClass, short mirrorClass, bool shellConnecting);
    void _OrderLinesAroundPoints();
    bool _EliminateLineIntersections();
    bool _SplitSegmentsAtIntersections();
    /// AvoidDoubleSegments after _EliminateLineIntersections, left out when
    /// no two lines can join the same two points.
    void _AvoidDoubleSegmentsAfterSplit();
    M2dGraphPoint* _DetermineStartPointForClassificationGrowing(M2dGraphLineElement* line);
    unsigned long _CalculateNumIntersections();
    /// Calls f(point) for both end points of every line linked to points (a
    /// point once per line end).
    template <typename F> void _ForEachPointWithLines(F&& f);
    /// Visits every candidate pair of the band sweep.
    template <typename F> void _ForEachCandidatePair(F&& f);
    /// The same for a graph of few lines and points.
    template <typename F> void _ForEachCandidatePairOfFew(F&& f);

    MLineList _parentLines;
    std::vector<MShell> _shells;
    /// The heights _ChooseCombHeights chose last.
    std::vector<int64_t> _combHeights;
    /// Whether both lines of an exact crossing may take the one point made
    /// for the first of them (false where making a point does more per line).
    bool _sharesCrossingPoints = true;
    /// Whether the last _EliminateLineIntersections met two candidate lines
    /// on one straight line that shared a stretch (true until it has run).
    bool _splitMetCollinearOverlap = true;
    MElementPool<M2dGraphIntersection, 102> _intersectionPool;
    M2dGraphPoint _intersectionKey;
    M64FractionComparor _comparor;
    std::vector<M2dGraphPoint*> _raySeeds;
};
