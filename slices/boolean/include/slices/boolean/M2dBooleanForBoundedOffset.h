#pragma once
// The engine of a bounded offset: the areas swept by the free edges of a
// region, the lines of the bound, and the tracer that keeps the parts of the
// areas inside the bound.

#include <cstdint>
#include <memory>

#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dGraphBorderConvert.h"
#include "slices/boolean/M2dPointOffsets.h"

/// The engine of a bounded offset: every line carries an area number and a
/// role besides the engine's own state, and lines can be kept aside in a
/// backup list while the graph works on others.
class M2dBooleanForBoundedOffset : public M2dBoolean
{
public:
    /// Line roles (values of the role mask).
    enum : unsigned char
    {
        RoleInner = 0,          ///< an inner line of an area
        RoleEdge = 1,           ///< a contour edge, or its reverse closing an area
        RoleStartConnector = 2, ///< from an edge's start to its first offset position
        RoleEndConnector = 4,   ///< from the last offset position back to the edge's end
        RoleCoupled = 6         ///< a start connector joined with the reverse end connector before it
    };

    M2dBooleanForBoundedOffset();
    ~M2dBooleanForBoundedOffset() override;

    /// The area number of every line: 0 for a contour's own edge, n >= 1 for
    /// the lines of area n, -1 for a line of no area.
    MDataMask<M2dGraphLine, long>& GetLineArea() { return *_lineArea; }
    /// The role of every line in its area (4 bits per line, default 0).
    MDataMaskBits<M2dGraphLine>& GetLineRole() { return *_lineRole; }
    /// Lines kept aside (not linked to points).
    MLineList& GetBackup() { return _backup; }

    /// Adds the edges of every contour with points; each line's info is its
    /// start point's value. A contour that brought no new point goes straight
    /// to the backup list; the others register their y range as a shell.
    void AddBoundaryBorderLines(const MLongBorder& border);
    /// Copies every line whose number is at most `maxId` into the backup list.
    void CopyLowerIdedLinesToBackupList(uint64_t maxId);
    /// Removes the graph's lines and parent lines, resets every role, moves the
    /// backup lines into the graph and prepares the engine for a new pass.
    void SwitchToBackupList();

    /// Adds a contour's edges (area 0) and, for every edge that moves (every
    /// edge unless `markedOnly`, else those whose start has a non-zero
    /// value), the closed area the edge sweeps on its way to its offset
    /// positions, numbered from `nextArea` on. The contour's points still
    /// hold their offset records in `handler`.
    void AddAreasToGraph(const MLongBorderContour& contour, const M2dOffsetContourHandler& handler,
                         bool markedOnly);
    /// Joins every start connector with the end connector of the area before
    /// it that runs back over it: the pair enters the classification as one
    /// neutral line.
    void CoupleBetweenLines();
    /// Splits the joined connectors again after the classification.
    void DecoupleBetweenLines();
    /// Traces the parts of every area (and of the contours) that lie inside
    /// the bound and keeps their outlines in the backup list.
    void MakeBoundedAreas();
    /// For every bound line: an edge line (role 1) over the same two points
    /// hands its role to the bound line, and an opposite bound line cancels
    /// with it, or with `keep` the two leave the classification as one
    /// neutral connecting line. Comb lines over any line go.
    void AvoidDoubleSegments(bool keep) override;

    uint64_t nextArea = 1; ///< the number of the next area

protected:
    /// Adds an area line with its area number and role.
    M2dGraphLineElement* _AddAreaLine(M2dGraphPoint* from, M2dGraphPoint* to, long area, unsigned char role);
    /// Whether a line belongs to an area or a contour (line type bit 0).
    static bool _IsAreaLine(const M2dGraphLine& l) { return (l.GetLineType() & 1u) != 0; }

    /// Halves every line longer than `maxLength` at its midpoint until all
    /// pieces are short enough. A length below 1 is refused
    /// (std::invalid_argument); a line whose midpoint rounds onto one of its
    /// ends is left as it is.
    void _SplitLinesToMaximalLength(long maxLength) override;

private:
    std::unique_ptr<MDataMask<M2dGraphLine, long>> _lineArea;
    std::unique_ptr<MDataMaskBits<M2dGraphLine>> _lineRole;
    MLineList _backup{this, false};
};

/// Gives the tracer of the bounded areas its graph.
class M2dBooleanForBoundedOffsetBorderSource
{
public:
    explicit M2dBooleanForBoundedOffsetBorderSource(M2dBooleanForBoundedOffset& b) : graph(b) {}
    M2dBooleanForBoundedOffset& graph;
    int64_t PointData(const M2dGraphPoint&, const M2dGraphLine& line) const { return line.info; }
    int64_t EndData(const M2dGraphPoint&) const { return 0; }
};

/// The tracer's target: traced outlines go to the boolean's backup list;
/// the border is only there for the chain walk of the base.
class M2dBooleanForBoundedOffsetTarget : public M2dGraphExtractTargetBorderLongVoid
{
public:
    explicit M2dBooleanForBoundedOffsetTarget(MLongBorder& unused) : M2dGraphExtractTargetBorderLongVoid(unused) {}
};

/// Traces, from every edge line of role 1 (a bound line, or an area line
/// classified 1 or more), the loop that keeps to the lines of the start
/// line's area and the bound, turning as sharply right as it can; closed
/// loops are copied into the backup list. A loop that touches itself goes on
/// along its other way out; a loop that meets an earlier loop ends open and
/// leaves the bound lines it passed free.
class M2dBooleanForBoundedOffsetBorderConvert
    : public M2dGraphBorderConvert<M2dBooleanForBoundedOffsetBorderSource, M2dBooleanForBoundedOffsetTarget>
{
public:
    using M2dGraphBorderConvert::M2dGraphBorderConvert;
    /// The classification and the two last flags are not read; open loops are
    /// handed to _OnEndContour only with `reportOpen`.
    void ExtractBorderFromGraph(short classification, bool reportOpen, bool sameInfo, bool clearTarget) override;

protected:
    /// Copies the loop's lines into the backup list and frees its bound
    /// lines for further loops.
    void _OnEndContour() override;
};
