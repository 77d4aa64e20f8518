#pragma once
// Offsetting inside a bound: a region is first cut to the bounding region,
// then only those of its edges that do not lie on the bound's outline move,
// and the grown region never leaves the bound.

#include <cstdint>
#include <memory>

#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dOffsetter.h"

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

    uint64_t nextArea = 1; ///< the number of the next area

protected:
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

/// A border offsetter that works only inside `boundary` and only moves the
/// edges of the input that do not lie on the bound's outline.
class M2dOffsetterBounded : public M2dOffsetter
{
public:
    M2dOffsetterBounded();
    ~M2dOffsetterBounded() override;

    /// Cuts `input` to `boundary` and offsets the free edges of what remains
    /// by `distance` (positive into the material, negative grows) into
    /// `result`, never leaving the bound. False, with the result emptied, when
    /// no bound is set or the input or bound is empty. When the input vanishes
    /// in the bound, the result is emptied and the answer is true. Changes
    /// `input` (the cut input), `intermediate` (the bound) and `markedOnly`.
    bool CreateBoundedOffset(long distance);

    const MLongBorder* boundary = nullptr; ///< the bound; not owned
    MLongBorder* intersectionOut = nullptr; ///< receives the cut input when set; not owned
    /// The engine of the last call; replaced at every call.
    std::unique_ptr<M2dBooleanForBoundedOffset> boundedBoolean;

protected:
    /// Cuts the input to the bound and marks its edges (point value 1 for an
    /// edge to move, 0 for one on the bound). Whether any contour remains.
    bool _Intersect();
};
