#pragma once

#include "triangles/data/editing/MStlBorder.h"
#include "triangles/data/mesh/MStlDependency.h"
#include "triangles/data/mesh/MStlMemberOperator.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/MValidity.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>

class MStlBase;
class MStlPoint;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// An abstract operator with an optional inverse. Nothing derives from it here.
class MOperatorBase
{
public:
    virtual ~MOperatorBase() = default;
    // The operation itself.
    virtual int Operate() = 0;
    // The inverse; the base has none and answers 0.
    virtual int InverseOperate() { return 0; }
    virtual void ClearOperator() {}
};

// A repair object a mesh can carry in its dependency table (slot GetDepTypeIndex<MStlFixerOperator>;
// MStlBase::GetFixer answers it). It keeps the mesh's bad edges (edges with a triangle on one side only)
// as a border of contours, closes those contours with triangles, removes triangles with repeated
// corners and deletes triangles with an undo list organised in delete groups. The bad-edge border goes
// out of date whenever the mesh's triangles change. Not thread-safe; the mesh keeps neighbour information.
class MStlFixerOperator : public MStlMemberOperator, public IStlDependency
{
public:
    explicit MStlFixerOperator(MStlBase* mesh);
    ~MStlFixerOperator() override;
    MStlFixerOperator(MStlFixerOperator const&) = delete;
    MStlFixerOperator& operator=(MStlFixerOperator const&) = delete;

    // UPDATE when forced or when the bad-edge border is out of date.
    void Validate(bool force);
    // Rebuilds the bad contours from the mesh's bad-edge border; each runs opposite to its source
    // contour. The argument has no effect.
    void UPDATE(bool unused = false);
    // The bad-contour border; with `update` first brought up to date as Validate(false).
    MStlBorder& BorderBadEdges(bool update);
    std::uint64_t NumBadEdges() const { return _badContours.NumberOfEdges(); }
    std::uint64_t NumBadContours() const { return _badContours.GetNumContours(); }
    // Destroys the bad contours and the removed-triangle records.
    void Clear() override;
    void ClearRemovedTriangles();

    // Removes every triangle two of whose corners are the same point object.
    void TEST_TRIANGLES();
    // Fills one bad contour with marked triangles in the plane fitted to its points; with `update` the
    // bad contours are rebuilt afterwards. False for a missing contour, one of fewer than 3 points, or
    // one whose turning direction can be decided neither in its plane nor in the suited axis plane.
    bool CLOSE_CONTOUR(MStlBorderContour* contour, bool update);
    // Closes every bad contour; false when one had 2 points or fewer or could not be closed (the others
    // are closed all the same). The bad contours are rebuilt at the end.
    bool CLOSE_ALL_CONTOURS();
    // Adds the triangle p1, p2, p3 oriented against the single triangles on its edges (p1 and p2 are
    // exchanged when more of them run an edge the same way); the mesh's answer (null when refused).
    DLIST_ELEMENT<MStlTriangle>* CREATE_TRIANGLE_BETWEEN(MStlPoint* p1, MStlPoint* p2, MStlPoint* p3);
    // Stitches nearby bad edges: keeps tolerance and flag, flags the points under the bad contours, and
    // when there are bad edges runs BRING_CLOSE_EDGES_TOGETHER, removes triangles with repeated corners,
    // double triangles (opposite ones entirely) and collapsed ones, and rebuilds the bad contours.
    void STITCH(long tolerance, bool onlyMarked, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // Runs the border stitcher over the bad contours with the stitch tolerance, 100, 100 and 60 degrees.
    void BRING_CLOSE_EDGES_TOGETHER(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // Sets the changed flag of every mesh point under a bad contour.
    void PUNTEN_TOPOLOGIE_ONBEPAALD();
    // Every bad-contour point standing on `from` stands on `to` (its mark, deviation, grow status 0).
    void BRENG_PUNT_NAAR_PUNT(MStlPoint* from, MStlPoint* to);

    // Deletes one triangle with undo: status 2 starts a new delete group, 0 or 1 is used as given.
    // Nothing for a null element.
    void DeleteTriangle(DLIST_ELEMENT<MStlTriangle>* element, char status);
    // Deletes every marked triangle as one delete group, then UPDATE. The argument has no effect.
    void DeleteMarkedTriangles(bool unused = false);
    // Restores the last delete group (nothing when there is none), then UPDATE.
    void Undelete();
    // Appends a record for a triangle about to be deleted (with the next delete status).
    void AddRemovedTriangle(DLIST_ELEMENT<MStlTriangle>* element);
    // 0 for an empty removed list, else 1 minus the last record's status.
    unsigned char NextDeleteStatus() const;
    // 3 for an empty removed list, else the last record's status.
    unsigned char PreviousDeleteStatus() const;
    std::size_t NumRemovedTriangles() const { return _removed.size(); }

    bool GetOnlyMarked() const { return _onlyMarked; }
    std::int64_t GetStitchTolerance() const { return _stitchTolerance; }

private:
    // A deleted triangle: copies of its corner points (coordinates and status byte) and its delete status.
    struct RemovedTriangle
    {
        std::array<std::array<long, 3>, 3> corners{};
        std::array<unsigned char, 3> pointStatus{};
        unsigned char status = 0;
    };

    MValidityBit _valid;
    bool _onlyMarked = false;
    MStlBorder _badContours;
    std::int64_t _stitchTolerance = 0;
    std::list<RemovedTriangle> _removed;
};
